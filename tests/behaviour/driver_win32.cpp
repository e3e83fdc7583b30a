// The behaviour tests' hands on Windows: window messages as the system sends them for a person's
// mouse and keyboard, through the program's own message handling. Dialogs are answered from a
// hook inside their modal loops.
#include "driver.h"

#include "vcl/application.h"
#include "vcl/win32/win32_hooks.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace behaviour {

namespace {

using vcl::win32::handleOf;

HWND hwndOf(const vcl::TControl& c) { return handleOf(c.Native()); }
HWND hwndOf(const vcl::TForm& f) { return handleOf(f.Native()); }

LPARAM at(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

std::string narrow(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring windowText(HWND h)
{
    wchar_t buffer[1024] = {};
    GetWindowTextW(h, buffer, 1024);
    return buffer;
}

// Dialog answers, set by the driver and carried out inside the dialog's own message loop.
struct Answers {
    bool colorPlanned = false, colorAccept = false;
    vcl::TColor color{};
    vcl::TColor colorStart{};
    bool errorPlanned = false;
    std::string errorCaption, errorText;
    HHOOK hook = nullptr;
} gAnswers;

constexpr UINT_PTR kAnswerTimer = 0x7E57;
constexpr int kRedEdit = 706, kGreenEdit = 707, kBlueEdit = 708;  // the colour dialog's RGB fields

void CALLBACK answerDialog(HWND dialog, UINT, UINT_PTR id, DWORD)
{
    KillTimer(dialog, id);
    if (GetDlgItem(dialog, kRedEdit)) {
        if (!gAnswers.colorPlanned) ADD_FAILURE() << "a colour dialog opened unexpectedly";
        bool accept = gAnswers.colorPlanned && gAnswers.colorAccept;
        gAnswers.colorPlanned = false;
        if (accept) {
            SetDlgItemInt(dialog, kRedEdit, gAnswers.color.r, FALSE);
            SetDlgItemInt(dialog, kGreenEdit, gAnswers.color.g, FALSE);
            SetDlgItemInt(dialog, kBlueEdit, gAnswers.color.b, FALSE);
        }
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(accept ? IDOK : IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, accept ? IDOK : IDCANCEL)));
        return;
    }
    // A message box: its caption, and the longest static text is the message.
    if (!gAnswers.errorPlanned) ADD_FAILURE() << "an error box opened unexpectedly";
    gAnswers.errorPlanned = false;
    gAnswers.errorCaption = narrow(windowText(dialog));
    std::wstring text;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(child, cls, 16);
        std::wstring t = windowText(child);
        if (lstrcmpiW(cls, L"Static") == 0 && t.size() > text.size()) text = t;
    }
    gAnswers.errorText = narrow(text);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

// Sees every dialog of this thread as it initialises; answers it once its loop runs.
LRESULT CALLBACK dialogWatch(int code, WPARAM wp, LPARAM lp)
{
    auto* m = reinterpret_cast<CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->message == WM_INITDIALOG) {
        wchar_t cls[16] = {};
        GetClassNameW(m->hwnd, cls, 16);
        if (lstrcmpW(cls, L"#32770") == 0) {
            if (GetDlgItem(m->hwnd, kRedEdit)) {
                auto* cc = reinterpret_cast<CHOOSECOLORW*>(m->lParam);
                gAnswers.colorStart = vcl::TColor{GetRValue(cc->rgbResult), GetGValue(cc->rgbResult),
                                                  GetBValue(cc->rgbResult)};
            }
            SetTimer(m->hwnd, kAnswerTimer, 10, answerDialog);
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

class Win32Driver final : public Driver {
public:
    Win32Driver()
    {
        gAnswers = Answers{};
        gAnswers.hook = SetWindowsHookExW(WH_CALLWNDPROC, dialogWatch, nullptr, GetCurrentThreadId());
    }
    ~Win32Driver() override
    {
        if (gAnswers.hook) UnhookWindowsHookEx(gAnswers.hook);
        gAnswers.hook = nullptr;
    }

    void settle() override
    {
        bool quit = false;
        WPARAM quitCode = 0;
        for (int round = 0; round < 3; ++round) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {  // the application's Terminated flag tells
                    quit = true;
                    quitCode = msg.wParam;
                    continue;
                }
                if (vcl::win32::handleDialogKey(msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(1);
        }
        // Inside the program's own loop (a test that runs it) the loop must still end.
        if (quit && vcl::win32::messageLoopRunning()) PostQuitMessage(static_cast<int>(quitCode));
    }

    void click(vcl::TControl& control) override
    {
        HWND target = HWND{};
        POINT p = centreIn(control, target);
        sendClick(target, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, p);
        settle();
    }

    void hover(vcl::TControl& control) override
    {
        HWND target = HWND{};
        POINT p = centreIn(control, target);
        POINT screen = p;
        ClientToScreen(target, &screen);
        SetCursorPos(screen.x, screen.y);
        SendMessageW(target, WM_MOUSEMOVE, 0, at(p.x, p.y));
        settle();
    }

    void unhover(vcl::TControl& control) override
    {
        // The pointer goes to the form's background beside the control.
        HWND form = GetAncestor(hwndOf(control), GA_ROOT);
        RECT r;
        GetWindowRect(hwndOf(control), &r);
        POINT p{r.left - 3, r.top - 3};
        SetCursorPos(p.x, p.y);
        ScreenToClient(form, &p);
        SendMessageW(form, WM_MOUSEMOVE, 0, at(p.x, p.y));
        // The system tells the control that tracks the mouse that it has left.
        TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
        for (int i = 0; i < 200; ++i) {
            settle();
            query = TRACKMOUSEEVENT{sizeof query, TME_QUERY, nullptr, 0};
            if (!TrackMouseEvent(&query) || !(query.dwFlags & TME_LEAVE) ||
                query.hwndTrack != hwndOf(control))
                return;
            Sleep(5);
        }
        ADD_FAILURE() << "the control was not told that the pointer left";
    }

    void scroll(vcl::TScrollBar& bar, ScrollAction action) override
    {
        HWND h = hwndOf(bar);
        RECT r;
        GetClientRect(h, &r);
        const int arrow = std::min<int>(GetSystemMetrics(SM_CXHSCROLL), r.right / 2);
        const int y = r.bottom / 2;
        switch (action) {
        case ScrollAction::ArrowLow: mouseOnBar(bar, arrow / 2, y); return;
        case ScrollAction::ArrowHigh: mouseOnBar(bar, r.right - arrow / 2 - 1, y); return;
        case ScrollAction::TrackLow: mouseOnBar(bar, (arrow + thumb(h).first) / 2, y); return;
        case ScrollAction::TrackHigh: mouseOnBar(bar, (thumb(h).second + r.right - arrow) / 2, y); return;
        default: break;
        }
        WPARAM vk = 0;
        switch (action) {
        case ScrollAction::KeyLeft: vk = VK_LEFT; break;
        case ScrollAction::KeyRight: vk = VK_RIGHT; break;
        case ScrollAction::KeyUp: vk = VK_UP; break;
        case ScrollAction::KeyDown: vk = VK_DOWN; break;
        case ScrollAction::KeyPageUp: vk = VK_PRIOR; break;
        case ScrollAction::KeyPageDown: vk = VK_NEXT; break;
        case ScrollAction::KeyHome: vk = VK_HOME; break;
        default: vk = VK_END; break;
        }
        // The keys go to the bar only when it can have the focus.
        if (!IsWindowEnabled(h)) return;
        SetFocus(h);
        postKey(h, vk, false);
    }

    void dragThumb(vcl::TScrollBar& bar, int position) override
    {
        HWND h = hwndOf(bar);
        if (!IsWindowEnabled(h)) return;
        RECT r;
        GetClientRect(h, &r);
        auto [top, bottom] = thumb(h);
        const int y = r.bottom / 2;
        int x = (top + bottom) / 2;
        const int arrow = GetSystemMetrics(SM_CXHSCROLL);
        // Past the track's end the thumb stays at the end: the ends are reached exactly.
        const int target = position >= bar.Max() ? r.right - 1 : position <= bar.Min() ? 0
            : arrow + static_cast<int>((static_cast<long long>(r.right - 2 * arrow - (bottom - top)) *
                                        (position - bar.Min())) / std::max(1, bar.Max() - bar.Min()))
                    + (bottom - top) / 2;
        // The bar runs its own tracking loop from the press on: queue the moves and the release.
        for (int step = x; step != target;) {
            step += target > step ? 1 : -1;
            PostMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, at(step, y));
        }
        PostMessageW(h, WM_LBUTTONUP, 0, at(target, y));
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
        settle();
    }

    void pick(vcl::TComboBox& box, int index) override
    {
        HWND h = hwndOf(box);
        HWND target = HWND{};
        centreIn(box, target);
        if (target != h) return;  // disabled: the click does not reach the list
        // What the list does for a pick with the mouse: open, select, tell the parent, close.
        SendMessageW(h, CB_SHOWDROPDOWN, TRUE, 0);
        settle();
        SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(h));
        SendMessageW(h, CB_SHOWDROPDOWN, FALSE, 0);
        settle();
    }

    void key(vcl::TForm& form, Key key) override
    {
        HWND target = focusOrForm(form);
        switch (key) {
        case Key::Tab: postKey(target, VK_TAB, false); break;
        case Key::BackTab: {
            BYTE keys[256];
            GetKeyboardState(keys);
            BYTE shift = keys[VK_SHIFT];
            keys[VK_SHIFT] = 0x80;
            SetKeyboardState(keys);
            postKey(target, VK_TAB, false);
            keys[VK_SHIFT] = shift;
            SetKeyboardState(keys);
            break;
        }
        case Key::Enter: postKey(target, VK_RETURN, false); break;
        case Key::Space: postKey(target, VK_SPACE, false); break;
        }
    }

    void letter(vcl::TForm& form, char letter, bool alt) override
    {
        postKey(focusOrForm(form), static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(letter))),
                alt);
    }

