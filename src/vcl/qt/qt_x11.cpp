// What Qt leaves to the program on X11: the window manager's states (taskbar, topmost band), a
// frame without resizing, and the window manager's move and resize anchored at the press.
#include "vcl/qt/qt_internal.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <thread>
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

xcb_window_t windowId(const QWidget* w)
{
    QWindow* win = w ? w->windowHandle() : nullptr;
    return win ? xcb_window_t(win->winId()) : 0;
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The atoms that a property of `window` lists (none when it is unset or the window is gone).
std::vector<xcb_atom_t> atomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    auto cookie = xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(first, first + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
        std::free(reply);
    }
    return atoms;
}

// A request about window `id` to the window manager: a client message to the root window.
void askWindowManager(xcb_connection_t* c, xcb_window_t id, const char* type,
                      std::initializer_list<std::uint32_t> data)
{
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = id;
    ev.type = atom(c, type);
    std::copy(data.begin(), data.end(), ev.data.data32);
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

// Whether a window manager runs that moves and resizes windows on request. A window manager that
// ended may leave its properties on the root window; its check window is then gone.
bool windowManagerMoves(xcb_connection_t* c)
{
    const xcb_window_t root = rootOf(c);
    auto windowProperty = [&](xcb_window_t on, xcb_atom_t name) -> xcb_window_t {
        auto cookie = xcb_get_property(c, 0, on, name, XCB_ATOM_WINDOW, 0, 1);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
        xcb_window_t value = XCB_WINDOW_NONE;
        if (reply && xcb_get_property_value_length(reply) == 4)
            value = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    };
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t wm = windowProperty(root, check);
    if (wm == XCB_WINDOW_NONE || windowProperty(wm, check) != wm) return false;
    const std::vector<xcb_atom_t> supported = atomList(c, root, atom(c, "_NET_SUPPORTED"));
    return std::find(supported.begin(), supported.end(), atom(c, "_NET_WM_MOVERESIZE")) != supported.end();
}

constexpr std::uint32_t FromApplication = 1;  // the source indication of a normal application

}  // namespace

bool available() { return connection() != nullptr; }

void writeStateBeforeMap(QWidget* w, bool skipTaskbar, bool above)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return;
    // Keep whatever other states are written already (Qt adds its own to them when it maps).
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states = atomList(c, id, state);
    auto setState = [&](const char* name, bool on) {
        const xcb_atom_t a = atom(c, name);
        const auto it = std::find(states.begin(), states.end(), a);
        if (on && it == states.end()) states.push_back(a);
        if (!on && it != states.end()) states.erase(it);
    };
    if (skipTaskbar) {
        setState("_NET_WM_STATE_SKIP_TASKBAR", true);
        setState("_NET_WM_STATE_SKIP_PAGER", true);
        // KWin lists a normal window in its task switcher (Alt+Tab) unless told otherwise.
        setState("_KDE_NET_WM_STATE_SKIP_SWITCHER", true);
    }
    setState("_NET_WM_STATE_ABOVE", above);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, std::uint32_t(states.size()),
                        states.data());
    xcb_flush(c);
}

void requestState(QWidget* w, bool skipTaskbar, bool above)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return;
    constexpr std::uint32_t Remove = 0, Add = 1;
    if (skipTaskbar)
        askWindowManager(c, id, "_NET_WM_STATE",
                         {Add, atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER"),
                          FromApplication});
    askWindowManager(c, id, "_NET_WM_STATE",
                     {above ? Add : Remove, atom(c, "_NET_WM_STATE_ABOVE"), XCB_ATOM_NONE, FromApplication});
}

QPoint toScreenPixels(const QWidget* w, QPointF global)
{
    // Qt scales coordinates around each screen's top left corner, which it keeps unscaled.
    const QScreen* screen = w ? w->screen() : nullptr;
    if (!screen) return global.toPoint();
    const QPointF origin = screen->geometry().topLeft();
    return (origin + (global - origin) * screen->devicePixelRatio()).toPoint();
}

namespace {

// Motif hints: flags, functions, decorations, input mode, status.
constexpr std::uint32_t HintsFunctions = 1, HintsDecorations = 2;
constexpr std::uint32_t FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32;

void writeMotifHints(xcb_connection_t* c, xcb_window_t id, std::uint32_t functions, std::uint32_t decorations)
{
    const std::uint32_t hints[5] = {HintsFunctions | HintsDecorations, functions, decorations, 0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
    xcb_flush(c);
}

}  // namespace

void frameFunctions(QWidget* w)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return;
    constexpr std::uint32_t DecorBorder = 2, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32, DecorMaximize = 64;
    writeMotifHints(c, id, FuncMove | FuncMinimize | FuncMaximize | FuncClose,
                    DecorBorder | DecorTitle | DecorMenu | DecorMinimize | DecorMaximize);
}

void ownFrameHints(QWidget* w)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return;
    // A normal window, not Qt's utility: KWin unmaps the utility windows of a program that is not
    // active, so the overlay vanished at the first click into the program beneath it. Owned and
    // out of the taskbar (writeStateBeforeMap), it stays above its owner under every window manager.
    const xcb_atom_t normal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &normal);
    // No decoration of the window manager's, and nothing to maximise in its window menu (where
    // it heeds the hints: leaveMaximised covers the others).
    writeMotifHints(c, id, FuncMove | FuncResize | FuncMinimize | FuncClose, 0);
}

