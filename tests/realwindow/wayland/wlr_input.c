// Real pointer input for a headless wlroots compositor (labwc, sway), through the wlr virtual
// pointer (XTEST input would stay inside Xwayland). The same commands as kwin_input, each answered
// with one line ("ok" or "error: ...") once the compositor has taken it:
//   move X Y        the pointer to (X, Y) on the screen
//   down | up       the left button
// Usage: wlr_input WIDTH HEIGHT (the screen's size, the extent of the absolute motions)
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client.h"

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (!strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name))
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (!strcmp(interface, wl_seat_interface.name) && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

int main(int argc, char** argv)
{
    if (argc != 3 || atoi(argv[1]) <= 0 || atoi(argv[2]) <= 0) {
        fprintf(stderr, "usage: wlr_input WIDTH HEIGHT\n");
        return 2;
    }
    const uint32_t width = (uint32_t)atoi(argv[1]), height = (uint32_t)atoi(argv[2]);
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wlr_input: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "wlr_input: the compositor offers no wlr virtual pointer\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        int x, y;
        char command[16] = "";
        const char* error = NULL;
        sscanf(line, "%15s", command);
        if (sscanf(line, "move %d %d", &x, &y) == 2) {
            if (x < 0 || y < 0 || (uint32_t)x >= width || (uint32_t)y >= height) {
                error = "off the screen";
            } else {
                zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y, width, height);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else if (!strcmp(command, "down") || !strcmp(command, "up")) {
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT,
                                           command[0] == 'd' ? WL_POINTER_BUTTON_STATE_PRESSED
                                                             : WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (command[0]) {
            error = "unknown command";
        }
        if (wl_display_roundtrip(display) < 0) error = "the compositor has gone";
        printf(error ? "error: %s\n" : "ok\n", error);
        fflush(stdout);
        if (wl_display_get_error(display)) break;
    }
    wl_display_disconnect(display);
    return 0;
}
