// Child controls: labels, buttons, check box, scroll bars, drop-down lists, colour panels and
// the image control.
#include "vcl/win32/win32_hooks.h"
#include "vcl/win32/win32_internal.h"

#include "vcl/fp_environment.h"
#include "vcl/keyboard.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cwctype>
#include <optional>
#include <tuple>

namespace vcl::win32 {

const wchar_t* const kPanelClass = L"TrevascPanel";
const wchar_t* const kImageClass = L"TrevascImage";

namespace {

// Each new control takes the next number as its child id, and keyboardClick() puts that id into
// the WM_COMMAND it sends.
int gNextId = 100;

LRESULT CALLBACK panelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK imageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

COLORREF textColor(const TFont& font)
{
    return font.UseSystemColor ? GetSysColor(COLOR_WINDOWTEXT) : colorRef(font.Color);
}

}  // namespace

// Registers the three window classes and has to run before any of their windows is created. One
// structure serves all three, so a field that is not set again carries over from the class before.
void registerClasses()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = instance();

    wc.lpfnWndProc = Win32Form::windowProc;
    wc.lpszClassName = kFormClass;
    wc.hIcon = applicationIcon(false);
    wc.hIconSm = applicationIcon(true);
    RegisterClassExW(&wc);

    // The icons belong to the form class only; without this the two child classes would inherit
    // them from the shared structure.
    wc.hIcon = wc.hIconSm = nullptr;
    wc.lpfnWndProc = panelProc;
    wc.lpszClassName = kPanelClass;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);

    // No class cursor: the form decides (the image shows the form's pointer).
    wc.lpfnWndProc = imageProc;
    wc.lpszClassName = kImageClass;
    wc.hCursor = nullptr;
    RegisterClassExW(&wc);
}

// Win32Control and the Native interface are separate bases of Child, so only a dynamic_cast can
// cross from one to the other. A null control, or one of another kind, gives a null handle.
HWND handleOf(const NativeControl* control)
{
    if (auto* form = dynamic_cast<const Win32Form*>(control)) return form->hwnd();
    if (auto* c = dynamic_cast<const Win32Control*>(control)) return c->hwnd();
    return nullptr;
}

// ---- Win32Control ----

