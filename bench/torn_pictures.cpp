// On a real X server with a window manager: whether every picture of the overlay that reaches the
// screen is whole while line 2 turns, and how long a step takes to reach the screen. It reads the
// overlay's image area from the root window (what the screen shows, composited or not) as fast as
// the server answers, while it drags the thumb of line 2's scroll bar and then steps it one
// position at a time by its arrow (XTEST input).
//
// A picture is torn when, during a single step, it is neither the picture before the step nor the one
// the step settles on, or when, at any time, it shows a colour that no whole scene has there: the
// ground beneath, the line colour and the middle line colour are the only ones (the white or grey of
// a new shape over old pixels is neither).
//
// The program is started and its overlay shown by the caller (bench/torn-under-wms), with a ground
// window of one colour beneath the overlay's image and the control panel clear of it.
// Usage: torn_pictures PANEL-WINDOW OVERLAY-WINDOW GROUND-RGB [STEPS] [DRAG-SECONDS]
// Prints "figure torn.<what> <count> 0 <unit>" lines, "figure steplatency <ms> 0 ms" (the
// median time from a step's click to the first changed picture on the screen) and
// "figure steplatency.whole <ms> 0 ms" (to the picture the step settles on: a torn picture
// before it does not count).
#include "measure.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

using bench::Clock;

namespace {

xcb_connection_t* c;
xcb_window_t root;

struct Rect {
    int x, y, w, h;
};

// The window's client area on the screen.
Rect onScreen(xcb_window_t w)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    Rect r{0, 0, 0, 0};
    if (g && t) r = Rect{t->dst_x, t->dst_y, g->width, g->height};
    std::free(g);
    std::free(t);
    return r;
}

using Picture = std::vector<std::uint32_t>;

// The area's pixels as the screen shows them, 0xRRGGBB each.
Picture grab(const Rect& r)
{
    Picture p;
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(r.x), std::int16_t(r.y), std::uint16_t(r.w),
                         std::uint16_t(r.h), ~0u),
        nullptr);
    if (!img) return p;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(img));
    p.assign(data, data + std::size_t(r.w) * std::size_t(r.h));
    for (auto& px : p) px &= 0xffffff;
    std::free(img);
    return p;
}

bool sceneColour(std::uint32_t px, std::uint32_t ground) { return px == ground || px == 0xff0000 || px == 0x0000ff; }

bool sceneColours(const Picture& p, std::uint32_t ground)
{
    return std::all_of(p.begin(), p.end(), [ground](std::uint32_t px) { return sceneColour(px, ground); });
}

// The colours of a picture that no whole scene has, with how many pixels show each.
void countForeignColours(const Picture& p, std::uint32_t ground, std::map<std::uint32_t, long>& counts)
{
    for (std::uint32_t px : p)
        if (!sceneColour(px, ground)) ++counts[px];
}

