// The overlay's bitmap: a DIB section drawn with GDI pens and brushes.
#include "vcl/win32/win32_hooks.h"
#include "vcl/win32/win32_internal.h"

#include <algorithm>
#include <string>

namespace vcl::win32 {

namespace {
// Counts down in make(): after failBitmapAllocations(2) the next two calls throw and the third
// allocates again.
int gFailingAllocations = 0;
}

void failBitmapAllocations(int count) { gFailingAllocations = count; }

Win32Bitmap::Surface Win32Bitmap::make(int width, int height)
{
    Surface s;
    s.width = std::max(width, 0);
    s.height = std::max(height, 0);
    const std::string failure = "Out of system resources: no bitmap of " + std::to_string(s.width) +
                                " x " + std::to_string(s.height) + " pixels";
    // Tested before the empty-size return below, so a bitmap of 0 x 0 can fail as well. setSize()
    // with an unchanged size never gets here and uses up no failure.
    if (gFailingAllocations > 0) {
        --gFailingAllocations;
        throw EOutOfResources(failure);
    }
    // The empty surface keeps its width and height but has no dc or bits, which is what the
    // drawing methods and pixel() test before they touch anything.
    if (s.width == 0 || s.height == 0) return s;  // nothing to draw on, nothing to allocate

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = s.width;
    bi.bmiHeader.biHeight = -s.height;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    s.dc = CreateCompatibleDC(nullptr);
    s.bitmap = s.dc ? CreateDIBSection(s.dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!s.bitmap) {
        if (s.dc) DeleteDC(s.dc);
        throw EOutOfResources(failure);
    }
    s.bits = static_cast<unsigned char*>(bits);
    s.old = SelectObject(s.dc, s.bitmap);
    // The bits of a new DIB section start at zero, which is black. The white fill also decides
    // what shows in the strip that setSize() adds when a bitmap grows.
    PatBlt(s.dc, 0, 0, s.width, s.height, WHITENESS);
    return s;
}

void Win32Bitmap::release(Surface& s)
{
    if (s.dc) {
        // GDI does not delete a bitmap that is still selected into a DC, so the original one goes
        // back in first.
        SelectObject(s.dc, s.old);
        DeleteDC(s.dc);
    }
    if (s.bitmap) DeleteObject(s.bitmap);
    s = Surface{};
}

Win32Bitmap::Win32Bitmap(int width, int height) : surface_(make(width, height)) {}

Win32Bitmap::~Win32Bitmap() { release(surface_); }

void Win32Bitmap::setSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == surface_.width && height == surface_.height) return;
    Surface fresh = make(width, height);  // throws and leaves the old one untouched
    if (fresh.dc && surface_.dc)
        BitBlt(fresh.dc, 0, 0, std::min(width, surface_.width), std::min(height, surface_.height),
               surface_.dc, 0, 0, SRCCOPY);
    release(surface_);
    // Surface holds plain handles, so this copy hands them over. The old handles have to be
    // released before it, or they would be lost.
    surface_ = fresh;
}

void Win32Bitmap::fillRect(const TRect& rect, TColor color)
{
    if (!surface_.dc) return;
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    HBRUSH brush = CreateSolidBrush(colorRef(color));
    FillRect(surface_.dc, &r, brush);
    DeleteObject(brush);
}

void Win32Bitmap::line(int x0, int y0, int x1, int y1, TColor color, int penWidth)
{
    if (!surface_.dc) return;
    HPEN pen = CreatePen(PS_SOLID, penWidth, colorRef(color));
    HGDIOBJ old = SelectObject(surface_.dc, pen);
    SetROP2(surface_.dc, R2_COPYPEN);
    MoveToEx(surface_.dc, x0, y0, nullptr);
    // LineTo stops short of its end point: with a one-pixel pen, (x1, y1) itself stays unpainted.
    LineTo(surface_.dc, x1, y1);
    SelectObject(surface_.dc, old);
    DeleteObject(pen);
}

// Reads the colour straight from the DIB's memory; outside the bitmap, or without one, the answer
// is a default TColor. GdiFlush comes first because GDI may still hold batched drawing. Rows are
// padded to four bytes: a width of 5 gives 15 bytes, and (15 + 3) & ~3 = 16. Each pixel is stored
// blue, green, red.
TColor Win32Bitmap::pixel(int x, int y) const
{
    if (!surface_.bits || x < 0 || y < 0 || x >= surface_.width || y >= surface_.height) return {};
    GdiFlush();
    const size_t stride = (static_cast<size_t>(surface_.width) * 3 + 3) & ~size_t{3};
    const unsigned char* p = surface_.bits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
    return TColor{p[2], p[1], p[0]};
}

void Win32Bitmap::paint(HDC dc, int width, int height) const
{
    if (!surface_.dc) return;
    BitBlt(dc, 0, 0, std::min(width, surface_.width), std::min(height, surface_.height), surface_.dc,
           0, 0, SRCCOPY);
}

std::unique_ptr<NativeBitmap> Win32Widgetset::createBitmap(int width, int height)
{
    return std::make_unique<Win32Bitmap>(width, height);
}

}  // namespace vcl::win32
