// Where the redraw's time goes on the Qt widgetset, part by part, on a bitmap of the overlay's
// kind with the default scene: the clear, the eight strokes, the colour key's region (from the
// footprint of the strokes, and by a scan of every pixel) and the region that setMask receives;
// beside a memset of a buffer as large.
// With --check: every scene the controls allow, drawn by the widgetset and by the reference paths
// (a painter per stroke; a scan of every pixel, two at a time), must give the same pixels and
// regions (tests/qt_bitmap/region_check.h).
#include "measure.h"

#include "geometry/geometry.h"
#include "vcl/qt/qt_widgets.h"
#include "../tests/qt_bitmap/region_check.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace vcl;

namespace {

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
            regioncheck::referenceLine(before, centre.X, centre.Y, ends[i][0], ends[i][1],
                                       qt::toQColor(i < 4 ? line : middle), 1);
    };
    const QRgb key = qRgb(128, 128, 128);
    const QRect all(0, 0, width, height);
    QRegion region, full, reference;
    auto scan = [&] { region = bitmap.nonKeyRegion(all, key); };
    auto scanFull = [&] { full = qt::nonKeyRegion(bitmap.image(), all, key); };
    auto scanReference = [&] { reference = regioncheck::referenceNonKeyRegion(bitmap.image(), all, key); };
    QRegion kept;
    auto clip = [&] { kept = region & all; };
    std::vector<unsigned char> buffer(std::size_t(bitmap.image().sizeInBytes()));
    auto plainMemset = [&] {
        std::memset(buffer.data(), 0x80, buffer.size());
        asm volatile("" : : "r"(buffer.data()) : "memory");
    };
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
    report("scan.full", scanFull);
    report("scan.before", scanReference);
    report("clip", clip);

    fill();
    strokes();
    scan();
    scanFull();
    scanReference();
    std::printf("# %s: the footprint's region is %s the reference scan's, the full scan's %s; %d rectangles\n",
                size.c_str(), region == reference ? "the same as" : "NOT", full == reference ? "too" : "NOT",
                int(region.rectCount()));
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--check") {
        const regioncheck::SweepResult result = regioncheck::sweepOverlayScenes(1);
        for (const std::string& line : result.firstDiffering) std::printf("# differs: %s\n", line.c_str());
        std::printf("# check: %d scenes, %d differ from the reference paths\n", result.scenes, result.differ);
        return result.differ == 0 ? 0 : 1;
    }
    parts(305, 246);
    parts(3840, 2160);
    parts(7680, 4320);
    return 0;
}
