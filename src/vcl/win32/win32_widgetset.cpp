// The Win32 widgetset: application-wide services (start-up environment, message loop, dialogs,
// error box, regional settings, embedded resources).
#include "vcl/win32/win32_hooks.h"
#include "vcl/win32/win32_internal.h"

#include "vcl/application.h"
#include "vcl/fp_environment.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstdlib>
#include <map>
#include <utility>

namespace vcl::win32 {

namespace {

// Set by readNumberFormat, at start and again on reloadNumberFormat. decimalSeparator() only
// returns this stored value, so a new regional setting has no effect until one of those has run.
char32_t gDecimalSeparator = U'.';
// A depth and not a flag: a loop run from inside a handler raises it to 2, and when that loop ends
// messageLoopRunning() must still answer true for the outer one.
int gLoopDepth = 0;
unsigned gIntlChanges = 0;

void readNumberFormat()
{
    wchar_t buffer[16] = {};
    // A failed call returns 0 and a two-unit separator 3. Both fall back to the point, and so does
    // half of a surrogate pair, which is no character by itself.
    int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 16);
    // n counts the terminating null: exactly one UTF-16 unit means one character.
    gDecimalSeparator = (n == 2 && !(buffer[0] >= 0xD800 && buffer[0] <= 0xDFFF)) ? buffer[0] : U'.';
}

// While a dialog runs, no window of the program may take input, but the system disables only
// the dialog's owner: the other forms are disabled for the dialog's lifetime, and exactly those
// that were enabled are enabled again.
class OtherFormsDisabled {
public:
    explicit OtherFormsDisabled(HWND owner) : owner_(owner)
    {
        // The enumeration finishes before this call returns, so the callback can use the
        // half-built object: both fields are initialized before the constructor's body runs.
        EnumThreadWindows(GetCurrentThreadId(), disable, reinterpret_cast<LPARAM>(this));
    }
    ~OtherFormsDisabled()
    {
        // A form may have been destroyed while the dialog ran, so each handle is checked again
        // before use.
        for (HWND h : disabled_)
            if (IsWindow(h)) EnableWindow(h, TRUE);
    }
    OtherFormsDisabled(const OtherFormsDisabled&) = delete;
    OtherFormsDisabled& operator=(const OtherFormsDisabled&) = delete;

private:
    static BOOL CALLBACK disable(HWND h, LPARAM self)
    {
        auto* me = reinterpret_cast<OtherFormsDisabled*>(self);
        // Forms that were already disabled stay out of the list, or the destructor would enable
        // them. With a null owner the first test holds for every window, so all enabled forms are
        // disabled.
        if (h != me->owner_ && Win32Form::fromHwnd(h) && IsWindowEnabled(h)) {
            EnableWindow(h, FALSE);
            me->disabled_.push_back(h);
        }
        return TRUE;
    }

    HWND owner_;
    std::vector<HWND> disabled_;
};

}  // namespace

