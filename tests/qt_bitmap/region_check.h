// The reference paths for the Qt bitmap's strokes and colour-key region, and the sweep of the
// overlay's scenes that compares the widgetset with them. Used by the Qt bitmap tests (a subset
// of the positions) and by bench/parts_qt --check (every position).
#pragma once

#include <QImage>
#include <QRegion>

#include <string>
#include <vector>

namespace regioncheck {

// The span scan as the widgetset had it before the SSE2 skip and the footprint: every pixel
// read, two key pixels at a time.
QRegion referenceNonKeyRegion(const QImage& image, const QRect& rect, QRgb key);

// A stroke as the widgetset drew it before the strokes of an event shared a painter: a painter
// of its own, aliased, in copy mode; a one-pixel line leaves its end pixel as it was.
void referenceLine(QImage& image, int x0, int y0, int x1, int y1, QColor color, int penWidth);

struct SweepResult {
    int scenes = 0;
    int differ = 0;
    std::vector<std::string> firstDiffering;  // up to ten
};

// The overlay's scenes on the layout's image size and on a small one where every line is cut
// (each on a bitmap of the window's outer size, larger than the image, as in the overlay):
// every radius and pen width of the lists, line 1 at every `positionStep`-th position, each
// drawn twice: with line 2 spread from line 1 in red and blue, and with one of the other cases
// in turn (line 2 on line 1 or a half turn from it; the line colour or the middle line colour
// the key). The widgetset's pixels must equal the reference strokes', and the bitmap's region
// and the full scan's must equal the reference scan's.
SweepResult sweepOverlayScenes(int positionStep);

}  // namespace regioncheck