    std::string focused(vcl::TForm& form) override
    {
        HWND f = GetFocus();
        for (vcl::TControl* c : form.Controls())
            if (c->Native() && hwndOf(*c) == f) return c->Name;
        return "";
    }

    void resizeClient(vcl::TForm& form, int width, int height) override
    {
        HWND h = hwndOf(form);
        RECT outer{0, 0, width, height};
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)));
        RECT now;
        GetWindowRect(h, &now);
        RECT r{now.left, now.top, now.left + outer.right - outer.left, now.top + outer.bottom - outer.top};
        // One step of the system's sizing loop by the bottom right corner.
        SendMessageW(h, WM_ENTERSIZEMOVE, 0, 0);
        SendMessageW(h, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&r));
        SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(h, WM_EXITSIZEMOVE, 0, 0);
        settle();
    }

    vcl::TSize smallestOuterSize(vcl::TForm&) override
    {
        return {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    }

    void closeBox(vcl::TForm& form) override
    {
        SendMessageW(hwndOf(form), WM_SYSCOMMAND, SC_CLOSE, 0);
        settle();
    }

    void minimize(vcl::TForm& form) override
    {
        SendMessageW(hwndOf(form), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        settle();
    }
    void restore(vcl::TForm& form) override
    {
        SendMessageW(hwndOf(form), WM_SYSCOMMAND, SC_RESTORE, 0);
        settle();
    }

    void press(vcl::TImage& image, vcl::TMouseButton button, int x, int y) override
    {
        HWND h = hwndOf(image);
        UINT down = WM_LBUTTONDOWN, up = WM_LBUTTONUP;
        WPARAM flag = MK_LBUTTON;
        if (button == vcl::TMouseButton::mbRight) {
            down = WM_RBUTTONDOWN, up = WM_RBUTTONUP, flag = MK_RBUTTON;
        } else if (button == vcl::TMouseButton::mbMiddle) {
            down = WM_MBUTTONDOWN, up = WM_MBUTTONUP, flag = MK_MBUTTON;
        }
        sendClick(h, down, up, flag, POINT{x, y});
        settle();
    }

    void answerNextColorDialog(bool accept, vcl::TColor color) override
    {
        gAnswers.colorPlanned = true;
        gAnswers.colorAccept = accept;
        gAnswers.color = color;
    }
    vcl::TColor lastColorDialogStart() override { return gAnswers.colorStart; }

    void answerNextErrorBox() override
    {
        gAnswers.errorPlanned = true;
        gAnswers.errorCaption.clear();
        gAnswers.errorText.clear();
    }
    std::string lastErrorBoxCaption() override { return gAnswers.errorCaption; }
    std::string lastErrorBoxText() override { return gAnswers.errorText; }
    void failNextBitmapAllocation() override { vcl::win32::failBitmapAllocations(1); }

    bool switchRegionalSettings(const std::string& localeName) override
    {
        // This changes the user's own decimal separator, for every program: only a Wine prefix made
        // for the tests lets them change it (cmake/wine/env.sh). Anywhere else only the neutral
        // settings the tests start from are offered.
        if (!std::getenv("TREVASC_TEST_WINEPREFIX"))
            return localeName == "C" && vcl::widgetset().decimalSeparator() == U'.';
        static const struct {
            const char* name;
            const wchar_t* decimalSeparator;
        } kSettings[] = {{"C", L"."}, {"de_DE.UTF-8", L","}};
        const auto* settings = std::find_if(std::begin(kSettings), std::end(kSettings),
                                            [&](const auto& s) { return localeName == s.name; });
        if (settings == std::end(kSettings) ||
            !SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, settings->decimalSeparator))
            return false;
        // As the system announces the change to every top-level window.
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND h, LPARAM) {
                SendMessageW(h, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
                return TRUE;
            },
            0);
        return true;
    }

    bool shownAt(vcl::TForm& form, int x, int y) override
    {
        HWND h = hwndOf(form);
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        const bool keyed = (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_LAYERED) &&
                           GetLayeredWindowAttributes(h, &key, &alpha, &flags) && (flags & LWA_COLORKEY);
        return !(keyed && paintedColour(h, x, y) == key);
    }

    bool stayingOnTop(vcl::TForm& form) override
    {
        return GetWindowLongPtrW(hwndOf(form), GWL_EXSTYLE) & WS_EX_TOPMOST;
    }

    vcl::TCursor formCursor(vcl::TForm& form) override
    {
        HWND h = hwndOf(form);
        SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor() == LoadCursorW(nullptr, IDC_HAND) ? vcl::TCursor::crHandPoint
                                                             : vcl::TCursor::crDefault;
    }

    std::uintptr_t nativeWindowId(vcl::TForm& form) override
    {
        return reinterpret_cast<std::uintptr_t>(hwndOf(form));
    }

