// Bitmaps of image controls: fills, lines and the region of the pixels that are not the key.
#include "vcl/qt/qt_widgets.h"

#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

namespace vcl::qt {

namespace {
int failingAllocations = 0;  // bitmaps are made on the GUI thread only

const QRgb white = qRgb(255, 255, 255);
// More marks than this, and the footprint is given up until the next fill.
constexpr std::size_t maxMarks = 64;
// Spans kept per row of the footprint; more are merged into the last.
constexpr int spansPerRow = 8;
// A stroke with an end farther than this outside the bitmap, or as wide, makes the footprint
// unknown: the footprint's arithmetic stays well inside int. No control comes near it.
constexpr int farOutside = 1 << 24;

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
    if (!image_.isNull()) image_.fill(white);
    cleared_ = image_.rect();
    clearColour_ = white;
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

void QtBitmap::markRect(const QRect& r)
{
    if (!r.intersects(cleared_)) return;
    if (marks_.size() >= maxMarks) return markUnknown();
    marks_.push_back(Mark{r.left(), r.top(), r.right(), r.bottom(), -1});
}

void QtBitmap::markUnknown()
{
    cleared_ = QRect();
    marks_.clear();
}

void QtBitmap::fillRect(const TRect& rect, TColor color)
{
    const QRect r = QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)) & image_.rect();
    if (r.isEmpty()) return;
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
    // The pixels are taken once (scanLine checks for sharing at every row). wmemset fills
    // 32-bit values with the machine's widest stores, as memset does bytes.
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride) + r.left();
        if constexpr (sizeof(wchar_t) == sizeof(QRgb))
            std::wmemset(reinterpret_cast<wchar_t*>(row), static_cast<wchar_t>(value), std::size_t(r.width()));
        else
            std::fill_n(row, r.width(), value);
    }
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
    const QRgb rgb = toQColor(color).rgb();
    if (!cleared_.isEmpty() && rgb != clearColour_) {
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
        penWidth_ = 0;
    }
    // The raster engine writes straight into the pixels, so the end pixel can be kept around
    // the stroke as drawLine does it.
    const bool keepEnd = width == 1 && image_.valid(x1, y1);
    QRgb* end = keepEnd ? reinterpret_cast<QRgb*>(image_.bits() + y1 * image_.bytesPerLine()) + x1 : nullptr;
    const QRgb endBefore = keepEnd ? *end : 0;
    // Most strokes of a redraw share the pen of the one before.
    if (rgb != penRgb_ || width != penWidth_) {
        painter_->setPen(QPen(QColor(rgb), width, Qt::SolidLine, width == 1 ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin));
        penRgb_ = rgb;
        penWidth_ = width;
    }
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

// The runs of pixels that are not the key in [x, end) of a row of `width` pixels, from masks
// of 64 pixels: a branch per run rather than per pixel, for the short spans of a footprint.
// Runs from `first` on in `runs` belong to the same row. Only the SSE2 loads need the width.
inline void addRunsByMask(const QRgb* line, int x, int end, [[maybe_unused]] int width, QRgb key,
                          std::vector<std::pair<int, int>>& runs, std::size_t first)
{
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi32(int(key));
#endif
    for (; x < end; x += 64) {
        const int n = std::min(64, end - x);
        // Bit i: pixel x + i is the key.
        std::uint64_t keyBits = 0;
        int i = 0;
#if defined(__SSE2__)
        for (; i < n && x + i + 4 <= width; i += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x + i));
            keyBits |= std::uint64_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, k)))) << i;
        }
#endif
        for (; i < n; ++i) keyBits |= std::uint64_t(line[x + i] == key) << i;
        std::uint64_t drawn = ~keyBits & (n == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1);
        while (drawn) {
            const int start = __builtin_ctzll(drawn);
            const std::uint64_t after = ~(drawn >> start);
            const int length = after ? __builtin_ctzll(after) : 64 - start;
            if (runs.size() > first && runs.back().second == x + start)
                runs.back().second += length;
            else
                runs.emplace_back(x + start, x + start + length);
            drawn = start + length >= 64 ? 0 : drawn & (~std::uint64_t(0) << (start + length));
        }
    }
}

