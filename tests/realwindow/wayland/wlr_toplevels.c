// The taskbar's view of a wlroots compositor (labwc, sway): prints one line "APP-ID<TAB>TITLE"
// for each toplevel that the compositor lists through zwlr_foreign_toplevel_manager_v1, which is
// what their taskbars read, then ends. Prints nothing when there is none; fails when the
// compositor offers no such list.
#include "wl_tool.h"

#include <stdlib.h>

#include "wlr-foreign-toplevel-management-unstable-v1-client.h"

struct toplevel {
    char* title;
    char* app_id;
    int closed;
    struct toplevel* next;
};

static struct zwlr_foreign_toplevel_manager_v1* manager;
static struct toplevel* toplevels;

static void set_text(char** field, const char* text)
{
    free(*field);
    *field = strdup(text);
}

static void on_title(void* data, struct zwlr_foreign_toplevel_handle_v1* handle, const char* title)
{
    (void)handle;
    set_text(&((struct toplevel*)data)->title, title);
}

static void on_app_id(void* data, struct zwlr_foreign_toplevel_handle_v1* handle, const char* app_id)
{
    (void)handle;
    set_text(&((struct toplevel*)data)->app_id, app_id);
}

static void on_closed(void* data, struct zwlr_foreign_toplevel_handle_v1* handle)
{
    (void)handle;
    ((struct toplevel*)data)->closed = 1;
}

static void ignore_output(void* data, struct zwlr_foreign_toplevel_handle_v1* handle, struct wl_output* output)
{
    (void)data;
    (void)handle;
    (void)output;
}

static void ignore_state(void* data, struct zwlr_foreign_toplevel_handle_v1* handle, struct wl_array* state)
{
    (void)data;
    (void)handle;
    (void)state;
}

static void ignore_handle(void* data, struct zwlr_foreign_toplevel_handle_v1* handle)
{
    (void)data;
    (void)handle;
}

static void ignore_parent(void* data, struct zwlr_foreign_toplevel_handle_v1* handle,
                          struct zwlr_foreign_toplevel_handle_v1* parent)
{
    (void)data;
    (void)handle;
    (void)parent;
}

static const struct zwlr_foreign_toplevel_handle_v1_listener handle_listener = {
    on_title, on_app_id, ignore_output, ignore_output, ignore_state, ignore_handle, on_closed, ignore_parent};

static void on_toplevel(void* data, struct zwlr_foreign_toplevel_manager_v1* m,
                        struct zwlr_foreign_toplevel_handle_v1* handle)
{
    (void)data;
    (void)m;
    struct toplevel* t = calloc(1, sizeof *t);
    if (!t) return;
    t->next = toplevels;
    toplevels = t;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handle_listener, t);
}

static void on_finished(void* data, struct zwlr_foreign_toplevel_manager_v1* m)
{
    (void)data;
    (void)m;
}

static const struct zwlr_foreign_toplevel_manager_v1_listener manager_listener = {on_toplevel, on_finished};

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    if (!strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name)) {
        manager = wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                                   version < 3 ? version : 3);
        zwlr_foreign_toplevel_manager_v1_add_listener(manager, &manager_listener, NULL);
    }
}

int main(void)
{
    struct wl_display* display = wl_tool_connect("wlr_toplevels", global);
    if (!display) return 1;
    if (!manager) {
        fprintf(stderr, "wlr_toplevels: the compositor lists no toplevels (no foreign-toplevel manager)\n");
        return 1;
    }
    // The list, then each toplevel's title and app id.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "wlr_toplevels: the compositor has gone\n");
        return 1;
    }
    for (const struct toplevel* t = toplevels; t; t = t->next)
        if (!t->closed) printf("%s\t%s\n", t->app_id ? t->app_id : "", t->title ? t->title : "");
    wl_display_disconnect(display);
    return 0;
}