Win32Control::~Win32Control()
{
    // hwnd_ is still null when create() threw. Otherwise the pointer in the window is cleared
    // before DestroyWindow, which sends further messages: the derived object is already gone by
    // now, and dispatchTo() must find null and leave them to DefWindowProcW.
    if (hwnd_) {
        form_->removeControl(hwnd_);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

namespace {

RECT boundsOf(const TControl& control)
{
    return RECT{control.Left(), control.Top(), control.Left() + control.Width(), control.Top() + control.Height()};
}

}  // namespace

void Win32Control::adopt(Win32Form& form, const TControl& control)
{
    form_ = &form;
    font_ = control.Font();
    hfont_ = fontHandle(font_);
    text_ = widen(control.Caption());
    cursor_ = control.Cursor();
}

void Win32Control::create(const TControl& control, const wchar_t* cls, DWORD style, const RECT& bounds)
{
    // Under Wine every later move, showing or text of a window costs requests to its server and
    // messages: the window is made as it will be shown.
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (control.Visible()) style |= WS_VISIBLE;
    if (!control.Enabled()) style |= WS_DISABLED;
    hwnd_ = CreateWindowExW(0, cls, text_.c_str(), style, bounds.left, bounds.top, bounds.right - bounds.left,
                            bounds.bottom - bounds.top, form_->hwnd(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(gNextId++)), instance(), nullptr);
    LoadFpuControlWord();
    if (!hwnd_) throw EOutOfResources("Cannot create control");
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(hfont_), FALSE);
    requested_ = bounds;
    granted_ = boundsInParent();
    form_->addControl(this, hwnd_);
    form_->stackNewControl(*this);
}

// The setters leave a window alone when it already is as asked: under Wine each call to a window
// costs requests to its server (the start-up measured in bench/). Place, enabled and visible are
// read back from the window, so a change made by the system itself is never hidden; text and
// font are the control's own, which only these setters change.
void Win32Control::baseSetBounds(int left, int top, int width, int height)
{
    // Negative sizes count as zero, so the comparison below sees the same rectangle that
    // SetWindowPos is given.
    const RECT wanted{left, top, left + std::max(width, 0), top + std::max(height, 0)};
    const RECT now = boundsInParent();
    // A drop-down list keeps its window at the height of its closed field, so its window never
    // shows the height it was given: the last request counts as met while the window is as that
    // request left it.
    if (EqualRect(&now, &wanted) || (EqualRect(&wanted, &requested_) && EqualRect(&now, &granted_))) return;
    // A hidden form is painted whole when it shows: no need to repaint its children as they move.
    const UINT redraw = IsWindowVisible(hwnd_) ? 0 : SWP_NOREDRAW;
    SetWindowPos(hwnd_, nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                 wanted.bottom - wanted.top, SWP_NOZORDER | SWP_NOACTIVATE | redraw);
    // Both are recorded after the move, as granted_ must hold what the window really became. If a
    // drop-down list is asked for a height of 154 and stays at 24, the same request finds 154 in
    // requested_ and 24 in granted_ and is skipped; a window changed since then no longer matches
    // and is placed again.
    requested_ = wanted;
    granted_ = boundsInParent();
}

// GetWindowRect answers in screen coordinates, while SetWindowPos takes a child's place in its
// parent's client area. MapWindowPoints converts the rectangle as two points, its top left and
// bottom right corners.
RECT Win32Control::boundsInParent() const
{
    RECT r{};
    GetWindowRect(hwnd_, &r);
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void Win32Control::baseSetEnabled(bool enabled)
{
    if (bool(IsWindowEnabled(hwnd_)) != enabled) EnableWindow(hwnd_, enabled);
}

void Win32Control::baseSetVisible(bool visible)
{
    // The control's own style bit is read, not IsWindowVisible, which is false for every child of
    // a hidden form. With that, hiding a control before its form shows would be skipped and the
    // control would appear with the form.
    const bool shown = (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != visible) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void Win32Control::baseSetText(const std::string& utf8)
{
    std::wstring text = widen(utf8);
    if (text == text_) return;
    text_ = std::move(text);
    SetWindowTextW(hwnd_, text_.c_str());
}

// The colour is not part of an HFONT, so a change of colour alone leaves the handle as it is and
// needs a repaint of its own. A new handle goes out with WM_SETFONT, whose TRUE asks the window to
// redraw.
void Win32Control::baseSetFont(const TFont& font)
{
    const bool sameColour = font.UseSystemColor == font_.UseSystemColor && font.Color == font_.Color;
    font_ = font;
    HFONT handle = fontHandle(font);
    if (handle != hfont_) {
        hfont_ = handle;
        SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(hfont_), TRUE);
    } else if (!sameColour) {
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

char32_t Win32Control::mnemonic() const
{
    return MnemonicOf(narrow(text_));
}

namespace {

// The common NativeControl members of a control whose window is a plain child window.
template <class Interface>
class Child : public Win32Control, public Interface {
public:
    void setBounds(int left, int top, int width, int height) override
    {
        baseSetBounds(left, top, width, height);
    }
    void setEnabled(bool enabled) override { baseSetEnabled(enabled); }
    void setVisible(bool visible) override { baseSetVisible(visible); }
    void setText(const std::string& utf8) override { baseSetText(utf8); }
    void setFont(const TFont& font) override { baseSetFont(font); }
    // Only remembered here; no window is told.
    void setCursor(TCursor cursor) override { cursor_ = cursor; }
};

// ---- Label ----

class Win32Label : public Child<NativeLabel> {
public:
    Win32Label(TLabel& label, Win32Form& parent)
        : bounds_(boundsOf(label)), autoSize_(label.AutoSize()), wordWrap_(label.WordWrap())
    {
        adopt(parent, label);
        create(label, L"STATIC", wordWrap_ ? SS_LEFT : SS_LEFTNOWORDWRAP, laidOut());
    }

    void setBounds(int left, int top, int width, int height) override
    {
        // Keeps the rectangle as it was asked for, apart from the size the window gets. When
        // AutoSize is switched off, layout() can go back to it.
        bounds_ = RECT{left, top, left + width, top + height};
        layout();
    }
    void setText(const std::string& utf8) override
    {
        baseSetText(utf8);
        layout();
    }
    void setFont(const TFont& font) override
    {
        baseSetFont(font);
        layout();
    }
    void setAutoSize(bool autoSize) override
    {
        autoSize_ = autoSize;
        layout();
    }
    void setWordWrap(bool wordWrap) override
    {
        if (wordWrap == wordWrap_) return;
        wordWrap_ = wordWrap;
        // The static control's type is a number in the low style bits, not a set of flags. SS_LEFT
        // is zero, so the old type has to be masked out before the new one is put in.
        LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE) & ~static_cast<LONG_PTR>(SS_TYPEMASK);
        SetWindowLongPtrW(hwnd_, GWL_STYLE, style | (wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP));
        InvalidateRect(hwnd_, nullptr, TRUE);
        layout();
    }
    bool usesFormCursor() const override { return true; }
    bool isLabel() const override { return true; }

    // The colours apply to the text and the cells behind its letters, and the returned brush fills
    // the rest of the window. Both backgrounds come from the form, so the label blends into it.
    LRESULT ctlColor(HDC dc) override
    {
        SetTextColor(dc, textColor(font_));
        SetBkColor(dc, form().backColor());
        return reinterpret_cast<LRESULT>(form().backBrush());
    }

private:
    // With AutoSize the width follows the text; with WordWrap too, the height follows the lines.
    // The window repaints itself when its text, font or size changes.
    void layout()
    {
        const RECT r = laidOut();
        baseSetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    RECT laidOut()
    {
        int width = bounds_.right - bounds_.left, height = bounds_.bottom - bounds_.top;
        if (autoSize_) {
            const SIZE text = textExtent(wordWrap_ ? width : 0);
            if (!wordWrap_) width = text_.empty() ? 0 : text.cx;
            height = text.cy;
        }
        return RECT{bounds_.left, bounds_.top, bounds_.left + width, bounds_.top + height};
    }

    // The size of the text in the label's font, wrapped at `wrapWidth` (0: on one line), measured
    // on the form, as the label's own window may not exist yet. The last answer is kept.
    SIZE textExtent(int wrapWidth)
    {
        const Measured asked{text_, hfont_, wrapWidth};
        if (measured_ && measured_->first == asked) return measured_->second;
        HDC dc = GetDC(form().hwnd());
        HGDIOBJ old = SelectObject(dc, hfont_);
        RECT r{0, 0, wrapWidth, 0};
        const UINT flags = DT_CALCRECT | (wrapWidth ? DT_WORDBREAK : DT_SINGLELINE);
        DrawTextW(dc, text_.empty() ? L" " : text_.c_str(), -1, &r, flags);
        SelectObject(dc, old);
        ReleaseDC(form().hwnd(), dc);
        measured_.emplace(asked, SIZE{r.right, r.bottom});
        return measured_->second;
    }

    using Measured = std::tuple<std::wstring, HFONT, int>;
    std::optional<std::pair<Measured, SIZE>> measured_;
    RECT bounds_;
    bool autoSize_, wordWrap_;
};

// ---- Button ----

class Win32Button : public Child<NativeButton> {
public:
    Win32Button(TButton& button, Win32Form& parent) : button_(button)
    {
        adopt(parent, button);
        create(button, L"BUTTON", BS_PUSHBUTTON, boundsOf(button));
    }
    void command(WORD code) override
    {
        if (code == BN_CLICKED) button_.NativeClick();
    }
    void keyboardClick() override
    {
        SendMessageW(form().hwnd(), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(hwnd_), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd_));
    }

private:
    TButton& button_;
};

// ---- Check box ----

class Win32CheckBox : public Child<NativeCheckBox> {
public:
    Win32CheckBox(TCheckBox& box, Win32Form& parent) : box_(box)
    {
        adopt(parent, box);
        create(box, L"BUTTON", BS_AUTOCHECKBOX, boundsOf(box));
        if (box.Checked()) setChecked(true);
    }
    void setChecked(bool checked) override
    {
        SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void command(WORD code) override
    {
        if (code == BN_CLICKED)
            box_.NativeClick(SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED);
    }
    void keyboardClick() override
    {
        bool checked = SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
        setChecked(!checked);
        SendMessageW(form().hwnd(), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(hwnd_), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd_));
    }
    LRESULT ctlColor(HDC dc) override
    {
        SetTextColor(dc, textColor(font_));
        SetBkColor(dc, form().backColor());
        return reinterpret_cast<LRESULT>(form().backBrush());
    }

private:
    TCheckBox& box_;
};

// ---- Scroll bar ----

class Win32ScrollBar : public Child<NativeScrollBar> {
public:
    Win32ScrollBar(TScrollBar& bar, Win32Form& parent) : bar_(bar)
    {
        adopt(parent, bar);
        create(bar, L"SCROLLBAR", SBS_HORZ, boundsOf(bar));
        // Not painted yet: no redraw.
        tell(bar.Min(), bar.Max(), bar.SmallChange(), bar.LargeChange(), bar.PageSize(), bar.Position(), FALSE);
        // A range told enables the arrows again: a bar made disabled shows them and its thumb
        // disabled, as one disabled later does.
        if (!bar.Enabled()) EnableScrollBar(hwnd_, SB_CTL, ESB_DISABLE_BOTH);
    }
    void setParams(int min, int max, int smallChange, int largeChange, int pageSize) override
    {
        tell(min, max, smallChange, largeChange, pageSize, std::nullopt, TRUE);
    }
    void setPosition(int position) override { SetScrollPos(hwnd_, SB_CTL, position, TRUE); }

    // Only what the user does arrives here; the component fires its event on a real change.
    void hscroll(WORD code) override
    {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(hwnd_, SB_CTL, &si);
        // A scroll bar control does not move its thumb by itself, so each step starts from the
        // component's position and the result is written back at the end.
        int pos = bar_.Position();
        switch (code) {
        case SB_LINELEFT: pos -= smallChange_; break;
        case SB_LINERIGHT: pos += smallChange_; break;
        case SB_PAGELEFT: pos -= largeChange_; break;
        case SB_PAGERIGHT: pos += largeChange_; break;
        case SB_THUMBTRACK:
        // The position in the message has only 16 bits; nTrackPos gives the full 32-bit value
        // during a drag.
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        case SB_LEFT: pos = bar_.Min(); break;
        case SB_RIGHT: pos = bar_.Max(); break;
        default: return;  // SB_ENDSCROLL
        }
        // At position 95 with a maximum of 100, a large change of 10 gives 105, which becomes 100.
        // A further step then changes nothing and fires no event. std::clamp requires Min() to be
        // no greater than Max().
        pos = std::clamp(pos, bar_.Min(), bar_.Max());
        if (pos != bar_.Position()) bar_.NativeScroll(pos);
        // The position is read again after NativeScroll, as the component has the last word on it.
        // The thumb is set only when it differs.
        if (GetScrollPos(hwnd_, SB_CTL) != bar_.Position()) setPosition(bar_.Position());
    }

private:
    void tell(int min, int max, int smallChange, int largeChange, int pageSize, std::optional<int> position,
              BOOL redraw)
    {
        smallChange_ = smallChange;
        largeChange_ = largeChange;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | (position ? SIF_POS : 0);
        si.nMin = min;
        si.nMax = max;
        si.nPage = static_cast<UINT>(std::max(pageSize, 0));
        si.nPos = position.value_or(0);
        SetScrollInfo(hwnd_, SB_CTL, &si, redraw);
    }

    TScrollBar& bar_;
    int smallChange_ = 1, largeChange_ = 1;
};

// ---- Drop-down list ----

class Win32ComboBox : public Child<NativeComboBox> {
public:
    Win32ComboBox(TComboBox& box, Win32Form& parent)
        : box_(box), bounds_(boundsOf(box)), dropDownCount_(std::max(box.DropDownCount(), 1)),
          count_(static_cast<int>(box.Items().size()))
    {
        adopt(parent, box);
        create(box, L"COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL,
               windowBounds());
        for (const auto& item : box.Items())
            SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
        if (box.ItemIndex() >= 0) setItemIndex(box.ItemIndex());
        tellHeights();
        // The list places its window itself from the heights it is told.
        granted_ = boundsInParent();
    }
    void setFont(const TFont& font) override
    {
        const HFONT before = hfont_;
        baseSetFont(font);
        if (hfont_ == before) return;
        fieldHeight_ = -1;  // the heights are told again with a new font
        layout();
    }
    void setBounds(int left, int top, int width, int height) override
    {
        bounds_ = RECT{left, top, left + width, top + height};
        layout();
    }
    void setItems(const std::vector<std::string>& items) override
    {
        SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
        for (const auto& item : items)
            SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
        count_ = static_cast<int>(items.size());
        layout();
    }
    void setItemIndex(int index) override { SendMessageW(hwnd_, CB_SETCURSEL, index, 0); }
    void setDropDownCount(int count) override
    {
        dropDownCount_ = std::max(count, 1);
        layout();
    }
    void command(WORD code) override
    {
        if (code != CBN_SELCHANGE) return;
        int index = static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
        if (index >= 0) box_.NativeSelect(index);
    }
    void drawItem(const DRAWITEMSTRUCT& d) override
    {
        const bool selected = d.itemState & ODS_SELECTED;
        const bool disabled = d.itemState & ODS_DISABLED;
        int bg = disabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
        int fg = disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
        FillRect(d.hDC, &d.rcItem, GetSysColorBrush(bg));
        if (d.itemID != static_cast<UINT>(-1)) {
            int len = static_cast<int>(SendMessageW(hwnd_, CB_GETLBTEXTLEN, d.itemID, 0));
            std::wstring text(static_cast<size_t>(std::max(len, 0)) + 1, L'\0');
            SendMessageW(hwnd_, CB_GETLBTEXT, d.itemID, reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(std::max(len, 0)));
            HGDIOBJ old = SelectObject(d.hDC, hfont_);
            SetBkMode(d.hDC, TRANSPARENT);
            SetTextColor(d.hDC, GetSysColor(fg));
            RECT r = d.rcItem;
            r.left += 2;
            DrawTextW(d.hDC, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            SelectObject(d.hDC, old);
        }
        if ((d.itemState & ODS_FOCUS) && !(d.itemState & ODS_NOFOCUSRECT)) DrawFocusRect(d.hDC, &d.rcItem);
    }

private:
    // The window's height is the closed field plus the dropped list, which shows every row of
    // DropDownCount without a scroll bar. Each height the list is told makes it place itself
    // anew, so it is told only what changed.
    void layout()
    {
        tellHeights();
        const RECT r = windowBounds();
        baseSetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    void tellHeights()
    {
        const int field = bounds_.bottom - bounds_.top;
        if (field != fieldHeight_) {
            fieldHeight_ = field;
            SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(field - 6, 1));
            SendMessageW(hwnd_, CB_SETITEMHEIGHT, 0, kItemHeight);
        }
        if (dropDownCount_ != minVisible_) {
            minVisible_ = dropDownCount_;
            SendMessageW(hwnd_, CB_SETMINVISIBLE, dropDownCount_, 0);
        }
    }
    RECT windowBounds() const
    {
        const int rows = std::min(dropDownCount_, std::max(count_, 1));
        return RECT{bounds_.left, bounds_.top, bounds_.right, bounds_.bottom + rows * kItemHeight + 2};
    }

    static constexpr int kItemHeight = 16;
    TComboBox& box_;
    RECT bounds_;
    int dropDownCount_, count_;
    // The -1 matches no real height or count, so the first layout() sends both; setFont() uses it
    // again to have the heights resent.
    int fieldHeight_ = -1, minVisible_ = -1;  // as the list was last told
};

// ---- Colour panel ----

class Win32Panel : public Child<NativePanel> {
public:
    Win32Panel(TPanel& panel, Win32Form& parent) : panel_(panel), color_(colorRef(panel.Color()))
    {
        adopt(parent, panel);
        create(panel, kPanelClass, 0, boundsOf(panel));
    }
    void setColor(TColor color) override
    {
        color_ = colorRef(color);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    void setText(const std::string& utf8) override
    {
        baseSetText(utf8);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    void setFont(const TFont& font) override
    {
        baseSetFont(font);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    void setEnabled(bool enabled) override
    {
        baseSetEnabled(enabled);
        if (!enabled) hovering_ = pressed_ = false;
    }

    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp)
    {
        switch (msg) {
        // Reports the background as erased, since paint() covers the whole client area itself;
        // erasing first would only flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paint(); return 0;
        case WM_MOUSEMOVE:
            if (!hovering_) {
                hovering_ = true;
                // TrackMouseEvent reports one leaving and then stops, so it is requested anew each
                // time the pointer enters.
                TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd_, 0};
                TrackMouseEvent(&tme);
                panel_.NativeMouseEnter();
            }
            return 0;
        case WM_MOUSELEAVE:
            if (hovering_) {
                hovering_ = false;
                panel_.NativeMouseLeave();
            }
            return 0;
        // A click is a press and a release on the panel, which holds the mouse in between.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            pressed_ = true;
            SetCapture(hwnd_);
            return 0;
        case WM_LBUTTONUP: {
            // The flag is saved first because ReleaseCapture sends WM_CAPTURECHANGED at once, and
            // that case clears pressed_. The click is reported last, when the panel no longer
            // holds the mouse.
            bool wasPressed = pressed_;
            pressed_ = false;
            if (GetCapture() == hwnd_) ::ReleaseCapture();
            RECT r;
            GetClientRect(hwnd_, &r);
            // While the panel holds the mouse the pointer may be left of it or above it, so the
            // coordinates must be read as signed numbers. A release out there fails PtInRect and
            // is no click.
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            if (wasPressed && PtInRect(&r, p)) panel_.NativeClick();
            return 0;
        }
        // Another window has taken the mouse, or it was released: the press is over and a later
        // button-up does not count.
        case WM_CAPTURECHANGED:
            pressed_ = false;
            return 0;
        default: break;
        }
        return DefWindowProcW(hwnd_, msg, wp, lp);
    }

private:
    void paint()
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT r;
        GetClientRect(hwnd_, &r);
        HBRUSH face = CreateSolidBrush(color_);
        FillRect(dc, &r, face);
        DeleteObject(face);
        // Raised bevel, one pixel: light top and left, shadow bottom and right.
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ old = SelectObject(dc, light);
        // LineTo leaves out its end point, and each line starts where the last one stopped. On a
        // 40 x 20 panel the light pen covers x = 0 from y = 19 to 1, then y = 0 from x = 0 to 38.
        // The shadow takes x = 39 from y = 0 to 18, then y = 19 from x = 39 to 0; its end at
        // r.left - 1 is what includes the corner pixel.
        MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        LineTo(dc, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
        SelectObject(dc, shadow);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left - 1, r.bottom - 1);
        SelectObject(dc, old);
        DeleteObject(light);
        DeleteObject(shadow);
        HGDIOBJ oldFont = SelectObject(dc, hfont_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, textColor(font_));
        DrawTextW(dc, text_.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, oldFont);
        EndPaint(hwnd_, &ps);
    }

    TPanel& panel_;
    COLORREF color_;
    bool hovering_ = false, pressed_ = false;
};

// ---- Image ----

class Win32Image : public Child<NativeImage> {
public:
    Win32Image(TImage& image, Win32Form& parent) : image_(image)
    {
        adopt(parent, image);
        create(image, kImageClass, 0, boundsOf(image));
    }
    void setBitmap(NativeBitmap* bitmap) override
    {
        bitmap_ = static_cast<Win32Bitmap*>(bitmap);
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
    void bitmapChanged() override
    {
        // A fill and eight lines per redraw, and under Wine every InvalidateRect is a request to
        // the wineserver: once the control waits for its WM_PAINT, further calls add nothing.
        // Only a visible control of some size is sure to get that WM_PAINT (which clears the
        // flag); otherwise every change invalidates as before.
        if (paintPending_ && willPaint()) return;
        InvalidateRect(hwnd_, nullptr, FALSE);
        paintPending_ = willPaint();
    }
    bool usesFormCursor() const override { return true; }

    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp)
    {
        switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            // Cleared before the drawing starts, so a change reported from here on invalidates the
            // window again.
            paintPending_ = false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            paint(dc);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        // Draws into the DC the sender supplies. No pending WM_PAINT is answered by this, so
        // paintPending_ stays as it is.
        case WM_PRINTCLIENT: paint(reinterpret_cast<HDC>(wp)); return 0;
        case WM_LBUTTONDOWN: press(TMouseButton::mbLeft, wp, lp); return 0;
        case WM_RBUTTONDOWN: press(TMouseButton::mbRight, wp, lp); return 0;
        case WM_MBUTTONDOWN: press(TMouseButton::mbMiddle, wp, lp); return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // For button messages wp lists the buttons still down. If left and right are pressed
            // and left is let go, MK_RBUTTON is still set and the control keeps the mouse until
            // the right one is up too.
            if (GetCapture() == hwnd_ && !(wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
                ::ReleaseCapture();
            return 0;
        default: break;
        }
        return DefWindowProcW(hwnd_, msg, wp, lp);
    }

private:
    bool willPaint() const
    {
        RECT r;
        return IsWindowVisible(hwnd_) && GetClientRect(hwnd_, &r) && !IsRectEmpty(&r);
    }

    void press(TMouseButton button, WPARAM wp, LPARAM lp)
    {
        // The control holds the mouse from the press on, as the handler expects.
        SetCapture(hwnd_);
        TShiftState shift = 0;
        if (wp & MK_SHIFT) shift |= ssShift;
        if (wp & MK_CONTROL) shift |= ssCtrl;
        // The Alt key is not among the flags in wp, so its state is asked for separately; a
        // negative value means it is down.
        if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
        if (wp & MK_LBUTTON) shift |= ssLeft;
        if (wp & MK_RBUTTON) shift |= ssRight;
        if (wp & MK_MBUTTON) shift |= ssMiddle;
        image_.NativeMouseDown(button, shift, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    }

    void paint(HDC dc)
    {
        RECT r;
        GetClientRect(hwnd_, &r);
        int covered_w = 0, covered_h = 0;
        if (bitmap_) {
            bitmap_->paint(dc, r.right, r.bottom);
            covered_w = std::min<int>(bitmap_->width(), r.right);
            covered_h = std::min<int>(bitmap_->height(), r.bottom);
        }
        // Where the bitmap does not reach, the form's background shows.
        RECT right{covered_w, 0, r.right, r.bottom}, below{0, covered_h, covered_w, r.bottom};
        // A 100 x 50 bitmap in a 120 x 80 control leaves a strip 20 wide and 80 high on the right,
        // and one 100 wide and 30 high below. The two do not overlap. Without a bitmap the right
        // strip is the whole control and the lower one is empty.
        FillRect(dc, &right, form().backBrush());
        FillRect(dc, &below, form().backBrush());
    }

    TImage& image_;
    Win32Bitmap* bitmap_ = nullptr;
    bool paintPending_ = false;
};

// Leads a window message to the object behind the window. The stored pointer is read as
// Win32Control first and only then cast to T, as the two addresses need not be equal. T must be
// the class that creates windows of this window class, since nothing checks it here.
template <class T>
LRESULT dispatchTo(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* base = reinterpret_cast<Win32Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!base) return DefWindowProcW(hwnd, msg, wp, lp);
    auto* self = static_cast<T*>(base);
    return guarded([&] { return self->handle(msg, wp, lp); });
}

LRESULT CALLBACK panelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return dispatchTo<Win32Panel>(hwnd, msg, wp, lp);
}

LRESULT CALLBACK imageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return dispatchTo<Win32Image>(hwnd, msg, wp, lp);
}

}  // namespace

// Like the other create methods below, this relies on the parent being a Win32Form, which the
// static_cast does not check. The caller owns the returned control, and destroying it destroys the
// window.
std::unique_ptr<NativeLabel> Win32Widgetset::createLabel(TLabel& label, NativeForm& parent)
{
    return std::make_unique<Win32Label>(label, static_cast<Win32Form&>(parent));
}
std::unique_ptr<NativeButton> Win32Widgetset::createButton(TButton& button, NativeForm& parent)
{
    return std::make_unique<Win32Button>(button, static_cast<Win32Form&>(parent));
}
std::unique_ptr<NativeCheckBox> Win32Widgetset::createCheckBox(TCheckBox& box, NativeForm& parent)
{
    return std::make_unique<Win32CheckBox>(box, static_cast<Win32Form&>(parent));
}
std::unique_ptr<NativeScrollBar> Win32Widgetset::createScrollBar(TScrollBar& bar, NativeForm& parent)
{
    return std::make_unique<Win32ScrollBar>(bar, static_cast<Win32Form&>(parent));
}
std::unique_ptr<NativeComboBox> Win32Widgetset::createComboBox(TComboBox& box, NativeForm& parent)
{
    return std::make_unique<Win32ComboBox>(box, static_cast<Win32Form&>(parent));
}
std::unique_ptr<NativePanel> Win32Widgetset::createPanel(TPanel& panel, NativeForm& parent)
{
    return std::make_unique<Win32Panel>(panel, static_cast<Win32Form&>(parent));
}
std::unique_ptr<NativeImage> Win32Widgetset::createImage(TImage& image, NativeForm& parent)
{
    return std::make_unique<Win32Image>(image, static_cast<Win32Form&>(parent));
}

}  // namespace vcl::win32
