// Real pointer input for a headless KWin on Wayland, through KDE's fake-input protocol (XTEST
// input would stay inside Xwayland). Reads commands on standard input and answers each with one
// line ("ok" or "error: ...") once the compositor has taken it:
//   move X Y        the pointer to (X, Y) on the screen
//   down | up       the left button
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client.h"

static struct org_kde_kwin_fake_input* fake_input;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    if (!strcmp(interface, org_kde_kwin_fake_input_interface.name))
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, version < 4 ? version : 4);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

int main(void)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin_input: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "kwin_input: the compositor offers no fake input\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "kwin_input", "test input");
    wl_display_roundtrip(display);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        double x, y;
        char command[16] = "";
        const char* error = NULL;
        sscanf(line, "%15s", command);
        if (sscanf(line, "move %lf %lf", &x, &y) == 2) {
            org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x), wl_fixed_from_double(y));
        } else if (!strcmp(command, "down") || !strcmp(command, "up")) {
            org_kde_kwin_fake_input_button(fake_input, BTN_LEFT,
                                           command[0] == 'd' ? WL_POINTER_BUTTON_STATE_PRESSED
                                                             : WL_POINTER_BUTTON_STATE_RELEASED);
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