std::optional<QMargins> frameExtents(QWidget* w, bool ask)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return std::nullopt;
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    auto read = [&]() -> std::optional<QMargins> {
        auto cookie = xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
        if (!reply) return std::nullopt;
        std::optional<QMargins> m;
        if (reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            m = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // left, right, top, bottom
        }
        std::free(reply);
        return m;
    };
    if (!ask) return read();
    askWindowManager(c, id, "_NET_REQUEST_FRAME_EXTENTS", {});
    // The answer is a property on the window; a window manager that does not know the request
    // leaves it unset, and then the frame is taken from the mapped window later. Asked every
    // millisecond: the window manager usually answers within one, and the start waits for it.
    for (int i = 0; i < 200; ++i) {
        if (auto m = read()) return m;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

std::optional<QPoint> clientPosition(const QWidget* w)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return std::nullopt;
    auto cookie = xcb_translate_coordinates(c, id, rootOf(c), 0, 0);
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(c, cookie, nullptr);
    if (!reply) return std::nullopt;
    const QPoint p(reply->dst_x, reply->dst_y);
    std::free(reply);
    return p;
}

bool moveClient(QWidget* w, QPoint screenPos)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return false;
    // Qt gives its windows static gravity: the window manager puts the client area itself there.
    // Qt learns the new place from the window's configure notification.
    const std::uint32_t values[2] = {std::uint32_t(screenPos.x()), std::uint32_t(screenPos.y())};
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c);
    return true;
}

void deiconify(QWidget* w)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return;
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    auto cookie = xcb_get_property(c, 0, id, wmState, wmState, 0, 2);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply) return;
    constexpr std::uint32_t IconicState = 3;
    const bool iconic = xcb_get_property_value_length(reply) >= 4 &&
                        *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) == IconicState;
    std::free(reply);
    if (!iconic) return;
    // Mapping an iconic window asks for the normal state; the activation brings it to the front.
    xcb_map_window(c, id);
    askWindowManager(c, id, "_NET_ACTIVE_WINDOW", {FromApplication});
}

namespace {

// The atom of the property that a native event says changed on the X window `id`, or none.
xcb_atom_t changedProperty(const QByteArray& type, void* message, WId id)
{
    if (type != "xcb_generic_event_t" || !message) return XCB_ATOM_NONE;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return XCB_ATOM_NONE;
    auto* change = reinterpret_cast<xcb_property_notify_event_t*>(ev);
    return change->window == xcb_window_t(id) ? change->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace

bool isFrameExtentsChange(const QByteArray& type, void* message, WId id)
{
    static const xcb_atom_t extents = connection() ? atom(connection(), "_NET_FRAME_EXTENTS") : 0;
    return extents && changedProperty(type, message, id) == extents;
}

bool isStateChange(const QByteArray& type, void* message, WId id)
{
    static const xcb_atom_t state = connection() ? atom(connection(), "_NET_WM_STATE") : 0;
    return state && changedProperty(type, message, id) == state;
}

void leaveMaximised(QWidget* w)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id) return;
    const std::vector<xcb_atom_t> states = atomList(c, id, atom(c, "_NET_WM_STATE"));
    constexpr std::uint32_t Remove = 0;
    for (const char* name : {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN"}) {
        const xcb_atom_t a = atom(c, name);
        if (std::find(states.begin(), states.end(), a) != states.end())
            askWindowManager(c, id, "_NET_WM_STATE", {Remove, a, XCB_ATOM_NONE, FromApplication});
    }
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
    const std::uint8_t kind = ev->response_type & 0x7f;
    if (kind == XCB_BUTTON_PRESS) {
        auto* press = reinterpret_cast<xcb_button_press_event_t*>(ev);
        if (press->event != xcb_window_t(id) || press->detail != XCB_BUTTON_INDEX_1) return false;
        root = QPoint(press->root_x, press->root_y);
        return true;
    }
    if (kind != XCB_GE_GENERIC) return false;
    // Qt reads the mouse through the input extension (XI2): a device event, as xcb lays it out
    // (the protocol's fields with xcb's full sequence number after the first 32 bytes).
    static const std::uint8_t xinput = [] {
        xcb_connection_t* c = connection();
        if (!c) return std::uint8_t(0);
        const char name[] = "XInputExtension";
        auto* reply = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
        const std::uint8_t opcode = reply && reply->present ? reply->major_opcode : 0;
        std::free(reply);
        return opcode;
    }();
    struct DeviceEvent {
        std::uint8_t response_type, extension;
        std::uint16_t sequence;
        std::uint32_t length;
        std::uint16_t event_type, deviceid;
        std::uint32_t time, detail, root, event, child, full_sequence;
        std::int32_t root_x, root_y;  // 16.16 fixed point
    };
    constexpr std::uint16_t XI_ButtonPress = 4;
    const auto* dev = reinterpret_cast<const DeviceEvent*>(ev);
    if (!xinput || dev->extension != xinput || dev->event_type != XI_ButtonPress) return false;
    if (dev->event != xcb_window_t(id) || dev->detail != 1) return false;
    root = QPoint(dev->root_x >> 16, dev->root_y >> 16);
    return true;
}

bool startMoveResize(QWidget* w, QPoint root, MoveResize direction)
{
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(w);
    if (!c || !id || !windowManagerMoves(c)) return false;
    // The press grabbed the pointer for this client: give it up so that the window manager can
    // take it. Anchored at the press, the window then follows the pointer exactly, and a release
    // that already happened ends the move at once.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    askWindowManager(c, id, "_NET_WM_MOVERESIZE",
                     {std::uint32_t(root.x()), std::uint32_t(root.y()), std::uint32_t(direction),
                      XCB_BUTTON_INDEX_1, FromApplication});
    return true;
}

}  // namespace vcl::qt::x11
