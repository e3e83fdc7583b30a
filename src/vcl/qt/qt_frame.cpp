// The overlay's own frame: its caption with the close box, its sizing border, and the moves and
// resizes that a press on them starts.
#include "vcl/qt/qt_widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace vcl::qt {

QRect FormWidget::clientRect() const
{
    if (!ownFrame_) return rect();
    const int top = BorderWidth + captionHeight_;
    return QRect(BorderWidth, top, std::max(0, width() - 2 * BorderWidth), std::max(0, height() - top - BorderWidth));
}

QRect FormWidget::captionRect() const
{
    if (!ownFrame_) return {};
    return QRect(BorderWidth, BorderWidth, std::max(0, width() - 2 * BorderWidth), captionHeight_);
}

QRect FormWidget::closeBoxRect() const
{
    const QRect caption = captionRect();
    if (caption.isEmpty()) return {};
    const int side = captionHeight_ - 4;
    return QRect(caption.right() - 1 - side, caption.top() + 2, side, side);
}

FormWidget::FrameHit FormWidget::frameHitAt(QPoint p) const
{
    if (!ownFrame_ || !rect().contains(p)) return FrameHit::None;
    const bool left = p.x() < BorderWidth, right = p.x() >= width() - BorderWidth;
    const bool top = p.y() < BorderWidth, bottom = p.y() >= height() - BorderWidth;
    if (left || right || top || bottom) {
        // Along the border, the stretch next to a corner sizes both ways.
        const bool nearLeft = p.x() < CornerLength, nearRight = p.x() >= width() - CornerLength;
        const bool nearTop = p.y() < CornerLength, nearBottom = p.y() >= height() - CornerLength;
        if ((top || left) && nearTop && nearLeft) return FrameHit::TopLeft;
        if ((top || right) && nearTop && nearRight) return FrameHit::TopRight;
        if ((bottom || left) && nearBottom && nearLeft) return FrameHit::BottomLeft;
        if ((bottom || right) && nearBottom && nearRight) return FrameHit::BottomRight;
        return left ? FrameHit::Left : right ? FrameHit::Right : top ? FrameHit::Top : FrameHit::Bottom;
    }
    if (closeBoxRect().contains(p)) return FrameHit::CloseBox;
    if (captionRect().contains(p)) return FrameHit::Caption;
    return FrameHit::None;
}

void FormWidget::notePress(const QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressGlobal_ = event->globalPosition();
    // Without the native press (off X11) from Qt's position, which a scaled screen may round.
    if (!nativePress_) pressRoot_ = x11::toScreenPixels(this, event->globalPosition());
    nativePress_ = false;
}

void FormWidget::mouseMovedWithLeft(QPointF global)
{
    if (ownMove_) return followPointer(global);
    const FrameHit what = armed_;
    armed_ = FrameHit::None;
    if (what == FrameHit::None) return;
    startMoveOrResize(what);
    if (ownMove_) followPointer(global);
}

void FormWidget::startMoveOrResize(FrameHit what)
{
    using x11::MoveResize;
    MoveResize direction = MoveResize::Move;
    Qt::Edges edges;
    switch (what) {
    case FrameHit::TopLeft: direction = MoveResize::TopLeft; edges = Qt::TopEdge | Qt::LeftEdge; break;
    case FrameHit::Top: direction = MoveResize::Top; edges = Qt::TopEdge; break;
    case FrameHit::TopRight: direction = MoveResize::TopRight; edges = Qt::TopEdge | Qt::RightEdge; break;
    case FrameHit::Right: direction = MoveResize::Right; edges = Qt::RightEdge; break;
    case FrameHit::BottomRight: direction = MoveResize::BottomRight; edges = Qt::BottomEdge | Qt::RightEdge; break;
    case FrameHit::Bottom: direction = MoveResize::Bottom; edges = Qt::BottomEdge; break;
    case FrameHit::BottomLeft: direction = MoveResize::BottomLeft; edges = Qt::BottomEdge | Qt::LeftEdge; break;
    case FrameHit::Left: direction = MoveResize::Left; edges = Qt::LeftEdge; break;
    default: break;
    }
    // On X11 the window manager is asked with the press position as the anchor, so that the
    // window follows the pointer from the press on; elsewhere Qt's own request.
    if (x11::available()) {
        if (x11::startMoveResize(this, pressRoot_, direction)) return;
    } else if (QWindow* win = windowHandle()) {
        if (direction == MoveResize::Move ? win->startSystemMove() : win->startSystemResize(edges)) return;
    }
    // Nobody moves windows (no window manager runs): the program follows the pointer itself, for
    // as long as the press's grab of the pointer lasts.
    ownMove_ = OwnMove{what, geometry()};
}

