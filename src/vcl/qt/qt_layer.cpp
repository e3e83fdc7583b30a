// The overlay as a layer surface (qt_layer.h).
#include "vcl/qt/qt_layer.h"

#include "vcl/qt/qt_internal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace vcl::qt {

bool OverlayRoute::layerUnder(bool windowManagerKeepsAbove, bool waylandSession, bool layerShellOffered)
{
    return !windowManagerKeepsAbove && waylandSession && layerShellOffered;
}

bool OverlayRoute::fault()
{
    if (window_ == Window::X11) return false;
    window_ = Window::X11;
    return true;
}

// WMQUIRK(labwc, sway): wlroots' X11 window manager knows no "above" and lists every X11 window for
// the taskbar; nothing from the X11 side kept the overlay above an active native window there, and
// its moves start from the pointer's position, not the press (measured under labwc 0.8.3).
std::unique_ptr<LayerOverlay> LayerOverlay::tryFor(QWidget& window, std::function<QRegion()> inputRegion)
{
    // Where the X11 window manager keeps a window above the others, the X11 window does all:
    // asking the compositor is not needed.
    const bool waylandSession = x11::throughXwayland();
    if (!OverlayRoute::layerUnder(x11::windowManagerKeepsAbove(), waylandSession, true)) return nullptr;
    // The compositor answers at once when it runs; a second is for a machine under load.
    std::unique_ptr<wl::Connection> connection = wl::Connection::open(1000);
    if (!OverlayRoute::layerUnder(false, waylandSession, connection && connection->layerShell() && !connection->outputs().empty()))
        return nullptr;
    return std::unique_ptr<LayerOverlay>(new LayerOverlay(window, std::move(connection), std::move(inputRegion)));
}

LayerOverlay::LayerOverlay(QWidget& window, std::unique_ptr<wl::Connection> connection, std::function<QRegion()> inputRegion)
    : window_(window), connection_(std::move(connection)), inputRegion_(std::move(inputRegion))
{
    connection_->setListener(this);
    connection_->beforeFlush([this] {
        if (surface_) surface_->commitPending();
    });
    connection_->onFailure = [this](const std::string& why) { fault(why); };
    connection_->onOutputRemoved = [this](std::uint32_t name) {
        if (surface_ && surface_->outputName() == name) fault("the overlay's monitor went away");
    };
    // Qt takes the window for shown and paints it, but never maps its X window.
    window_.setAttribute(Qt::WA_DontShowOnScreen);
    window_.installEventFilter(this);
    if (QWidget* owner = window_.parentWidget()) owner->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { updateLayer(); });
    // WMQUIRK(sway 1.7): while a button is held it gives the pointer relative to where the surface
    // was at the press, however it moved since (a drag went +60,+48 for +50,+40); labwc relative
    // to where it is. sway names its socket for every program it starts.
    originAtPress_ = qEnvironmentVariableIsSet("SWAYSOCK");
}

LayerOverlay::~LayerOverlay()
{
    window_.removeEventFilter(this);
    if (QWidget* owner = window_.parentWidget()) owner->removeEventFilter(this);
    surface_.reset();
    connection_->setListener(nullptr);
}

QRect LayerOverlay::place() const { return window_.geometry(); }

const wl::Output* LayerOverlay::outputFor(QRect place) const
{
    const auto& outputs = connection_->outputs();
    const wl::Output* best = outputs.empty() ? nullptr : &outputs.front();
    int bestArea = -1;
    for (const wl::Output& o : outputs) {
        const QRect common = o.geometry.intersected(place);
        const int area = common.width() * common.height();
        if (area > bestArea) {
            best = &o;
            bestArea = area;
        }
    }
    return best;
}

void LayerOverlay::show()
{
    if (route_.window() != OverlayRoute::Window::Layer || surface_) return;
    // Hidden with the control panel while it is minimised, as an owned window is.
    const QWidget* owner = window_.parentWidget();
    if (!window_.isVisible() || (owner && (!owner->isVisible() || owner->isMinimized()))) return;
    const wl::Output* output = outputFor(place());
    if (!output) return fault("the compositor has no monitor");
    surface_ = std::make_unique<wl::LayerSurface>(*connection_, *output, place(), OverlayRoute::topLayer(stayOnTop_, true),
                                                  [this](QImage& target, QRegion& input) { paint(target, input); });
    // Not inside the surface's own event: the fault takes the surface away.
    surface_->onClosed = [this] {
        QMetaObject::invokeMethod(this, [this] { fault("the compositor closed the overlay"); }, Qt::QueuedConnection);
    };
    updateLayer();
}

void LayerOverlay::hide()
{
    surface_.reset();
    keyboardIn_ = false;
    pointerIn_ = false;
    buttons_ = {};
    pressOrigin_.reset();
}

void LayerOverlay::placeChanged()
{
    if (surface_) surface_->setPlace(place());
}

void LayerOverlay::pictureChanged()
{
    if (surface_) surface_->pictureChanged();
}

