/*
 * Draws the overlay's scenes through the widgetset's QtBitmap and, stroke for stroke, on a plain
 * QImage, then compares pixels and colour-key regions. The expected region comes from the QImage
 * alone, so a wrong stroke in the widgetset cannot alter the expectation. Both images live through
 * all scenes of one size, so they must get the same clears and strokes in the same order.
 */
#include "region_check.h"

#include "geometry/geometry.h"
#include "vcl/qt/qt_widgets.h"

#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace vcl;

namespace regioncheck {

// Each row becomes half-open spans of pixels that differ from the key in any of their 32 bits, so
// the image must hold 32-bit pixels. A row with the same spans as the row above lengthens that
// row's rectangles: spans [2,5) on rows 3 and 4 give one rectangle, x 2 to 4 and y 3 to 4. An area
// that misses the image gives an empty region.
QRegion referenceNonKeyRegion(const QImage& image, const QRect& rect, QRgb key)
{
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> prev, cur;
    // Index of the first rectangle of the current band; those from here to the end of rects grow
    // together.
    std::size_t prevFirst = 0;
    const QRect r = rect & image.rect();
    const quint64 key2 = (quint64(key) << 32) | key;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        cur.clear();
        int x = r.left();
        const int end = r.right() + 1;
        while (x < end) {
            // Stops at a pair that is not all key; the single steps below then pass a key pixel in
            // its first half, or the odd last one of the row. memcpy allows any alignment of line
            // + x.
            while (x + 1 < end) {
                quint64 pair;
                std::memcpy(&pair, line + x, sizeof pair);
                if (pair != key2) break;
                x += 2;
            }
            while (x < end && line[x] == key) ++x;
            if (x >= end) break;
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
    // The rectangles were added top to bottom and left to right without overlap, the order
    // setRects relies on.
    if (!rects.empty()) region.setRects(rects.data(), int(rects.size()));
    return region;
}

void referenceLine(QImage& image, int x0, int y0, int x1, int y1, QColor color, int penWidth)
{
    if (image.isNull()) return;
    const int width = std::max(penWidth, 1);
    const bool keepEnd = width == 1 && image.valid(x1, y1);
    // Read before the painter can overwrite it; an end outside the image has no pixel to keep.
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

SweepResult sweepOverlayScenes(int positionStep)
{
    const TColor keyColour{128, 128, 128};
    const QRgb key = qt::toQColor(keyColour).rgb();
    enum class Line2 { Spread, Equal, HalfTurn };
    struct Case {
        Line2 line2;
        TColor line, middle;
        const char* name;
    };
    // The first case is drawn at every position; the others take turns.
    const Case cases[] = {
        {Line2::Spread, clRed, clBlue, "spread"},
        {Line2::Equal, clRed, clBlue, "equal angles"},
        {Line2::HalfTurn, clRed, clBlue, "half a turn apart"},
        {Line2::Spread, keyColour, clBlue, "spread, key-coloured lines"},
        {Line2::Equal, keyColour, clBlue, "equal angles, key-coloured lines"},
        {Line2::HalfTurn, keyColour, clBlue, "half a turn apart, key-coloured lines"},
        {Line2::Spread, clRed, keyColour, "spread, key-coloured middle lines"},
        {Line2::Equal, clRed, keyColour, "equal angles, key-coloured middle lines"},
        {Line2::HalfTurn, clRed, keyColour, "half a turn apart, key-coloured middle lines"},
    };
    constexpr int otherCases = int(std::size(cases)) - 1;
    SweepResult result;
    for (const QSize size : {QSize(305, 246), QSize(40, 30)}) {
        // As in the overlay: the bitmap has the window's outer size, the clear and the region
        // cover the image control's, and the strokes are cut at the bitmap's border.
        const int w = size.width(), h = size.height();
        const QRect control(0, 0, w, h);
        // The extra 8 columns and 30 rows are not cleared between scenes, so strokes pile up there
        // in both images. They are compared too, and a difference there can carry over into later
        // scenes.
        qt::QtBitmap bitmap(w + 8, h + 30);
        QImage reference(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
        reference.fill(Qt::white);
        const geometry::TPoint centre = geometry::imageCenter(w, h);
        for (int radius : {50, 100, 200, 300, 400, 500, 600, 700}) {
            for (int pen = 1; pen <= 10; ++pen) {
                // The step must be above zero, or the loop never ends. A step of 53 visits 68
                // positions, which over 2 sizes, 8 radii, 10 pens and 2 cases makes 21760 scenes.
                for (int p = 0, turn = 0; p <= 3600; p += positionStep, ++turn) {
                    for (const Case* c : {&cases[0], &cases[1 + turn % otherCases]}) {
                        // For p = 53 the spread gives 1605; for p = 2700 the half turn wraps to
                        // 900.
                        const int q = c->line2 == Line2::Spread ? (p * 7 + 1234) % 3601
                                      : c->line2 == Line2::Equal ? p
                                                                 : (p + 1800) % 3600;
                        const geometry::TLineScene s = geometry::lineScene(p, 3600, q, 3600, radius, centre);
                        const int ends[8][2] = {{s.x1, s.y1},           {s.x2, s.y2},           {s.c1, s.v1},
                                                {s.c2, s.v2},           {s.midlex1, s.midley1}, {s.midlex2, s.midley2},
                                                {s.midlec1, s.midlev1}, {s.midlec2, s.midlev2}};
                        bitmap.fillRect(TRect{0, 0, w, h}, keyColour);
                        for (int y = 0; y < h; ++y)
                            std::fill_n(reinterpret_cast<QRgb*>(reference.scanLine(y)), w, key);
                        // Order matters where strokes overlap near the centre: the middle lines
                        // come last and cover the others, and in the key colour they cut holes in
                        // the region.
                        for (int i = 0; i < 8; ++i) {
                            const TColor colour = i < 4 ? c->line : c->middle;
                            bitmap.line(centre.X, centre.Y, ends[i][0], ends[i][1], colour, pen);
                            referenceLine(reference, centre.X, centre.Y, ends[i][0], ends[i][1], qt::toQColor(colour), pen);
                        }
                        qt::endOpenPainters();
                        ++result.scenes;
                        const QRegion expected = referenceNonKeyRegion(reference, control, key);
                        const bool samePixels = bitmap.image() == reference;
                        const bool sameFootprint = bitmap.nonKeyRegion(control, key) == expected;
                        const bool sameScan = qt::nonKeyRegion(bitmap.image(), control, key) == expected;
                        if (samePixels && sameFootprint && sameScan) continue;
                        // The count goes on past ten, but only the first ten are described.
                        if (++result.differ > 10) continue;
                        char line[256];
                        std::snprintf(line, sizeof line, "%dx%d radius %d pen %d positions %d %d (%s):%s%s%s", w, h,
                                      radius, pen, p, q, c->name, samePixels ? "" : " pixels",
                                      sameFootprint ? "" : " footprint region", sameScan ? "" : " scanned region");
                        result.firstDiffering.emplace_back(line);
                    }
                }
            }
        }
    }
    return result;
}

}  // namespace regioncheck
