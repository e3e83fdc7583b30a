// The program's own Wayland connection (wl_connection.h).
#include "vcl/qt/wl_connection.h"

#include "vcl/qt/wl_protocols.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace vcl::qt::wl {

namespace {

// Runs `done` once at the compositor's answer to a sync, and then goes.
struct SyncDone {
    std::function<void()> done;
};

void syncDone(void* data, wl_callback* callback, std::uint32_t)
{
    auto* sync = static_cast<SyncDone*>(data);
    wl_callback_destroy(callback);
    auto done = std::move(sync->done);
    delete sync;
    if (done) done();
}

const wl_callback_listener syncListener = {syncDone};

// One round trip within `timeoutMs`: false when the compositor did not answer in time or the
// connection failed.
bool roundTrip(wl_display* d, int timeoutMs)
{
    bool answered = false;
    wl_callback* callback = wl_display_sync(d);
    static const wl_callback_listener listener = {[](void* data, wl_callback*, std::uint32_t) {
        *static_cast<bool*>(data) = true;
    }};
    wl_callback_add_listener(callback, &listener, &answered);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ok = true;
    while (ok && !answered) {
        while (wl_display_prepare_read(d) != 0)
            if (wl_display_dispatch_pending(d) < 0) ok = false;
        if (!ok || answered) {
            if (ok) wl_display_cancel_read(d);
            break;
        }
        wl_display_flush(d);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{wl_display_get_fd(d), POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&p, 1, int(left.count())) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(d);
            if (ready == 0 || errno != EINTR) ok = false;
            continue;
        }
        if (wl_display_read_events(d) < 0 || wl_display_dispatch_pending(d) < 0) ok = false;
    }
    wl_callback_destroy(callback);
    return ok && answered;
}

// The names in the cursor theme of Qt's shapes, and the compositor's own shapes.
struct CursorName {
    Qt::CursorShape qt;
    const char* theme;
    std::uint32_t shape;
};
constexpr CursorName CursorNames[] = {
    {Qt::ArrowCursor, "left_ptr", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_DEFAULT},
    {Qt::PointingHandCursor, "hand2", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_POINTER},
    {Qt::SizeVerCursor, "sb_v_double_arrow", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_NS_RESIZE},
    {Qt::SizeHorCursor, "sb_h_double_arrow", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_EW_RESIZE},
    {Qt::SizeFDiagCursor, "bottom_right_corner", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_NWSE_RESIZE},
    {Qt::SizeBDiagCursor, "bottom_left_corner", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_NESW_RESIZE},
};

const CursorName& cursorName(Qt::CursorShape shape)
{
    const auto* it = std::find_if(std::begin(CursorNames), std::end(CursorNames),
                                  [&](const CursorName& c) { return c.qt == shape; });
    return it != std::end(CursorNames) ? *it : CursorNames[0];
}

}  // namespace

