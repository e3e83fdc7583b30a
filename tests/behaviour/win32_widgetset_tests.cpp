// What the Windows widgetset must give the forms beyond the shared behaviour: the start-up
// environment, the native window relations and styles, the lists' dropped height, the
// regional-settings message and the error report of a failed start.
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "vcl/application.h"
#include "vcl/fp_environment.h"
#include "vcl/win32/win32_hooks.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>

using namespace vcl;
using vcl::win32::handleOf;

namespace {

HWND hwndOf(const TControl& c) { return handleOf(c.Native()); }

std::wstring utf16(const std::string& utf8)
{
    std::wstring out(utf8.size(), L'\0');
    out.resize(std::size_t(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), int(out.size()))));
    return out;
}
HWND hwndOf(const TForm& f) { return handleOf(f.Native()); }

void pump()
{
    MSG msg;
    for (int round = 0; round < 3; ++round) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(1);
    }
}

class Win32Forms : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application = &application;
        Application->SetMainFormOnTaskBar(true);
        Application->CreateForm(Frmmain);
        Application->CreateForm(FrmView);
        Frmmain->Show();
        pump();
    }
    void TearDown() override
    {
        application.DestroyForms();
        Application = nullptr;
        Frmmain = nullptr;
        FrmView = nullptr;
    }
    void showMask()
    {
        SendMessageW(hwndOf(*Frmmain->Button1), BM_CLICK, 0, 0);
        pump();
    }
    TApplication application;
};

TEST(Win32Start, FloatingPointWordAndRoundingHoldAfterWindowsAreMade)
{
    // Bit 6 of the x87 word always reads back as 1.
    EXPECT_EQ(FpuControlWord() & ~0x40, 0x1332);
    struct Case {
        long double value;
        long expected;
    };
    for (const Case& c : {Case{2.5L, 2}, Case{3.5L, 4}, Case{-2.5L, -2}, Case{0.5L, 0}, Case{152.5L, 152}})
        EXPECT_EQ(std::lrint(c.value), c.expected) << static_cast<double>(c.value);
    // Extended precision: 1 + 2^-63 survives an x87 addition.
    volatile long double one = 1.0L, tiny = std::ldexp(1.0L, -63);
    EXPECT_NE(one + tiny, one);

    EXPECT_EQ(GetThreadLocale(), GetUserDefaultLCID());
}

TEST(Win32Start, CommonControlsSixComeFromTheManifest)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), path, MAX_PATH);
    std::wstring p(path);
    for (auto& ch : p) ch = static_cast<wchar_t>(towlower(ch));
    // Wine reports 5.81 from DllGetVersion even for version 6: the side-by-side path tells.
    EXPECT_NE(p.find(L"winsxs"), std::wstring::npos) << std::string(p.begin(), p.end());
}

TEST(Win32Start, AFailedStartIsReportedWithTheTitleAndGivesExitCodeOne)
{
    static std::wstring caption;
    caption.clear();
    HHOOK hook = SetWindowsHookExW(
        WH_CALLWNDPROC,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            auto* m = reinterpret_cast<CWPSTRUCT*>(lp);
            if (code == HC_ACTION && m->message == WM_INITDIALOG) {
                SetTimer(m->hwnd, 1, 10, [](HWND box, UINT, UINT_PTR id, DWORD) {
                    KillTimer(box, id);
                    wchar_t text[256] = {};
                    GetWindowTextW(box, text, 256);
                    caption = text;
                    SendMessageW(box, WM_COMMAND, IDOK, 0);
                });
            }
            return CallNextHookEx(nullptr, code, wp, lp);
        },
        nullptr, GetCurrentThreadId());
    int argc = 1;
    char name[] = "win32_widgetset_tests";
    char* argv[] = {name, nullptr};
    int code = StartProgram(argc, argv, [] { throw EOutOfResources("no window"); });
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(caption, L"win32_widgetset_tests");
    EXPECT_EQ(FpuControlWord() & ~0x40, 0x1332);
}

