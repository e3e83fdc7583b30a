// Forms: top-level windows, their placement, shape (colour key), stay-on-top and keyboard.
#include "vcl/qt/qt_widgets.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace vcl::qt {

namespace {

std::vector<QPointer<FormWidget>>& pendingShapes()
{
    static std::vector<QPointer<FormWidget>> list;
    return list;
}

Qt::WindowFlags flagsFor(const FormParams& p)
{
    if (p.borderStyle == TBorderStyle::bsSizeToolWin)
        return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
}

// The mnemonic letter of a caption ("&Exit" gives 'E'), or 0.
QChar mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return QChar();
}

QScreen* screenOf(const QWidget* w)
{
    if (w) {
        if (QScreen* s = w->screen()) return s;
    }
    return QGuiApplication::primaryScreen();
}

}  // namespace

void flushPendingShapes()
{
    endOpenPainters();
    auto list = std::move(pendingShapes());
    pendingShapes().clear();
    for (auto& form : list)
        if (form) form->updateShape();
}

FormWidget::FormWidget(TForm& form, const FormParams& params, QWidget* owner)
    : QWidget(owner, flagsFor(params)), form_(form), owner_(owner)
{
    setWindowTitle(toQString(params.caption));
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, params.useSystemColor ? buttonFace() : toQColor(params.color));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(toQFont(params.font));
    keyed_ = params.transparentColor;
    key_ = toQColor(params.transparentColorValue).rgb();
    centre_ = params.position == TPosition::poScreenCenter;
    fixedBorder_ = params.borderStyle != TBorderStyle::bsSizeToolWin;
    resize(params.clientWidth, params.clientHeight);
    lastClientSize_ = size();
    if (fixedBorder_) setMinimumSize(params.clientWidth, params.clientHeight);
    installEventFilter(this);
    // The screen window exists from now on, hidden; the shape applies before the first showing.
    winId();
    x11::frameFunctions(this, !fixedBorder_);
    if (keyed_) updateShape();
}

void FormWidget::shapeChanged()
{
    if (!keyed_ || shapeDirty_) return;
    shapeDirty_ = true;
    pendingShapes().push_back(this);
    if (auto* app = dynamic_cast<Application*>(QCoreApplication::instance())) app->deferFlush();
}

void FormWidget::updateShape()
{
    shapeDirty_ = false;
    QWindow* win = windowHandle();
    if (!keyed_ || !win) return;
    if (palette().color(QPalette::Window).rgb() != key_) {
        if (!win->mask().isEmpty()) win->setMask(QRegion());
        return;
    }
    QRegion region;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisibleTo(this)) continue;
        if (auto* image = dynamic_cast<ImageWidget*>(w)) {
            if (const Bitmap* bmp = image->bitmap()) {
                const QRect area = QRect(QPoint(0, 0), image->size()) & bmp->image().rect();
                if (!area.isEmpty()) region += nonKeyRegion(bmp->image(), area, key_).translated(image->pos());
            }
        } else {
            region += w->geometry();
        }
    }
    region &= rect();
    // An empty region would mean "no mask" and show the whole window: keep one pixel outside.
    if (region.isEmpty()) region = QRegion(-1, -1, 1, 1);
    // The shape goes to the screen window only: a widget mask would also clip every later paint
    // of the window to hundreds of one-pixel-high rectangles, which costs more than the redraw.
    if (region != win->mask()) win->setMask(region);
}

void FormWidget::mouseMovedWithLeft()
{
    if (!moveArmed_) return;
    moveArmed_ = false;
    if (QWindow* win = windowHandle()) win->startSystemMove();
}

bool FormWidget::framed() const
{
    return isVisible() && (mapped_ || !x11::available());
}

QMargins FormWidget::frameMargins() const
{
    if (framed() && windowHandle()) return windowHandle()->frameMargins();
    if (marginsKnown_) return lastMargins_;
    // Not framed yet: the owner's frame is the best guess (the window manager decorates both).
    if (auto* owner = dynamic_cast<FormWidget*>(owner_.data())) {
        if (owner->framed() || owner->marginsKnown_) return owner->frameMargins();
    }
    return {};
}

QPoint FormWidget::outerPos() const
{
    if (framed() && !correctPlacement_) return frameGeometry().topLeft();
    return outerPos_;
}

