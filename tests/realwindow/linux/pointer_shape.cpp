// Prints the shape of the mouse pointer as the X server shows it now: its size, hot spot and a
// checksum of its pixels, so that a script can tell a hand from an arrow and see that a shape
// stayed the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

int main(void)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "pointer_shape: cannot open the display\n");
        return 1;
    }
    xcb_xfixes_query_version_reply_t* version =
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr);
    if (!version) {
        fprintf(stderr, "pointer_shape: the display has no XFIXES extension\n");
        return 1;
    }
    free(version);
    xcb_xfixes_get_cursor_image_reply_t* image =
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    if (!image) {
        fprintf(stderr, "pointer_shape: no pointer image\n");
        return 1;
    }
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image);
    const int count = xcb_xfixes_get_cursor_image_cursor_image_length(image);
    std::uint32_t sum = 2166136261u; // FNV-1a over the pixels
    for (int i = 0; i < count; ++i) sum = (sum ^ pixels[i]) * 16777619u;
    printf("%ux%u+%u+%u:%08x\n", image->width, image->height, image->xhot, image->yhot, sum);
    free(image);
    xcb_disconnect(c);
    return 0;
}