void LayerOverlay::setStayOnTop(bool on)
{
    stayOnTop_ = on;
    updateLayer();
}

bool OverlayRoute::topLayer(bool stayOnTop, bool trevascActive) { return stayOnTop || trevascActive; }

void LayerOverlay::updateLayer()
{
    if (!surface_) return;
    // The person works with the program: one of its windows is active, or the overlay has the
    // keyboard or the pointer (headless compositors give no keyboard at all).
    const bool active =
        QGuiApplication::applicationState() == Qt::ApplicationActive || keyboardIn_ || pointerIn_ || buttons_;
    surface_->setTopLayer(OverlayRoute::topLayer(stayOnTop_, active));
}

void LayerOverlay::paint(QImage& target, QRegion& input)
{
    // The window exactly as Qt draws it (its own frame, its controls), the key colour made
    // see-through: premultiplied 0.
    target.fill(Qt::transparent);
    window_.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRgb key = window_.palette().color(QPalette::Window).rgb();
    for (int y = 0; y < target.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < target.width(); ++x)
            if (row[x] == key) row[x] = 0;
    }
    input = inputRegion_();
}

bool LayerOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_) {
        // Qt repaints the window (its backing store, never shown): the same picture for the surface.
        if (event->type() == QEvent::UpdateRequest) pictureChanged();
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) placeChanged();
        if (event->type() == QEvent::Show) QMetaObject::invokeMethod(this, [this] { show(); }, Qt::QueuedConnection);
        if (event->type() == QEvent::Hide) hide();
    } else if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show ||
               event->type() == QEvent::Hide) {
        // The control panel minimised, restored, hidden or shown.
        QMetaObject::invokeMethod(this, [this] {
            const QWidget* owner = window_.parentWidget();
            if (owner && (!owner->isVisible() || owner->isMinimized()))
                hide();
            else
                show();
        }, Qt::QueuedConnection);
    }
    return false;
}

void LayerOverlay::fault(const std::string& why)
{
    if (!route_.fault()) return;
    surface_.reset();
    connection_->setListener(nullptr);
    window_.setAttribute(Qt::WA_DontShowOnScreen, false);
    if (onFault) onFault(why);
}

wl_surface* LayerOverlay::surface() const { return surface_ ? surface_->surface() : nullptr; }

void LayerOverlay::sendMouse(QEvent::Type type, Qt::MouseButton button)
{
    QWindow* win = window_.windowHandle();
    if (!win || !surface_) return;
    const QPointF global = QPointF(pressOrigin_ ? *pressOrigin_ : surface_->eventOrigin()) + pointer_;
    QMouseEvent event(type, pointer_, pointer_, global, button, buttons_, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(win, &event);
}

void LayerOverlay::followCursor()
{
    // The pointer of the widget under it, as Qt would show it over the mapped window.
    const QWidget* w = window_.childAt(pointer_.toPoint());
    if (!w) w = &window_;
    while (!w->isWindow() && !w->testAttribute(Qt::WA_SetCursor)) w = w->parentWidget();
    connection_->setCursor(w->cursor().shape());
}

void LayerOverlay::pointerEntered(QPointF local)
{
    pointer_ = local;
    pointerIn_ = true;
    surface_->setKeyboard(true);
    updateLayer();
    if (QWindow* win = window_.windowHandle()) {
        QEnterEvent event(local, local, QPointF(surface_->eventOrigin()) + local);
        QCoreApplication::sendEvent(win, &event);
    }
    sendMouse(QEvent::MouseMove, Qt::NoButton);
    followCursor();
}

void LayerOverlay::pointerLeft()
{
    pointerIn_ = false;
    if (surface_) surface_->setKeyboard(false);
    updateLayer();
    if (QWindow* win = window_.windowHandle()) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(win, &event);
    }
}

void LayerOverlay::pointerMoved(QPointF local)
{
    pointer_ = local;
    sendMouse(QEvent::MouseMove, Qt::NoButton);
    followCursor();
}

void LayerOverlay::pointerButton(std::uint32_t code, bool pressed)
{
    const Qt::MouseButton button = code == BTN_LEFT ? Qt::LeftButton
                                   : code == BTN_RIGHT ? Qt::RightButton
                                   : code == BTN_MIDDLE ? Qt::MiddleButton
                                                        : Qt::NoButton;
    if (button == Qt::NoButton) return;
    if (pressed && !buttons_ && originAtPress_ && surface_) pressOrigin_ = surface_->eventOrigin();
    buttons_.setFlag(button, pressed);
    updateLayer();
    sendMouse(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, button);
    if (!buttons_) pressOrigin_.reset();
}

void LayerOverlay::keyboardFocus(bool in)
{
    keyboardIn_ = in;
    updateLayer();
}

void LayerOverlay::keyPressed(std::uint32_t keysym, bool alt)
{
    // The window manager's close command, which the overlay answers as its close box.
    if (keysym == XKB_KEY_F4 && alt) window_.close();
}

}  // namespace vcl::qt