private:
    // The centre of the control in the client coordinates of the window that a real click there
    // reaches: disabled and hidden controls let it through to the form.
    static POINT centreIn(vcl::TControl& control, HWND& target)
    {
        HWND h = hwndOf(control);
        HWND form = GetParent(h);
        RECT r;
        GetWindowRect(h, &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(form, &p);
        target = childAt(form, p);
        if (!target) {  // outside the client area ("&Fermer"): only its own window is there
            target = IsWindowEnabled(h) ? h : form;
        }
        if (target != form) MapWindowPoints(form, target, &p, 1);
        return p;
    }

    // The child window that the system's hit test finds at client point p: the topmost visible
    // child there that does not answer HTTRANSPARENT (labels); the form for a disabled one.
    static HWND childAt(HWND form, POINT p)
    {
        POINT screen = p;
        ClientToScreen(form, &screen);
        for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(c, &r);
            if (!IsWindowVisible(c) || !PtInRect(&r, screen)) continue;
            if (SendMessageW(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
            return IsWindowEnabled(c) ? c : form;
        }
        RECT client;
        GetClientRect(form, &client);
        return PtInRect(&client, p) ? form : nullptr;
    }

    // A press and a release. The release is queued first: a control that runs a loop of its own
    // from the press on (scroll bar, the system's move) takes it from the queue.
    void sendClick(HWND h, UINT down, UINT up, WPARAM flag, POINT p)
    {
        wchar_t cls[16] = {};
        GetClassNameW(h, cls, 16);
        if (lstrcmpiW(cls, L"Button") == 0) {
            // Press and release back to back: a message that Wine queues in between (the window
            // manager's answer to an earlier focus change) can take the button's capture and
            // with it the click.
            SendMessageW(h, down, flag, at(p.x, p.y));
            SendMessageW(h, up, 0, at(p.x, p.y));
        } else {
            // The release waits in the queue: a press that starts a move or a tracking loop
            // ends when that loop takes it.
            PostMessageW(h, up, 0, at(p.x, p.y));
            SendMessageW(h, down, flag, at(p.x, p.y));
        }
        settle();
    }

    void mouseOnBar(vcl::TScrollBar& bar, int x, int y)
    {
        HWND h = hwndOf(bar);
        if (!IsWindowEnabled(h)) return;
        sendClick(h, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, POINT{x, y});
    }

    static std::pair<int, int> thumb(HWND h)
    {
        SCROLLBARINFO info{};
        info.cbSize = sizeof info;
        GetScrollBarInfo(h, OBJID_CLIENT, &info);
        return {info.xyThumbTop, info.xyThumbBottom};
    }

    static HWND focusOrForm(vcl::TForm& form)
    {
        HWND f = GetFocus();
        HWND h = hwndOf(form);
        return (f && (f == h || IsChild(h, f))) ? f : h;
    }

    void postKey(HWND target, WPARAM vk, bool alt)
    {
        const UINT scan = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
        LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (alt ? (1 << 29) : 0);
        LPARAM up = down | (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
        PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, down);
        settle();
        HWND now = GetFocus() ? GetFocus() : target;
        if (IsWindow(now)) PostMessageW(now, alt ? WM_SYSKEYUP : WM_KEYUP, vk, up);
        settle();
    }

    // The colour that the window paints at client pixel (x, y) of the form.
    static COLORREF paintedColour(HWND form, int x, int y)
    {
        HWND child = ChildWindowFromPointEx(form, POINT{x, y}, CWP_SKIPINVISIBLE);
        HWND from = child ? child : form;
        RECT r;
        GetClientRect(from, &r);
        POINT p{x, y};
        if (from != form) MapWindowPoints(form, from, &p, 1);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, std::max<int>(r.right, 1), std::max<int>(r.bottom, 1));
        HGDIOBJ old = SelectObject(dc, bmp);
        SendMessageW(from, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        SendMessageW(from, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        COLORREF c = GetPixel(dc, p.x, p.y);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return c;
    }
};

}  // namespace

std::unique_ptr<Driver> makeDriver() { return std::make_unique<Win32Driver>(); }

}  // namespace behaviour
