// Prints one X shape of a window, its bounding or its input shape, as the X server keeps it: one
// rectangle a line, "x y width height", in the server's order, so that a script can compare two
// shapes. A window without a shape of that kind prints its whole rectangle, as the server gives it.
// Usage: window_shape WINDOW bounding|input
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/shape.h>
#include <xcb/xcb.h>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "bounding") != 0 && std::strcmp(argv[2], "input") != 0)) {
        std::fprintf(stderr, "usage: window_shape WINDOW bounding|input\n");
        return 2;
    }
    const xcb_window_t window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const xcb_shape_kind_t kind = std::strcmp(argv[2], "input") == 0 ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "window_shape: cannot open the display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present) {
        std::fprintf(stderr, "window_shape: the display has no SHAPE extension\n");
        return 1;
    }
    xcb_shape_get_rectangles_reply_t* reply =
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, kind), nullptr);
    if (!reply) {
        std::fprintf(stderr, "window_shape: no window 0x%x\n", window);
        return 1;
    }
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0, n = xcb_shape_get_rectangles_rectangles_length(reply); i < n; ++i)
        std::printf("%d %d %u %u\n", r[i].x, r[i].y, r[i].width, r[i].height);
    std::free(reply);
    xcb_disconnect(c);
    return 0;
}