struct Connection::Listeners {
    static Connection& of(void* data) { return *static_cast<Connection*>(data); }

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version)
    {
        Connection& c = of(data);
        const std::string_view i = interface;
        if (i == wl_compositor_interface.name && !c.compositor_) {
            c.compositor_ = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
        } else if (i == wl_shm_interface.name && !c.shm_) {
            c.shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (i == wl_seat_interface.name && !c.seat_) {
            c.seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
            wl_seat_add_listener(c.seat_, &seatListener, &c);
        } else if (i == wl_output_interface.name) {
            auto* output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
            c.outputs_.push_back(Output{output, name, {}});
            wl_output_add_listener(output, &outputListener, &c);
        } else if (i == zwlr_layer_shell_v1_interface.name && !c.layerShell_) {
            c.layerShellVersion_ = std::min(version, 4u);
            c.layerShell_ = static_cast<zwlr_layer_shell_v1*>(
                wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, c.layerShellVersion_));
        } else if (i == wp_cursor_shape_manager_v1_interface.name && !c.cursorShapes_) {
            c.cursorShapes_ = static_cast<wp_cursor_shape_manager_v1*>(
                wl_registry_bind(registry, name, &wp_cursor_shape_manager_v1_interface, 1));
        }
    }

    static void globalRemove(void* data, wl_registry*, std::uint32_t name)
    {
        Connection& c = of(data);
        const auto it = std::find_if(c.outputs_.begin(), c.outputs_.end(), [&](const Output& o) { return o.name == name; });
        if (it == c.outputs_.end()) return;
        wl_output_destroy(it->output);
        c.outputs_.erase(it);
        if (c.onOutputRemoved) c.onOutputRemoved(name);
    }
    static constexpr wl_registry_listener registryListener = {.global = global, .global_remove = globalRemove};

    static Output* outputOf(Connection& c, wl_output* output)
    {
        const auto it = std::find_if(c.outputs_.begin(), c.outputs_.end(), [&](const Output& o) { return o.output == output; });
        return it != c.outputs_.end() ? &*it : nullptr;
    }
    static void outputGeometry(void* data, wl_output* output, std::int32_t x, std::int32_t y, std::int32_t,
                               std::int32_t, std::int32_t, const char*, const char*, std::int32_t)
    {
        if (Output* o = outputOf(of(data), output)) o->geometry.moveTopLeft(QPoint(x, y));
    }
    static void outputMode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width,
                           std::int32_t height, std::int32_t)
    {
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        if (Output* o = outputOf(of(data), output)) o->geometry.setSize(QSize(width, height));
    }
    static void outputDone(void*, wl_output*) {}
    static void outputScale(void*, wl_output*, std::int32_t) {}
    // Bound at version 2: no names or descriptions come (newer headers list them).
    static wl_output_listener makeOutputListener()
    {
        wl_output_listener l{};
        l.geometry = outputGeometry;
        l.mode = outputMode;
        l.done = outputDone;
        l.scale = outputScale;
        return l;
    }
    static inline const wl_output_listener outputListener = makeOutputListener();

    static void capabilities(void* data, wl_seat* seat, std::uint32_t caps)
    {
        Connection& c = of(data);
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !c.pointer_) {
            c.pointer_ = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(c.pointer_, &pointerListener, &c);
            if (c.cursorShapes_) c.cursorDevice_ = wp_cursor_shape_manager_v1_get_pointer(c.cursorShapes_, c.pointer_);
        }
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !c.keyboard_) {
            c.keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(c.keyboard_, &keyboardListener, &c);
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener seatListener = {.capabilities = capabilities, .name = seatName};

    static bool ours(Connection& c, wl_surface* surface) { return c.listener_ && surface && c.listener_->surface() == surface; }
    static QPointF point(wl_fixed_t x, wl_fixed_t y) { return {wl_fixed_to_double(x), wl_fixed_to_double(y)}; }

    static void enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
    {
        Connection& c = of(data);
        c.enterSerial_ = serial;
        c.pointerInside_ = ours(c, surface);
        if (!c.pointerInside_) return;
        c.listener_->pointerEntered(point(x, y));
        c.applyCursor();
    }
    static void leave(void* data, wl_pointer*, std::uint32_t, wl_surface*)
    {
        Connection& c = of(data);
        if (!c.pointerInside_) return;
        c.pointerInside_ = false;
        if (c.listener_) c.listener_->pointerLeft();
    }
    static void motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y)
    {
        Connection& c = of(data);
        if (c.pointerInside_ && c.listener_) c.listener_->pointerMoved(point(x, y));
    }
    static void button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state)
    {
        Connection& c = of(data);
        if (c.pointerInside_ && c.listener_) c.listener_->pointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    }
    static void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    static void frame(void*, wl_pointer*) {}
    static void axisSource(void*, wl_pointer*, std::uint32_t) {}
    static void axisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void axisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    // Bound at version 5 at most: none of the later wheel events come (newer headers list them).
    static wl_pointer_listener makePointerListener()
    {
        wl_pointer_listener l{};
        l.enter = enter;
        l.leave = leave;
        l.motion = motion;
        l.button = button;
        l.axis = axis;
        l.frame = frame;
        l.axis_source = axisSource;
        l.axis_stop = axisStop;
        l.axis_discrete = axisDiscrete;
        return l;
    }
    static inline const wl_pointer_listener pointerListener = makePointerListener();

    static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size)
    {
        Connection& c = of(data);
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            close(fd);
            return;
        }
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (text == MAP_FAILED) return;
        if (!c.xkb_) c.xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_keymap* map = c.xkb_ ? xkb_keymap_new_from_string(c.xkb_, static_cast<const char*>(text),
                                                              XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                 : nullptr;
        munmap(text, size);
        if (!map) return;
        xkb_state_unref(c.keyState_);
        xkb_keymap_unref(c.keymap_);
        c.keymap_ = map;
        c.keyState_ = xkb_state_new(map);
    }
    static void keyEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*)
    {
        Connection& c = of(data);
        if (ours(c, surface)) c.listener_->keyboardFocus(true);
    }
    static void keyLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface)
    {
        Connection& c = of(data);
        if (ours(c, surface)) c.listener_->keyboardFocus(false);
    }
    static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state)
    {
        Connection& c = of(data);
        if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !c.keyState_ || !c.listener_) return;
        // Wayland's key codes are the kernel's, the keymap's are 8 higher (as X's).
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(c.keyState_, key + 8);
        const bool alt = xkb_state_mod_name_is_active(c.keyState_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
        c.listener_->keyPressed(sym, alt);
    }
    static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                          std::uint32_t locked, std::uint32_t group)
    {
        Connection& c = of(data);
        if (c.keyState_) xkb_state_update_mask(c.keyState_, depressed, latched, locked, 0, 0, group);
    }
    static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
    static constexpr wl_keyboard_listener keyboardListener = {
        .keymap = keymap, .enter = keyEnter, .leave = keyLeave, .key = key, .modifiers = modifiers, .repeat_info = repeatInfo};
};

