// A Wayland connection of the program's own, beside Qt's X11 one: the compositor's globals bound
// once from the registry, the seat's pointer and keyboard, the outputs and their places, the
// pointer's shape. Its events are read when its socket has some and sent before Qt's loop sleeps:
// nothing waits for the compositor but the first round trip, which has a time limit.
#pragma once

#include <QObject>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_output;
struct wl_surface;
struct wl_cursor_theme;
struct zwlr_layer_shell_v1;
struct wp_cursor_shape_manager_v1;
struct wp_cursor_shape_device_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

class QSocketNotifier;

namespace vcl::qt::wl {

// A monitor as the compositor names and places it (in the layout's pixels, which are Xwayland's
// screen pixels).
struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;  // the registry's
    QRect geometry;
};

// What the seat tells about the surface that has the pointer or the keyboard.
class SeatListener {
public:
    virtual ~SeatListener() = default;
    virtual wl_surface* surface() const = 0;
    virtual void pointerEntered(QPointF local) = 0;
    virtual void pointerLeft() = 0;
    virtual void pointerMoved(QPointF local) = 0;
    // Linux's button code (BTN_LEFT, ...).
    virtual void pointerButton(std::uint32_t button, bool pressed) = 0;
    virtual void keyboardFocus(bool in) = 0;
    // A key went down: its symbol in the present layout, and whether Alt is held.
    virtual void keyPressed(std::uint32_t keysym, bool alt) = 0;
};

class Connection final : public QObject {
public:
    // The session's compositor, when there is one that answers within `timeoutMs`; nothing
    // otherwise.
    static std::unique_ptr<Connection> open(int timeoutMs);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    std::uint32_t layerShellVersion() const { return layerShellVersion_; }
    const std::vector<Output>& outputs() const { return outputs_; }

    // Who gets the seat's events for its surface; one listener at a time.
    void setListener(SeatListener* listener) { listener_ = listener; }
    // The pointer's shape over the listener's surface (Qt's shapes that the overlay uses).
    void setCursor(Qt::CursorShape shape);
    // `done` runs once the compositor has handled every request sent before.
    void sync(std::function<void()> done);
    // Runs before each flush (as Qt's loop is about to sleep): a surface commits there.
    void beforeFlush(std::function<void()> hook) { beforeFlush_ = std::move(hook); }

    // Once the connection failed (a protocol error, the compositor gone): why, said once.
    std::function<void(const std::string& why)> onFailure;
    // A monitor went away (its registry name).
    std::function<void(std::uint32_t name)> onOutputRemoved;
    bool failed() const { return failed_; }

    // The listeners of the C API (wl_connection.cpp).
    struct Listeners;

private:
    Connection() = default;
    bool bindGlobals(int timeoutMs);
    void readEvents();
    void flush();
    void checkError();
    void fail(const std::string& why);
    void applyCursor();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    std::uint32_t layerShellVersion_ = 0;
    wp_cursor_shape_manager_v1* cursorShapes_ = nullptr;
    wp_cursor_shape_device_v1* cursorDevice_ = nullptr;
    // The cursor theme's pictures where the compositor sets no shapes itself.
    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;
    std::vector<Output> outputs_;
    std::unique_ptr<QSocketNotifier> readable_, writable_;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* keyState_ = nullptr;

    SeatListener* listener_ = nullptr;
    bool pointerInside_ = false;  // on the listener's surface
    std::uint32_t enterSerial_ = 0;
    Qt::CursorShape cursor_ = Qt::ArrowCursor;
    std::function<void()> beforeFlush_;
    bool failed_ = false;
};

}  // namespace vcl::qt::wl