// The x of a segment (y0 < y1) at row j as floor and ceiling, exactly, a row further at each
// step.
class SegmentX {
public:
    SegmentX(int x0, int y0, int dx, int dy, int row) : dy_(dy)
    {
        divide(dx, stepQ_, stepR_);
        divide(static_cast<long long>(row - y0) * dx, q_, r_);
        q_ += x0;
    }
    void next()
    {
        q_ += stepQ_;
        r_ += stepR_;
        if (r_ >= dy_) {
            r_ -= dy_;
            ++q_;
        }
    }
    int floor() const { return int(q_); }
    int ceil() const { return int(q_) + (r_ != 0); }

private:
    void divide(long long a, long long& q, long long& r) const
    {
        q = a / dy_;
        r = a % dy_;
        if (r < 0) {
            r += dy_;
            --q;
        }
    }
    long long dy_, stepQ_ = 0, stepR_ = 0, q_ = 0, r_ = 0;
};

}  // namespace

void nonKeyRuns(const QImage& image, const QRect& rect, QRgb key, RowRuns& out)
{
    const QRect r = rect & image.rect();
    out.start(r.top());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        addRuns(reinterpret_cast<const QRgb*>(image.constScanLine(y)), r.left(), r.right() + 1, key, out.runs);
        out.endRow();
    }
}

QRegion nonKeyRegion(const QImage& image, const QRect& rect, QRgb key)
{
    RowRuns runs;
    nonKeyRuns(image, rect, key, runs);
    return regionOf(unitedRects({}, {PlacedRuns{&runs, QPoint()}}, rect));
}

QRegion regionOf(const std::vector<QRect>& rects)
{
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), int(rects.size()));
    return region;
}

std::vector<QRect> unitedRects(const std::vector<QRect>& rects, const std::vector<PlacedRuns>& placed, const QRect& clip)
{
    // Each row takes the rectangles and runs from left to right, so that its runs mostly come
    // in order (the own frame's left border, the image, the right border) and need no sorting.
    struct Source {
        int x;
        const QRect* rect;
        const PlacedRuns* runs;
    };
    std::vector<Source> sources;
    std::size_t runCount = 0;
    for (const QRect& r : rects)
        if (!r.isEmpty()) sources.push_back(Source{r.left(), &r, nullptr});
    for (const PlacedRuns& p : placed) {
        sources.push_back(Source{p.offset.x(), nullptr, &p});
        runCount += p.runs->runs.size();
    }
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.x < b.x; });

    std::vector<QRect> out;
    out.reserve(runCount + rects.size() * std::size_t(std::max(clip.height(), 0)));
    std::vector<std::pair<int, int>> row, prev;
    std::size_t prevFirst = 0;
    const int left = clip.left(), end = clip.right() + 1;
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        row.clear();
        bool inOrder = true;
        auto add = [&](int a, int b) {
            a = std::max(a, left);
            b = std::min(b, end);
            if (a >= b) return;
            if (row.empty() || a > row.back().second) {
                inOrder = inOrder && (row.empty() || a > row.back().first);
                row.emplace_back(a, b);
            } else if (a >= row.back().first) {
                row.back().second = std::max(row.back().second, b);
            } else {
                inOrder = false;
                row.emplace_back(a, b);
            }
        };
        for (const Source& source : sources) {
            if (source.rect) {
                if (y >= source.rect->top() && y <= source.rect->bottom())
                    add(source.rect->left(), source.rect->right() + 1);
                continue;
            }
            const RowRuns& runs = *source.runs->runs;
            const int i = y - source.runs->offset.y() - runs.top;
            if (i < 0 || i >= runs.rowCount()) continue;
            const int dx = source.runs->offset.x();
            for (int k = runs.rowStart[std::size_t(i)]; k < runs.rowStart[std::size_t(i) + 1]; ++k)
                add(runs.runs[std::size_t(k)].first + dx, runs.runs[std::size_t(k)].second + dx);
        }
        if (!inOrder) {
            // Overlapping sources: in order, overlapping and touching runs joined.
            std::sort(row.begin(), row.end());
            std::size_t n = 0;
            for (const auto& run : row) {
                if (n > 0 && run.first <= row[n - 1].second)
                    row[n - 1].second = std::max(row[n - 1].second, run.second);
                else
                    row[n++] = run;
            }
            row.resize(n);
        }
        // A row with the same runs as the row above extends its rectangles, so a picture of a
        // few lines needs few rectangles.
        bool same = !row.empty() && row.size() == prev.size();
        for (std::size_t k = 0; same && k < row.size(); ++k) same = row[k] == prev[k];
        if (same) {
            for (std::size_t i = prevFirst; i < out.size(); ++i) out[i].setBottom(y);
        } else {
            prevFirst = out.size();
            for (auto [a, b] : row) out.emplace_back(QPoint(a, y), QPoint(b - 1, y));
        }
        prev.swap(row);
    }
    return out;
}