TEST_F(Win32Forms, OverlayIsAColourKeyedToolWindowOwnedByTheControlPanel)
{
    HWND view = hwndOf(*FrmView), main = hwndOf(*Frmmain);
    const auto style = GetWindowLongPtrW(view, GWL_STYLE), ex = GetWindowLongPtrW(view, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), WS_CAPTION | WS_THICKFRAME | WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(view, &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(128, 128, 128));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
    EXPECT_EQ(GetWindow(view, GW_OWNER), main);
    EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
    EXPECT_FALSE(IsWindowVisible(view));
    EXPECT_EQ(FrmView->ClientWidth(), 305);
    EXPECT_EQ(FrmView->ClientHeight(), 246);

    const auto mainStyle = GetWindowLongPtrW(main, GWL_STYLE);
    EXPECT_FALSE(mainStyle & WS_THICKFRAME);
    EXPECT_TRUE(mainStyle & WS_MINIMIZEBOX);
    EXPECT_EQ(Frmmain->ClientWidth(), 668);
    EXPECT_EQ(Frmmain->ClientHeight(), 144);
}

RECT workAreaOf(HWND hwnd)
{
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &mi);
    return mi.rcWork;
}

TEST_F(Win32Forms, FirstShowingCentresOnTheWorkAreaAndLaterOnesKeepThePlace)
{
    HWND view = hwndOf(*FrmView);
    showMask();
    const RECT wa = workAreaOf(view);
    EXPECT_EQ(FrmView->Left(), std::max<int>(wa.left + (wa.right - wa.left - FrmView->Width()) / 2, wa.left));
    EXPECT_EQ(FrmView->Top(), std::max<int>(wa.top + (wa.bottom - wa.top - FrmView->Height()) / 2, wa.top));

    FrmView->SetLeft(FrmView->Left() + 7);
    SendMessageW(view, WM_SYSCOMMAND, SC_CLOSE, 0);
    pump();
    EXPECT_FALSE(IsWindowVisible(view));
    const int left = FrmView->Left();
    showMask();
    EXPECT_TRUE(IsWindowVisible(view));
    EXPECT_EQ(FrmView->Left(), left);
}

// The strip above the client area that a window is dragged by: its border and caption.
RECT captionBar(HWND hwnd)
{
    RECT outer;
    GetWindowRect(hwnd, &outer);
    POINT client{0, 0};
    ClientToScreen(hwnd, &client);
    return RECT{outer.left, outer.top, outer.right, client.y};
}