QSize FormWidget::outerSize() const
{
    const QMargins m = frameMargins();
    return size().grownBy(m);
}

void FormWidget::setOuterPos(QPoint pos)
{
    outerPos_ = pos;
    if (framed() && !correctPlacement_) {
        move(pos);  // once framed, move() places the frame
        return;
    }
    applyClientPos();
}

void FormWidget::applyClientPos()
{
    const QMargins m = frameMargins();
    setGeometry(QRect(outerPos_ + QPoint(m.left(), m.top()), size()));
}

void FormWidget::placeFirstTime()
{
    QWidget* active = QApplication::activeWindow();
    QScreen* screen = screenOf(active ? active : owner_.data());
    centreArea_ = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    outerPos_ = centredIn(centreArea_);
    applyClientPos();
    // The frame is only guessed until the window manager has framed the window.
    correctPlacement_ = x11::available();
}

QPoint FormWidget::centredIn(const QRect& area) const
{
    const QSize outer = outerSize();
    const int left = area.left() + (area.width() - outer.width()) / 2;
    const int top = area.top() + (area.height() - outer.height()) / 2;
    return QPoint(std::max(left, area.left()), std::max(top, area.top()));
}

void FormWidget::showForm()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    if (!everShown_) {
        everShown_ = true;
        if (centre_) placeFirstTime();
    } else {
        // Follow the active window to its monitor, at the same offset from the monitor's corner.
        QWidget* active = QApplication::activeWindow();
        QScreen* here = QGuiApplication::screenAt(outerPos_ + QPoint(1, 1));
        QScreen* there = active ? active->screen() : nullptr;
        if (here && there && here != there) {
            const QRect from = here->geometry(), to = there->geometry();
            const QSize outer = outerSize();
            QPoint p = to.topLeft() + (outerPos_ - from.topLeft());
            p.setX(std::min(p.x(), to.right() + 1 - outer.width()));
            p.setY(std::min(p.y(), to.bottom() + 1 - outer.height()));
            outerPos_ = p;
        }
        applyClientPos();
    }
    show();
    raise();
    activateWindow();
    x11::frameFunctions(this, !fixedBorder_);
}

void FormWidget::hideForm()
{
    if (!isVisible()) return;
    if (framed()) {
        if (!correctPlacement_) outerPos_ = frameGeometry().topLeft();
        lastMargins_ = frameMargins();
        marginsKnown_ = true;
    }
    mapped_ = false;
    hide();
}

void FormWidget::setStayOnTop(bool on)
{
    Qt::WindowFlags f = windowFlags();
    f.setFlag(Qt::WindowStaysOnTopHint, on);
    if (f == windowFlags()) return;
    // Neither setWindowFlags (hides and re-creates) nor QWindow::setFlags alone (a later show may
    // replace the window): change both so that the same screen window stays.
    overrideWindowFlags(f);
    if (QWindow* win = windowHandle()) win->setFlags(f);
    x11::frameFunctions(this, !fixedBorder_);
}

void FormWidget::afterMapped()
{
    if (!isVisible()) return;
    mapped_ = true;
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    lastMargins_ = m;
    marginsKnown_ = true;
    if (owner_) x11::skipTaskbar(this);
    x11::frameFunctions(this, !fixedBorder_);
    if (correctPlacement_) {
        correctPlacement_ = false;
        outerPos_ = centredIn(centreArea_);
        if (frameGeometry().topLeft() != outerPos_) move(outerPos_);
    }
}

void FormWidget::closeEvent(QCloseEvent* event)
{
    // Accepting would destroy the screen window; the form decides what closing means.
    event->ignore();
    form_.NativeCloseRequested();
}

void FormWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (size() == lastClientSize_) return;
    lastClientSize_ = size();
    shapeChanged();
    form_.NativeResized();
}

void FormWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (framed() && !correctPlacement_) outerPos_ = frameGeometry().topLeft();
}

bool FormWidget::nativeEvent(const QByteArray& type, void* message, qintptr* result)
{
    if (x11::isMapNotify(type, message, windowHandle() ? windowHandle()->winId() : 0))
        QMetaObject::invokeMethod(this, [this] { afterMapped(); }, Qt::QueuedConnection);
    return QWidget::nativeEvent(type, message, result);
}

