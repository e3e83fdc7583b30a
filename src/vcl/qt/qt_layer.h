// The overlay as a layer surface where the X11 window manager keeps no window above the others
// (wlroots' Xwayland window manager, in labwc and sway) but the compositor offers the layer shell.
// The form stays a Qt widget that Qt takes for shown without mapping its X window; its pictures
// go to the layer surface, the compositor's pointer and keys come back to it as Qt's events.
#pragma once

#include "vcl/qt/wl_connection.h"
#include "vcl/qt/wl_layer_surface.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vcl::qt {

// Which window shows the overlay, and what a fault of the compositor's leaves: the layer surface
// while the compositor keeps it, the X11 window from the first fault on, for the rest of the run.
class OverlayRoute {
public:
    enum class Window { X11, Layer };
    // Whether the overlay is a layer surface: only where the X11 window manager ignores "above"
    // and the compositor offers the layer shell.
    static bool layerUnder(bool windowManagerKeepsAbove, bool waylandSession, bool layerShellOffered);
    // The layer of the surface: the top one with "Stay on top", else only while a window of the
    // program is active (the person works in it); the bottom one, below the windows, once another
    // program's window is.
    static bool topLayer(bool stayOnTop, bool trevascActive);

    explicit OverlayRoute(bool layer) : window_(layer ? Window::Layer : Window::X11) {}
    Window window() const { return window_; }
    // The compositor refused the surface, went away or took its output: the X11 window from now
    // on. True when this was the change (a second fault changes nothing).
    bool fault();

private:
    Window window_;
};

class LayerOverlay final : public QObject, private wl::SeatListener {
public:
    // For `window` (a colour-keyed form with a frame of its own), a connection of its own to the
    // compositor, where the overlay is to be a layer surface; nothing elsewhere.
    static std::unique_ptr<LayerOverlay> tryFor(QWidget& window, std::function<QRegion()> inputRegion);
    ~LayerOverlay() override;

    // The window is shown or hidden (Qt's state), or moved or resized, or it painted.
    void show();
    void hide();
    void placeChanged();
    void pictureChanged();
    void setStayOnTop(bool on);

    // The compositor failed the overlay: why. The window is then to show as an X11 window.
    std::function<void(const std::string& why)> onFault;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LayerOverlay(QWidget& window, std::unique_ptr<wl::Connection> connection, std::function<QRegion()> inputRegion);
    void fault(const std::string& why);
    void paint(QImage& target, QRegion& input);
    void updateLayer();
    // The window's outer rectangle in screen pixels.
    QRect place() const;
    const wl::Output* outputFor(QRect place) const;
    void sendMouse(QEvent::Type type, Qt::MouseButton button);
    void followCursor();

    wl_surface* surface() const override;
    void pointerEntered(QPointF local) override;
    void pointerLeft() override;
    void pointerMoved(QPointF local) override;
    void pointerButton(std::uint32_t button, bool pressed) override;
    void keyboardFocus(bool in) override;
    void keyPressed(std::uint32_t keysym, bool alt) override;

    QWidget& window_;
    std::unique_ptr<wl::Connection> connection_;
    std::function<QRegion()> inputRegion_;
    std::unique_ptr<wl::LayerSurface> surface_;
    QPointF pointer_;  // on the surface
    // Where the surface was at the press, while the button is held, where the compositor gives
    // the pointer relative to that place (sway).
    std::optional<QPoint> pressOrigin_;
    bool originAtPress_ = false;
    Qt::MouseButtons buttons_;
    bool stayOnTop_ = false;
    bool keyboardIn_ = false;
    bool pointerIn_ = false;
    OverlayRoute route_{true};
};

}  // namespace vcl::qt