// A caption bar out of the work area's reach comes back the shortest way as the window is shown,
// and when the display or the work area changes while it is shown; one within reach stays.
TEST_F(Win32Forms, ACaptionBarOutOfReachComesBackOnShowingAndWhenTheScreensChange)
{
    HWND view = hwndOf(*FrmView);
    showMask();
    const RECT wa = workAreaOf(view);
    const int width = FrmView->Width();
    const RECT bar = captionBar(view);
    const int barHeight = bar.bottom - bar.top;
    ASSERT_GT(barHeight, 0);
    auto moveTo = [&](int x, int y) {
        SetWindowPos(view, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Until the window manager has answered: a late answer would undo the next move.
        for (int i = 0; i < 10; ++i) {
            Sleep(20);
            pump();
        }
    };
    auto place = [&] { return std::pair{FrmView->Left(), FrmView->Top()}; };
    // Closed and shown again: where the program shows it, before the window manager has answered.
    // WMQUIRK(openbox under Wine): now and then it places a window that Wine maps by its own rules.
    auto placeShownAgain = [&] {
        SendMessageW(view, WM_SYSCOMMAND, SC_CLOSE, 0);
        pump();
        EXPECT_FALSE(IsWindowVisible(view));
        SendMessageW(hwndOf(*Frmmain->Button1), BM_CLICK, 0, 0);
        const std::pair<int, int> at = place();
        pump();
        return at;
    };

    moveTo(wa.right + 400, wa.top + 300);
    EXPECT_EQ(placeShownAgain(), std::pair(int(wa.right) - width, int(wa.top) + 300)) << "from far out";
    moveTo(wa.left + 10, wa.bottom - 150);
    EXPECT_EQ(placeShownAgain(), std::pair(int(wa.left) + 10, int(wa.bottom) - 150)) << "within reach, the body below";
    moveTo(wa.left - width / 3, wa.top + 200);
    EXPECT_EQ(placeShownAgain(), std::pair(int(wa.left) - width / 3, int(wa.top) + 200))
        << "within reach, a third past the left edge";

    struct Change {
        const char* what;
        UINT message;
        WPARAM wp;
        LPARAM lp;
    } changes[] = {
        {"the display changed", WM_DISPLAYCHANGE, 32, MAKELPARAM(wa.right, wa.bottom)},
        {"the work area changed", WM_SETTINGCHANGE, SPI_SETWORKAREA, 0},
    };
    for (const Change& c : changes) {
        // Only a piece of the caption bar twice as wide as it is high left on the screen.
        // WMQUIRK(openbox under Wine): it may keep a little more of a window on the screen, but
        // not enough.
        moveTo(wa.left - width + 2 * barHeight, wa.top + 50);
        ASSERT_LT(place().first + width - wa.left, 3 * barHeight) << c.what;
        ASSERT_EQ(place().second, wa.top + 50) << c.what;
        SendMessageW(view, c.message, c.wp, c.lp);
        pump();
        EXPECT_EQ(place(), std::pair(int(wa.left), int(wa.top) + 50)) << c.what;
    }
}

TEST_F(Win32Forms, OpenListsShowEveryItemWithoutScrolling)
{
    showMask();
    for (TComboBox* box : {Frmmain->ComboBoxRadius, Frmmain->ComboBoxTickness}) {
        HWND h = hwndOf(*box);
        SendMessageW(h, CB_SHOWDROPDOWN, TRUE, 0);
        pump();
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(h, &info));
        RECT client, last;
        GetClientRect(info.hwndList, &client);
        const int n = static_cast<int>(box->Items().size());
        SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(n - 1), reinterpret_cast<LPARAM>(&last));
        EXPECT_EQ(SendMessageW(info.hwndList, LB_GETTOPINDEX, 0, 0), 0) << box->Name;
        EXPECT_LE(last.bottom, client.bottom) << box->Name;
        SendMessageW(h, CB_SHOWDROPDOWN, FALSE, 0);
        pump();
        // The closed field keeps the layout's height.
        RECT field;
        GetWindowRect(h, &field);
        EXPECT_EQ(field.bottom - field.top, 22) << box->Name;
    }
}

TEST_F(Win32Forms, RegionalSettingsAreReadAgainWhenTheSystemAnnouncesAChange)
{
    // Changing the separator changes it for every program of the user: only in the tests' own
    // prefix (cmake/wine/env.sh).
    if (!std::getenv("TREVASC_TEST_WINEPREFIX")) GTEST_SKIP() << "not in the tests' own Wine prefix";
    struct Saved {
        wchar_t separator[16] = {};
        ~Saved() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator); }  // also after a failure
    } saved;
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved.separator, 16), 0);
    // Wine keeps a process's locale values, but a change made by the process itself is seen.
    for (const wchar_t* separator : std::initializer_list<const wchar_t*>{L";", L"\u00b7", saved.separator}) {
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator));
        const unsigned before = win32::intlChangeCount();
        // As the system's broadcast reaches each top-level window of the program.
        for (HWND h : {hwndOf(*Frmmain), hwndOf(*FrmView)}) {
            SendMessageW(h, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
            SendMessageW(h, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
        }
        EXPECT_EQ(win32::intlChangeCount(), before + 1);
        EXPECT_EQ(static_cast<unsigned>(widgetset().decimalSeparator()), static_cast<unsigned>(separator[0]));
    }
}

