// The Win32 side of the in-process benchmarks (run under Wine on an X display).
#include "platform.h"

#include "forms/Unit1.h"
#include "vcl/win32/win32_hooks.h"

namespace benchplatform {

namespace {
HWND overlay() { return vcl::win32::handleOf(FrmView->Native()); }
}  // namespace

const char* name() { return "windows"; }

void prepare() {}

void settle()
{
    // The last, empty peek is where Wine hands the painted window surface to X, colour key included.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The layered window applies the key itself when it paints; per event the widgetset only marks the
// image for repainting, which the redraw already did.
void colourKeyUpdate() {}

void paintNow()
{
    UpdateWindow(overlay());
    settle();
}

void resizeOverlayClient(int width, int height)
{
    HWND h = overlay();
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, DWORD(GetWindowLongPtrW(h, GWL_STYLE)), FALSE, DWORD(GetWindowLongPtrW(h, GWL_EXSTYLE)));
    SetWindowPos(h, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    settle();
}

std::size_t bitmapRowBytes(int width) { return (std::size_t(width) * 3 + 3) & ~std::size_t{3}; }

}  // namespace benchplatform
