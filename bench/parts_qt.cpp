// Where the redraw's time goes on the Qt widgetset, part by part, on a bitmap of the overlay's
// kind with the default scene: the clear, the eight strokes, the span scan of the colour key and
// the region that setMask receives; beside a memset of a buffer as large.
#include "measure.h"

#include "geometry/geometry.h"
#include "vcl/qt/qt_widgets.h"

#include <QGuiApplication>

#include <emmintrin.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

using namespace vcl;

namespace {

// Proposed for the widgetset: the same spans as nonKeyRegion, with key pixels skipped sixteen at
// a time with SSE2 (every x86-64 processor has it) and the first drawn pixel of a group of four
// taken from the compare mask.
QRegion proposedNonKeyRegion(const QImage& image, const QRect& rect, QRgb key)
{
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> prev, cur;
    std::size_t prevFirst = 0;
    const QRect r = rect & image.rect();
    const __m128i k = _mm_set1_epi32(int(key));
    // Bit 4i of the result is set when pixel i of the four at p is the key.
    auto keyMask = [&](const QRgb* p) {
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), k)));
    };
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        cur.clear();
        int x = r.left();
        const int end = r.right() + 1;
        while (x < end) {
            // To the next pixel that is not the key: sixteen at a time, then four, then one.
            while (x + 16 <= end && (keyMask(line + x) & keyMask(line + x + 4) & keyMask(line + x + 8) &
                                     keyMask(line + x + 12)) == 0xffff)
                x += 16;
            while (x + 4 <= end) {
                const unsigned m = keyMask(line + x);
                if (m != 0xffff) {
                    x += __builtin_ctz(~m) / 4;
                    break;
                }
                x += 4;
            }
            while (x < end && line[x] == key) ++x;
            if (x >= end) break;
            const int start = x;
            // Drawn runs are short: one at a time.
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

// Proposed for the widgetset: the clear with the row pointers taken once (QImage::scanLine checks
// for sharing at every call), one row filled and copied to the others with libc's widest stores.
void proposedFill(QImage& image, const QRect& rect, QRgb value)
{
    const QRect r = rect & image.rect();
    if (r.isEmpty()) return;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto* first = reinterpret_cast<QRgb*>(bits + r.top() * stride) + r.left();
    std::fill_n(first, r.width(), value);
    for (int y = r.top() + 1; y <= r.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb*>(bits + y * stride) + r.left(), first, std::size_t(r.width()) * 4);
}

void parts(int width, int height)
{
    qt::Bitmap bitmap(width, height);
    const geometry::TPoint centre = geometry::imageCenter(width, height);
    const geometry::TLineScene s = geometry::lineScene(450, 3600, 0, 3600, 300, centre);
    const TColor line = clRed, middle = clBlue;
    const int ends[8][2] = {{s.x1, s.y1}, {s.x2, s.y2}, {s.c1, s.v1}, {s.c2, s.v2},
                            {s.midlex1, s.midley1}, {s.midlex2, s.midley2}, {s.midlec1, s.midlev1}, {s.midlec2, s.midlev2}};
    auto fill = [&] { bitmap.fillRect(TRect{0, 0, width, height}, clGray); };
    auto strokes = [&] {
        for (int i = 0; i < 8; ++i) bitmap.line(centre.X, centre.Y, ends[i][0], ends[i][1], i < 4 ? line : middle, 1);
    };
    const QRgb key = qRgb(128, 128, 128);
    QRegion region;
    auto scan = [&] { region = qt::nonKeyRegion(bitmap.image(), QRect(0, 0, width, height), key); };
    QRegion kept;
    auto clip = [&] { kept = region & QRect(0, 0, width, height); };
    std::vector<unsigned char> buffer(std::size_t(bitmap.image().sizeInBytes()));
    auto plainMemset = [&] {
        std::memset(buffer.data(), 0x80, buffer.size());
        asm volatile("" : : "r"(buffer.data()) : "memory");
    };
    fill();
    strokes();
    const int batch = width * height > 1'000'000 ? 5 : 200;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    auto report = [&](const char* part, auto&& f) {
        fill();
        strokes();
        const bench::Pair p = bench::compare(15, batch, f, plainMemset);
        bench::report(("part.linux." + size + "." + part).c_str(), p.figure, p.peer, "us");
    };
    report("clear", fill);
    report("strokes", strokes);
    report("scan", scan);
    report("clip", clip);

    QImage copy = bitmap.image();
    copy.detach();
    auto fill2 = [&] { proposedFill(copy, QRect(0, 0, width, height), key); };
    QRegion region2;
    auto scan2 = [&] { region2 = proposedNonKeyRegion(bitmap.image(), QRect(0, 0, width, height), key); };
    report("clear.proposed", fill2);
    report("scan.proposed", scan2);
    scan();
    scan2();
    fill();
    fill2();
    std::printf("# proposed scan gives %s region; proposed clear gives %s pixels\n",
                region2 == region ? "the same" : "ANOTHER", copy == bitmap.image() ? "the same" : "OTHER");
    std::printf("# %s: %d rectangles in the region\n", size.c_str(), int(region.rectCount()));
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    parts(305, 246);
    parts(3840, 2160);
    return 0;
}
