// A widgetset without windows. It keeps what the components push down, answers dialogs and
// error boxes as told, and raises the real component events when asked (as a person's action
// would), so that the components, the layout reader and the forms run anywhere without a
// display: the component tests, and builds with TREVASC_WIDGETSET=null.
#pragma once

#include "vcl/components.h"
#include "vcl/widgetset.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vcl::null {

// What every native control keeps of its component's properties.
struct ControlState {
    int left = 0, top = 0, width = 0, height = 0;
    bool enabled = true, visible = true;
    std::string text;
    TCursor cursor = TCursor::crDefault;
};

template <class Interface>
class NullControl : public Interface {
public:
    ControlState state;
    void setBounds(int left, int top, int width, int height) override
    {
        state.left = left, state.top = top, state.width = width, state.height = height;
    }
    void setEnabled(bool enabled) override { state.enabled = enabled; }
    void setVisible(bool visible) override { state.visible = visible; }
    void setText(const std::string& utf8) override { state.text = utf8; }
    void setFont(const TFont&) override {}
    void setCursor(TCursor cursor) override { state.cursor = cursor; }
};

class NullLabel final : public NullControl<NativeLabel> {
public:
    void setAutoSize(bool) override {}
    void setWordWrap(bool) override {}
};

class NullButton final : public NullControl<NativeButton> {
public:
    explicit NullButton(TButton& button) : button_(button) {}
    void click() { button_.NativeClick(); }

private:
    TButton& button_;
};

class NullCheckBox final : public NullControl<NativeCheckBox> {
public:
    explicit NullCheckBox(TCheckBox& box) : box_(box) {}
    bool checked = false;
    void setChecked(bool on) override { checked = on; }
    // A click toggles the box, then tells the component.
    void click()
    {
        checked = !checked;
        box_.NativeClick(checked);
    }

private:
    TCheckBox& box_;
};

class NullScrollBar final : public NullControl<NativeScrollBar> {
public:
    explicit NullScrollBar(TScrollBar& bar) : bar_(bar) {}
    int position = 0;
    void setParams(int, int, int, int, int) override {}
    void setPosition(int newPosition) override { position = newPosition; }
    void scrollTo(int newPosition) { bar_.NativeScroll(newPosition); }

private:
    TScrollBar& bar_;
};

class NullComboBox final : public NullControl<NativeComboBox> {
public:
    explicit NullComboBox(TComboBox& box) : box_(box) {}
    std::vector<std::string> items;
    int itemIndex = -1;
    void setItems(const std::vector<std::string>& newItems) override { items = newItems; }
    void setItemIndex(int index) override { itemIndex = index; }
    void setDropDownCount(int) override {}
    void pick(int index) { box_.NativeSelect(index); }

private:
    TComboBox& box_;
};

class NullPanel final : public NullControl<NativePanel> {
public:
    explicit NullPanel(TPanel& panel) : panel_(panel) {}
    TColor color{};
    void setColor(TColor newColor) override { color = newColor; }
    void click() { panel_.NativeClick(); }
    void enter() { panel_.NativeMouseEnter(); }
    void leave() { panel_.NativeMouseLeave(); }

private:
    TPanel& panel_;
};

class NullImage final : public NullControl<NativeImage> {
public:
    explicit NullImage(TImage& image) : image_(image) {}
    NativeBitmap* bitmap = nullptr;
    void setBitmap(NativeBitmap* shown) override { bitmap = shown; }
    void bitmapChanged() override {}
    void press(TMouseButton button, int x, int y) { image_.NativeMouseDown(button, 0, x, y); }

private:
    TImage& image_;
};

class NullForm final : public NullControl<NativeForm> {
public:
    NullForm(TForm& form, const FormParams& params);
    bool shown = false, everShown = false, stayOnTop = false;
    int left = 100, top = 100;
    int clientW = 0, clientH = 0;
    // The frame that a window manager would add around the client area: a border on each side
    // and the caption bar above.
    static constexpr int Border = 4, CaptionHeight = 22;
    static constexpr int FrameWidth = 2 * Border, FrameHeight = CaptionHeight + Border;
    // The one screen, without desktop panels.
    static constexpr TRect Screen{0, 0, 1280, 1024};