bool runningUnderWine()
{
    // Wine's ntdll exports this function and the one of Windows does not. The answer cannot change
    // during a run, so it is looked up once.
    static const bool wine = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

std::wstring widen(const std::string& utf8)
{
    // The conversion call treats a length of 0 as an error, so empty text is answered here.
    if (utf8.empty()) return {};
    // The first call only measures. As the length is passed explicitly, no terminating null is
    // counted: the two bytes of "é" give n = 1, and the string gets exactly that size.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& utf16)
{
    if (utf16.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

HICON applicationIcon(bool small)
{
    int cx = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
    int cy = GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON);
    // LR_SHARED leaves the icon with the system, which hands the same handle out again. Callers
    // must not destroy it.
    return static_cast<HICON>(LoadImageW(instance(), L"MAINICON", IMAGE_ICON, cx, cy, LR_SHARED));
}

HFONT fontHandle(const TFont& font)
{
    // The cache keeps every handle for the whole run and gives the same one to all callers with
    // equal name and height, so a caller must not delete it. The stock font used after a failure
    // is cached in the same way.
    static std::map<std::pair<std::string, int>, HFONT> cache;
    auto key = std::make_pair(font.Name, font.Height);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    HFONT f = CreateFontW(font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, widen(font.Name).c_str());
    if (!f) f = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    cache.emplace(key, f);
    return f;
}

HCURSOR cursorHandle(TCursor cursor)
{
    return LoadCursorW(nullptr, cursor == TCursor::crHandPoint ? IDC_HAND : IDC_ARROW);
}

void reloadNumberFormat()
{
    // Counted even when the separator stays the same, so that a caller comparing intlChangeCount()
    // before and after sees that the change was handled.
    ++gIntlChanges;
    readNumberFormat();
}

unsigned intlChangeCount() { return gIntlChanges; }

bool messageLoopRunning() { return gLoopDepth > 0; }

bool handleDialogKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    // Key messages are addressed to the focused child window, while the form is its top-level
    // ancestor. Messages posted to the thread have no window at all.
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    Win32Form* form = root ? Win32Form::fromHwnd(root) : nullptr;
    return form && form->handleKey(msg);
}

void reportError(const char* message)
{
    if (Application) {
        RunHandler([&] { Application->ShowException(message); });
    } else {
        ::ReleaseCapture();
        MessageBoxW(nullptr, widen(message).c_str(), L"Error", MB_ICONERROR | MB_OK | MB_TASKMODAL);
    }
}

void endSession()
{
    // Windows ends the process once this message returns: finish the run here.
    if (Application) Application->DestroyForms();
    // exit destroys static objects but does not unwind the stack, which is why the forms are
    // destroyed explicitly before it.
    std::exit(0);
}

void Win32Widgetset::initialize(int&, char**)
{
    SetThreadLocale(LOCALE_USER_DEFAULT);
    readNumberFormat();
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    registerClasses();
    // Last, because libraries loaded by the calls above may change the x87 control word.
    LoadFpuControlWord();
}

namespace {

// The colour dialog's library is loaded when the dialog first opens: linked, it loaded at every
// start with the libraries it needs in turn (under Wine 7 MB more resident at start).
using ChooseColorFunction = BOOL(WINAPI*)(LPCHOOSECOLORW);
ChooseColorFunction chooseColorFunction()
{
    // A failed load is remembered too and not tried again. The library is never freed, so the
    // pointer stays valid.
    static const ChooseColorFunction function = [] {
        HMODULE library = LoadLibraryW(L"comdlg32.dll");
        // Through the generic function type, which the compiler accepts from and to any other.
        return library ? reinterpret_cast<ChooseColorFunction>(
                             reinterpret_cast<void (*)()>(GetProcAddress(library, "ChooseColorW")))
                       : nullptr;
    }();
    return function;
}

}  // namespace

bool Win32Widgetset::executeColorDialog(NativeForm* owner, TColor& color, std::array<TColor, 16>& customColors)
{
    // The dialog writes into this array even when it is cancelled. The caller's colours are
    // replaced only after acceptance.
    COLORREF custom[16];
    for (size_t i = 0; i < 16; ++i) custom[i] = colorRef(customColors[i]);
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner ? static_cast<Win32Form*>(owner)->hwnd() : nullptr;
    cc.rgbResult = colorRef(color);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    const ChooseColorFunction chooseColor = chooseColorFunction();
    if (!chooseColor) return false;
    BOOL accepted;
    {
        // The block ends as soon as the dialog closes, so the forms take input again before the
        // result is used.
        OtherFormsDisabled modal(cc.hwndOwner);
        accepted = chooseColor(&cc);
    }
    LoadFpuControlWord();
    if (!accepted) return false;
    color = TColor{GetRValue(cc.rgbResult), GetGValue(cc.rgbResult), GetBValue(cc.rgbResult)};
    for (size_t i = 0; i < 16; ++i)
        customColors[i] = TColor{GetRValue(custom[i]), GetGValue(custom[i]), GetBValue(custom[i])};
    return true;
}

void Win32Widgetset::runMessageLoop()
{
    ++gLoopDepth;
    MSG msg;
    // GetMessageW returns 0 for the quit message and -1 on an error. Testing for > 0 ends the loop
    // on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A key the form has handled is neither translated nor dispatched, so it produces no
        // character message.
        if (handleDialogKey(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    --gLoopDepth;
}

void Win32Widgetset::quit() { PostQuitMessage(0); }

void Win32Widgetset::releaseCapture() { ::ReleaseCapture(); }

void Win32Widgetset::showErrorBox(const std::string& title, const std::string& message)
{
    ::ReleaseCapture();
    // No owner and task-modal: every window of the program is disabled while it shows.
    MessageBoxW(nullptr, widen(message).c_str(), widen(title).c_str(),
                MB_ICONERROR | MB_OK | MB_TASKMODAL);
    LoadFpuControlWord();
}

char32_t Win32Widgetset::decimalSeparator() { return gDecimalSeparator; }

std::string Win32Widgetset::applicationTitle()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, n);
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    size_t dot = name.find_last_of(L'.');
    // Only the last extension goes: C:\Tools\demo.v2.exe becomes demo.v2. A name that starts with
    // its only dot is kept whole.
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return narrow(name);
}

std::string Win32Widgetset::layoutText(const std::string& formClass)
{
    HRSRC res = FindResourceW(nullptr, widen(formClass).c_str(), MAKEINTRESOURCEW(10));
    HGLOBAL data = res ? LoadResource(nullptr, res) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) throw ELayoutError("No stored layout for " + formClass);
    // The length comes from the resource and not from a terminating null, so null bytes inside the
    // data survive the copy.
    return std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, res));
}

}  // namespace vcl::win32

namespace vcl {

Widgetset& widgetset()
{
    static win32::Win32Widgetset instance;
    return instance;
}

}  // namespace vcl
