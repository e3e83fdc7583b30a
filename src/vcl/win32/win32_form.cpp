// Top-level windows: the control panel and the colour-keyed overlay.
#include "vcl/win32/win32_internal.h"

#include "vcl/fp_environment.h"
#include "vcl/keyboard.h"
#include "vcl/placement.h"

#include <algorithm>

namespace vcl::win32 {

// The constructor creates windows under this class name, and fromHwnd compares against it before
// it reads a window's user data as a Win32Form.
const wchar_t* const kFormClass = L"TrevascForm";

namespace {

DWORD styleFor(const FormParams& p)
{
    // Only the tool window has a thick frame to resize it by; the others have minimise and
    // maximise boxes instead. WS_CLIPCHILDREN in both keeps paintBackground from filling over the
    // controls.
    if (p.borderStyle == TBorderStyle::bsSizeToolWin)
        return WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_CLIPCHILDREN;
    return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
           WS_CLIPCHILDREN;
}

DWORD exStyleFor(const FormParams& p)
{
    DWORD ex = 0;
    if (p.borderStyle == TBorderStyle::bsSizeToolWin) ex |= WS_EX_TOOLWINDOW;
    // The constructor's SetLayeredWindowAttributes call works only on a window with this style, so
    // both depend on transparentColor.
    if (p.transparentColor) ex |= WS_EX_LAYERED;
    return ex;
}

int startupShowCommand()
{
    STARTUPINFOW si{};
    si.cb = sizeof si;
    GetStartupInfoW(&si);
    // wShowWindow has a meaning only when the flag is set; without it the program starts with a
    // normal window.
    return (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWNORMAL;
}

HMONITOR activeMonitor()
{
    HWND active = GetForegroundWindow();
    // There may be no foreground window, for instance while activation passes between programs.
    // The primary monitor, which always contains the point (0, 0), then stands in.
    if (active) return MonitorFromWindow(active, MONITOR_DEFAULTTONEAREST);
    return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

// The button state now, not as of the message being handled. The physical buttons are read:
// with swapped buttons the logical left one is the physical right one.
bool leftButtonHeld()
{
    return GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) < 0;
}

// Push buttons and check boxes share the system class "Button", so both pass here; focusKindOf
// tells them apart by style. A longer class name is cut to 15 characters and still cannot match.
bool isButtonLike(HWND hwnd)
{
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    return lstrcmpiW(cls, L"Button") == 0;
}

TRect toTRect(const RECT& r)
{
    return TRect{r.left, r.top, r.right, r.bottom};
}

std::vector<TRect> workAreas()
{
    std::vector<TRect> areas;
    // The callback captures nothing, so that it converts to a plain function pointer; the vector
    // reaches it through the LPARAM. A monitor whose data cannot be read is left out, and TRUE
    // keeps the enumeration going.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, &info))
                reinterpret_cast<std::vector<TRect>*>(list)->push_back(toTRect(info.rcWork));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&areas));
    return areas;
}

FocusKind focusKindOf(HWND focus)
{
    if (!focus || !isButtonLike(focus)) return FocusKind::Other;
    // The button type is a number in the low bits of the style, not a set of flags, so it is
    // masked out and compared whole. Any type but the two push button ones counts as a check box.
    const LONG_PTR type = GetWindowLongPtrW(focus, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? FocusKind::PushButton : FocusKind::CheckBox;
}

// Comes while the list is being created, before it is known: every list item is one row.
std::optional<LRESULT> measureListItem(MEASUREITEMSTRUCT& item)
{
    if (item.CtlType != ODT_COMBOBOX) return std::nullopt;
    item.itemHeight = 16;
    return TRUE;
}

}  // namespace

std::unique_ptr<NativeForm> Win32Widgetset::createForm(TForm& form, const FormParams& params)
{
    auto native = std::make_unique<Win32Form>(form, params);
    LoadFpuControlWord();  // window creation may change it
    return native;
}

Win32Form::Win32Form(TForm& form, const FormParams& params)
    : form_(form), owned_(params.owner != nullptr), position_(params.position), font_(params.font),
      systemBack_(params.useSystemColor), designedBack_(colorRef(params.color))
{
    // Comes before the window is created, because the window procedure may already need the brush
    // to paint the background.
    readBackColour();

    // The same two values go to AdjustWindowRectEx and CreateWindowExW. If they differed, the
    // client area would not get the size asked for.
    DWORD style = styleFor(params), ex = exStyleFor(params);
    RECT r{0, 0, params.clientWidth, params.clientHeight};
    // Grows the client rectangle by the frame, which makes left and top negative. With a frame of
    // 8 pixels and 31 at the top, 400 x 300 becomes (-8, -31, 408, 308), so the window is made 416
    // x 339.
    AdjustWindowRectEx(&r, style, FALSE, ex);
    HWND owner = params.owner ? static_cast<Win32Form*>(params.owner)->hwnd() : nullptr;

    // The window procedure takes this form from the creation parameter (WM_NCCREATE).
    if (!CreateWindowExW(ex, kFormClass, widen(params.caption).c_str(), style, CW_USEDEFAULT,
                         CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, owner, nullptr, instance(), this)) {
        // The destructor does not run for an object whose constructor throws, so the brush is
        // freed here.
        DeleteObject(backBrush_);
        throw EOutOfResources("Cannot create window " + params.caption);
    }

    // A layered window stays invisible until its attributes are set. With LWA_COLORKEY alone the
    // alpha argument of 0 is ignored: pixels of exactly this colour are transparent and the rest
    // are opaque.
    if (params.transparentColor)
        SetLayeredWindowAttributes(hwnd_, colorRef(params.transparentColorValue), 0, LWA_COLORKEY);
    if (params.borderStyle != TBorderStyle::bsSizeToolWin) {
        SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(applicationIcon(false)));
        SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(applicationIcon(true)));
    }
    // The starting sizes for reportSizeIfChanged: a WM_SIZE that brings no other size, as at the
    // first showing, is not reported to the form.
    const WindowRects now = rects();
    lastOuter_ = SIZE{now.outer.right - now.outer.left, now.outer.bottom - now.outer.top};
    lastClient_ = now.client;
}

