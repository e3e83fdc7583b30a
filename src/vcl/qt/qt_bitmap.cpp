// Bitmaps of image controls: fills, lines and the region of the pixels that are not the key.
#include "vcl/qt/qt_widgets.h"

#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

namespace vcl::qt {

namespace {
int failingAllocations = 0;  // bitmaps are made on the GUI thread only

std::vector<const QtBitmap*>& openPainters()
{
    static std::vector<const QtBitmap*> list;
    return list;
}

QImage allocate(int width, int height)
{
    if (width <= 0 || height <= 0) return QImage();
    if (failingAllocations > 0) {
        --failingAllocations;
        return QImage();
    }
    return QImage(width, height, QImage::Format_RGB32);
}
}  // namespace

namespace testing {
void failBitmapAllocations(int count) { failingAllocations = count; }
}  // namespace testing

QtBitmap::QtBitmap(int width, int height)
{
    image_ = allocate(width, height);
    if (image_.isNull() && width > 0 && height > 0)
        throw EOutOfResources("Not enough memory for a bitmap of " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels");
    if (!image_.isNull()) image_.fill(Qt::white);
}

void QtBitmap::setSize(int width, int height)
{
    endPainting();
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == image_.width() && height == image_.height()) return;
    QImage next = allocate(width, height);
    if (next.isNull() && width > 0 && height > 0)
        throw EOutOfResources("Not enough memory for a bitmap of " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels");
    if (!next.isNull()) {
        next.fill(Qt::white);
        const int w = std::min(width, image_.width());
        const int h = std::min(height, image_.height());
        for (int y = 0; y < h; ++y)
            std::memcpy(next.scanLine(y), image_.constScanLine(y), std::size_t(w) * 4);
    }
    image_ = std::move(next);
}

void QtBitmap::fillRect(const TRect& rect, TColor color)
{
    const QRect r = QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)) & image_.rect();
    if (r.isEmpty()) return;
    // The pixels are taken once (scanLine checks for sharing at every row); the first row is
    // filled and copied to the others, which memcpy does with the machine's widest stores.
    const QRgb value = toQColor(color).rgb();
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    auto* first = reinterpret_cast<QRgb*>(bits + r.top() * stride) + r.left();
    std::fill_n(first, r.width(), value);
    for (int y = r.top() + 1; y <= r.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb*>(bits + y * stride) + r.left(), first,
                    static_cast<std::size_t>(r.width()) * sizeof(QRgb));
}

QtBitmap::~QtBitmap() { endPainting(); }

std::unique_ptr<NativeBitmap> QtWidgetset::createBitmap(int width, int height)
{
    return std::make_unique<QtBitmap>(width, height);
}

void QtBitmap::line(int x0, int y0, int x1, int y1, TColor color, int penWidth)
{
    if (image_.isNull()) return;
    const int width = std::max(penWidth, 1);
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setCompositionMode(QPainter::CompositionMode_Source);
        openPainters().push_back(this);
    }
    // The raster engine writes straight into the pixels, so the end pixel can be kept around
    // the stroke as drawLine does it.
    const bool keepEnd = width == 1 && image_.valid(x1, y1);
    QRgb* end = keepEnd ? reinterpret_cast<QRgb*>(image_.bits() + y1 * image_.bytesPerLine()) + x1 : nullptr;
    const QRgb endBefore = keepEnd ? *end : 0;
    painter_->setPen(QPen(toQColor(color), width, Qt::SolidLine, width == 1 ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin));
    painter_->drawLine(x0, y0, x1, y1);
    if (keepEnd) *end = endBefore;
}

void QtBitmap::endPainting() const
{
    if (!painter_) return;
    painter_.reset();
    auto& list = openPainters();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void endOpenPainters()
{
    auto list = std::move(openPainters());
    openPainters().clear();
    for (const QtBitmap* bitmap : list) bitmap->endPainting();
}

TColor QtBitmap::pixel(int x, int y) const
{
    const QImage& image = this->image();
    if (!image.valid(x, y)) return clBlack;
    const QRgb p = image.pixel(x, y);
    return TColor{std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p))};
}

namespace {

#if defined(__SSE2__)
// Bit 4i of the result is set when pixel i of the four at p is the key.
inline unsigned keyMask4(const QRgb* p, __m128i key)
{
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), key)));
}
#endif

// The first pixel from x on (before end) that is not the key, or end.
inline int skipKey(const QRgb* line, int x, int end, QRgb key)
{
#if defined(__SSE2__)
    // Most of a row is the key: sixteen pixels at a time, then four, and the first drawn pixel
    // of a group of four from the compare mask.
    const __m128i k = _mm_set1_epi32(int(key));
    while (x + 16 <= end &&
           (keyMask4(line + x, k) & keyMask4(line + x + 4, k) & keyMask4(line + x + 8, k) & keyMask4(line + x + 12, k)) ==
               0xffff)
        x += 16;
    while (x + 4 <= end) {
        const unsigned m = keyMask4(line + x, k);
        if (m != 0xffff) return x + __builtin_ctz(~m) / 4;
        x += 4;
    }
#else
    const quint64 key2 = (quint64(key) << 32) | key;
    while (x + 1 < end) {
        quint64 pair;
        std::memcpy(&pair, line + x, sizeof pair);
        if (pair != key2) break;
        x += 2;
    }
#endif
    while (x < end && line[x] == key) ++x;
    return x;
}

}  // namespace

QRegion nonKeyRegion(const QImage& image, const QRect& rect, QRgb key)
{
    // Spans of non-key pixels per row; rows with the same spans as the row above extend its
    // rectangles, so a picture of a few lines needs few rectangles.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> prev, cur;
    std::size_t prevFirst = 0;
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        cur.clear();
        int x = r.left();
        const int end = r.right() + 1;
        while (x < end) {
            x = skipKey(line, x, end, key);
            if (x >= end) break;
            // Drawn runs are a few pixels wide: one at a time.
            const int start = x;
            while (x < end && line[x] != key) ++x;
            cur.emplace_back(start, x);
        }
        if (!cur.empty() && cur == prev && !rects.empty()) {
            for (std::size_t i = prevFirst; i < rects.size(); ++i) rects[i].setBottom(y);
        } else {
            prevFirst = rects.size();
            for (auto [a, b] : cur) rects.emplace_back(QPoint(a, y), QPoint(b - 1, y));
        }
        prev.swap(cur);
        if (prev.empty()) prevFirst = rects.size();
    }
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), int(rects.size()));
    return region;
}

}  // namespace vcl::qt
