// Internal declarations of the Win32 widgetset, shared by its source files.
#pragma once

#include "vcl/components.h"
#include "vcl/widgetset.h"

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vcl::win32 {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);
inline COLORREF colorRef(TColor c) { return RGB(c.r, c.g, c.b); }

bool runningUnderWine();

class Win32Form;

// Common part of every native control: its window and the component that owns it.
class Win32Control {
public:
    virtual ~Win32Control();
    HWND hwnd() const { return hwnd_; }
    Win32Form& form() const { return *form_; }
    TCursor cursor() const { return cursor_; }
    // What the mouse pointer shows over the control when it leaves it to its form.
    virtual bool usesFormCursor() const { return false; }
    // Labels belong to the form's face: they lie beneath every other control.
    virtual bool isLabel() const { return false; }
    // Notifications from the parent form's window procedure.
    virtual void command(WORD /*code*/) {}
    virtual void hscroll(WORD /*code*/) {}
    virtual LRESULT ctlColor(HDC /*dc*/) { return 0; }
    virtual void drawItem(const DRAWITEMSTRUCT& /*item*/) {}
    // The caption's mnemonic (MnemonicOf), or 0.
    char32_t mnemonic() const;
    // A click as the keyboard gives it (Enter, mnemonic).
    virtual void keyboardClick() {}

protected:
    // Takes the component's font, text and pointer, from which a kind may work out its place.
    void adopt(Win32Form& form, const TControl& control);
    // Makes the window in its place, with its text, font and the component's enabled and visible
    // state, after adopt().
    void create(const TControl& control, const wchar_t* cls, DWORD style, const RECT& bounds);
    void baseSetBounds(int left, int top, int width, int height);
    RECT boundsInParent() const;
    void baseSetEnabled(bool enabled);
    void baseSetVisible(bool visible);
    void baseSetText(const std::string& utf8);
    void baseSetFont(const TFont& font);

    HWND hwnd_ = nullptr;
    Win32Form* form_ = nullptr;
    TCursor cursor_ = TCursor::crDefault;
    TFont font_;
    HFONT hfont_ = nullptr;
    std::wstring text_;
    RECT requested_{}, granted_{};  // the last bounds asked for, and what the window took of them
};

class Win32Form : public NativeForm {
public:
    Win32Form(TForm& form, const FormParams& params);
    ~Win32Form() override;

    void setBounds(int left, int top, int width, int height) override;
    void setEnabled(bool enabled) override;
    void setVisible(bool visible) override;
    void setText(const std::string& utf8) override;
    void setFont(const TFont& font) override;
    void setCursor(TCursor cursor) override;

    void show() override;
    void hide() override;
    bool isShown() const override { return shown_; }
    int outerLeft() const override;
    int outerTop() const override;
    void setOuterPos(int left, int top) override;
    int outerWidth() const override;
    int outerHeight() const override;
    int clientWidth() const override;
    int clientHeight() const override;
    void setStayOnTop(bool stayOnTop) override;
    void setTabOrder(const std::vector<NativeControl*>& order) override;
    void startSystemMove() override;

    HWND hwnd() const { return hwnd_; }
    const TFont& font() const { return font_; }
    COLORREF backColor() const { return back_; }
    HBRUSH backBrush() const { return backBrush_; }

    void addControl(Win32Control* control, HWND hwnd);
    // Puts a new control into the window order: a label beneath everything, any other control
    // beneath the controls made before it and above every label.
    void stackNewControl(Win32Control& control);
    void removeControl(HWND hwnd);
    Win32Control* control(HWND hwnd) const;

    // Keyboard handling of the message loop for a key message to this form or its controls.
    bool handleKey(const MSG& msg);
    // The controls that Tab visits now, first to last.
    std::vector<HWND> focusableControls() const;
    void moveFocus(bool forward);

