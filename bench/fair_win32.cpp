// The control panel and the hidden overlay written directly against Win32: the same controls,
// texts, font, sizes and colours as Trevasc.exe's, with the same manifest (common controls 6) and
// resources, without the component library, the layouts or the widgetset. The peer of
// Trevasc.exe's start-up and memory figures ("fair"). "Show mask window" shows the overlay and
// "Exit" ends the program; nothing else is wired.
#include <windows.h>
#include <commctrl.h>

namespace {

// Builds a panel of standard controls and a hidden layered overlay, then runs one message loop for
// both. wWinMain registers the window classes, then makes the font, the panel, its controls, the
// overlay's bitmap and last the overlay, because later steps use what earlier ones made. The
// window procedures reach the font, the bitmap and the overlay through globals. Destroying the
// panel posts the quit message that ends the loop.
const wchar_t kPanelClass[] = L"FairPanel";
const wchar_t kColourClass[] = L"FairColour";
const wchar_t kOverlayClass[] = L"FairOverlay";
// The values equal IDOK and IDCANCEL, which IsDialogMessageW sends for Enter and Escape, so Escape
// also ends the program. Renumbering them changes what these keys do.
enum { kShowId = 1, kExitId = 2 };

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

// Null until wWinMain creates the overlay, which comes after the panel and its buttons.
HWND gOverlay = nullptr;
HFONT gFont = nullptr;

// Controls made without an id report 0 in WM_COMMAND, match neither test and so do nothing here.
LRESULT CALLBACK panelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wp) == kShowId) ShowWindow(gOverlay, SW_SHOWNORMAL);
        // Leads to WM_DESTROY below, so Exit and the close box end the program the same way; the
        // overlay, being owned by the panel, is destroyed with it.
        if (LOWORD(wp) == kExitId) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// The coloured box with a one-pixel raised bevel and a centred white caption; its colour is the
// window's user data.
LRESULT CALLBACK colourProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH face = CreateSolidBrush(COLORREF(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
    FillRect(dc, &r, face);
    DeleteObject(face);
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, light);
    // LineTo leaves out its end point. In a box 40 by 42 the light pen runs from (0,41) up to
    // (0,0) and right to x = 38; the shadow pen then starts at (39,0), goes down, and aims at x =
    // -1 so that the corner pixel (0,41) is drawn too.
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, shadow);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left - 1, r.bottom - 1);
    // A pen can't be deleted while a device context holds it, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(shadow);
    HGDIOBJ oldFont = SelectObject(dc, gFont);
    // Without this the text would be drawn on a box of the background colour instead of on the
    // face.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, L"Color", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
    return 0;
}

// The overlay paints the key grey from its bitmap, which the colour key makes see-through.
HDC gBitmapDc = nullptr;
LRESULT CALLBACK overlayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        BitBlt(dc, 0, 0, 305, 246, gBitmapDc, 0, 0, SRCCOPY);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Hides instead of destroying, so that gOverlay stays valid and the button can show the window
    // again.
    case WM_CLOSE: ShowWindow(hwnd, SW_HIDE); return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

void registerClass(const wchar_t* name, WNDPROC proc, HBRUSH background, bool icon)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = instance();
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    if (icon) {
        // LR_SHARED leaves the icon to the system, so nothing here destroys it.
        wc.hIcon = static_cast<HICON>(LoadImageW(instance(), L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                 GetSystemMetrics(SM_CYICON), LR_SHARED));
        wc.hIconSm = static_cast<HICON>(LoadImageW(instance(), L"MAINICON", IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                   LR_SHARED));
    }
    RegisterClassExW(&wc);
}

// Creates one control, gives it the panel's font and sets its enabled state. gFont must exist by
// now; controls would otherwise draw in the system font. Tab order follows the order of these
// calls.
HWND child(HWND panel, const wchar_t* cls, const wchar_t* text, DWORD style, int left, int top, int width,
           int height, bool enabled = true, int id = 0)
{
    // For a child window the menu argument carries the control's id.
    HWND w = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, left, top, width,
                             height, panel, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance(), nullptr);
    SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(gFont), FALSE);
    EnableWindow(w, enabled);
    return w;
}

void scrollBar(HWND panel, int top)
{
    HWND bar = child(panel, L"SCROLLBAR", L"", SBS_HORZ, 96, top, 520, 14);
    // With a page of 0 the position can reach the full maximum, 3600; a larger page would lower
    // that limit by page - 1.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS | SIF_PAGE, 0, 3600, 0, 0, 0};
    SetScrollInfo(bar, SB_CTL, &si, FALSE);
    EnableWindow(bar, FALSE);
}

void comboBox(HWND panel, int left, int width, int count, const wchar_t* const* items)
{
    // A drop-down's height includes its open list: 8 items give 22 * 9 = 198 pixels. The list
    // isn't sorted, which keeps "10" after "9", and with no item selected the field starts blank.
    HWND box = child(panel, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL, left, 8, width, 22 * (count + 1), false);
    SendMessageW(box, CB_SETITEMHEIGHT, WPARAM(-1), 16);  // a field 22 pixels high
    for (int i = 0; i < count; ++i) SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
}

