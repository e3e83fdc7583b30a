// What the tests' small Wayland tools share: connecting with their globals bound, and the
// command loop of the pointer tools.
#pragma once

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

static inline void wl_tool_global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

// The display, its globals handed to `global` in one round trip; NULL (and said why) without one.
static inline struct wl_display* wl_tool_connect(const char* tool,
                                          void (*global)(void*, struct wl_registry*, uint32_t, const char*, uint32_t))
{
    static struct wl_registry_listener listener;
    listener.global = global;
    listener.global_remove = wl_tool_global_remove;
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "%s: no Wayland display\n", tool);
        return NULL;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &listener, NULL);
    wl_display_roundtrip(display);
    return display;
}

// Reads commands on standard input and answers each with one line ("ok" or "error: ...") once
// the compositor has taken it:
//   move X Y        the pointer to (X, Y) on the screen
//   down | up       the left button
// `move` returns an error text or NULL; both requests are sent, not yet flushed.
static inline int wl_tool_pointer_commands(struct wl_display* display, const char* (*move)(double x, double y),
                                    void (*button)(uint32_t button, uint32_t state))
{
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        double x, y;
        char command[16] = "";
        const char* error = NULL;
        sscanf(line, "%15s", command);
        if (sscanf(line, "move %lf %lf", &x, &y) == 2)
            error = move(x, y);
        else if (!strcmp(command, "down") || !strcmp(command, "up"))
            button(BTN_LEFT, command[0] == 'd' ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        else if (command[0])
            error = "unknown command";
        if (wl_display_roundtrip(display) < 0) error = "the compositor has gone";
        printf(error ? "error: %s\n" : "ok\n", error);
        fflush(stdout);
        if (wl_display_get_error(display)) break;
    }
    wl_display_disconnect(display);
    return 0;
}