    static Win32Form* fromHwnd(HWND hwnd);
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

private:
    // The window procedure's answer to a message, or nothing for the system's default.
    std::optional<LRESULT> handle(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT paintBackground(HDC dc);
    std::optional<LRESULT> controlColours(HWND child, HDC dc);
    std::optional<LRESULT> controlCommand(HWND child, WORD code);
    std::optional<LRESULT> controlScroll(HWND child, WORD code);
    std::optional<LRESULT> drawControlItem(const DRAWITEMSTRUCT& item);
    std::optional<LRESULT> pointerFor(HWND target, UINT hitTest);
    // Deactivation remembers the focused control; activation gives the focus back to it, or to
    // the control that FocusOnActivation names.
    void activated(WORD state, bool minimised);
    void restoreFocus();
    void settingChanged(WPARAM setting, const wchar_t* area);
    // The person chose other system colours: the face and every control are painted in them.
    void systemColoursChanged();
    // The background: the system's button face, or the colour the form was made with.
    void readBackColour();

    // The outer rectangle on the screen, the client area's size and its top left on the screen.
    struct WindowRects {
        RECT outer{};
        SIZE client{};
        POINT clientOrigin{};
    };
    WindowRects rects() const;
    // Centres the window at its first showing, or takes it to the active monitor, and brings
    // its caption bar back within reach (PlaceOnShowing).
    void placeForShowing();
    // While shown: brings the caption bar back within reach after the screens changed.
    void keepOnScreen();
    // The height of the non-client strip above the client area: border and caption.
    int captionBarHeight() const;
    void reportSizeIfChanged();
    bool setCursorFor(HWND target, UINT hitTest);
    Win32Control* mnemonicTarget(char32_t mnemonic) const;

    TForm& form_;
    HWND hwnd_ = nullptr;
    bool owned_ = false;
    TPosition position_ = TPosition::poDesigned;
    bool shown_ = false;
    bool everShown_ = false;
    TCursor cursor_ = TCursor::crDefault;
    TFont font_;
    bool systemBack_ = true;
    COLORREF designedBack_ = 0;
    COLORREF back_ = 0;
    HBRUSH backBrush_ = nullptr;
    std::vector<HWND> tabOrder_;
    HWND savedFocus_ = nullptr;
    SIZE lastOuter_{}, lastClient_{};
    std::map<HWND, Win32Control*> controls_;
};

// A 24-bit top-down DIB section selected into a memory DC, drawn on with GDI.
class Win32Bitmap : public NativeBitmap {
public:
    Win32Bitmap(int width, int height);
    ~Win32Bitmap() override;
    void setSize(int width, int height) override;
    int width() const override { return surface_.width; }
    int height() const override { return surface_.height; }
    void fillRect(const TRect& rect, TColor color) override;
    void line(int x0, int y0, int x1, int y1, TColor color, int penWidth) override;
    TColor pixel(int x, int y) const override;
    // Copies the top left width x height pixels to `dc` at (0, 0).
    void paint(HDC dc, int width, int height) const;

private:
    struct Surface {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ old = nullptr;
        unsigned char* bits = nullptr;
        int width = 0, height = 0;
    };
    static Surface make(int width, int height);
    static void release(Surface& s);
    Surface surface_;
};

// Window class names registered at start-up.
extern const wchar_t* const kFormClass;
extern const wchar_t* const kPanelClass;
extern const wchar_t* const kImageClass;
void registerClasses();

HFONT fontHandle(const TFont& font);
HCURSOR cursorHandle(TCursor cursor);
HINSTANCE instance();
HICON applicationIcon(bool small);

// The widgetset: its factories are defined beside what they make (win32_form.cpp,
// win32_controls.cpp, win32_bitmap.cpp), the application-wide services in win32_widgetset.cpp.
class Win32Widgetset final : public Widgetset {
public:
    void initialize(int& argc, char** argv) override;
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
    void runMessageLoop() override;
    void quit() override;
    void releaseCapture() override;
    void showErrorBox(const std::string& title, const std::string& message) override;
    char32_t decimalSeparator() override;
    std::string applicationTitle() override;
    std::string layoutText(const std::string& formClass) override;
};

// The log-on is ending: destroy the windows and end the process with code 0.
[[noreturn]] void endSession();
// The regional settings changed: read the number format again.
void reloadNumberFormat();

// The default error box for an error that escaped the widgetset's own code.
void reportError(const char* message);

// Runs a window procedure body; an error must not unwind through the system's frames.
template <class F>
LRESULT guarded(F&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        reportError(e.what());
    } catch (...) {
        reportError("Unknown error");
    }
    return 0;
}

}  // namespace vcl::win32
