// Where the forms' windows are and go: their outer place in the screen's pixels, the place at
// each showing, and back within reach when the screens change.
#include "vcl/qt/qt_widgets.h"

#include "vcl/placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace vcl::qt {

namespace {

TRect toTRect(const QRect& r)
{
    return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

std::vector<TRect> workAreas()
{
    std::vector<TRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(toTRect(screen->availableGeometry()));
    return areas;
}

QScreen* screenOf(const QWidget* w)
{
    if (w) {
        if (QScreen* s = w->screen()) return s;
    }
    return QGuiApplication::primaryScreen();
}

}  // namespace

FormPlacement::FormPlacement(QWidget& window, QWidget* owner, bool centre, const OwnFrame* frame)
    : window_(window), owner_(owner), frame_(frame), centre_(centre)
{
    watchScreens();
}

QMargins FormPlacement::frameMargins() const
{
    if (frame_) return {};
    if (x11::available()) {
        // The frame as the window manager announces it, in Qt's (possibly scaled) pixels.
        const qreal ratio = window_.devicePixelRatioF();
        const QMargins& m = wmExtents_;
        return QMargins(qRound(m.left() / ratio), qRound(m.top() / ratio), qRound(m.right() / ratio),
                        qRound(m.bottom() / ratio));
    }
    return window_.isVisible() && window_.windowHandle() ? window_.windowHandle()->frameMargins() : QMargins();
}

void FormPlacement::readFrameExtents()
{
    if (frame_) return;
    if (auto m = x11::frameExtents(&window_)) wmExtents_ = *m;
}

QPoint FormPlacement::outerPos() const
{
    // On X11 in the screen's own pixels: under a scaled screen Qt's coordinates cannot name every
    // pixel, and a one-pixel nudge must move one pixel. A layer surface goes where the window's
    // geometry says (its X window is never mapped).
    if (onLayer_) return placedAt();
    if (auto client = x11::clientPosition(&window_))
        return *client - QPoint(wmExtents_.left(), wmExtents_.top());
    return placedAt();
}

QPoint FormPlacement::placedAt() const
{
    const QMargins m = frameMargins();
    return window_.geometry().topLeft() - QPoint(m.left(), m.top());
}

QSize FormPlacement::outerSize() const
{
    const QMargins m = frameMargins();
    return window_.size().grownBy(m);
}

void FormPlacement::setOuterPos(QPoint pos)
{
    if (!onLayer_ && x11::moveClient(&window_, pos + QPoint(wmExtents_.left(), wmExtents_.top()))) return;
    placeAt(pos);
}

void FormPlacement::placeAt(QPoint pos)
{
    // Qt places the client area (its windows have static gravity); the frame goes around it.
    const QMargins m = frameMargins();
    window_.setGeometry(QRect(pos + QPoint(m.left(), m.top()), window_.size()));
}

void FormPlacement::placeForShowing()
{
    FormShowing showing;
    showing.first = !everShown_;
    showing.position = centre_ ? TPosition::poScreenCenter : TPosition::poDesigned;
    const bool centring = showing.first && centre_;
    // The frame that the window manager will add, asked for as the window was made: openbox,
    // xfwm4, mutter and marco have answered by now, unless they were busy (then the window is
    // centred again once it is mapped, see frameExtentsChanged).
    // WMQUIRK(kwin_x11): it answers only once the window is mapped (a wait of 200 ms got nothing),
    // with a 1 x 1 frame at first and the real one later; the window is then centred again as long
    // as nobody has moved it (frameExtentsChanged).
    if (centring) readFrameExtents();
    const QPoint at = placedAt();
    const QSize outer = outerSize();
    showing.outerTopLeft = TPoint{at.x(), at.y()};
    showing.outerWidth = outer.width();
    showing.outerHeight = outer.height();
    QWidget* active = QApplication::activeWindow();
    const QRect workArea = [&] {
        QScreen* screen = screenOf(active ? active : owner_.data());
        showing.activeMonitor = screen ? toTRect(screen->geometry()) : TRect{};
        return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    }();
    showing.activeWorkArea = toTRect(workArea);
    if (QScreen* here = QGuiApplication::screenAt(at + QPoint(1, 1))) showing.formMonitor = toTRect(here->geometry());
    showing.captionHeight = captionBarHeight();
    showing.workAreas = workAreas();

    everShown_ = true;
    if (const std::optional<TPoint> to = PlaceOnShowing(showing)) placeAt(QPoint(to->X, to->Y));
    if (centring) {
        centreArea_ = workArea;
        centredAt_ = window_.geometry().topLeft();
        centredWith_ = wmExtents_;
    }
}

int FormPlacement::captionBarHeight() const
{
    // The own caption under its border; else the window manager's frame above the client area.
    return frame_ ? frame_->captionBarHeight() : frameMargins().top();
}

void FormPlacement::keepOnScreen()
{
    if (!window_.isVisible() || (window_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QPoint at = placedAt();
    const std::optional<TPoint> to = BackOnScreen(TPoint{at.x(), at.y()}, outerSize().width(), captionBarHeight(), workAreas());
    if (to) placeAt(QPoint(to->X, to->Y));
}

void FormPlacement::watchScreens()
{
    // A resolution change, a monitor unplugged or a desktop panel added: the caption bar may be
    // out of reach. Several of these come at once; the check runs once they have.
    auto screensChanged = [this] {
        if (screenCheckQueued_) return;
        screenCheckQueued_ = true;
        QMetaObject::invokeMethod(
            &window_,
            [this] {
                screenCheckQueued_ = false;
                keepOnScreen();
            },
            Qt::QueuedConnection);
    };
    auto watch = [this, screensChanged](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, &window_, screensChanged);
        QObject::connect(screen, &QScreen::availableGeometryChanged, &window_, screensChanged);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, &window_, [watch, screensChanged](QScreen* screen) {
        watch(screen);
        screensChanged();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, &window_, screensChanged);
}

void FormPlacement::mapped()
{
    mapped_ = true;
    frameExtentsChanged();
}

void FormPlacement::frameExtentsChanged()
{
    readFrameExtents();
    // Until the window is mapped its place is the window manager's to settle: while it reparents
    // the window, Qt's geometry is relative to the new frame for a moment (openbox), which would
    // look like a move. The frame announced meanwhile is taken once the window is mapped.
    if (!centredAt_ || !mapped_ || wmExtents_ == centredWith_) return;
    if (window_.geometry().topLeft() != *centredAt_) {
        centredAt_.reset();  // moved since: the place is the user's now
        return;
    }
    placeAt(centredIn(centreArea_));
    centredAt_ = window_.geometry().topLeft();
    centredWith_ = wmExtents_;
}

QPoint FormPlacement::centredIn(const QRect& area) const
{
    const QSize outer = outerSize();
    const TPoint at = CentredIn(toTRect(area), outer.width(), outer.height());
    return QPoint(at.X, at.Y);
}

}  // namespace vcl::qt