void colourBox(HWND panel, COLORREF colour, int left, int top, int width, int height)
{
    HWND box = child(panel, kColourClass, L"Color", 0, left, top, width, height, false);
    // colourProc reads this at its first paint, which comes only after the panel is shown.
    SetWindowLongPtrW(box, GWLP_USERDATA, LONG_PTR(colour));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    registerClass(kPanelClass, panelProc, GetSysColorBrush(COLOR_BTNFACE), true);
    // No background brush: colourProc fills the whole client area itself.
    registerClass(kColourClass, colourProc, nullptr, false);
    registerClass(kOverlayClass, overlayProc, nullptr, false);
    // A negative height asks for the character height, 11 pixels, rather than the cell height.
    gFont = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");

    // No WS_THICKFRAME, so the border can't be dragged to resize the panel.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
    RECT r{0, 0, 668, 144};
    // Grows the client rectangle to the outer window; left and top become negative, hence the
    // subtractions below.
    AdjustWindowRectEx(&r, style, FALSE, 0);
    const int width = r.right - r.left, height = r.bottom - r.top;
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    HWND panel = CreateWindowExW(0, kPanelClass, L"Trevasc (v1.0)", style, (work.left + work.right - width) / 2,
                                 (work.top + work.bottom - height) / 2, width, height, nullptr, nullptr,
                                 instance(), nullptr);

    const DWORD label = SS_LEFTNOWORDWRAP;
    child(panel, L"STATIC", L"Radius  (pixel) :", label, 293, 12, 75, 13);
    child(panel, L"STATIC", L"Line 1 :", label, 9, 41, 35, 13);
    child(panel, L"STATIC", L"Line 2 :", label, 9, 63, 35, 13);
    child(panel, L"STATIC", L"Lines thickness (pixel) :", label, 119, 12, 111, 13);
    child(panel, L"STATIC", L"Middle line color (focus line) :", label, 261, 104, 138, 13);
    // SS_LEFT wraps where the other labels don't: 39 pixels hold three lines of 13.
    child(panel, L"STATIC", L"Move window 1 pixel :", SS_LEFT, 8, 102, 68, 39);
    scrollBar(panel, 40);
    child(panel, L"BUTTON", L"Show mask window", BS_PUSHBUTTON | WS_TABSTOP, 8, 8, 105, 21, true, kShowId);
    // Lies beyond the 668-pixel client width, so it is not seen, though it exists and takes part
    // in the Tab order.
    child(panel, L"BUTTON", L"&Fermer", BS_PUSHBUTTON | WS_TABSTOP, 1033, 62, 75, 25);
    const wchar_t* const radii[] = {L"50", L"100", L"200", L"300", L"400", L"500", L"600", L"700"};
    comboBox(panel, 372, 56, 8, radii);
    scrollBar(panel, 63);
    const wchar_t* const widths[] = {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10"};
    comboBox(panel, 231, 53, 10, widths);
    child(panel, L"BUTTON", L"&Exit", BS_PUSHBUTTON | WS_TABSTOP, 585, 99, 75, 21, true, kExitId);
    colourBox(panel, RGB(255, 0, 0), 621, 37, 40, 42);
    colourBox(panel, RGB(0, 0, 255), 402, 100, 40, 18);
    child(panel, L"BUTTON", L"Stay on top", BS_AUTOCHECKBOX | WS_TABSTOP, 466, 101, 79, 17);
    child(panel, L"BUTTON", L"Up", BS_PUSHBUTTON | WS_TABSTOP, 150, 85, 43, 25, false);
    child(panel, L"BUTTON", L"Down", BS_PUSHBUTTON | WS_TABSTOP, 150, 111, 43, 25, false);
    child(panel, L"BUTTON", L"Right", BS_PUSHBUTTON | WS_TABSTOP, 194, 97, 43, 25, false);
    child(panel, L"BUTTON", L"Left", BS_PUSHBUTTON | WS_TABSTOP, 106, 97, 43, 25, false);

    // The overlay: a sizeable tool window owned by the panel, colour-keyed on grey, with its
    // bitmap cleared to the key; made now and shown on demand.
    BITMAPINFO bi{};
    // The negative height makes the rows run from the top down.
    bi.bmiHeader = {sizeof bi.bmiHeader, 305, -246, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    gBitmapDc = CreateCompatibleDC(nullptr);
    // The context starts with a one-pixel bitmap, so the real one must be selected before the
    // fill. It stays selected for overlayProc to copy from.
    SelectObject(gBitmapDc, CreateDIBSection(gBitmapDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    RECT client{0, 0, 305, 246};
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(gBitmapDc, &client, grey);
    const DWORD overlayStyle = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_CLIPCHILDREN;
    // Reuses the rectangle of the fill, so the fill must come first; afterwards it holds the outer
    // window's size.
    AdjustWindowRectEx(&client, overlayStyle, FALSE, WS_EX_TOOLWINDOW | WS_EX_LAYERED);
    gOverlay = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_LAYERED, kOverlayClass, L"View", overlayStyle, CW_USEDEFAULT,
                               CW_USEDEFAULT, client.right - client.left, client.bottom - client.top, panel, nullptr,
                               instance(), nullptr);
    // The key must equal the fill's grey exactly. A layered window isn't displayed until this call
    // is made; the 0 for alpha is ignored because only the colour key flag is set.
    SetLayeredWindowAttributes(gOverlay, RGB(128, 128, 128), 0, LWA_COLORKEY);

    ShowWindow(panel, show);
    SetFocus(GetDlgItem(panel, kShowId));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Handles Tab, arrow keys and mnemonics such as Alt+E. A message it has handled must not
        // be dispatched a second time.
        if (IsDialogMessageW(panel, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
