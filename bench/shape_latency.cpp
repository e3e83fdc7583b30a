// On a real X server with a window manager: how long from one scroll step until the overlay's new
// shape is in force, beside one X round trip. A second connection of its own watches the
// ShapeNotify events of the overlay's window (sent once the server has applied Qt's request) and
// of the window manager's frame around it (the shape that the screen shows).
#include "measure.h"

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "vcl/application.h"
#include "vcl/qt/qt_widgets.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <sys/socket.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace vcl;
using bench::Clock;

namespace {

void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void settleFor(int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The window and its ancestors below the root: the client window first, the frame last.
std::vector<xcb_window_t> chainToRoot(xcb_connection_t* c, xcb_window_t w)
{
    std::vector<xcb_window_t> chain;
    for (;;) {
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!r) break;
        const xcb_window_t parent = r->parent, root = r->root;
        std::free(r);
        chain.push_back(w);
        if (parent == root || parent == XCB_NONE) break;
        w = parent;
    }
    return chain;
}

struct Watcher {
    std::mutex mutex;
    std::vector<std::pair<xcb_window_t, Clock::time_point>> arrivals;
};

double roundTripMicros(xcb_connection_t* c)
{
    const auto start = Clock::now();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return bench::microsSince(start);
}

}  // namespace

int main(int argc, char** argv)
{
    InitializeWidgetset(argc, argv);
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fprintf(stderr, "shape_latency needs the xcb platform on an X server\n");
        return 2;
    }
    TApplication application;
    Application = &application;
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(Frmmain);
    Application->CreateForm(FrmView);
    Frmmain->Show();
    settleFor(300);
    Frmmain->Button1->NativeClick();  // "Show mask window"
    settleFor(700);

    xcb_connection_t* own = xcb_connect(nullptr, nullptr);
    const xcb_query_extension_reply_t* shapeExt = xcb_get_extension_data(own, &xcb_shape_id);
    if (!shapeExt || !shapeExt->present) {
        std::fprintf(stderr, "no SHAPE extension\n");
        return 2;
    }
    const xcb_window_t client = xcb_window_t(qt::widgetOf(FrmView->Native())->windowHandle()->winId());
    const std::vector<xcb_window_t> chain = chainToRoot(own, client);
    const xcb_window_t frame = chain.back();
    for (xcb_window_t w : chain) xcb_shape_select_input(own, w, 1);
    std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
    xcb_connection_t* qtConnection = x11->connection();
    xcb_connection_t* idle = xcb_connect(nullptr, nullptr);  // the peer: a round trip on an idle connection

    Watcher watched;
    std::thread watcher([&] {
        while (xcb_generic_event_t* e = xcb_wait_for_event(own)) {
            const auto at = Clock::now();
            if ((e->response_type & 0x7f) == shapeExt->first_event + XCB_SHAPE_NOTIFY) {
                auto* s = reinterpret_cast<xcb_shape_notify_event_t*>(e);
                if (s->shape_kind == XCB_SHAPE_SK_BOUNDING) {
                    std::lock_guard<std::mutex> lock(watched.mutex);
                    watched.arrivals.emplace_back(s->affected_window, at);
                }
            }
            std::free(e);
        }
    });
    std::vector<double> redraw, keyed, handled, clientShaped, frameShaped, trips;
    int frameNotifies = 0;
    TScrollBar& bar = *Frmmain->ScrollBar2;
    const int steps = argc > 1 ? std::atoi(argv[1]) : 150;
    for (int i = 0; i < steps; ++i) {
        trips.push_back(roundTripMicros(idle));
        {
            std::lock_guard<std::mutex> lock(watched.mutex);
            watched.arrivals.clear();
        }

        const auto t0 = Clock::now();
        bar.NativeScroll((bar.Position() + 7) % (bar.Max() + 1));
        redraw.push_back(bench::microsSince(t0));
        // What the event loop's next turn does first: the colour key (region, then setMask).
        qt::flushPendingShapes();
        xcb_flush(qtConnection);
        keyed.push_back(bench::microsSince(t0));
        settle();  // the repaint, and Qt's flush of its requests before it would wait
        xcb_flush(qtConnection);
        handled.push_back(bench::microsSince(t0));

        // Until 20 ms pass with no further shape change of the window or its frame. The watcher
        // thread stamps each notification as it arrives, whatever this thread is doing.
        double clientAt = NAN, frameAt = NAN;
        auto last = Clock::now();
        while (Clock::now() - last < std::chrono::milliseconds(20)) {
            settle();  // Qt answers the window manager while it reshapes the frame
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            std::lock_guard<std::mutex> lock(watched.mutex);
            for (const auto& [window, at] : watched.arrivals) {
                last = std::max(last, at);
                const double us = std::chrono::duration<double, std::micro>(at - t0).count();
                if (window == client && std::isnan(clientAt)) clientAt = us;
                if (window == frame && frame != client) {
                    frameAt = us;
                    ++frameNotifies;
                }
            }
            watched.arrivals.clear();
        }
        if (!std::isnan(clientAt)) clientShaped.push_back(clientAt);
        if (!std::isnan(frameAt)) frameShaped.push_back(frameAt);
    }
    const double trip = bench::median(trips);
    bench::report("shape.linux.xvfb.window", bench::median(clientShaped) / 1000, trip / 1000, "ms");
    if (!frameShaped.empty())
        bench::report("shape.linux.xvfb.frame", bench::median(frameShaped) / 1000, trip / 1000, "ms");
    // Where the time goes, each from the step's start: the redraw in the change event, the colour
    // key (region and setMask), then the rest of the event loop's turn (repaint, requests written).
    bench::report("shape.linux.xvfb.part.redraw", bench::median(redraw) / 1000, trip / 1000, "ms");
    bench::report("shape.linux.xvfb.part.colourkey", bench::median(keyed) / 1000, trip / 1000, "ms");
    bench::report("shape.linux.xvfb.part.repainted", bench::median(handled) / 1000, trip / 1000, "ms");
    std::printf("# %zu of %d steps reshaped the window, %zu the frame (%d frame notifies)\n", clientShaped.size(),
                steps, frameShaped.size(), frameNotifies);

    // Wakes the watcher's wait: closing the connection under it ends xcb_wait_for_event.
    xcb_client_message_event_t wake{};
    wake.response_type = XCB_CLIENT_MESSAGE;
    wake.format = 32;
    wake.window = client;
    xcb_send_event(idle, 0, client, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&wake));
    xcb_flush(idle);
    shutdown(xcb_get_file_descriptor(own), SHUT_RDWR);
    watcher.join();
    xcb_disconnect(own);
    xcb_disconnect(idle);
    application.DestroyForms();
    Application = nullptr;
    return 0;
}