Win32Form::~Win32Form()
{
    if (hwnd_) {
        // DestroyWindow sends messages while it runs. With the pointer cleared, windowProc hands
        // them to the system instead of calling into an object that is being destroyed, and
        // fromHwnd returns null.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    DeleteObject(backBrush_);
}

Win32Form::WindowRects Win32Form::rects() const
{
    WindowRects r;
    RECT client{};
    GetWindowRect(hwnd_, &r.outer);
    GetClientRect(hwnd_, &client);
    // clientOrigin starts as (0, 0), the client area's own top left corner, and is converted in
    // place to screen coordinates.
    ClientToScreen(hwnd_, &r.clientOrigin);
    r.client = SIZE{client.right, client.bottom};
    return r;
}

void Win32Form::readBackColour()
{
    back_ = systemBack_ ? GetSysColor(COLOR_BTNFACE) : designedBack_;
    // The new brush is made before the old one is deleted, so a failure leaves the form something
    // to paint with.
    HBRUSH fresh = CreateSolidBrush(back_);
    if (!fresh) return;  // keeps the brush it has
    if (backBrush_) DeleteObject(backBrush_);
    backBrush_ = fresh;
}

Win32Form* Win32Form::fromHwnd(HWND hwnd)
{
    wchar_t cls[32] = {};
    // The user data of a window of another class could hold anything, so the class is checked
    // before the cast. The result can still be null for a form that is being destroyed.
    if (!GetClassNameW(hwnd, cls, 32) || lstrcmpW(cls, kFormClass) != 0) return nullptr;
    return reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void Win32Form::setBounds(int left, int top, int width, int height)
{
    // These are the outer bounds on the screen, frame included, unlike the client size that the
    // constructor takes.
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::setEnabled(bool enabled) { EnableWindow(hwnd_, enabled); }
void Win32Form::setVisible(bool visible) { visible ? show() : hide(); }
void Win32Form::setText(const std::string& utf8) { SetWindowTextW(hwnd_, widen(utf8).c_str()); }
// Only stored, for font() to hand out: nothing is sent to the window and nothing is repainted.
void Win32Form::setFont(const TFont& font) { font_ = font; }

void Win32Form::setCursor(TCursor cursor)
{
    cursor_ = cursor;
    // Shown at once when the pointer rests on the form's own background.
    POINT p;
    if (GetCursorPos(&p) && WindowFromPoint(p) == hwnd_) SetCursor(cursorHandle(cursor));
}

void Win32Form::placeForShowing()
{
    FormShowing showing;
    // show() sets everShown_ only after this call; in the other order no showing would ever count
    // as the first.
    showing.first = !everShown_;
    showing.position = position_;
    showing.outerTopLeft = TPoint{outerLeft(), outerTop()};
    showing.outerWidth = outerWidth();
    showing.outerHeight = outerHeight();
    MONITORINFO active{}, current{};
    active.cbSize = current.cbSize = sizeof(MONITORINFO);
    // If a monitor query fails, its rectangles keep their default values and the placement is
    // still asked for.
    if (GetMonitorInfoW(activeMonitor(), &active)) {
        showing.activeMonitor = toTRect(active.rcMonitor);
        showing.activeWorkArea = toTRect(active.rcWork);
    }
    if (GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &current))
        showing.formMonitor = toTRect(current.rcMonitor);
    showing.captionHeight = captionBarHeight();
    showing.workAreas = workAreas();
    // An empty answer means that the window stays where it is.
    if (const std::optional<TPoint> at = PlaceOnShowing(showing))
        SetWindowPos(hwnd_, nullptr, at->X, at->Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Win32Form::captionBarHeight() const
{
    const WindowRects now = rects();
    // With the outer top at 100 and the client area starting at 131 on the screen, the strip is 31
    // pixels high.
    return now.clientOrigin.y - now.outer.top;
}

void Win32Form::keepOnScreen()
{
    // A minimised or maximised window is where the system keeps it.
    if (!IsWindowVisible(hwnd_) || IsIconic(hwnd_) || IsZoomed(hwnd_)) return;
    if (const std::optional<TPoint> at =
            BackOnScreen(TPoint{outerLeft(), outerTop()}, outerWidth(), captionBarHeight(), workAreas()))
        SetWindowPos(hwnd_, nullptr, at->X, at->Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::show()
{
    int command = SW_SHOW;
    if (!everShown_ || !IsWindowVisible(hwnd_)) placeForShowing();
    if (!everShown_) {
        everShown_ = true;
        // The show command given to the program at its start applies to the first showing of a
        // form without an owner; owned forms are shown normally.
        if (!owned_) command = startupShowCommand();
    }
    // Set before ShowWindow, which sends messages while it runs, so that code reached through them
    // already finds isShown() true.
    shown_ = true;
    // WMQUIRK(wine): Wine drops the topmost style of a hidden owned window when it is mapped: keep it.
    const bool topmost = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST;
    if (!IsWindowVisible(hwnd_)) ShowWindow(hwnd_, command);
    // These commands ask for a minimised window or one that does not take the activation, so the
    // steps below, which bring it to the front and activate it, are skipped.
    if (command == SW_SHOWMINIMIZED || command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE ||
        command == SW_SHOWNOACTIVATE || command == SW_SHOWNA)
        return;
    // To the front of its band: a topmost window stays topmost.
    SetWindowPos(hwnd_, topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
}

void Win32Form::hide()
{
    shown_ = false;
    ShowWindow(hwnd_, SW_HIDE);
}

int Win32Form::outerLeft() const { return rects().outer.left; }
int Win32Form::outerTop() const { return rects().outer.top; }

void Win32Form::setOuterPos(int left, int top)
{
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Win32Form::outerWidth() const
{
    const RECT outer = rects().outer;
    return outer.right - outer.left;
}

int Win32Form::outerHeight() const
{
    const RECT outer = rects().outer;
    return outer.bottom - outer.top;
}

int Win32Form::clientWidth() const { return rects().client.cx; }
int Win32Form::clientHeight() const { return rects().client.cy; }

void Win32Form::setStayOnTop(bool stayOnTop)
{
    const HWND band = stayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST;
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (!runningUnderWine()) {
        SetWindowPos(hwnd_, band, 0, 0, 0, 0, flags);
        return;
    }
    // WMQUIRK(wine): Wine restacks an owner below its owned windows and an owned window right
    // above its owner, and then drops the band change (TOPMOST on an owner, NOTOPMOST on an owned
    // window). With both relations undone for the call it takes effect.
    std::vector<HWND> owned;
    // The callback gets a single LPARAM, so the owner to look for and the list to fill travel
    // together as a pair. It lives on the stack, which is enough because EnumThreadWindows returns
    // only when it is done.
    std::pair<HWND, std::vector<HWND>*> search{hwnd_, &owned};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM self) -> BOOL {
            auto* list = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(self);
            if (GetWindow(w, GW_OWNER) == list->first) list->second->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    // Read before the links are cut, because it is needed to restore them. For a top-level window
    // GWLP_HWNDPARENT sets the owner, not a parent.
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    for (HWND w : owned) SetWindowLongPtrW(w, GWLP_HWNDPARENT, 0);
    if (owner) SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, 0);
    SetWindowPos(hwnd_, band, 0, 0, 0, 0, flags);
    if (owner) SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    for (HWND w : owned) SetWindowLongPtrW(w, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hwnd_));
}

void Win32Form::setTabOrder(const std::vector<NativeControl*>& order)
{
    tabOrder_.clear();
    for (NativeControl* n : order) {
        // Entries that are not Win32 controls are skipped, so positions in tabOrder_ can differ
        // from those in `order`.
        auto* c = dynamic_cast<Win32Control*>(n);
        if (!c) continue;
        tabOrder_.push_back(c->hwnd());
        SetWindowLongPtrW(c->hwnd(), GWL_STYLE, GetWindowLongPtrW(c->hwnd(), GWL_STYLE) | WS_TABSTOP);
    }
}

void Win32Form::startSystemMove()
{
    ::ReleaseCapture();
    // WMQUIRK(openbox under Wine): after a very short click the button is up before the handler
    // runs. The move would then wait for a release that has passed, and the window manager keeps
    // moving the window with the pointer until the next click. Without a held button the move is
    // over at once.
    if (!leftButtonHeld()) return;
    // SC_MOVE with HTCAPTION starts a move as if the caption had been pressed. The system runs its
    // own message loop for it, so this call returns only when the move is over.
    SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void Win32Form::addControl(Win32Control* control, HWND hwnd) { controls_[hwnd] = control; }

void Win32Form::stackNewControl(Win32Control& control)
{
    // The system puts each new child beneath its siblings, so a label made before a list would
    // paint over it.
    HWND after = HWND_BOTTOM;
    // Walks the children from the top down and stops at the first label. With A, B, label and the
    // new control N at the bottom, `after` ends as B and the order becomes A, B, N, label. If a
    // label comes first, `after` stays HWND_TOP.
    if (!control.isLabel()) {
        after = HWND_TOP;
        for (HWND c = GetWindow(hwnd_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (c == control.hwnd()) continue;
            const Win32Control* other = this->control(c);
            if (other && other->isLabel()) break;
            after = c;
        }
    }
    // A window already in its place is not moved. A label is in place when nothing lies beneath
    // it, another control when its upper neighbour is `after`, or when it has none and belongs at
    // the top.
    const HWND above = GetWindow(control.hwnd(), GW_HWNDPREV);
    const bool inPlace = after == HWND_BOTTOM ? !GetWindow(control.hwnd(), GW_HWNDNEXT)
                                              : above == (after == HWND_TOP ? nullptr : after);
    if (!inPlace) SetWindowPos(control.hwnd(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Form::removeControl(HWND hwnd)
{
    // The window's handle is dropped from all three places that hold it. A handle left behind
    // would lead to a control that is gone, or to a new window that was given the same value.
    controls_.erase(hwnd);
    std::erase(tabOrder_, hwnd);
    if (savedFocus_ == hwnd) savedFocus_ = nullptr;
}

Win32Control* Win32Form::control(HWND hwnd) const
{
    auto it = controls_.find(hwnd);
    return it == controls_.end() ? nullptr : it->second;
}

std::vector<HWND> Win32Form::focusableControls() const
{
    std::vector<HWND> out;
    // Checked anew at each call, since controls can be disabled or hidden after the tab order was
    // set.
    for (HWND h : tabOrder_)
        if (IsWindowEnabled(h) && IsWindowVisible(h)) out.push_back(h);
    return out;
}

void Win32Form::moveFocus(bool forward)
{
    std::vector<HWND> order = focusableControls();
    if (order.empty()) return;
    // The order wraps round: with A, B, C and the focus on C, forward goes to A, and from A
    // backward goes to C. If the focus is on none of them, forward starts at the first and
    // backward at the last.
    auto it = std::find(order.begin(), order.end(), GetFocus());
    HWND next;
    if (it == order.end())
        next = forward ? order.front() : order.back();
    else if (forward)
        next = (it + 1 == order.end()) ? order.front() : *(it + 1);
    else
        next = (it == order.begin()) ? order.back() : *(it - 1);
    SetFocus(next);
}

Win32Control* Win32Form::mnemonicTarget(char32_t mnemonic) const
{
    // The map is sorted by window handle, not by tab order, so when two usable buttons share a
    // mnemonic the one with the lower handle is taken.
    for (const auto& [hwnd, c] : controls_)
        if (isButtonLike(hwnd) && c->mnemonic() == mnemonic && IsWindowEnabled(hwnd) &&
            IsWindowVisible(hwnd))
            return c;
    return nullptr;
}

bool Win32Form::handleKey(const MSG& msg)
{
    // With Alt held, key presses arrive as WM_SYSKEYDOWN instead of WM_KEYDOWN.
    const bool alt = msg.message == WM_SYSKEYDOWN;
    const WPARAM vk = msg.wParam;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (vk == VK_TAB && !alt && !ctrl) {
        // GetKeyState is negative while a key is down, so Shift turns the direction round. Tab is
        // taken as soon as there is a tab order, even if no control can have the focus at the
        // moment.
        if (!tabOrder_.empty()) moveFocus(GetKeyState(VK_SHIFT) >= 0);
        return !tabOrder_.empty();
    }
    HWND focus = GetFocus();
    Win32Control* focused = focus ? control(focus) : nullptr;
    KeyPress press;
    press.alt = alt;
    press.ctrl = ctrl;
    if (vk == VK_RETURN) {
        press.key = KeyPress::Key::Enter;
    } else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        press.key = KeyPress::Key::Character;
        press.character = static_cast<char32_t>(vk);
    }
    // With no control focused the kind is Other. The ClickFocused branch uses `focused` unchecked,
    // so it relies on DecideKey not choosing that action for this kind.
    const KeyDecision decision = DecideKey(press, focused ? focusKindOf(focus) : FocusKind::Other);
    if (decision.action == KeyDecision::Action::ClickFocused) {
        focused->keyboardClick();
        return true;
    }
    if (decision.action != KeyDecision::Action::ClickMnemonic) return false;
    Win32Control* target = mnemonicTarget(decision.mnemonic);
    if (!target) return false;
    if (IsWindowVisible(target->hwnd())) SetFocus(target->hwnd());
    target->keyboardClick();
    return true;
}

void Win32Form::reportSizeIfChanged()
{
    const WindowRects now = rects();
    const SIZE outer{now.outer.right - now.outer.left, now.outer.bottom - now.outer.top};
    const SIZE client = now.client;
    // Both sizes are compared, because the client area can change while the outer size stays the
    // same, for example with a different frame.
    if (outer.cx == lastOuter_.cx && outer.cy == lastOuter_.cy && client.cx == lastClient_.cx &&
        client.cy == lastClient_.cy)
        return;
    // Stored before the form is told: if its handler resizes the window, the WM_SIZE that arrives
    // inside the call is compared with the current sizes.
    lastOuter_ = outer;
    lastClient_ = client;
    form_.NativeResized();
}

bool Win32Form::setCursorFor(HWND target, UINT hitTest)
{
    // Over the frame the system chooses the pointer, such as the sizing arrows.
    if (hitTest != HTCLIENT) return false;
    if (target == hwnd_) {
        SetCursor(cursorHandle(cursor_));
        return true;
    }
    Win32Control* c = control(target);
    if (!c) return false;
    // A cursor set on the control comes first, then the form's cursor if the control asks for it,
    // and last the cursor of its window class.
    if (c->cursor() != TCursor::crDefault) {
        SetCursor(cursorHandle(c->cursor()));
        return true;
    }
    if (c->usesFormCursor()) {
        SetCursor(cursorHandle(cursor_));
        return true;
    }
    return false;  // the control's own class cursor: the arrow
}

void Win32Form::restoreFocus()
{
    std::vector<bool> canTakeFocus;
    int previous = -1;
    for (HWND h : tabOrder_) {
        // Taken before the push, so it is this control's own index. With A, B, C and the focus
        // saved on a B that is now disabled, previous is 1 and the flags are true, false, true. It
        // stays -1 if the saved control is not in the order.
        if (h == savedFocus_) previous = int(canTakeFocus.size());
        canTakeFocus.push_back(IsWindowEnabled(h) && IsWindowVisible(h));
    }
    const int next = FocusOnActivation(previous, canTakeFocus);
    // With no control to choose, the form's own window takes the focus, so that key messages still
    // reach it.
    SetFocus(next >= 0 ? tabOrder_[std::size_t(next)] : hwnd_);
}

void Win32Form::activated(WORD state, bool minimised)
{
    if (state == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Only a control of this form is remembered. If the focus is on the form itself, the
        // control saved earlier stays.
        if (focus && control(focus)) savedFocus_ = focus;
    } else if (!minimised) {
        restoreFocus();
    }
}

void Win32Form::settingChanged(WPARAM setting, const wchar_t* area)
{
    // Broadcast to every top-level window: the main window reads the settings for all.
    if (!owned_ && area && lstrcmpiW(area, L"intl") == 0) reloadNumberFormat();
    // A moved or resized taskbar changes the work area, which can leave the caption bar out of
    // reach just as a display change can.
    if (setting == SPI_SETWORKAREA) keepOnScreen();
    if (setting == SPI_SETHIGHCONTRAST) systemColoursChanged();
}

void Win32Form::systemColoursChanged()
{
    // The brush has to be new before the redraw below, because the erasing that it requests fills
    // with this brush.
    readBackColour();
    // The common controls keep colours of their own: they learn of the change from their parent.
    for (const auto& [child, c] : controls_) SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

std::optional<LRESULT> Win32Form::controlColours(HWND child, HDC dc)
{
    if (Win32Control* c = control(child))
        if (LRESULT brush = c->ctlColor(dc)) return brush;
    return std::nullopt;
}

std::optional<LRESULT> Win32Form::controlCommand(HWND child, WORD code)
{
    Win32Control* c = child ? control(child) : nullptr;
    if (!c) return std::nullopt;  // a menu or accelerator command
    c->command(code);
    return 0;
}

std::optional<LRESULT> Win32Form::controlScroll(HWND child, WORD code)
{
    Win32Control* c = control(child);
    if (!c) return std::nullopt;
    c->hscroll(code);
    return 0;
}

std::optional<LRESULT> Win32Form::drawControlItem(const DRAWITEMSTRUCT& item)
{
    Win32Control* c = control(item.hwndItem);
    if (!c) return std::nullopt;
    c->drawItem(item);
    return TRUE;
}

std::optional<LRESULT> Win32Form::pointerFor(HWND target, UINT hitTest)
{
    if (setCursorFor(target, hitTest)) return TRUE;
    // A child's default handling asks its parent first. FALSE lets the child go on and set its own
    // class cursor, while an empty answer, for the form's own frame, has the system choose.
    if (target != hwnd_) return FALSE;  // a control's own class cursor
    return std::nullopt;
}

LRESULT Win32Form::paintBackground(HDC dc)
{
    const SIZE size = rects().client;
    const RECT client{0, 0, size.cx, size.cy};
    FillRect(dc, &client, backBrush_);
    // Nonzero tells the system that the background has been erased.
    return 1;
}

LRESULT CALLBACK Win32Form::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto* creating = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        // Set here and not from the result of CreateWindowExW, because the messages sent during
        // creation are handled before that call returns and they use hwnd_.
        creating->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
    }
    // Nothing comes before WM_NCCREATE but WM_GETMINMAXINFO, which the system answers.
    auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Without a form, after the destructor has cleared the pointer for instance, the system
    // handles the message.
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    // The default handling runs inside the guard too. After an error the message is answered with
    // 0.
    return guarded([&] {
        const std::optional<LRESULT> handled = self->handle(msg, wp, lp);
        return handled ? *handled : DefWindowProcW(hwnd, msg, wp, lp);
    });
}

std::optional<LRESULT> Win32Form::handle(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_ERASEBKGND: return paintBackground(reinterpret_cast<HDC>(wp));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return controlColours(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp));
    case WM_COMMAND: return controlCommand(reinterpret_cast<HWND>(lp), HIWORD(wp));
    case WM_HSCROLL: return controlScroll(reinterpret_cast<HWND>(lp), LOWORD(wp));
    case WM_MEASUREITEM: return measureListItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
    case WM_DRAWITEM: return drawControlItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    case WM_SETCURSOR: return pointerFor(reinterpret_cast<HWND>(wp), LOWORD(lp));
    case WM_SIZE:
        // A minimised window has an empty client area, which is not a size the form should lay
        // itself out for.
        if (wp != SIZE_MINIMIZED) reportSizeIfChanged();
        return 0;
    // Answered here and not passed on: the default handling would give the focus to the form's own
    // window, over the control that restoreFocus chose.
    case WM_ACTIVATE: activated(LOWORD(wp), HIWORD(wp) != 0); return 0;
    // The default handling would destroy the window at once; here the form is told of the request
    // instead.
    case WM_CLOSE: form_.NativeCloseRequested(); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
        // wParam is zero when the session is not ending after all, and the program then runs on.
        // Otherwise endSession does not return.
        if (wp) endSession();
        return 0;
    // This case and those below leave the switch with an empty answer, so the system's default
    // handling follows the form's own.
    case WM_SETTINGCHANGE: settingChanged(wp, reinterpret_cast<const wchar_t*>(lp)); break;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED: systemColoursChanged(); break;
    case WM_DISPLAYCHANGE: keepOnScreen(); break;
    default: break;
    }
    return std::nullopt;
}

}  // namespace vcl::win32
