// What Qt leaves to the program on X11: taskbar skipping, a frame without resizing, and the window
// manager's move and resize anchored at the press.
#include "vcl/qt/qt_internal.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vcl::qt::x11 {

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

xcb_window_t windowId(QWidget* w)
{
    QWindow* win = w ? w->windowHandle() : nullptr;
    return win ? xcb_window_t(win->winId()) : 0;
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

}  // namespace

bool available() { return connection() != nullptr; }

void skipTaskbarBeforeMap(QWidget* w)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return;
    // Keep whatever states are written already (Qt merges its own with them when it maps).
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states;
    auto cookie = xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(first, first + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
        std::free(reply);
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t a = atom(c, name);
        if (std::find(states.begin(), states.end(), a) == states.end()) states.push_back(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, std::uint32_t(states.size()),
                        states.data());
    xcb_flush(c);
}

void skipTaskbar(QWidget* w)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = id;
    ev.type = atom(c, "_NET_WM_STATE");
    ev.data.data32[0] = 1;  // _NET_WM_STATE_ADD
    ev.data.data32[1] = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    ev.data.data32[2] = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    ev.data.data32[3] = 1;  // from a normal application
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

void frameFunctions(QWidget* w)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return;
    // Motif hints: flags, functions, decorations, input mode, status.
    constexpr std::uint32_t HintsFunctions = 1, HintsDecorations = 2;
    constexpr std::uint32_t FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32;
    constexpr std::uint32_t DecorBorder = 2, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32, DecorMaximize = 64;
    const std::uint32_t hints[5] = {HintsFunctions | HintsDecorations,
                                    FuncMove | FuncMinimize | FuncMaximize | FuncClose,
                                    DecorBorder | DecorTitle | DecorMenu | DecorMinimize | DecorMaximize, 0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
    xcb_flush(c);
}

bool isMapNotify(const QByteArray& type, void* message, WId id)
{
    if (type != "xcb_generic_event_t" || !message) return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) != XCB_MAP_NOTIFY) return false;
    return reinterpret_cast<xcb_map_notify_event_t*>(ev)->window == xcb_window_t(id);
}

bool isLeftPress(const QByteArray& type, void* message, WId id, QPoint& root)
{
    if (type != "xcb_generic_event_t" || !message) return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) != XCB_BUTTON_PRESS) return false;
    auto* press = reinterpret_cast<xcb_button_press_event_t*>(ev);
    if (press->event != xcb_window_t(id) || press->detail != XCB_BUTTON_INDEX_1) return false;
    root = QPoint(press->root_x, press->root_y);
    return true;
}

bool startMoveResize(QWidget* w, QPoint root, MoveResize direction)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return false;
    // The press grabbed the pointer for this client: give it up so that the window manager can
    // take it. Anchored at the press, the window then follows the pointer exactly, and a release
    // that already happened ends the move at once.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = id;
    ev.type = atom(c, "_NET_WM_MOVERESIZE");
    ev.data.data32[0] = std::uint32_t(root.x());
    ev.data.data32[1] = std::uint32_t(root.y());
    ev.data.data32[2] = std::uint32_t(direction);
    ev.data.data32[3] = XCB_BUTTON_INDEX_1;
    ev.data.data32[4] = 1;  // from a normal application
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    return true;
}

}  // namespace vcl::qt::x11
