/*
 * Backs the component library with objects that have no windows: their setters store plain values
 * or do nothing, so a test can read back what a component pushed down. vcl::widgetset() returns
 * the one object held by instance(), and its create functions hand out the small classes defined
 * here. Bitmap reaches back into that same object for the failure switch and the fill counter.
 * Whatever a test leaves set there is still set for the next test in the same process.
 */
#include "fake_widgetset.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace fake {
namespace {

// Implements the setters common to the control interfaces once, over whichever interface Base is;
// a derived class adds only what its own interface asks for beyond them.
template <class Base>
class Native : public Base {
public:
    Control state;
    void setBounds(int l, int t, int w, int h) override { state.left = l, state.top = t, state.width = w, state.height = h; }
    void setEnabled(bool e) override { state.enabled = e; }
    void setVisible(bool v) override { state.visible = v; }
    void setText(const std::string& t) override { state.text = t; }
    void setFont(const vcl::TFont&) override {}
    void setCursor(vcl::TCursor c) override { state.cursor = c; }
};

class Label : public Native<vcl::NativeLabel> {
    void setAutoSize(bool) override {}
    void setWordWrap(bool) override {}
};
class Button : public Native<vcl::NativeButton> {};
class CheckBox : public Native<vcl::NativeCheckBox> {
    void setChecked(bool) override {}
};
class ScrollBar : public Native<vcl::NativeScrollBar> {
    void setParams(int, int, int, int, int) override {}
    void setPosition(int) override {}
};
class ComboBox : public Native<vcl::NativeComboBox> {
    void setItems(const std::vector<std::string>&) override {}
    void setItemIndex(int) override {}
    void setDropDownCount(int) override {}
};
class Panel : public Native<vcl::NativePanel> {
    void setColor(vcl::TColor) override {}
};
class Image : public Native<vcl::NativeImage> {
    void setBitmap(vcl::NativeBitmap*) override {}
    void bitmapChanged() override {}
};

// Pixels in a plain array; lines are recorded, only fills are painted.
class Bitmap : public vcl::NativeBitmap {
public:
    Bitmap(int w, int h) { setSize(w, h); }
    void setSize(int w, int h) override
    {
        // The switch is cleared before the throw, so exactly one call fails. Nothing has been
        // changed yet, so an existing bitmap keeps its size and pixels. The constructor comes
        // through here too, which lets createBitmap be the call that fails.
        if (instance().failNextBitmapSize) {
            instance().failNextBitmapSize = false;
            throw vcl::EOutOfResources("Out of system resources");
        }
        w_ = w, h_ = h;
        // Every pixel turns white, so nothing drawn survives a call, not even one with the same
        // size.
        pixels_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), vcl::clWhite);
    }
    int width() const override { return w_; }
    int height() const override { return h_; }
    void fillRect(const vcl::TRect& r, vcl::TColor c) override
    {
        // Counted before clipping, so a fill that lies wholly outside the bitmap counts as well.
        ++instance().fills;
        // Right and Bottom are exclusive and the rectangle is cut to the bitmap: Left -2 and Right
        // 3 paint columns 0 to 2.
        for (int y = std::max(0, r.Top); y < std::min(h_, r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(w_, r.Right); ++x)
                pixels_[static_cast<size_t>(y * w_ + x)] = c;
    }
    void line(int, int, int, int, vcl::TColor, int) override {}
    // Pixels lie row by row: in a bitmap 10 wide, (3, 2) is index 23. The caller must stay inside
    // the bitmap, as nothing is clipped here.
    vcl::TColor pixel(int x, int y) const override { return pixels_[static_cast<size_t>(y * w_ + x)]; }

private:
    int w_ = 0, h_ = 0;
    std::vector<vcl::TColor> pixels_;
};

class Form : public Native<vcl::NativeForm> {
public:
    explicit Form(const vcl::FormParams& p) : params(p) {}
    vcl::FormParams params;
    bool shown = false, stayOnTop = false;
    // The outer position, separate from state.left and state.top, which setBounds writes.
    int left = 100, top = 100;
    void show() override { shown = true; }
    void hide() override { shown = false; }
    bool isShown() const override { return shown; }
    int outerLeft() const override { return left; }
    int outerTop() const override { return top; }
    void setOuterPos(int l, int t) override { left = l, top = t; }
    // Derived from the client size given at creation: a client area of 660 x 118 has an outer size
    // of 668 x 144.
    int outerWidth() const override { return params.clientWidth + 8; }
    int outerHeight() const override { return params.clientHeight + 26; }
    int clientWidth() const override { return params.clientWidth; }
    int clientHeight() const override { return params.clientHeight; }
    void setStayOnTop(bool on) override { stayOnTop = on; }
    void setTabOrder(const std::vector<vcl::NativeControl*>&) override {}
    void startSystemMove() override {}
};

}  // namespace

std::unique_ptr<vcl::NativeForm> FakeWidgetset::createForm(vcl::TForm&, const vcl::FormParams& p) { return std::make_unique<Form>(p); }
std::unique_ptr<vcl::NativeLabel> FakeWidgetset::createLabel(vcl::TLabel&, vcl::NativeForm&) { return std::make_unique<Label>(); }
std::unique_ptr<vcl::NativeButton> FakeWidgetset::createButton(vcl::TButton&, vcl::NativeForm&) { return std::make_unique<Button>(); }
std::unique_ptr<vcl::NativeCheckBox> FakeWidgetset::createCheckBox(vcl::TCheckBox&, vcl::NativeForm&) { return std::make_unique<CheckBox>(); }
std::unique_ptr<vcl::NativeScrollBar> FakeWidgetset::createScrollBar(vcl::TScrollBar&, vcl::NativeForm&) { return std::make_unique<ScrollBar>(); }
std::unique_ptr<vcl::NativeComboBox> FakeWidgetset::createComboBox(vcl::TComboBox&, vcl::NativeForm&) { return std::make_unique<ComboBox>(); }
std::unique_ptr<vcl::NativePanel> FakeWidgetset::createPanel(vcl::TPanel&, vcl::NativeForm&) { return std::make_unique<Panel>(); }
std::unique_ptr<vcl::NativeImage> FakeWidgetset::createImage(vcl::TImage&, vcl::NativeForm&) { return std::make_unique<Image>(); }
std::unique_ptr<vcl::NativeBitmap> FakeWidgetset::createBitmap(int w, int h) { return std::make_unique<Bitmap>(w, h); }

bool FakeWidgetset::executeColorDialog(vcl::NativeForm*, vcl::TColor& color, std::array<vcl::TColor, 16>&)
{
    // Has to come first: color is both the start value and the result, and accepting overwrites
    // it. A cancelled dialog leaves it as it was.
    lastDialogStart = color;
    if (acceptColor) color = colorToChoose;
    return acceptColor;
}

std::string FakeWidgetset::layoutText(const std::string& formClass)
{
    // An entry wins over the file of the same class, even when its text is empty.
    if (auto it = layouts.find(formClass); it != layouts.end()) return it->second;
    std::ifstream in(std::string(TREVASC_LAYOUT_DIR) + "/" + formClass + ".json");
    if (!in) throw vcl::ELayoutError("no layout for " + formClass);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

FakeWidgetset& instance()
{
    // Built on the first call, so it is ready however early a component asks for it.
    static FakeWidgetset ws;
    return ws;
}

}  // namespace fake

// The library asks for its widgetset through this function, so linking this definition in is what
// selects the fake; a program can hold only one.
vcl::Widgetset& vcl::widgetset()
{
    return fake::instance();
}
