// Real pointer input for a headless wlroots compositor (labwc, sway), through the wlr virtual
// pointer (XTEST input would stay inside Xwayland). Reads the commands of wl_tool.h on standard
// input, as kwin_input does.
// Usage: wlr_input WIDTH HEIGHT (the screen's size, the extent of the absolute motions)
#include "wl_tool.h"

#include <stdlib.h>
#include <time.h>

#include "wlr-virtual-pointer-unstable-v1-client.h"

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;
static struct zwlr_virtual_pointer_v1* pointer;
static uint32_t width, height;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (!strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name))
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (!strcmp(interface, wl_seat_interface.name) && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static uint32_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

static const char* move(double x, double y)
{
    if (x < 0 || y < 0 || (uint32_t)x >= width || (uint32_t)y >= height) return "off the screen";
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y, width, height);
    zwlr_virtual_pointer_v1_frame(pointer);
    return NULL;
}

static void button(uint32_t button, uint32_t state)
{
    zwlr_virtual_pointer_v1_button(pointer, now_ms(), button, state);
    zwlr_virtual_pointer_v1_frame(pointer);
}

int main(int argc, char** argv)
{
    if (argc != 3 || atoi(argv[1]) <= 0 || atoi(argv[2]) <= 0) {
        fprintf(stderr, "usage: wlr_input WIDTH HEIGHT\n");
        return 2;
    }
    width = (uint32_t)atoi(argv[1]);
    height = (uint32_t)atoi(argv[2]);
    struct wl_display* display = wl_tool_connect("wlr_input", global);
    if (!display) return 1;
    if (!manager) {
        fprintf(stderr, "wlr_input: the compositor offers no wlr virtual pointer\n");
        return 1;
    }
    pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    return wl_tool_pointer_commands(display, move, button);
}
