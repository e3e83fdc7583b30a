// Real pointer input for a headless KWin on Wayland, through KDE's fake-input protocol (XTEST
// input would stay inside Xwayland). Reads the commands of wl_tool.h on standard input.
#include "wl_tool.h"

#include "fake-input-client.h"

static struct org_kde_kwin_fake_input* fake_input;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    if (!strcmp(interface, org_kde_kwin_fake_input_interface.name))
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, version < 4 ? version : 4);
}

static const char* move(double x, double y)
{
    org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x), wl_fixed_from_double(y));
    return NULL;
}

static void button(uint32_t button, uint32_t state) { org_kde_kwin_fake_input_button(fake_input, button, state); }

int main(void)
{
    struct wl_display* display = wl_tool_connect("kwin_input", global);
    if (!display) return 1;
    if (!fake_input) {
        fprintf(stderr, "kwin_input: the compositor offers no fake input\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "kwin_input", "test input");
    wl_display_roundtrip(display);
    return wl_tool_pointer_commands(display, move, button);
}
