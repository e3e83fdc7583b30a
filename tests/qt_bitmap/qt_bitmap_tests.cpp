// The colour-key region of the Qt widgetset's bitmap, which reads only what was drawn since the
// bitmap was last cleared, against the reference scan of every pixel: the overlay's scenes, and
// any sequence of fills, strokes and resizes.
#include "region_check.h"

#include "vcl/qt/qt_widgets.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace vcl;

namespace {

TEST(QtBitmapRegion, EveryOverlaySceneGivesTheRegionOfTheReferenceScan)
{
    // Every 53rd position here; bench/parts_qt --check sweeps them all.
    const regioncheck::SweepResult result = regioncheck::sweepOverlayScenes(53);
    EXPECT_GT(result.scenes, 10000);
    EXPECT_EQ(result.differ, 0) << [&] {
        std::string s;
        for (const std::string& line : result.firstDiffering) s += line + "\n";
        return s;
    }();
}

// Fills of the whole bitmap and of parts of it in the key and in other colours, strokes of
// every width inside, across and far outside the bitmap (up to the ends of int), bursts of many
// strokes, and resizes, in a random order: after each, the region for the key and for white, of
// the whole bitmap, of the last filled rectangle and of a part, is the reference scan's.
TEST(QtBitmapRegion, AnyDrawingGivesTheRegionOfTheReferenceScan)
{
    std::mt19937 random(14);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const TColor grey{128, 128, 128};
    const TColor palette[] = {grey, clWhite, clRed, clBlue};
    qt::QtBitmap bitmap(48, 36);
    QRect lastFill = QRect(0, 0, 48, 36);
    int differ = 0;
    for (int step = 0; step < 20000 && differ < 5; ++step) {
        const int w = bitmap.width(), h = bitmap.height();
        const TColor colour = palette[pick(0, 3)];
        auto stroke = [&](int reach, int width) {
            bitmap.line(pick(-reach, w + reach), pick(-reach, h + reach), pick(-reach, w + reach),
                        pick(-reach, h + reach), colour, width);
        };
        std::string what;
        switch (pick(0, 11)) {
        case 0:
        case 1:
            bitmap.fillRect(TRect{0, 0, w, h}, colour);
            lastFill = QRect(0, 0, w, h);
            what = "fill of the whole bitmap";
            break;
        case 2: {
            const TRect r{pick(-8, w), pick(-8, h), pick(0, w + 8), pick(0, h + 8)};
            bitmap.fillRect(r, colour);
            lastFill = QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
            what = "fill of a part";
            break;
        }
        case 3:
            bitmap.setSize(pick(0, 80), pick(0, 60));
            what = "resize";
            break;
        case 4: {
            // Ends anywhere an int reaches, or in the bitmap; now and then the widest pen.
            const int far[] = {std::numeric_limits<int>::min(), -100000, 100000, std::numeric_limits<int>::max()};
            auto end = [&](int size) { return pick(0, 1) ? far[pick(0, 3)] : pick(0, size); };
            bitmap.line(end(w), end(h), end(w), end(h), colour, pick(0, 3) ? pick(1, 12) : far[3]);
            what = "stroke far outside";
            break;
        }
        case 5: {
            // Many strokes on each row, and more strokes than the footprint keeps.
            const int count = pick(9, 80);
            for (int i = 0; i < count; ++i) stroke(w, pick(1, 3));
            what = std::to_string(count) + " strokes";
            break;
        }
        default:
            stroke(w, pick(1, 12));
            what = "stroke";
            break;
        }
        if (pick(0, 3) == 0) qt::endOpenPainters();
        const QRect whole(0, 0, bitmap.width(), bitmap.height());
        const QRect part(pick(-4, w), pick(-4, h), pick(0, w + 4), pick(0, h + 4));
        for (const TColor key : {grey, clWhite}) {
            for (const QRect& area : {whole, lastFill, part}) {
                const QRgb k = qt::toQColor(key).rgb();
                const QRegion region = bitmap.nonKeyRegion(area, k);
                const QRegion expected = regioncheck::referenceNonKeyRegion(bitmap.image(), area, k);
                if (region == expected) continue;
                ++differ;
                ADD_FAILURE() << "after step " << step << " (" << what << ") on " << bitmap.width() << "x"
                              << bitmap.height() << ", key " << std::hex << k << std::dec << ", area "
                              << area.x() << "," << area.y() << " " << area.width() << "x" << area.height()
                              << ": " << region.rectCount() << " rectangles, the scan " << expected.rectCount();
            }
        }
    }
}

// The window's shape is built row by row from rectangles (its own frame, controls) and the
// images' runs: it must be the region that uniting them as regions gives, cut to the window.
TEST(QtShapeRegion, UnitesRectanglesAndRunsAsRegionsDo)
{
    std::mt19937 random(13);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const QRgb key = qRgb(128, 128, 128);
    for (int round = 0; round < 2000; ++round) {
        std::vector<QRect> rects;
        QRegion expected;
        for (int i = pick(0, 4); i > 0; --i) {
            rects.emplace_back(pick(-5, 40), pick(-5, 30), pick(0, 20), pick(0, 20));
            expected += rects.back();
        }
        std::vector<QImage> images;
        std::vector<qt::RowRuns> runs(2);
        std::vector<qt::PlacedRuns> placed;
        for (int i = pick(0, 2); i > 0; --i) {
            QImage image(pick(1, 30), pick(1, 20), QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, pick(0, 2) ? key : qRgb(255, 0, 0));
            const QRect area(pick(-3, 10), pick(-3, 10), pick(0, 30), pick(0, 20));
            const QPoint offset(pick(-10, 30), pick(-10, 20));
            qt::nonKeyRuns(image, area, key, runs[std::size_t(i - 1)]);
            placed.push_back(qt::PlacedRuns{&runs[std::size_t(i - 1)], offset});
            expected += regioncheck::referenceNonKeyRegion(image, area, key).translated(offset);
        }
        const QRect clip(pick(-5, 10), pick(-5, 10), pick(0, 50), pick(0, 40));
        expected &= clip;
        const QRegion united = qt::regionOf(qt::unitedRects(rects, placed, clip));
        ASSERT_TRUE(united.xored(expected).isEmpty())
            << "round " << round << ": " << united.xored(expected).boundingRect().x() << ","
            << united.xored(expected).boundingRect().y() << " differs";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