bool FormWidget::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !focusWidget()) {
        // The first control of the keyboard order that can take the focus.
        for (auto& w : tabOrder_) {
            if (w && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::ActiveWindowFocusReason);
                break;
            }
        }
    }
    return QWidget::event(event);
}

QAbstractButton* FormWidget::buttonFor(QChar letter) const
{
    if (letter.isNull()) return nullptr;
    for (auto* b : findChildren<QAbstractButton*>()) {
        if (b->window() == this && b->isEnabled() && b->isVisibleTo(this) && mnemonic(b->text()) == letter.toUpper())
            return b;
    }
    return nullptr;
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        // Alt+letter: click at once (Qt's own mnemonic clicks 100 ms later).
        if (auto* b = qobject_cast<QAbstractButton*>(watched); b && b->isEnabled()) {
            b->click();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* focus = qobject_cast<QAbstractButton*>(focusWidget());
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if (focus && focus == watched && mods == Qt::NoModifier) {
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QPushButton*>(focus)) {
                focus->click();
                return true;
            }
            // On a control that takes no typed text a bare letter works as Alt+letter.
            const QString text = key->text();
            if (text.size() == 1 && text[0].isLetterOrNumber()) {
                if (QAbstractButton* b = buttonFor(text[0])) {
                    b->click();
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormWidget::setTabOrder(const std::vector<QWidget*>& order)
{
    tabOrder_.clear();
    for (QWidget* w : order) {
        if (!w || dynamic_cast<PanelWidget*>(w)) continue;  // panels are no tab stops
        w->setFocusPolicy(Qt::StrongFocus);
        tabOrder_.push_back(w);
    }
    for (std::size_t i = 1; i < tabOrder_.size(); ++i) QWidget::setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
}

void FormWidget::watch(QWidget* control) { control->installEventFilter(this); }

// ---- NativeForm ----

NativeFormImpl::NativeFormImpl(TForm& form, const FormParams& params)
    : Control(new FormWidget(form, params, params.owner ? widgetOf(params.owner) : nullptr))
{
}

void NativeFormImpl::setText(const std::string& utf8)
{
    if (w()) w()->setWindowTitle(toQString(utf8));
}

void NativeFormImpl::setCursor(TCursor cursor)
{
    if (w()) w()->setCursor(cursor == TCursor::crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void NativeFormImpl::setBounds(int left, int top, int width, int height)
{
    if (!w()) return;
    const QMargins m = w()->frameMargins();
    w()->resize(std::max(0, width - m.left() - m.right()), std::max(0, height - m.top() - m.bottom()));
    w()->setOuterPos(QPoint(left, top));
}

void NativeFormImpl::setVisible(bool visible) { visible ? show() : hide(); }
void NativeFormImpl::show() { if (w()) w()->showForm(); }
void NativeFormImpl::hide() { if (w()) w()->hideForm(); }
bool NativeFormImpl::isShown() const { return w() && w()->isVisible(); }
int NativeFormImpl::outerLeft() const { return w() ? w()->outerPos().x() : 0; }
int NativeFormImpl::outerTop() const { return w() ? w()->outerPos().y() : 0; }
void NativeFormImpl::setOuterPos(int left, int top) { if (w()) w()->setOuterPos(QPoint(left, top)); }
int NativeFormImpl::outerWidth() const { return w() ? w()->outerSize().width() : 0; }
int NativeFormImpl::outerHeight() const { return w() ? w()->outerSize().height() : 0; }
int NativeFormImpl::clientWidth() const { return w() ? w()->width() : 0; }
int NativeFormImpl::clientHeight() const { return w() ? w()->height() : 0; }
void NativeFormImpl::setStayOnTop(bool stayOnTop) { if (w()) w()->setStayOnTop(stayOnTop); }

void NativeFormImpl::setTabOrder(const std::vector<NativeControl*>& order)
{
    if (!w()) return;
    std::vector<QWidget*> widgets;
    for (NativeControl* c : order) widgets.push_back(widgetOf(c));
    w()->setTabOrder(widgets);
}

void NativeFormImpl::startSystemMove() { if (w()) w()->armSystemMove(); }

}  // namespace vcl::qt
