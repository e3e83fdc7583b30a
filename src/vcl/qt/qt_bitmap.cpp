// Bitmaps of image controls: fills, lines and the region of the pixels that are not the key.
#include "vcl/qt/qt_widgets.h"

#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace vcl::qt {

namespace {
std::atomic<bool> failNextAllocation{false};

const QRgb white = qRgb(255, 255, 255);
// More marks than this, and the footprint is given up until the next fill.
constexpr std::size_t maxMarks = 64;
// Spans kept per row of the footprint; more are merged into the last.
constexpr int spansPerRow = 8;
// A stroke with an end farther than this outside the bitmap, or as wide, makes the footprint
// unknown: the footprint's arithmetic stays well inside int. No control comes near it.
constexpr int farOutside = 1 << 24;

std::vector<const Bitmap*>& openPainters()
{
    static std::vector<const Bitmap*> list;
    return list;
}

QImage allocate(int width, int height)
{
    if (width <= 0 || height <= 0) return QImage();
    if (failNextAllocation.exchange(false)) return QImage();
    return QImage(width, height, QImage::Format_RGB32);
}
}  // namespace

namespace testing {
void failNextBitmapAllocation() { failNextAllocation = true; }
}  // namespace testing

Bitmap::Bitmap(int width, int height)
{
    image_ = allocate(width, height);
    if (image_.isNull() && width > 0 && height > 0)
        throw EOutOfResources("Not enough memory for a bitmap of " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels");
    if (!image_.isNull()) image_.fill(white);
    cleared_ = image_.rect();
    clearColour_ = white;
}

void Bitmap::setSize(int width, int height)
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
        next.fill(white);
        const int w = std::min(width, image_.width());
        const int h = std::min(height, image_.height());
        for (int y = 0; y < h; ++y)
            std::memcpy(next.scanLine(y), image_.constScanLine(y), std::size_t(w) * 4);
    }
    image_ = std::move(next);
    // The kept pixels keep their place.
    cleared_ &= image_.rect();
    if (cleared_.isEmpty()) markUnknown();
}

void Bitmap::markRect(const QRect& r)
{
    if (!r.intersects(cleared_)) return;
    if (marks_.size() >= maxMarks) return markUnknown();
    marks_.push_back(Mark{r.left(), r.top(), r.right(), r.bottom(), -1});
}

void Bitmap::markUnknown()
{
    cleared_ = QRect();
    marks_.clear();
}

void Bitmap::fillRect(const TRect& rect, TColor color)
{
    const QRect r = QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)) & image_.rect();
    if (r.isEmpty()) return;
    // The pixels are taken once (scanLine checks for sharing at every row); the first row is
    // filled and copied to the others, which memcpy does with the machine's widest stores.
    const QRgb value = toQColor(color).rgb();
    // A fill that covers the cleared rectangle, or one in its colour (as the redraw's clear of
    // the image control, which may be smaller than its bitmap), starts the footprint afresh.
    if (cleared_.isEmpty() || r.contains(cleared_) || value == clearColour_) {
        cleared_ = r;
        clearColour_ = value;
        marks_.clear();
    } else {
        markRect(r);
    }
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    auto* first = reinterpret_cast<QRgb*>(bits + r.top() * stride) + r.left();
    std::fill_n(first, r.width(), value);
    for (int y = r.top() + 1; y <= r.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb*>(bits + y * stride) + r.left(), first,
                    static_cast<std::size_t>(r.width()) * sizeof(QRgb));
}

Bitmap::~Bitmap() { endPainting(); }

void Bitmap::line(int x0, int y0, int x1, int y1, TColor color, int penWidth)
{
    if (image_.isNull()) return;
    const int width = std::max(penWidth, 1);
    if (!cleared_.isEmpty() && toQColor(color).rgb() != clearColour_) {
        const QRect near = image_.rect().adjusted(-farOutside, -farOutside, farOutside, farOutside);
        if (!near.contains(x0, y0) || !near.contains(x1, y1) || width > farOutside) {
            markUnknown();
        } else if (marks_.size() >= maxMarks) {
            markUnknown();
        } else {
            // The raster engine paints within half the pen width of the segment, give or take
            // a pixel for where it puts pixel centres.
            marks_.push_back(Mark{x0, y0, x1, y1, (width + 1) / 2 + 1});
        }
    }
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

void Bitmap::endPainting() const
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
    for (const Bitmap* bitmap : list) bitmap->endPainting();
}

TColor Bitmap::pixel(int x, int y) const
{
    const QImage& image = this->image();
    if (!image.valid(x, y)) return clBlack;
    const QRgb p = image.pixel(x, y);
    return TColor{std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p))};
}