void QtBitmap::nonKeyRuns(const QRect& rect, QRgb key, RowRuns& out) const
{
    const QImage& image = this->image();
    const QRect r = rect & image.rect();
    if (r.isEmpty() || key != clearColour_ || !cleared_.contains(r)) return qt::nonKeyRuns(image, r, key, out);
    out.start(r.top());
    const int top = r.top(), rowCount = r.height();

    // The footprint, row by row, cut to `r`.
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
    for (const Mark& mark : marks_) {
        if (mark.margin < 0) {
            for (int y = std::max(mark.y0, r.top()); y <= std::min(mark.y1, r.bottom()); ++y) add(y, mark.x0, mark.x1);
            continue;
        }
        const int m = mark.margin;
        // From the upper end down.
        const bool down = mark.y0 <= mark.y1;
        const int xa = down ? mark.x0 : mark.x1, ya = down ? mark.y0 : mark.y1;
        const int xb = down ? mark.x1 : mark.x0, yb = down ? mark.y1 : mark.y0;
        const int from = std::max(ya - m, r.top()), to = std::min(yb + m, r.bottom());
        if (ya == yb) {
            for (int y = from; y <= to; ++y) add(y, std::min(xa, xb) - m, std::max(xa, xb) + m);
            continue;
        }
        if (from > to) continue;
        // The part of the segment within `m` rows of y, widened by `m` columns.
        SegmentX upper(xa, ya, xb - xa, yb - ya, std::max(from - m, ya));
        SegmentX lower(xa, ya, xb - xa, yb - ya, std::min(from + m, yb));
        for (int y = from;;) {
            add(y, std::min(upper.floor(), lower.floor()) - m, std::max(upper.ceil(), lower.ceil()) + m);
            if (++y > to) break;
            if (y - m > ya) upper.next();
            if (y + m <= yb) lower.next();
        }
    }

    // Each row's spans in order, touching ones joined: every run of drawn pixels then lies
    // inside one span and ends where the full scan ends it.
    for (int i = 0; i < rowCount; ++i) {
        std::pair<int, int>* row = &spans_[std::size_t(i) * spansPerRow];
        const int n = spanCounts_[std::size_t(i)];
        for (int k = 1; k < n; ++k)
            for (int j = k; j > 0 && row[j].first < row[j - 1].first; --j) std::swap(row[j], row[j - 1]);
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(top + i));
        const std::size_t first = out.runs.size();
        for (int k = 0; k < n;) {
            const int a = row[k].first;
            int b = row[k].second;
            for (++k; k < n && row[k].first <= b + 1; ++k) b = std::max(b, row[k].second);
            addRunsByMask(line, a, b + 1, image.width(), key, out.runs, first);
        }
        out.endRow();
    }
}

QRegion QtBitmap::nonKeyRegion(const QRect& rect, QRgb key) const
{
    RowRuns runs;
    nonKeyRuns(rect, key, runs);
    return regionOf(unitedRects({}, {PlacedRuns{&runs, QPoint()}}, rect & image().rect()));
}

}  // namespace vcl::qt