void fake(std::uint8_t type, std::uint8_t detail, int x = 0, int y = 0)
{
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, root, std::int16_t(x), std::int16_t(y), 0);
    xcb_flush(c);
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Reads pictures until none changed for `quietMs` (or `limitMs` passed); every distinct one in turn.
std::vector<std::pair<Picture, double>> readUntilQuiet(const Rect& r, Clock::time_point from, int quietMs, int limitMs)
{
    std::vector<std::pair<Picture, double>> seen;
    auto lastChange = Clock::now();
    while (Clock::now() - lastChange < std::chrono::milliseconds(quietMs) &&
           Clock::now() - from < std::chrono::milliseconds(limitMs)) {
        Picture p = grab(r);
        if (p.empty()) break;
        if (seen.empty() || p != seen.back().first) {
            seen.emplace_back(std::move(p), bench::microsSince(from) / 1000);
            lastChange = Clock::now();
        }
    }
    return seen;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: torn_pictures PANEL-WINDOW OVERLAY-WINDOW GROUND-RGB [STEPS] [DRAG-SECONDS]\n");
        return 2;
    }
    const auto panel = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const auto overlay = xcb_window_t(std::strtoul(argv[2], nullptr, 0));
    const auto ground = std::uint32_t(std::strtoul(argv[3], nullptr, 16));
    const int steps = argc > 4 ? std::atoi(argv[4]) : 200;
    const double dragSeconds = argc > 5 ? std::atof(argv[5]) : 5;
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "torn_pictures: cannot open the display\n");
        return 1;
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    // The image area: inside a frame of the window's own (4-pixel border, caption above the
    // 305 x 246 image), else the whole window.
    Rect view = onScreen(overlay);
    if (view.w > 305) view = Rect{view.x + 4, view.y + view.h - 4 - 246, 305, 246};
    const Rect bar = onScreen(panel);  // line 2's scroll bar lies at (96, 63), 520 x 14
    if (view.w == 0 || bar.w == 0) {
        std::fprintf(stderr, "torn_pictures: no such windows\n");
        return 1;
    }
    auto click = [&](int x, int y) {
        fake(XCB_MOTION_NOTIFY, 0, bar.x + x, bar.y + y);  // a press goes where the pointer is
        fake(XCB_BUTTON_PRESS, 1, bar.x + x, bar.y + y);
        fake(XCB_BUTTON_RELEASE, 1, bar.x + x, bar.y + y);
    };
    const int barY = 70;

    // From a picture at rest: a window manager may still be showing the overlay in (mutter fades
    // a window in as it maps it, and those pictures were counted as torn).
    readUntilQuiet(view, Clock::now(), 300, 3000);

    // The thumb, at its start, dragged to and fro, one pixel every 4 ms; every picture read
    // meanwhile is checked.
    const int thumbX = bar.x + 96 + 16 + 4, y = bar.y + barY;
    fake(XCB_MOTION_NOTIFY, 0, thumbX, y);
    pause(50);
    fake(XCB_BUTTON_PRESS, 1, thumbX, y);
    int pictures = 0, tornWhileDragged = 0, dx = 0, dir = 1;
    std::map<std::uint32_t, long> foreign;  // in torn pictures, over the drag and the steps
    Picture last;
    const auto start = Clock::now();
    auto nextMove = start;
    while (Clock::now() - start < std::chrono::duration<double>(dragSeconds)) {
        if (Clock::now() >= nextMove) {
            dx += dir;
            if (dx >= 300 || dx <= 0) dir = -dir;
            fake(XCB_MOTION_NOTIFY, 0, thumbX + dx, y);
            nextMove += std::chrono::milliseconds(4);
        }
        Picture p = grab(view);
        if (p.empty() || p == last) continue;
        ++pictures;
        if (!sceneColours(p, ground)) {
            ++tornWhileDragged;
            countForeignColours(p, ground, foreign);
        }
        last = std::move(p);
    }
    fake(XCB_BUTTON_RELEASE, 1, thumbX + dx, y);
    readUntilQuiet(view, Clock::now(), 300, 2000);

    // Single steps, each a click on the scroll bar's right arrow (the step of an arrow key), each
    // from a picture at rest.
    int tornSteps = 0, tornPictures = 0, unchanged = 0;
    std::vector<double> latency, wholeLatency;
    for (int i = 0; i < steps; ++i) {
        const Picture before = grab(view);
        const auto t0 = Clock::now();
        click(609, barY);
        const auto seen = readUntilQuiet(view, t0, 60, 1000);
        if (seen.size() <= 1 && (seen.empty() || seen.front().first == before)) {
            ++unchanged;
            continue;
        }
        const Picture& after = seen.back().first;
        int torn = 0;
        for (const auto& [p, at] : seen)
            if ((p != before && p != after) || !sceneColours(p, ground)) {
                ++torn;
                countForeignColours(p, ground, foreign);
            }
        for (const auto& [p, at] : seen)
            if (p != before) {
                latency.push_back(at);
                break;
            }
        for (const auto& [p, at] : seen)
            if (p == after) {
                wholeLatency.push_back(at);
                break;
            }
        tornPictures += torn;
        tornSteps += torn > 0;
    }
    bench::report("torn.steps", tornSteps, 0, "steps");
    bench::report("torn.steps.pictures", tornPictures, 0, "pictures");
    bench::report("torn.drag.pictures", tornWhileDragged, 0, "pictures");
    bench::report("steplatency", bench::median(latency), 0, "ms");
    bench::report("steplatency.whole", bench::median(wholeLatency), 0, "ms");
    std::printf("# %d steps: %zu reached the screen, %d changed no pixel; latency %.2f-%.2f ms; drag: %d distinct "
                "pictures in %.1f s\n",
                steps, latency.size(), unchanged,
                latency.empty() ? NAN : *std::min_element(latency.begin(), latency.end()),
                latency.empty() ? NAN : *std::max_element(latency.begin(), latency.end()), pictures, dragSeconds);
    if (!foreign.empty()) {
        std::vector<std::pair<long, std::uint32_t>> most;
        for (const auto& [colour, n] : foreign) most.emplace_back(n, colour);
        std::sort(most.rbegin(), most.rend());
        std::printf("# colours no whole scene has, in torn pictures (pixels):");
        for (std::size_t i = 0; i < most.size() && i < 8; ++i) std::printf(" %06x (%ld)", most[i].second, most[i].first);
        std::printf("%s\n", most.size() > 8 ? " ..." : "");
    }
    xcb_disconnect(c);
    return 0;
}