    // Placed as every widgetset places a form that it shows (PlaceOnShowing).
    void show() override;
    void hide() override { shown = false; }
    bool isShown() const override { return shown; }
    int outerLeft() const override { return left; }
    int outerTop() const override { return top; }
    void setOuterPos(int newLeft, int newTop) override { left = newLeft, top = newTop; }
    int outerWidth() const override { return clientW + FrameWidth; }
    int outerHeight() const override { return clientH + FrameHeight; }
    int clientWidth() const override { return clientW; }
    int clientHeight() const override { return clientH; }
    void setStayOnTop(bool on) override { stayOnTop = on; }
    void setTabOrder(const std::vector<NativeControl*>&) override {}
    void startSystemMove() override {}

    // As the user sizing the window by its border, and pressing its close box.
    void resizeClient(int width, int height);
    void closeBox() { form_.NativeCloseRequested(); }

private:
    TForm& form_;
    TPosition position_;
};

// The widgetset, with the answers it gives and what it has seen.
class NullWidgetset final : public Widgetset {
public:
    // Layout texts by form class; a class without an entry is read from `layoutDir`.
    std::map<std::string, std::string> layouts;
    std::string layoutDir = TREVASC_NULL_LAYOUT_DIR;
    std::vector<std::string> errorBoxes;
    int quitCalls = 0;
    // The colour dialog's answer: accepted with colorToChoose, or cancelled.
    bool acceptColor = false;
    TColor colorToChoose{};
    TColor lastDialogStart{};
    char32_t separator = U'.';
    // The next `count` bitmaps made or resized fail as when the system has no memory left.
    void failBitmapAllocations(int count) { failingAllocations_ = count; }
    // Whether the bitmap being made or resized now fails (counts it).
    bool allocationFails()
    {
        if (failingAllocations_ == 0) return false;
        --failingAllocations_;
        return true;
    }
    // Every fill of a bitmap: one clear per redraw.
    int fills = 0;

    void initialize(int&, char**) override {}
    std::unique_ptr<NativeForm> createForm(TForm& form, const FormParams& params) override;
    std::unique_ptr<NativeLabel> createLabel(TLabel& label, NativeForm& parent) override;
    std::unique_ptr<NativeButton> createButton(TButton& button, NativeForm& parent) override;
    std::unique_ptr<NativeCheckBox> createCheckBox(TCheckBox& box, NativeForm& parent) override;
    std::unique_ptr<NativeScrollBar> createScrollBar(TScrollBar& bar, NativeForm& parent) override;
    std::unique_ptr<NativeComboBox> createComboBox(TComboBox& box, NativeForm& parent) override;
    std::unique_ptr<NativePanel> createPanel(TPanel& panel, NativeForm& parent) override;
    std::unique_ptr<NativeImage> createImage(TImage& image, NativeForm& parent) override;
    std::unique_ptr<NativeBitmap> createBitmap(int width, int height) override;
    bool executeColorDialog(NativeForm* owner, TColor& color, std::array<TColor, 16>& customColors) override;
    void runMessageLoop() override {}
    void quit() override { ++quitCalls; }
    void releaseCapture() override {}
    void showErrorBox(const std::string& title, const std::string& message) override;
    char32_t decimalSeparator() override { return separator; }
    std::string applicationTitle() override { return "Trevasc"; }
    std::string layoutText(const std::string& formClass) override;

private:
    int failingAllocations_ = 0;
};

// The widgetset of this process, as vcl::widgetset() returns it.
NullWidgetset& instance();

// The null native of a component made by this widgetset.
NullLabel& nativeOf(TLabel& label);
NullButton& nativeOf(TButton& button);
NullCheckBox& nativeOf(TCheckBox& box);
NullScrollBar& nativeOf(TScrollBar& bar);
NullComboBox& nativeOf(TComboBox& box);
NullPanel& nativeOf(TPanel& panel);
NullImage& nativeOf(TImage& image);
NullForm& nativeOf(TForm& form);

}  // namespace vcl::null
