// The one interface between the component library and a native widgetset.
//
// Components push their properties down through the Native* objects below; a widgetset turns
// native user actions into component events by calling the components' Native* entry points
// (TButton::NativeClick, TScrollBar::NativeScroll, ...). The programs of a build link exactly one
// widgetset (src/vcl/qt, src/vcl/win32 or src/vcl/null), which defines vcl::widgetset(); the
// null one is also built in every build for the component tests.
#pragma once

#include "vcl/types.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TForm;
class TLabel;
class TButton;
class TCheckBox;
class TScrollBar;
class TComboBox;
class TPanel;
class TImage;

class NativeControl {
public:
    virtual ~NativeControl() = default;
    // Position and size in the parent's client area (a form's outer position: see NativeForm).
    virtual void setBounds(int left, int top, int width, int height) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setText(const std::string& utf8) = 0;
    virtual void setFont(const TFont& font) = 0;
    virtual void setCursor(TCursor cursor) = 0;
};

class NativeLabel : public NativeControl {
public:
    // AutoSize: the label's width follows its text. WordWrap: the text breaks at the label's width.
    virtual void setAutoSize(bool autoSize) = 0;
    virtual void setWordWrap(bool wordWrap) = 0;
};

class NativeButton : public NativeControl {};

class NativeCheckBox : public NativeControl {
public:
    virtual void setChecked(bool checked) = 0;
};

class NativeScrollBar : public NativeControl {
public:
    virtual void setParams(int min, int max, int smallChange, int largeChange, int pageSize) = 0;
    // Sets the shown position; never calls back into the component.
    virtual void setPosition(int position) = 0;
};

class NativeComboBox : public NativeControl {
public:
    virtual void setItems(const std::vector<std::string>& items) = 0;
    // -1: no selection. Never calls back into the component.
    virtual void setItemIndex(int index) = 0;
    virtual void setDropDownCount(int count) = 0;
};

class NativePanel : public NativeControl {
public:
    // The whole face shows this colour; raised bevel of 1 pixel; caption centred in the font colour.
    virtual void setColor(TColor color) = 0;
};

// A 24-bit bitmap with the drawing operations of a canvas.
class NativeBitmap {
public:
    virtual ~NativeBitmap() = default;
    // Throws EOutOfResources when the bitmap cannot be made at that size; it then keeps its old
    // size and pixels. Pixels that stay inside both sizes are kept.
    virtual void setSize(int width, int height) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Paints columns Left..Right-1 of rows Top..Bottom-1; parts outside the bitmap are cut off.
    virtual void fillRect(const TRect& rect, TColor color) = 0;
    // A solid line in copy mode; for a one-pixel pen the end point itself stays unpainted.
    // Points outside the bitmap are valid; the line is cut at the border.
    virtual void line(int x0, int y0, int x1, int y1, TColor color, int penWidth) = 0;
    virtual TColor pixel(int x, int y) const = 0;
};

class NativeImage : public NativeControl {
public:
    // The bitmap shown unscaled from the control's top left corner; nullptr shows nothing.
    virtual void setBitmap(NativeBitmap* bitmap) = 0;
    // The bitmap's pixels changed: repaint after the running event has been handled.
    virtual void bitmapChanged() = 0;
};

struct FormParams {
    std::string caption;
    int clientWidth = 0;
    int clientHeight = 0;
    TBorderStyle borderStyle = TBorderStyle::bsSingle;
    TPosition position = TPosition::poDesigned;
    bool useSystemColor = true;  // background: the system's button-face colour
    TColor color{};
    bool transparentColor = false;  // colour key: pixels of transparentColorValue are see-through
    TColor transparentColorValue{};
    TFont font;
    // The window that owns this one (the main window for every other form), or nullptr.
    class NativeForm* owner = nullptr;
};

class NativeForm : public NativeControl {
public:
    // Makes the window visible, brings it to the front and activates it. The first showing
    // places it as its position rule asks (poScreenCenter: centred on the work area).
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
    // Outer (frame) position on the screen and outer size.
    virtual int outerLeft() const = 0;
    virtual int outerTop() const = 0;
    virtual void setOuterPos(int left, int top) = 0;
    virtual int outerWidth() const = 0;
    virtual int outerHeight() const = 0;
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    // Into or out of the topmost band, without moving, resizing, activating or re-creating it.
    virtual void setStayOnTop(bool stayOnTop) = 0;
    // The keyboard order of the controls that can take the focus, first to last.
    virtual void setTabOrder(const std::vector<NativeControl*>& order) = 0;
    // The windowing system's interactive move, as if the caption bar had been pressed with the
    // left button; the window follows the pointer until the button is released.
    virtual void startSystemMove() = 0;
};

class Widgetset {
public:
    virtual ~Widgetset() = default;

    // Before any window (after the floating-point environment: InitializeWidgetset): locale,
    // the native application object.
    virtual void initialize(int& argc, char** argv) = 0;

    virtual std::unique_ptr<NativeForm> createForm(TForm& form, const FormParams& params) = 0;
    // Each makes its control as the component is when asked, its properties already set: in its
    // place and size, with its text, font, pointer, enabled and visible state and the properties
    // of its kind (ApplyProperties in components.h gives them all, setter by setter). Later
    // changes come through the setters.
    virtual std::unique_ptr<NativeLabel> createLabel(TLabel& label, NativeForm& parent) = 0;
    virtual std::unique_ptr<NativeButton> createButton(TButton& button, NativeForm& parent) = 0;
    virtual std::unique_ptr<NativeCheckBox> createCheckBox(TCheckBox& box, NativeForm& parent) = 0;
    virtual std::unique_ptr<NativeScrollBar> createScrollBar(TScrollBar& bar, NativeForm& parent) = 0;
    virtual std::unique_ptr<NativeComboBox> createComboBox(TComboBox& box, NativeForm& parent) = 0;
    virtual std::unique_ptr<NativePanel> createPanel(TPanel& panel, NativeForm& parent) = 0;
    virtual std::unique_ptr<NativeImage> createImage(TImage& image, NativeForm& parent) = 0;
    // Throws EOutOfResources when the bitmap cannot be made.
    virtual std::unique_ptr<NativeBitmap> createBitmap(int width, int height) = 0;

    // The platform's colour chooser, modal and owned by `owner`, opened at `color`. Returns true
    // and sets `color` when the user accepted; `customColors` are read and written back.
    virtual bool executeColorDialog(NativeForm* owner, TColor& color,
                                    std::array<TColor, 16>& customColors) = 0;

    virtual void runMessageLoop() = 0;
    // Ends the message loop once the running event has been handled.
    virtual void quit() = 0;
    // Gives up a mouse capture that a control holds (before a system move or an error box).
    virtual void releaseCapture() = 0;
    // The default error box: the message, the error icon and OK, modal for the whole program.
    virtual void showErrorBox(const std::string& title, const std::string& message) = 0;

    // The decimal separator of the user's current regional settings: one character, a full stop
    // when the setting is longer than one character.
    virtual char32_t decimalSeparator() = 0;
    // The application title, derived from the program file's name.
    virtual std::string applicationTitle() = 0;
    // The stored window description of the given form class; throws ELayoutError when missing.
    virtual std::string layoutText(const std::string& formClass) = 0;
};

// The widgetset compiled into this build.
Widgetset& widgetset();

}  // namespace vcl
