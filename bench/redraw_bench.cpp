// The overlay's redraw through the real forms and widgetset: one redraw plus the colour-key
// update beside a memset of a buffer as large as the overlay's bitmap, at the layout's size, at
// 3840 x 2160 and at 7680 x 4320; then a sweep of a scroll bar through all its positions, as a
// thumb drag delivers them, beside the same number of bare redraws.
#include "measure.h"
#include "platform.h"

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "vcl/application.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace vcl;

namespace {

void redrawBeside(int width, int height)
{
    benchplatform::resizeOverlayClient(width, height);
    TImage& image = *FrmView->Image1;
    if (image.Width() != width || image.Height() != height) {
        std::fprintf(stderr, "overlay client is %d x %d, not %d x %d\n", image.Width(), image.Height(), width, height);
        return;
    }
    TBitmap& bitmap = image.Picture();
    std::vector<unsigned char> buffer(benchplatform::bitmapRowBytes(bitmap.Width()) * std::size_t(bitmap.Height()));
    int fill = 0;
    auto plainMemset = [&] {
        std::memset(buffer.data(), ++fill & 0xff, buffer.size());
        // Keep the compiler from dropping stores it can see are never read.
        asm volatile("" : : "r"(buffer.data()) : "memory");
    };
    auto redraw = [] {
        Frmmain->ScrollBar1Change(nullptr);
        benchplatform::colourKeyUpdate();
    };
    // With the repaint too: what the screen costs on top, beside the same memset.
    auto painted = [&] {
        redraw();
        benchplatform::paintNow();
    };
    const int batch = width * height > 1'000'000 ? 5 : 200;
    const std::string name = std::string("redraw.") + benchplatform::name() + "." + std::to_string(width) + "x" +
                             std::to_string(height);
    const bench::Pair p = bench::compare(15, batch, redraw, plainMemset);
    bench::report(name.c_str(), p.figure, p.peer, "us");
    const bench::Pair q = bench::compare(7, batch, painted, plainMemset);
    bench::report((name + ".painted").c_str(), q.figure, q.peer, "us");
}

// Every position of ScrollBar2 once, each as the widgetset delivers a user's scroll to the
// component (change event, redraw), then what happens before the next event (colour key, repaint).
void sweep()
{
    TScrollBar& bar = *Frmmain->ScrollBar2;
    const int count = bar.Max() - bar.Min() + 1;
    auto scrolled = [&] {
        const int start = bar.Position();
        for (int i = 1; i <= count; ++i) {
            bar.NativeScroll(bar.Min() + (start - bar.Min() + i) % count);
            benchplatform::settle();
        }
    };
    auto bare = [&] {
        for (int i = 0; i < count; ++i) {
            Frmmain->ScrollBar1Change(nullptr);
            benchplatform::colourKeyUpdate();
        }
    };
    const bench::Pair p = bench::compare(3, 1, scrolled, bare);
    const std::string name = std::string("sweep.") + benchplatform::name() + "." + std::to_string(count) + "positions";
    bench::report(name.c_str(), p.figure / 1000, p.peer / 1000, "ms");
}

}  // namespace

int main(int argc, char** argv)
{
    benchplatform::prepare();
    InitializeWidgetset(argc, argv);
    TApplication application;
    Application = &application;
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(Frmmain);
    Application->CreateForm(FrmView);
    Frmmain->Show();
    benchplatform::settle();
    Frmmain->Button1->NativeClick();  // "Show mask window"
    benchplatform::settle();

    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "--redraw") {
        redrawBeside(305, 246);
        redrawBeside(3840, 2160);
        redrawBeside(7680, 4320);
    }
    if (only == "--small") redrawBeside(305, 246);
    if (only.empty() || only == "--sweep") {
        benchplatform::resizeOverlayClient(305, 246);
        sweep();
    }

    application.DestroyForms();
    Application = nullptr;
    return 0;
}