void FormWidget::followPointer(QPointF global)
{
    const QPoint d = (global - pressGlobal_).toPoint();
    const QRect start = ownMove_->start;
    const FrameHit what = ownMove_->what;
    if (what == FrameHit::Caption) return setGeometry(start.translated(d));
    // The edges that the press took follow the pointer; the others stay, and no edge passes the
    // smallest size.
    const bool left = what == FrameHit::Left || what == FrameHit::TopLeft || what == FrameHit::BottomLeft;
    const bool right = what == FrameHit::Right || what == FrameHit::TopRight || what == FrameHit::BottomRight;
    const bool top = what == FrameHit::Top || what == FrameHit::TopLeft || what == FrameHit::TopRight;
    const bool bottom = what == FrameHit::Bottom || what == FrameHit::BottomLeft || what == FrameHit::BottomRight;
    const QSize least = minimumSize();
    QRect r = start;
    if (left) r.setLeft(std::min(start.left() + d.x(), start.right() + 1 - least.width()));
    if (right) r.setRight(std::max(start.right() + d.x(), start.left() + least.width() - 1));
    if (top) r.setTop(std::min(start.top() + d.y(), start.bottom() + 1 - least.height()));
    if (bottom) r.setBottom(std::max(start.bottom() + d.y(), start.top() + least.height() - 1));
    setGeometry(r);
}

void FormWidget::paintEvent(QPaintEvent* event)
{
    if (!ownFrame_) return QWidget::paintEvent(event);
    // A plain frame in the platform's colours: the border in the button face with a darker
    // outline, the caption in the palette's title colours of the active or inactive state.
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QPalette& pal = QApplication::palette();
    const bool active = isActiveWindow();
    const QColor face = buttonFace();
    const QColor outline = pal.color(QPalette::Active, QPalette::Shadow);
    QColor title = active ? pal.color(QPalette::Active, QPalette::Highlight) : face.darker(112);
    QColor titleText = active ? pal.color(QPalette::Active, QPalette::HighlightedText)
                              : pal.color(QPalette::Disabled, QPalette::WindowText);
    const QRegion frame = QRegion(rect()) - QRegion(clientRect());
    for (const QRect& r : frame) p.fillRect(r, face);
    p.setPen(outline);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect caption = captionRect();
    p.fillRect(caption, title);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const QRect box = closeBoxRect();
    if (hover_ == FrameHit::CloseBox || pressedOn_ == FrameHit::CloseBox) {
        p.fillRect(box, pressedOn_ == FrameHit::CloseBox && hover_ == FrameHit::CloseBox ? title.darker(130)
                                                                                          : title.lighter(125));
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(titleText, 1.6));
    const QRectF cross = QRectF(box).adjusted(box.width() * 0.3, box.height() * 0.3, -box.width() * 0.3,
                                              -box.height() * 0.3);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
    p.setRenderHint(QPainter::Antialiasing, false);

    p.setFont(QApplication::font());
    p.setPen(titleText);
    const QRect textArea = caption.adjusted(4, 0, -(box.width() + 6), 0);
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, textArea.width()));
}

void FormWidget::setFrameCursor(FrameHit hit)
{
    switch (hit) {
    case FrameHit::Left:
    case FrameHit::Right: setCursor(Qt::SizeHorCursor); break;
    case FrameHit::Top:
    case FrameHit::Bottom: setCursor(Qt::SizeVerCursor); break;
    case FrameHit::TopLeft:
    case FrameHit::BottomRight: setCursor(Qt::SizeFDiagCursor); break;
    case FrameHit::TopRight:
    case FrameHit::BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

void FormWidget::mousePressEvent(QMouseEvent* event)
{
    if (!ownFrame_ || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const FrameHit hit = frameHitAt(event->position().toPoint());
    notePress(event);
    pressedOn_ = hit;
    if (hit == FrameHit::CloseBox) {
        update(closeBoxRect());
    } else if (hit != FrameHit::None) {
        // The move or resize starts at the first motion: a click alone changes nothing.
        armed_ = hit;
        activateWindow();
    }
}

void FormWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!ownFrame_) return QWidget::mouseMoveEvent(event);
    const FrameHit hit = frameHitAt(event->position().toPoint());
    if ((event->buttons() & Qt::LeftButton) && (armed_ != FrameHit::None || ownMove_)) {
        mouseMovedWithLeft(event->globalPosition());
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) setFrameCursor(hit);
    if ((hit == FrameHit::CloseBox) != (hover_ == FrameHit::CloseBox)) update(closeBoxRect());
    hover_ = hit;
}

void FormWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!ownFrame_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    disarmSystemMove();
    const bool onCloseBox = pressedOn_ == FrameHit::CloseBox && frameHitAt(event->position().toPoint()) == FrameHit::CloseBox;
    pressedOn_ = FrameHit::None;
    update(closeBoxRect());
    // The close box acts as the window manager's: a close request, which the form answers.
    if (onCloseBox) close();
}

void FormWidget::keyPressEvent(QKeyEvent* event)
{
    // Alt+F4 closes the focused window; a window manager that let the key through to this
    // window left it to the window, which acts as its own frame's close box.
    if (ownFrame_ && event->key() == Qt::Key_F4 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        form_.NativeCloseRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (hover_ == FrameHit::CloseBox) update(closeBoxRect());
    hover_ = FrameHit::None;
}

void FormWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (ownFrame_ && event->type() == QEvent::ActivationChange) update(captionRect());
}

}  // namespace vcl::qt