void drawLine(QImage& image, int x0, int y0, int x1, int y1, QColor color, int penWidth)
{
    if (image.isNull()) return;
    const int width = std::max(penWidth, 1);
    // A one-pixel line leaves its end pixel as it was, whatever the rasteriser does with it.
    const bool keepEnd = width == 1 && image.valid(x1, y1);
    const QRgb endBefore = keepEnd ? image.pixel(x1, y1) : 0;
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setPen(QPen(color, width, Qt::SolidLine, width == 1 ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(x0, y0, x1, y1);
    }
    if (keepEnd) image.setPixel(x1, y1, endBefore);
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

// The runs of pixels that are not the key in [x, end) of a row, appended to `runs`.
inline void addRuns(const QRgb* line, int x, int end, QRgb key, std::vector<std::pair<int, int>>& runs)
{
    while (x < end) {
        x = skipKey(line, x, end, key);
        if (x >= end) break;
        // Drawn runs are a few pixels wide: one at a time.
        const int start = x;
        while (x < end && line[x] != key) ++x;
        runs.emplace_back(start, x);
    }
}

// Rectangles from the runs of rows given top to bottom: a row with the same runs as the row
// above extends its rectangles, so a picture of a few lines needs few rectangles.
class RowRects {
public:
    // Takes the row's runs; `runs` is left with no meaning.
    void add(int y, std::vector<std::pair<int, int>>& runs)
    {
        if (!runs.empty() && runs == prev_) {
            for (std::size_t i = prevFirst_; i < rects_.size(); ++i) rects_[i].setBottom(y);
        } else {
            prevFirst_ = rects_.size();
            for (auto [a, b] : runs) rects_.emplace_back(QPoint(a, y), QPoint(b - 1, y));
        }
        prev_.swap(runs);
    }
    QRegion region() const
    {
        QRegion region;
        if (!rects_.empty()) region.setRects(rects_.data(), int(rects_.size()));
        return region;
    }

private:
    std::vector<QRect> rects_;
    std::vector<std::pair<int, int>> prev_;
    std::size_t prevFirst_ = 0;
};

}  // namespace

QRegion nonKeyRegion(const QImage& image, const QRect& rect, QRgb key)
{
    RowRects rows;
    std::vector<std::pair<int, int>> runs;
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        runs.clear();
        addRuns(reinterpret_cast<const QRgb*>(image.constScanLine(y)), r.left(), r.right() + 1, key, runs);
        rows.add(y, runs);
    }
    return rows.region();
}

QRegion Bitmap::nonKeyRegion(const QRect& rect, QRgb key) const
{
    const QImage& image = this->image();
    const QRect r = rect & image.rect();
    if (r.isEmpty()) return QRegion();
    if (key != clearColour_ || !cleared_.contains(r)) return qt::nonKeyRegion(image, r, key);
    if (marks_.empty()) return QRegion();

    // The footprint, row by row, cut to `r`.
    const int top = r.top(), rowCount = r.height();
    spanCounts_.assign(std::size_t(rowCount), 0);
    if (spans_.size() < std::size_t(rowCount) * spansPerRow) spans_.resize(std::size_t(rowCount) * spansPerRow);
    auto add = [&](int y, int a, int b) {
        a = std::max(a, r.left());
        b = std::min(b, r.right());
        if (a > b) return;
        const std::size_t i = std::size_t(y - top);
        std::pair<int, int>* row = &spans_[i * spansPerRow];
        unsigned char& n = spanCounts_[i];
        if (n < spansPerRow) {
            row[n++] = {a, b};
        } else {
            row[n - 1].first = std::min(row[n - 1].first, a);
            row[n - 1].second = std::max(row[n - 1].second, b);
        }
    };
    for (const Mark& m : marks_) {
        if (m.margin < 0) {
            for (int y = std::max(m.y0, r.top()); y <= std::min(m.y1, r.bottom()); ++y) add(y, m.x0, m.x1);
            continue;
        }
        const int yMin = std::min(m.y0, m.y1), yMax = std::max(m.y0, m.y1);
        const int from = std::max(yMin - m.margin, r.top()), to = std::min(yMax + m.margin, r.bottom());
        if (yMin == yMax) {
            const int a = std::min(m.x0, m.x1) - m.margin, b = std::max(m.x0, m.x1) + m.margin;
            for (int y = from; y <= to; ++y) add(y, a, b);
            continue;
        }
        // The part of the segment within `margin` rows of y, widened by `margin` columns.
        const double slope = double(m.x1 - m.x0) / (m.y1 - m.y0);
        for (int y = from; y <= to; ++y) {
            const double xa = m.x0 + (std::max(y - m.margin, yMin) - m.y0) * slope;
            const double xb = m.x0 + (std::min(y + m.margin, yMax) - m.y0) * slope;
            add(y, int(std::floor(std::min(xa, xb))) - m.margin, int(std::ceil(std::max(xa, xb))) + m.margin);
        }
    }

    // Each row's spans in order, touching ones joined: every run of drawn pixels then lies
    // inside one span and ends where the full scan ends it.
    RowRects rows;
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < rowCount; ++i) {
        runs.clear();
        std::pair<int, int>* row = &spans_[std::size_t(i) * spansPerRow];
        const int n = spanCounts_[std::size_t(i)];
        std::sort(row, row + n);
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(top + i));
        for (int k = 0; k < n;) {
            const int a = row[k].first;
            int b = row[k].second;
            for (++k; k < n && row[k].first <= b + 1; ++k) b = std::max(b, row[k].second);
            addRuns(line, a, b + 1, key, runs);
        }
        rows.add(top + i, runs);
    }
    return rows.region();
}

}  // namespace vcl::qt
