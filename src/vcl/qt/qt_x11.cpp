// What Qt leaves to the program on X11: taskbar skipping and a frame without resizing.
#include "vcl/qt/qt_internal.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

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

void frameFunctions(QWidget* w, bool toolWindow)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return;
    // Motif hints: flags, functions, decorations, input mode, status.
    constexpr std::uint32_t HintsFunctions = 1, HintsDecorations = 2;
    constexpr std::uint32_t FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32;
    constexpr std::uint32_t DecorBorder = 2, DecorResize = 4, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32,
                            DecorMaximize = 64;
    // A sizeable tool window has only the close box; a fixed window everything but sizing.
    const std::uint32_t hints[5] = {
        HintsFunctions | HintsDecorations,
        toolWindow ? FuncMove | FuncResize | FuncClose : FuncMove | FuncMinimize | FuncMaximize | FuncClose,
        toolWindow ? DecorBorder | DecorResize | DecorTitle | DecorMenu
                   : DecorBorder | DecorTitle | DecorMenu | DecorMinimize | DecorMaximize,
        0, 0};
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

}  // namespace vcl::qt::x11