// "Show mask window" makes the overlay the active window with the keyboard, as Windows does for a
// window that is shown and activated: Alt+F4 then hides it instead of ending the program. (Wine 8
// with openbox keeps the X focus on the panel: docs/testing.md.)
TEST_F(Win32Forms, ShowMaskWindowActivatesTheOverlayWithTheKeyboard)
{
    SetFocus(hwndOf(*Frmmain->Button1));
    showMask();
    const HWND overlay = hwndOf(*FrmView);
    EXPECT_EQ(GetActiveWindow(), overlay);
    EXPECT_EQ(GetForegroundWindow(), overlay);
    const HWND focus = GetFocus();
    EXPECT_TRUE(focus == overlay || IsChild(overlay, focus)) << focus;
}

TEST_F(Win32Forms, LogOffIsAgreedTo)
{
    EXPECT_EQ(SendMessageW(hwndOf(*Frmmain), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_EQ(SendMessageW(hwndOf(*FrmView), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
}

TEST_F(Win32Forms, LabelsLetThePointerThroughToTheFormAndGrowWithTheirText)
{
    HWND label = hwndOf(*Frmmain->LabelLine1);
    EXPECT_EQ(SendMessageW(label, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    RECT before, after;
    GetWindowRect(label, &before);
    showMask();
    GetWindowRect(label, &after);
    EXPECT_GT(after.right - after.left, before.right - before.left) << "\"Line 1 : 45.0°\" is longer";
    // The word-wrapped label keeps its width and shows two lines.
    RECT wrapped;
    GetWindowRect(hwndOf(*Frmmain->Label1), &wrapped);
    EXPECT_EQ(wrapped.right - wrapped.left, 68);
    EXPECT_GE(wrapped.bottom - wrapped.top, 2 * 12);
}

TEST_F(Win32Forms, LabelsLieBeneathEveryOtherControlWhateverTheOrderOfCreation)
{
    // The layout makes its labels first; these come after every control of the layout.
    const auto made = [](TControl* control, const char* name) {
        control->Name = name;
        control->CreateNative();
    };
    made(Frmmain->Create<TLabel>(), "LateLabel");
    made(Frmmain->Create<TButton>(), "LateButton");
    made(Frmmain->Create<TLabel>(), "LastLabel");
    std::map<HWND, const TControl*> controls;
    for (const auto& component : Frmmain->Components())
        if (auto* c = dynamic_cast<const TControl*>(component.get())) controls[hwndOf(*c)] = c;

    // From the top of the window order down: once the first label is passed, only labels follow.
    std::string topLabel;
    std::size_t seen = 0;
    for (HWND h = GetWindow(hwndOf(*Frmmain), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        auto it = controls.find(h);
        if (it == controls.end()) continue;
        ++seen;
        if (dynamic_cast<const TLabel*>(it->second)) {
            if (topLabel.empty()) topLabel = it->second->Name;
        } else {
            EXPECT_EQ(topLabel, "") << it->second->Name << " lies beneath a label";
        }
    }
    EXPECT_EQ(seen, controls.size());
    EXPECT_NE(topLabel, "");
}

// What each window was told after it was made: moves or new sizes, and new texts.
struct Told {
    int placed = 0, texts = 0;
};
std::map<HWND, Told> gTold;

LRESULT CALLBACK recordPlacesAndTexts(int code, WPARAM wp, LPARAM lp)
{
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->message == WM_WINDOWPOSCHANGED) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(m->lParam);
        if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) ++gTold[m->hwnd].placed;
    }
    if (code == HC_ACTION && m->message == WM_SETTEXT) ++gTold[m->hwnd].texts;
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST(Win32Start, EachControlIsMadeInItsPlaceWithItsText)
{
    // Under Wine every later move or text costs requests to its server and messages: the start
    // makes each control as it is shown, once.
    TApplication application;
    Application = &application;
    gTold.clear();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, recordPlacesAndTexts, nullptr, GetCurrentThreadId());
    Application->CreateForm(Frmmain);
    UnhookWindowsHookEx(hook);

    int checked = 0;
    for (TControl* c : Frmmain->Controls()) {
        SCOPED_TRACE(c->Name);
        HWND h = hwndOf(*c);
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, hwndOf(*Frmmain), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, c->Left());
        EXPECT_EQ(r.top, c->Top());
        wchar_t text[64] = L"";
        GetWindowTextW(h, text, 64);
        EXPECT_EQ(utf16(c->Caption()), text);
        EXPECT_EQ(gTold[h].texts, 0);
        // A list lays out its own window from its field's height; that is the system's, not ours.
        if (!dynamic_cast<TComboBox*>(c)) {
            EXPECT_EQ(gTold[h].placed, 0);
        }
        if (dynamic_cast<TScrollBar*>(c)) {
            // Made disabled by the layout, its arrows show so, and no thumb.
            SCROLLBARINFO info{};
            info.cbSize = sizeof info;
            ASSERT_TRUE(GetScrollBarInfo(h, OBJID_CLIENT, &info));
            EXPECT_EQ((info.rgstate[1] & STATE_SYSTEM_UNAVAILABLE) != 0, !c->Enabled());
            EXPECT_EQ((info.rgstate[5] & STATE_SYSTEM_UNAVAILABLE) != 0, !c->Enabled());
        }
        ++checked;
    }
    EXPECT_EQ(checked, 20);

    application.DestroyForms();
    Application = nullptr;
    Frmmain = nullptr;
}

// Whether each window took input while the last dialog ran its loop (read from inside it).
struct DuringDialog {
    bool seen = false, mainEnabled = true, viewEnabled = true;
} gDuring;
HWND gMain = nullptr, gView = nullptr;

LRESULT CALLBACK readEnabledInsideDialog(int code, WPARAM wp, LPARAM lp)
{
    auto* m = reinterpret_cast<CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->message == WM_INITDIALOG) {
        SetTimer(m->hwnd, 1, 10, [](HWND dialog, UINT, UINT_PTR id, DWORD) {
            KillTimer(dialog, id);
            gDuring = {true, IsWindowEnabled(gMain) != FALSE, IsWindowEnabled(gView) != FALSE};
            // The colour dialog (it has a red field) is cancelled, the error box confirmed.
            const int button = GetDlgItem(dialog, 706) ? IDCANCEL : IDOK;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
        });
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(Win32Forms, ColourDialogAndErrorBoxKeepInputFromBothWindowsAndGiveBackWhatWasEnabled)
{
    showMask();
    gMain = hwndOf(*Frmmain);
    gView = hwndOf(*FrmView);
    const auto openColourDialog = [] {
        HWND panel = hwndOf(*Frmmain->PanelColorLine1);
        SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    };
    int width = 400;
    const auto openErrorBox = [&width] {
        win32::failBitmapAllocations(1);
        SetWindowPos(gView, nullptr, 0, 0, width++, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    struct Case {
        const char* dialog;
        std::function<void()> open;
        bool viewEnabledBefore;
    };
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, readEnabledInsideDialog, nullptr, GetCurrentThreadId());
    for (const Case& c : {Case{"colour dialog", openColourDialog, true}, Case{"colour dialog", openColourDialog, false},
                          Case{"error box", openErrorBox, true}, Case{"error box", openErrorBox, false}}) {
        SCOPED_TRACE(std::string(c.dialog) + (c.viewEnabledBefore ? ", overlay enabled" : ", overlay disabled"));
        EnableWindow(gView, c.viewEnabledBefore);
        gDuring = {};
        c.open();
        pump();
        EXPECT_TRUE(gDuring.seen);
        EXPECT_FALSE(gDuring.mainEnabled);
        EXPECT_FALSE(gDuring.viewEnabled);
        EXPECT_TRUE(IsWindowEnabled(gMain));
        EXPECT_EQ(IsWindowEnabled(gView) != FALSE, c.viewEnabledBefore);
    }
    UnhookWindowsHookEx(hook);
    EnableWindow(gView, TRUE);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    InitializeWidgetset(argc, argv);
    return RUN_ALL_TESTS();
}
