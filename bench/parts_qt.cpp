// Where the redraw's time goes on the Qt widgetset, part by part, on a bitmap of the overlay's
// kind with the default scene: the clear, the eight strokes, the span scan of the colour key and
// the region that setMask receives; beside a memset of a buffer as large.
// With --check: every scene the controls allow, drawn by the widgetset and by the reference paths
// (a painter per stroke; the scan two pixels at a time), must give the same pixels and regions.
#include "measure.h"

#include "geometry/geometry.h"
#include "vcl/qt/qt_widgets.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

using namespace vcl;

namespace {

// A stroke with a painter of its own, as the widgetset drew each stroke before its strokes shared
// one painter: the reference that the widgetset's pixels must equal. A solid, aliased line in
// copy mode; with a one-pixel pen the end point stays unpainted.
void drawLine(QImage& image, int x0, int y0, int x1, int y1, QColor color, int penWidth)
{
    if (image.isNull()) return;
    const int width = std::max(penWidth, 1);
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

// The span scan as the widgetset had it before the SSE2 skip (two key pixels at a time): the
// reference that the widgetset's region must equal.
QRegion referenceNonKeyRegion(const QImage& image, const QRect& rect, QRgb key)
{
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> prev, cur;
    std::size_t prevFirst = 0;
    const QRect r = rect & image.rect();
    const quint64 key2 = (quint64(key) << 32) | key;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        cur.clear();
        int x = r.left();
        const int end = r.right() + 1;
        while (x < end) {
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
    if (!rects.empty()) region.setRects(rects.data(), int(rects.size()));
    return region;
}

void parts(int width, int height)
{
    qt::QtBitmap bitmap(width, height);
    const geometry::TPoint centre = geometry::imageCenter(width, height);
    const geometry::TLineScene s = geometry::lineScene(450, 3600, 0, 3600, 300, centre);
    const TColor line = clRed, middle = clBlue;
    const int ends[8][2] = {{s.x1, s.y1}, {s.x2, s.y2}, {s.c1, s.v1}, {s.c2, s.v2},
                            {s.midlex1, s.midley1}, {s.midlex2, s.midley2}, {s.midlec1, s.midlev1}, {s.midlec2, s.midlev2}};
    auto fill = [&] { bitmap.fillRect(TRect{0, 0, width, height}, clGray); };
    // As in an event: the painter the strokes share ends when the event has been handled.
    auto strokes = [&] {
        for (int i = 0; i < 8; ++i) bitmap.line(centre.X, centre.Y, ends[i][0], ends[i][1], i < 4 ? line : middle, 1);
        qt::endOpenPainters();
    };
    QImage before(width, height, QImage::Format_RGB32);
    auto strokesBefore = [&] {
        for (int i = 0; i < 8; ++i)
            drawLine(before, centre.X, centre.Y, ends[i][0], ends[i][1], qt::toQColor(i < 4 ? line : middle), 1);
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
    report("strokes.before", strokesBefore);
    report("scan", scan);
    report("clip", clip);

    QRegion reference;
    auto scanReference = [&] { reference = referenceNonKeyRegion(bitmap.image(), QRect(0, 0, width, height), key); };
    report("scan.before", scanReference);
    scan();
    scanReference();
    std::printf("# scan gives %s region as before\n", region == reference ? "the same" : "ANOTHER");
    std::printf("# %s: %d rectangles in the region\n", size.c_str(), int(region.rectCount()));
}

// Every position of line 1 (line 2 and so the middle line moving with it), every radius and
// every pen width of the lists, on the layout's bitmap size and on a small one where every line is
// cut: the widgetset's strokes and scan against the reference paths. Returns the number of scenes
// that differ.
int check()
{
    const QRgb key = qRgb(128, 128, 128);
    const TColor line = clRed, middle = clBlue;
    int scenes = 0, differ = 0;
    for (const QSize size : {QSize(305, 246), QSize(40, 30)}) {
        const int w = size.width(), h = size.height();
        qt::QtBitmap bitmap(w, h);
        QImage reference(w, h, QImage::Format_RGB32);
        const geometry::TPoint centre = geometry::imageCenter(w, h);
        for (int radius : {50, 100, 200, 300, 400, 500, 600, 700}) {
            for (int pen = 1; pen <= 10; ++pen) {
                for (int p = 0; p <= 3600; ++p) {
                    const int q = (p * 7 + 1234) % 3601;
                    const geometry::TLineScene s = geometry::lineScene(p, 3600, q, 3600, radius, centre);
                    const int ends[8][2] = {{s.x1, s.y1},           {s.x2, s.y2},           {s.c1, s.v1},
                                            {s.c2, s.v2},           {s.midlex1, s.midley1}, {s.midlex2, s.midley2},
                                            {s.midlec1, s.midlev1}, {s.midlec2, s.midlev2}};
                    bitmap.fillRect(TRect{0, 0, w, h}, clGray);
                    reference.fill(key);
                    for (int i = 0; i < 8; ++i) {
                        const TColor c = i < 4 ? line : middle;
                        bitmap.line(centre.X, centre.Y, ends[i][0], ends[i][1], c, pen);
                        drawLine(reference, centre.X, centre.Y, ends[i][0], ends[i][1], qt::toQColor(c), pen);
                    }
                    qt::endOpenPainters();
                    ++scenes;
                    const bool samePixels = bitmap.image() == reference;
                    const bool sameRegion = qt::nonKeyRegion(reference, reference.rect(), key) ==
                                            referenceNonKeyRegion(reference, reference.rect(), key);
                    if (!samePixels || !sameRegion) {
                        if (++differ <= 10)
                            std::printf("# differs: %dx%d radius %d pen %d positions %d %d:%s%s\n", w, h, radius, pen, p,
                                        q, samePixels ? "" : " pixels", sameRegion ? "" : " region");
                    }
                }
            }
        }
    }
    std::printf("# check: %d scenes, %d differ from the reference paths\n", scenes, differ);
    return differ;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--check") return check() == 0 ? 0 : 1;
    parts(305, 246);
    parts(3840, 2160);
    return 0;
}