std::unique_ptr<Connection> Connection::open(int timeoutMs)
{
    if (!qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) return nullptr;
    std::unique_ptr<Connection> c(new Connection);
    c->display_ = wl_display_connect(nullptr);
    if (!c->display_ || !c->bindGlobals(timeoutMs)) return nullptr;
    return c;
}

bool Connection::bindGlobals(int timeoutMs)
{
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &Listeners::registryListener, this);
    // The globals, then what the bound ones tell at once (outputs' places, the seat's devices).
    if (!roundTrip(display_, timeoutMs) || !roundTrip(display_, timeoutMs)) return false;
    if (!compositor_ || !shm_) return false;
    if (!cursorShapes_) {
        const QByteArray theme = qgetenv("XCURSOR_THEME");
        const int size = qEnvironmentVariableIntValue("XCURSOR_SIZE");
        cursorTheme_ = wl_cursor_theme_load(theme.isEmpty() ? nullptr : theme.constData(), size > 0 ? size : 24, shm_);
        cursorSurface_ = wl_compositor_create_surface(compositor_);
    }
    readable_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    connect(readable_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    writable_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Write);
    writable_->setEnabled(false);
    connect(writable_.get(), &QSocketNotifier::activated, this, [this] { flush(); });
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (failed_) return;
        if (wl_display_dispatch_pending(display_) < 0) return checkError();
        if (beforeFlush_) beforeFlush_();
        flush();
    });
    return true;
}

Connection::~Connection()
{
    readable_.reset();
    writable_.reset();
    xkb_state_unref(keyState_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(xkb_);
    if (!display_) return;
    // Everything the compositor holds for the program goes with the connection.
    if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
    wl_display_disconnect(display_);
}

void Connection::readEvents()
{
    if (failed_) return;
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) return checkError();
    // The socket has data: reading does not block.
    if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) return checkError();
}

void Connection::flush()
{
    if (failed_) return;
    if (wl_display_flush(display_) >= 0) {
        writable_->setEnabled(false);
        return;
    }
    // The socket is full: the rest goes once it has room, without waiting here.
    if (errno == EAGAIN) return writable_->setEnabled(true);
    checkError();
}

void Connection::checkError()
{
    const int error = wl_display_get_error(display_);
    if (error == 0) return;
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
        return fail("the compositor refused the overlay (" + std::string(interface ? interface->name : "?") +
                    " error " + std::to_string(code) + ")");
    }
    fail(std::string("the connection to the compositor broke (") + std::strerror(error) + ")");
}

void Connection::fail(const std::string& why)
{
    if (failed_) return;
    failed_ = true;
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    // Said once the compositor's event being handled has returned.
    QMetaObject::invokeMethod(this, [this, why] { if (onFailure) onFailure(why); }, Qt::QueuedConnection);
}

void Connection::sync(std::function<void()> done)
{
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &syncListener, new SyncDone{std::move(done)});
}

void Connection::setCursor(Qt::CursorShape shape)
{
    if (shape == cursor_) return;
    cursor_ = shape;
    if (pointerInside_) applyCursor();
}

void Connection::applyCursor()
{
    if (!pointer_) return;
    const CursorName& name = cursorName(cursor_);
    if (cursorDevice_) return wp_cursor_shape_device_v1_set_shape(cursorDevice_, enterSerial_, name.shape);
    wl_cursor* cursor = cursorTheme_ ? wl_cursor_theme_get_cursor(cursorTheme_, name.theme) : nullptr;
    if (!cursor && cursorTheme_) cursor = wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr");
    if (!cursor || cursor->image_count == 0 || !cursorSurface_) return;
    wl_cursor_image* image = cursor->images[0];
    wl_surface_attach(cursorSurface_, wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, int(image->width), int(image->height));
    wl_surface_commit(cursorSurface_);
    wl_pointer_set_cursor(pointer_, enterSerial_, cursorSurface_, int(image->hotspot_x), int(image->hotspot_y));
}

}  // namespace vcl::qt::wl
