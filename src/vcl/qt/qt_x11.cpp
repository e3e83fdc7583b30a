// What Qt leaves to the program on X11: the window manager's states (taskbar, topmost band), the
// frame's hints and extents, the client area's place in screen pixels, the press that anchors a
// move, and the window manager's move and resize. The atoms are interned once, as the widgetset
// starts, from one table; every property is read by one reader.
#include "vcl/qt/qt_internal.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace vcl::qt::x11 {

namespace {

// The atoms that the widgetset uses, and their names in the same order.
enum Atom {
    NetSupported, NetSupportingWmCheck, NetWmMoveResize, NetActiveWindow, NetWmState, NetWmStateSkipTaskbar,
    NetWmStateSkipPager, KdeNetWmStateSkipSwitcher, NetWmStateAbove, NetWmStateMaximizedVert,
    NetWmStateMaximizedHorz, NetWmStateFullscreen, NetFrameExtents, NetRequestFrameExtents, NetWmWindowType,
    NetWmWindowTypeNormal, MotifWmHints, WmState, MutterVersion, Utf8String, AtomCount
};
constexpr std::array<const char*, AtomCount> AtomNames = {
    "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_MOVERESIZE", "_NET_ACTIVE_WINDOW", "_NET_WM_STATE",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_KDE_NET_WM_STATE_SKIP_SWITCHER",
    "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL", "_MOTIF_WM_HINTS", "WM_STATE", "_MUTTER_VERSION", "UTF8_STRING"};

// Qt's connection and what the widgetset learnt of the server at start; none off X11.
struct Server {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::array<xcb_atom_t, AtomCount> atoms{};
    std::uint8_t xinput = 0;  // the input extension's major opcode, 0 when it is missing
    bool shape = false;       // whether the server has the shape extension
};

Server& server()
{
    static Server s;
    return s;
}

xcb_atom_t atom(Atom a) { return server().atoms[a]; }

xcb_window_t windowId(const QWidget* w)
{
    QWindow* win = w ? w->windowHandle() : nullptr;
    return win ? xcb_window_t(win->winId()) : 0;
}

// The items of a property of `window` of the given type: 32-bit ones (atoms, windows, cardinals)
// or 8-bit ones (text), at most `maxItems`; none when it is unset, of another type or format, or
// the window is gone.
template <class Item = std::uint32_t>
std::vector<Item> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                           std::uint32_t maxItems = 1024)
{
    static_assert(sizeof(Item) == 4 || sizeof(Item) == 1);
    std::vector<Item> items;
    const std::uint32_t longs = (maxItems * sizeof(Item) + 3) / 4;  // the request counts 32-bit units
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longs), nullptr);
    if (reply && reply->format == 8 * sizeof(Item) && reply->type == type) {
        const auto* first = static_cast<const Item*>(xcb_get_property_value(reply));
        const auto count = std::uint32_t(std::uint32_t(xcb_get_property_value_length(reply)) / sizeof(Item));
        items.assign(first, first + std::min(count, maxItems));
    }
    std::free(reply);
    return items;
}

bool contains(const std::vector<std::uint32_t>& items, xcb_atom_t a)
{
    return std::find(items.begin(), items.end(), a) != items.end();
}

