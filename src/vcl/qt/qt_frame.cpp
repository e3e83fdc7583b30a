// Moving and sizing a window from a press (WindowMover), and the overlay's own frame: its caption
// with the close box and its sizing border (OwnFrame).
#include "vcl/qt/qt_widgets.h"

#include "vcl/smallest_size.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace vcl::qt {

// Where a press starts a move or a resize: the window manager's direction, the window's edges
// that follow the pointer (none for a move), and the pointer shape over it.
struct Grip {
    x11::MoveResize direction;
    Qt::Edges edges;
    Qt::CursorShape cursor;
};

namespace {

using x11::MoveResize;

constexpr Grip CaptionGrip{MoveResize::Move, {}, Qt::ArrowCursor};

// The own frame's edges and corners.
constexpr Grip EdgeGrips[] = {
    {MoveResize::TopLeft, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
    {MoveResize::Top, Qt::TopEdge, Qt::SizeVerCursor},
    {MoveResize::TopRight, Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
    {MoveResize::Right, Qt::RightEdge, Qt::SizeHorCursor},
    {MoveResize::BottomRight, Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
    {MoveResize::Bottom, Qt::BottomEdge, Qt::SizeVerCursor},
    {MoveResize::BottomLeft, Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
    {MoveResize::Left, Qt::LeftEdge, Qt::SizeHorCursor},
};

const Grip& gripOf(Qt::Edges edges)
{
    return *std::find_if(std::begin(EdgeGrips), std::end(EdgeGrips), [&](const Grip& g) { return g.edges == edges; });
}

}  // namespace

// ---- WindowMover ----

void WindowMover::armMove() { armed_ = &CaptionGrip; }

void WindowMover::notePress(const QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressGlobal_ = event->globalPosition();
    // Without the native press (off X11) from Qt's position, which a scaled screen may round.
    if (!nativePress_) pressRoot_ = x11::toScreenPixels(&window_, event->globalPosition());
    nativePress_ = false;
}

void WindowMover::noteNativePress(QPoint root)
{
    pressRoot_ = root;
    nativePress_ = true;
}

void WindowMover::movedWithLeft(QPointF global)
{
    if (ownMove_) return followPointer(global);
    const Grip* grip = armed_;
    armed_ = nullptr;
    if (!grip) return;
    start(*grip);
    if (ownMove_) followPointer(global);
}

void WindowMover::release()
{
    armed_ = nullptr;
    ownMove_.reset();
}

void WindowMover::start(const Grip& grip)
{
    // On X11 the window manager is asked with the press position as the anchor, so that the
    // window follows the pointer from the press on; elsewhere Qt's own request.
    if (itself_) {
        // No window manager moves a layer surface.
    } else if (x11::available()) {
        if (x11::startMoveResize(&window_, pressRoot_, grip.direction)) return;
    } else if (QWindow* win = window_.windowHandle()) {
        if (grip.edges ? win->startSystemResize(grip.edges) : win->startSystemMove()) return;
    }
    // Nobody else moves the window (no window manager runs, or it is a layer surface): the program
    // follows the pointer itself, for as long as the press lasts.
    ownMove_ = OwnMove{grip.edges, window_.geometry()};
}

void WindowMover::followPointer(QPointF global)
{
    const QPoint d = (global - pressGlobal_).toPoint();
    const QRect start = ownMove_->start;
    const Qt::Edges edges = ownMove_->edges;
    if (!edges) return window_.setGeometry(start.translated(d));
    // The edges that the press took follow the pointer; the others stay, and no edge passes the
    // smallest size.
    const QSize least = window_.minimumSize();
    QRect r = start;
    if (edges & Qt::LeftEdge) r.setLeft(std::min(start.left() + d.x(), start.right() + 1 - least.width()));
    if (edges & Qt::RightEdge) r.setRight(std::max(start.right() + d.x(), start.left() + least.width() - 1));
    if (edges & Qt::TopEdge) r.setTop(std::min(start.top() + d.y(), start.bottom() + 1 - least.height()));
    if (edges & Qt::BottomEdge) r.setBottom(std::max(start.bottom() + d.y(), start.top() + least.height() - 1));
    window_.setGeometry(r);
}

// ---- OwnFrame ----

OwnFrame::OwnFrame(QWidget& window, WindowMover& mover, QRgb key)
    : QObject(&window), window_(window), mover_(mover), key_(key),
      // As low as a tool window's caption, in the application font.
      captionHeight_(std::max(18, QFontMetrics(QApplication::font()).height() + 6))
{
    // WMQUIRK(mutter, marco): a 32-bit window, else mutter shadows the whole undecorated window
    // (under the see-through pixels too) and marco the whole rectangle.
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setMouseTracking(true);  // the sizing pointers follow the pointer over the border
    // WMQUIRK(openbox, xfwm4, mutter): a frameless window has no size limits of its own; they let
    // a resize shrink it to 1 x 1.
    const TSize least = SmallestToolWindow(captionHeight_, BorderWidth);
    window.setMinimumSize(least.Width, least.Height);
    window.installEventFilter(this);
}

QSize OwnFrame::sizeFor(QSize client) const
{
    return client + QSize(2 * BorderWidth, captionHeight_ + 2 * BorderWidth);
}

QRect OwnFrame::clientRect() const
{
    const int top = captionBarHeight();
    return QRect(BorderWidth, top, std::max(0, window_.width() - 2 * BorderWidth),
                 std::max(0, window_.height() - top - BorderWidth));
}

QRect OwnFrame::captionRect() const
{
    return QRect(BorderWidth, BorderWidth, std::max(0, window_.width() - 2 * BorderWidth), captionHeight_);
}

QRect OwnFrame::closeBoxRect() const
{
    const QRect caption = captionRect();
    if (caption.isEmpty()) return {};
    const int side = captionHeight_ - 4;
    return QRect(caption.right() - 1 - side, caption.top() + 2, side, side);
}

OwnFrame::Hit OwnFrame::hitAt(QPoint p) const
{
    const int width = window_.width(), height = window_.height();
    if (!window_.rect().contains(p)) return {};
    const bool left = p.x() < BorderWidth, right = p.x() >= width - BorderWidth;
    const bool top = p.y() < BorderWidth, bottom = p.y() >= height - BorderWidth;
    if (left || right || top || bottom) {
        // Along the border, the stretch next to a corner sizes both ways.
        const bool nearLeft = p.x() < CornerLength, nearRight = p.x() >= width - CornerLength;
        const bool nearTop = p.y() < CornerLength, nearBottom = p.y() >= height - CornerLength;
        Qt::Edges edges;
        if ((top || left) && nearTop && nearLeft)
            edges = Qt::TopEdge | Qt::LeftEdge;
        else if ((top || right) && nearTop && nearRight)
            edges = Qt::TopEdge | Qt::RightEdge;
        else if ((bottom || left) && nearBottom && nearLeft)
            edges = Qt::BottomEdge | Qt::LeftEdge;
        else if ((bottom || right) && nearBottom && nearRight)
            edges = Qt::BottomEdge | Qt::RightEdge;
        else
            edges = left ? Qt::LeftEdge : right ? Qt::RightEdge : top ? Qt::TopEdge : Qt::BottomEdge;
        return {false, &gripOf(edges)};
    }
    if (closeBoxRect().contains(p)) return {true, nullptr};
    if (captionRect().contains(p)) return {false, &CaptionGrip};
    return {};
}

bool OwnFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window_) return false;
    switch (event->type()) {
    case QEvent::Paint: paint(); return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return pressed(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove: moved(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseButtonRelease: return released(static_cast<QMouseEvent*>(event));
    case QEvent::KeyPress: {
        // WMQUIRK(mutter): it lets Alt+F4 through to a window without its frame, leaving the close
        // to the window, which acts as its own frame's close box.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F4 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
        window_.close();
        return true;
    }
    case QEvent::Leave:
        if (hoverOnCloseBox_) window_.update(closeBoxRect());
        hoverOnCloseBox_ = false;
        return false;
    case QEvent::ActivationChange: window_.update(captionRect()); return false;
    default: return false;
    }
}

void OwnFrame::paint()
{
    // A plain frame in the desktop's colours: the border in the button face with a darker
    // outline, the caption in the colours of the active or inactive state.
    QPainter p(&window_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const FrameColours colours = frameColours(window_.isActiveWindow(), key_);
    const QRect whole = window_.rect();
    const QRegion frame = QRegion(whole) - QRegion(clientRect());
    for (const QRect& r : frame) p.fillRect(r, colours.border);
    p.setPen(colours.outline);
    p.drawRect(whole.adjusted(0, 0, -1, -1));
    const QRect caption = captionRect();
    p.fillRect(caption, colours.caption);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const QRect box = closeBoxRect();
    QColor cross = colours.text;
    if (hoverOnCloseBox_ || pressedOnCloseBox_) {
        const bool pressed = pressedOnCloseBox_ && hoverOnCloseBox_;
        p.fillRect(box, pressed ? colours.pressedBox : colours.hotBox);
        cross = pressed ? colours.pressedCross : colours.hotCross;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(cross, 1.6));
    const QRectF arms = QRectF(box).adjusted(box.width() * 0.3, box.height() * 0.3, -box.width() * 0.3,
                                             -box.height() * 0.3);
    p.drawLine(arms.topLeft(), arms.bottomRight());
    p.drawLine(arms.topRight(), arms.bottomLeft());
    p.setRenderHint(QPainter::Antialiasing, false);

    p.setFont(QApplication::font());
    p.setPen(colours.text);
    const QRect textArea = caption.adjusted(4, 0, -(box.width() + 6), 0);
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(window_.windowTitle(), Qt::ElideRight, textArea.width()));
}

bool OwnFrame::pressed(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return false;
    const Hit hit = hitAt(event->position().toPoint());
    mover_.notePress(event);
    pressedOnCloseBox_ = hit.closeBox;
    if (hit.closeBox) {
        window_.update(closeBoxRect());
    } else if (hit.grip) {
        // The move or resize starts at the first motion: a click alone changes nothing.
        mover_.arm(*hit.grip);
        // A window that Qt does not map (a layer surface) gets the keyboard from the compositor.
        if (!window_.testAttribute(Qt::WA_DontShowOnScreen)) window_.activateWindow();
    }
    return true;
}

void OwnFrame::moved(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position().toPoint());
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (leftHeld && mover_.busy()) return mover_.movedWithLeft(event->globalPosition());
    if (!leftHeld) window_.setCursor(hit.grip ? hit.grip->cursor : Qt::ArrowCursor);
    if (hit.closeBox != hoverOnCloseBox_) window_.update(closeBoxRect());
    hoverOnCloseBox_ = hit.closeBox;
}

bool OwnFrame::released(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return false;
    mover_.release();
    const bool onCloseBox = pressedOnCloseBox_ && hitAt(event->position().toPoint()).closeBox;
    pressedOnCloseBox_ = false;
    window_.update(closeBoxRect());
    // The close box acts as the window manager's: a close request, which the form answers.
    if (onCloseBox) window_.close();
    return true;
}

}  // namespace vcl::qt
