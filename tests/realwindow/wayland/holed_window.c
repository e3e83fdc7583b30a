/* A minimal X11 window with a hole in its shape, to tell which of the program, Xwayland and the
 * compositor loses a click through a hole: the window is 300x300 at (X, Y), its middle 100x100
 * cut out of the input shape ("input") or of the bounding shape as well ("bounding", as the
 * program's overlay does it), without a frame from the window manager and above other windows,
 * as the overlay. It writes "press X Y" for each button press it gets and "focus in" /
 * "focus out" when the keyboard focus comes or goes.
 * Usage: holed_window input|bounding X Y */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

int main(int argc, char** argv)
{
    if (argc != 4 || (strcmp(argv[1], "input") && strcmp(argv[1], "bounding"))) {
        fprintf(stderr, "usage: holed_window input|bounding X Y\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "holed_window: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {0xc83ca0, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, (int16_t)atoi(argv[2]), (int16_t)atoi(argv[3]),
                      300, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5, "holed");
    /* No frame from the window manager, as the overlay: flags = decorations, decorations = none. */
    const char motif[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* hints = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof motif - 1, motif), NULL);
    const uint32_t no_frame[] = {2, 0, 0, 0, 0};
    if (hints) xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, hints->atom, hints->atom, 32, 5, no_frame);
    free(hints);
    /* Above other windows, as the overlay with "Stay on top": a click on the native window
     * beneath raises that window, and a hole in a window below it would prove nothing. */
    const char state[] = "_NET_WM_STATE", above[] = "_NET_WM_STATE_ABOVE";
    xcb_intern_atom_reply_t* state_atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof state - 1, state), NULL);
    xcb_intern_atom_reply_t* above_atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof above - 1, above), NULL);
    if (state_atom && above_atom)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state_atom->atom, XCB_ATOM_ATOM, 32, 1, &above_atom->atom);
    free(state_atom);
    free(above_atom);
    /* The window less its middle, as four rectangles around the hole. */
    const xcb_rectangle_t around[] = {{0, 0, 300, 100}, {0, 200, 300, 100}, {0, 100, 100, 100}, {200, 100, 100, 100}};
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0, 4, around);
    if (!strcmp(argv[1], "bounding"))
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0, 4,
                             around);
    xcb_map_window(c, w);
    xcb_flush(c);

    xcb_generic_event_t* e;
    while ((e = xcb_wait_for_event(c))) {
        switch (e->response_type & 0x7f) {
        case XCB_BUTTON_PRESS: {
            const xcb_button_press_event_t* press = (const xcb_button_press_event_t*)e;
            printf("press %d %d\n", press->event_x, press->event_y);
            break;
        }
        case XCB_FOCUS_IN: printf("focus in\n"); break;
        case XCB_FOCUS_OUT: printf("focus out\n"); break;
        }
        fflush(stdout);
        free(e);
    }
    return 0;
}