// A request about window `id` to the window manager: a client message to the root window.
void askWindowManager(xcb_window_t id, Atom type, std::initializer_list<std::uint32_t> data)
{
    const Server& x = server();
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = id;
    ev.type = atom(type);
    std::copy(data.begin(), data.end(), ev.data.data32);
    xcb_send_event(x.c, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(x.c);
}

// The check window of the window manager that runs, or none. A window manager that ended may
// leave its properties on the root window; its check window is then gone.
xcb_window_t windowManagerCheck()
{
    const Server& x = server();
    auto checkWindow = [&](xcb_window_t on) {
        const auto items = property(x.c, on, atom(NetSupportingWmCheck), XCB_ATOM_WINDOW, 1);
        return items.empty() ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(items.front());
    };
    const xcb_window_t wm = checkWindow(x.root);
    return wm != XCB_WINDOW_NONE && checkWindow(wm) == wm ? wm : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether a window manager runs that moves and resizes windows on request.
bool windowManagerMoves()
{
    const Server& x = server();
    return windowManagerCheck() != XCB_WINDOW_NONE &&
           contains(property(x.c, x.root, atom(NetSupported), XCB_ATOM_ATOM), atom(NetWmMoveResize));
}

constexpr std::uint32_t FromApplication = 1;  // the source indication of a normal application
constexpr std::uint32_t Remove = 0, Add = 1;  // _NET_WM_STATE requests

// Qt's connection and the window behind `w`, or nothing off X11 and before the window exists.
struct Target {
    xcb_connection_t* c;
    xcb_window_t id;
    explicit operator bool() const { return c && id; }
};
Target target(const QWidget* w) { return {server().c, server().c ? windowId(w) : 0}; }

}  // namespace

void initialize()
{
    auto* native = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = native ? native->connection() : nullptr;
    if (!c) return;
    Server& x = server();
    x.c = c;
    x.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Every request first, then the replies: one round trip in all.
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies;
    for (std::size_t i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(AtomNames[i])), AtomNames[i]);
    const char xinput[] = "XInputExtension";
    const xcb_query_extension_cookie_t extension = xcb_query_extension(c, sizeof xinput - 1, xinput);
    const char shape[] = "SHAPE";
    const xcb_query_extension_cookie_t shapeExtension = xcb_query_extension(c, sizeof shape - 1, shape);
    for (std::size_t i = 0; i < AtomCount; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        x.atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(c, extension, nullptr);
    x.xinput = reply && reply->present ? reply->major_opcode : 0;
    std::free(reply);
    reply = xcb_query_extension_reply(c, shapeExtension, nullptr);
    x.shape = reply && reply->present;
    std::free(reply);
}

bool available() { return server().c != nullptr; }

bool throughXwayland()
{
    // Xwayland 22 names itself nowhere that a client can ask; the session's Wayland display,
    // which the desktop gives every program, tells.
    return available() && qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

bool windowManagerKeepsAbove()
{
    const Server& x = server();
    return available() && windowManagerCheck() != XCB_WINDOW_NONE &&
           contains(property(x.c, x.root, atom(NetSupported), XCB_ATOM_ATOM), atom(NetWmStateAbove));
}

std::optional<std::string> mutterVersion()
{
    if (!available()) return std::nullopt;
    const xcb_window_t wm = windowManagerCheck();
    if (wm == XCB_WINDOW_NONE) return std::nullopt;
    const auto text = property<char>(server().c, wm, atom(MutterVersion), atom(Utf8String), 64);
    return std::string(text.begin(), text.end());
}

void inputShapeAsBounding(QWidget* w, bool shaped)
{
    const Target t = target(w);
    if (!t || !server().shape) return;
    // Xwayland 24 makes the compositor's input region from the input shape alone: without one the
    // window takes the pointer on its whole rectangle there, see-through pixels included.
    if (shaped)
        xcb_shape_combine(t.c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_SHAPE_SK_BOUNDING, t.id, 0, 0, t.id);
    else
        xcb_shape_mask(t.c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, t.id, 0, 0, XCB_NONE);
    xcb_flush(t.c);
}

void writeStateBeforeMap(QWidget* w, bool skipTaskbar, bool above)
{
    const Target t = target(w);
    if (!t) return;
    // Keep whatever other states are written already (Qt adds its own to them when it maps).
    std::vector<std::uint32_t> states = property(t.c, t.id, atom(NetWmState), XCB_ATOM_ATOM);
    auto setState = [&](Atom a, bool on) {
        const auto it = std::find(states.begin(), states.end(), atom(a));
        if (on && it == states.end()) states.push_back(atom(a));
        if (!on && it != states.end()) states.erase(it);
    };
    if (skipTaskbar) {
        setState(NetWmStateSkipTaskbar, true);
        setState(NetWmStateSkipPager, true);
        // WMQUIRK(kwin_x11): KWin lists a normal window in its task switcher (Alt+Tab) unless
        // told otherwise by its own state.
        setState(KdeNetWmStateSkipSwitcher, true);
    }
    setState(NetWmStateAbove, above);
    xcb_change_property(t.c, XCB_PROP_MODE_REPLACE, t.id, atom(NetWmState), XCB_ATOM_ATOM, 32,
                        std::uint32_t(states.size()), states.data());
    xcb_flush(t.c);
}

void requestState(QWidget* w, bool skipTaskbar, bool above)
{
    const Target t = target(w);
    if (!t) return;
    if (skipTaskbar)
        askWindowManager(t.id, NetWmState,
                         {Add, atom(NetWmStateSkipTaskbar), atom(NetWmStateSkipPager), FromApplication});
    askWindowManager(t.id, NetWmState, {above ? Add : Remove, atom(NetWmStateAbove), XCB_ATOM_NONE, FromApplication});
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

void writeMotifHints(Target t, std::uint32_t functions, std::uint32_t decorations)
{
    const std::uint32_t hints[5] = {HintsFunctions | HintsDecorations, functions, decorations, 0, 0};
    xcb_change_property(t.c, XCB_PROP_MODE_REPLACE, t.id, atom(MotifWmHints), atom(MotifWmHints), 32, 5, hints);
    xcb_flush(t.c);
}

}  // namespace

void frameFunctions(QWidget* w)
{
    const Target t = target(w);
    if (!t) return;
    constexpr std::uint32_t DecorBorder = 2, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32, DecorMaximize = 64;
    writeMotifHints(t, FuncMove | FuncMinimize | FuncMaximize | FuncClose,
                    DecorBorder | DecorTitle | DecorMenu | DecorMinimize | DecorMaximize);
}

void ownFrameHints(QWidget* w)
{
    const Target t = target(w);
    if (!t) return;
    // WMQUIRK(kwin_x11): a normal window, not Qt's utility: KWin unmaps the utility windows of a
    // program that is not active, so the overlay vanished at the first click into the program
    // beneath it. Owned and out of the taskbar (writeStateBeforeMap), it stays above its owner
    // under every window manager.
    const xcb_atom_t normal = atom(NetWmWindowTypeNormal);
    xcb_change_property(t.c, XCB_PROP_MODE_REPLACE, t.id, atom(NetWmWindowType), XCB_ATOM_ATOM, 32, 1, &normal);
    // No decoration of the window manager's.
    // WMQUIRK(xfwm4): its window menu offers Maximize unless the functions leave it out
    // (leaveMaximised covers the window managers that ignore the hints).
    writeMotifHints(t, FuncMove | FuncResize | FuncMinimize | FuncClose, 0);
}

void requestFrameExtents(QWidget* w)
{
    const Target t = target(w);
    if (t) askWindowManager(t.id, NetRequestFrameExtents, {});
}

std::optional<QMargins> frameExtents(QWidget* w)
{
    const Target t = target(w);
    if (!t) return std::nullopt;
    const auto v = property(t.c, t.id, atom(NetFrameExtents), XCB_ATOM_CARDINAL, 4);
    if (v.size() != 4) return std::nullopt;
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // left, right, top, bottom
}

std::optional<QPoint> clientPosition(const QWidget* w)
{
    const Target t = target(w);
    if (!t) return std::nullopt;
    auto cookie = xcb_translate_coordinates(t.c, t.id, server().root, 0, 0);
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(t.c, cookie, nullptr);
    if (!reply) return std::nullopt;
    const QPoint p(reply->dst_x, reply->dst_y);
    std::free(reply);
    return p;
}

bool moveClient(QWidget* w, QPoint screenPos)
{
    const Target t = target(w);
    if (!t) return false;
    // Qt gives its windows static gravity: the window manager puts the client area itself there.
    // Qt learns the new place from the window's configure notification.
    const std::uint32_t values[2] = {std::uint32_t(screenPos.x()), std::uint32_t(screenPos.y())};
    xcb_configure_window(t.c, t.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(t.c);
    return true;
}

void deiconify(QWidget* w)
{
    const Target t = target(w);
    if (!t) return;
    constexpr std::uint32_t IconicState = 3;
    const auto state = property(t.c, t.id, atom(WmState), atom(WmState), 2);
    if (state.empty() || state.front() != IconicState) return;
    // Mapping an iconic window asks for the normal state; the activation brings it to the front.
    xcb_map_window(t.c, t.id);
    askWindowManager(t.id, NetActiveWindow, {FromApplication});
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
    return available() && changedProperty(type, message, id) == atom(NetFrameExtents);
}

bool isStateChange(const QByteArray& type, void* message, WId id)
{
    return available() && changedProperty(type, message, id) == atom(NetWmState);
}

void leaveMaximised(QWidget* w)
{
    const Target t = target(w);
    if (!t) return;
    const std::vector<std::uint32_t> states = property(t.c, t.id, atom(NetWmState), XCB_ATOM_ATOM);
    for (const Atom a : {NetWmStateMaximizedVert, NetWmStateMaximizedHorz, NetWmStateFullscreen}) {
        if (contains(states, atom(a)))
            askWindowManager(t.id, NetWmState, {Remove, atom(a), XCB_ATOM_NONE, FromApplication});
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
    struct DeviceEvent {
        std::uint8_t response_type, extension;
        std::uint16_t sequence;
        std::uint32_t length;
        std::uint16_t event_type, deviceid;
        std::uint32_t time, detail, root, event, child, full_sequence;
        std::int32_t root_x, root_y;  // 16.16 fixed point
    };
    constexpr std::uint16_t XI_ButtonPress = 4;
    const std::uint8_t xinput = server().xinput;
    const auto* dev = reinterpret_cast<const DeviceEvent*>(ev);
    if (!xinput || dev->extension != xinput || dev->event_type != XI_ButtonPress) return false;
    if (dev->event != xcb_window_t(id) || dev->detail != 1) return false;
    root = QPoint(dev->root_x >> 16, dev->root_y >> 16);
    return true;
}

bool startMoveResize(QWidget* w, QPoint root, MoveResize direction)
{
    const Target t = target(w);
    if (!t || !windowManagerMoves()) return false;
    // The press grabbed the pointer for this client: give it up so that the window manager can
    // take it. Anchored at the press, the window then follows the pointer exactly, and a release
    // that already happened ends the move at once.
    xcb_ungrab_pointer(t.c, XCB_CURRENT_TIME);
    askWindowManager(t.id, NetWmMoveResize,
                     {std::uint32_t(root.x()), std::uint32_t(root.y()), std::uint32_t(direction),
                      XCB_BUTTON_INDEX_1, FromApplication});
    return true;
}

}  // namespace vcl::qt::x11
