// Forms: top-level windows, their shape (colour key), stay-on-top and keyboard. Their place is in
// qt_placement.cpp, the overlay's own frame in qt_frame.cpp.
#include "vcl/qt/qt_widgets.h"

#include "vcl/keyboard.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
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
    // WMQUIRK(openbox, xfwm4, kwin_x11, mutter, marco): the sizeable tool window draws its own
    // caption and border (OwnFrame). Under a window manager's frame a shaped window lost its frame
    // (kwin_x11, xfwm4) or its side borders (openbox), caught the presses on its see-through
    // pixels (mutter) or was shadowed whole (marco).
    if (p.borderStyle == TBorderStyle::bsSizeToolWin) return Qt::Tool | Qt::FramelessWindowHint;
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
}

// A key press in the words of the form's keyboard rules.
KeyPress keyPressOf(const QKeyEvent* key)
{
    KeyPress press;
    press.alt = key->modifiers() & Qt::AltModifier;
    press.ctrl = key->modifiers() & Qt::ControlModifier;
    // The letter of the key itself: with Alt held the text may be empty or another character.
    const QString text = key->text();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        press.key = KeyPress::Key::Enter;
    } else if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
        press.key = KeyPress::Key::Character;
        press.character = U'A' + char32_t(key->key() - Qt::Key_A);
    } else if (text.size() == 1) {
        press.key = KeyPress::Key::Character;
        press.character = text[0].unicode();
    }
    return press;
}

FocusKind focusKindOf(const QAbstractButton* focus)
{
    if (qobject_cast<const QPushButton*>(focus)) return FocusKind::PushButton;
    if (qobject_cast<const QCheckBox*>(focus)) return FocusKind::CheckBox;
    return FocusKind::Other;
}

}  // namespace

void flushPendingShapes()
{
    endOpenPainters();
    auto list = std::move(pendingShapes());
    pendingShapes().clear();
    for (auto& form : list)
        if (form) form->pictureWithShape();
}

void FormWidget::pictureWithShape()
{
    updateShape();
    // On X11 the overlay's picture goes right behind its new shape, ahead of the other windows'
    // repaints: with the picture one repaint later, the screen showed the new shape over the old
    // pixels in between (under openbox 119 of 146 steps read so, now none; bench/torn_pictures).
    // The repaint that Qt would make later then finds nothing left to paint.
    if (frame_ && !shapeFirst_ && isVisible() && x11::available()) repaint();
}

bool ShapeBeforePicture::needed() { return neededUnder(x11::throughXwayland(), x11::mutterVersion()); }

bool ShapeBeforePicture::neededUnder(bool throughXwayland, const std::optional<std::string>& mutterVersion)
{
    if (!throughXwayland) return false;
    // Not known yet: as under the mutter that needs it.
    if (!mutterVersion) return true;
    // Only mutter takes the pointer region from the picture: under KWin a click through the grey
    // goes by the rectangle (5.27) or the input shape (6), whatever the pictures do.
    if (mutterVersion->empty()) return false;
    // mutter 48 takes the pointer region from the X shape alone (every click reached without).
    return std::atoi(mutterVersion->c_str()) < 48;
}

ShapeBeforePicture::ShapeBeforePicture(QWidget& window, std::function<void()> reshape)
    : window_(window), reshape_(std::move(reshape))
{
    // How long a new shape goes ahead of its picture. Nothing tells when mutter has read the
    // shape (it answers no request about a mapped window that would); 25 ms and 50 ms each lost
    // about one click in fifty on a loaded machine, and the picture after a rest made up for it.
    pictureDue_.setSingleShot(true);
    pictureDue_.setInterval(50);
    QObject::connect(&pictureDue_, &QTimer::timeout, &window_,
                     [this] { QCoreApplication::postEvent(&window_, new QEvent(QEvent::UpdateRequest)); });
    rest_.setSingleShot(true);
    rest_.setInterval(100);
    QObject::connect(&rest_, &QTimer::timeout, &window_, [this] {
        settling_ = true;
        window_.update(QRect(1, 0, 1, 1));  // a pixel always in the shape: one outside it makes no picture
    });
}

bool ShapeBeforePicture::holdsBack()
{
    if (!shapeAhead_) {
        notched_ = !notched_;
        reshape_();
        shapeAhead_ = true;
        pictureDue_.start();
        return true;
    }
    shapeAhead_ = false;
    if (!settling_) rest_.start();
    settling_ = false;
    return false;
}

FormWidget::FormWidget(TForm& form, const FormParams& params, QWidget* owner)
    : QWidget(owner, flagsFor(params)), form_(form), owner_(owner), keyed_(params.transparentColor),
      key_(toQColor(params.transparentColorValue).rgb()),
      frame_(params.borderStyle == TBorderStyle::bsSizeToolWin ? new OwnFrame(*this, mover_, key_) : nullptr),
      placement_(*this, owner, params.position == TPosition::poScreenCenter, frame_)
{
    setWindowTitle(toQString(params.caption));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The system's face comes from the application's palette, which follows the desktop.
    QPalette pal = palette();
    if (!params.useSystemColor) pal.setColor(QPalette::Window, toQColor(params.color));
    setPalette(pal);
    setFont(toQFont(params.font));
    if (frame_) {
        client_ = new QWidget(this);
        client_->setAutoFillBackground(true);
        client_->setPalette(pal);
        resize(frame_->sizeFor(QSize(params.clientWidth, params.clientHeight)));
        client_->setGeometry(frame_->clientRect());
    } else {
        setAutoFillBackground(true);
        client_ = this;
        resize(params.clientWidth, params.clientHeight);
        setMinimumSize(params.clientWidth, params.clientHeight);
    }
    lastClientSize_ = client_->size();
    installEventFilter(this);
    // The screen window exists from now on, hidden; the shape applies before the first showing.
    // create, not winId: winId marks the window native, and Qt then makes every sibling of a
    // window that has a parent native too (the overlay's parent is the control panel: thirty
    // X windows, each made and repainted on its own).
    create();
    if (frame_) {
        x11::ownFrameHints(this);
    } else {
        x11::frameFunctions(this);
        // The window manager answers while the controls are made, and the first showing, which
        // needs the frame to centre the window, then reads it without waiting.
        if (params.position == TPosition::poScreenCenter) x11::requestFrameExtents(this);
    }
    if (keyed_) updateShape();
}

void FormWidget::shapeChanged()
{
    if (!keyed_ || shapeDirty_) return;
    shapeDirty_ = true;
    pendingShapes().push_back(this);
    if (auto* app = dynamic_cast<QtApplication*>(QCoreApplication::instance())) app->deferFlush();
}

void FormWidget::updateShape()
{
    shapeDirty_ = false;
    QWindow* win = windowHandle();
    if (!keyed_ || !win) return;
    // The layer surface takes its input region with its next picture.
    if (layer_) return layer_->pictureChanged();
    if (palette().color(QPalette::Window).rgb() != key_) {
        if (!win->mask().isEmpty()) {
            win->setMask(QRegion());
            x11::inputShapeAsBounding(this, false);
        }
        return;
    }
    std::vector<QRect> shape = shapeRects();
    // An empty region would mean "no mask" and show the whole window: keep one pixel outside.
    if (shape.empty()) shape.emplace_back(-1, -1, 1, 1);
    const QRegion current = win->mask();
    if (std::equal(shape.begin(), shape.end(), current.begin(), current.end())) return;
    // The shape goes to the screen window only: a widget mask would also clip every later paint
    // of the window to hundreds of one-pixel-high rectangles, which costs more than the redraw.
    win->setMask(regionOf(shape));
    x11::inputShapeAsBounding(this, true);
}

std::vector<QRect> FormWidget::shapeRects() const
{
    if (palette().color(QPalette::Window).rgb() != key_) return {rect()};
    // The own caption and border always show; of the client area, what its controls show.
    std::vector<QRect> rects;
    if (frame_) {
        const QRect c = frame_->clientRect();
        const int notch = shapeFirst_ ? shapeFirst_->notch() : 0;
        rects = {QRect(notch, 0, width() - notch, notch), QRect(0, notch, width(), c.top() - notch),
                 QRect(0, c.top(), c.left(), c.height()),
                 QRect(c.right() + 1, c.top(), width() - c.right() - 1, c.height()),
                 QRect(0, c.bottom() + 1, width(), height() - c.bottom() - 1)};
    }
    const QPoint offset = client_->mapTo(this, QPoint(0, 0));
    std::vector<RowRuns> images;
    images.reserve(std::size_t(client_->children().size()));
    std::vector<PlacedRuns> placed;
    for (QObject* child : client_->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisibleTo(this)) continue;
        if (auto* image = dynamic_cast<ImageWidget*>(w)) {
            if (const QtBitmap* bmp = image->bitmap()) {
                images.emplace_back();
                bmp->nonKeyRuns(QRect(QPoint(0, 0), image->size()), key_, images.back());
                placed.push_back(PlacedRuns{&images.back(), offset + image->pos()});
            }
        } else {
            rects.push_back(w->geometry().translated(offset));
        }
    }
    return unitedRects(rects, placed, rect());
}

void FormWidget::tryLayer()
{
    layer_ = LayerOverlay::tryFor(*this, [this] { return regionOf(shapeRects()); });
    if (!layer_) return;
    mover_.moveItself(true);
    placement_.setOnLayer(true);
    layer_->setStayOnTop(stayOnTop_);
    layer_->onFault = [this](const std::string& why) {
        // Once the fault's own handling has returned: it runs inside the layer's code.
        QMetaObject::invokeMethod(this, [this, why] { leaveLayer(why); }, Qt::QueuedConnection);
    };
}

void FormWidget::leaveLayer(const std::string& why)
{
    qWarning("Trevasc: the overlay shows as an X11 window from now on: %s", why.c_str());
    const bool shown = isVisible();
    layer_.reset();
    mover_.moveItself(false);
    placement_.setOnLayer(false);
    if (!shown) return updateShape();
    // Shown to Qt but never mapped: hidden and shown again, now mapped, at the same place (Qt
    // keeps the geometry).
    hide();
    updateShape();
    show();
    raise();
    activateWindow();
}

void FormWidget::showForm()
{
    // WMQUIRK(kwin_x11, marco): they minimise an owned window on its own; the window is then iconic
    // and Qt takes it for hidden, and its show would not bring it back.
    x11::deiconify(this);
    if (isVisible() && layer_) return;
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // Decided at the first showing: by then the window manager that says whether it is needed
    // runs (under Xwayland started on demand it may not, as the program starts).
    if (!placement_.shownBefore() && keyed_ && frame_) tryLayer();
    if (!placement_.shownBefore() && keyed_ && frame_ && !layer_ && ShapeBeforePicture::needed())
        shapeFirst_ = std::make_unique<ShapeBeforePicture>(*this, [this] { updateShape(); });
    placement_.placeForShowing();
    show();
    // A layer surface lies above the windows already, and it takes the keyboard when clicked:
    // asking the window manager to activate the X window, which is not mapped, would only take
    // the focus from the control panel.
    if (layer_) return;
    raise();
    activateWindow();
    if (!frame_) x11::frameFunctions(this);
}

void FormWidget::hideForm()
{
    if (isVisible()) hide();
}

void FormWidget::setStayOnTop(bool on)
{
    if (on == stayOnTop_) return;
    stayOnTop_ = on;
    if (layer_) layer_->setStayOnTop(on);
    if (x11::available()) {
        // On X11 the window manager's state alone: Qt's flag would replace the X window at the
        // next showing (and with it the pointer shapes and the shape).
        // WMQUIRK(xfwm4): an owned window that it mapped while its owner was above the others,
        // and that leaves the above state after its owner, stays on the screen from then on when
        // the owner is minimised (no property of either window differs from when it is hidden).
        // Leaving first, it is hidden with its owner.
        if (!on && isVisible())
            for (QObject* child : children()) {
                auto* owned = dynamic_cast<FormWidget*>(child);  // findChildren needs Q_OBJECT
                if (owned && owned->stayOnTop_ && owned->isVisible()) x11::requestState(owned, true, false);
            }
        if (isVisible())
            x11::requestState(this, owner_ != nullptr, on);
        else
            x11::writeStateBeforeMap(this, owner_ != nullptr, on);
        return;
    }
    // Elsewhere Qt's flag, on the widget and its screen window alike so that neither re-creates it.
    Qt::WindowFlags f = windowFlags();
    f.setFlag(Qt::WindowStaysOnTopHint, on);
    overrideWindowFlags(f);
    if (QWindow* win = windowHandle()) win->setFlags(f);
}

void FormWidget::afterMapped()
{
    if (!isVisible()) return;
    placement_.mapped();
    if (!frame_) x11::frameFunctions(this);
    if (shapeFirst_) shapeFirst_->windowRests();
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
    if (frame_) client_->setGeometry(frame_->clientRect());
    shapeChanged();  // the own frame's part of the shape follows the window's size too
    if (client_->size() == lastClientSize_) return;
    lastClientSize_ = client_->size();
    form_.NativeResized();
}

void FormWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (shapeFirst_) shapeFirst_->windowRests();
}

void FormWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Before Qt maps the window, so that no taskbar shows it even for a moment.
    x11::writeStateBeforeMap(this, owner_ != nullptr, stayOnTop_);
}

bool FormWidget::nativeEvent(const QByteArray& type, void* message, qintptr* result)
{
    const WId id = windowHandle() ? windowHandle()->winId() : 0;
    if (x11::isMapNotify(type, message, id))
        QMetaObject::invokeMethod(this, [this] { afterMapped(); }, Qt::QueuedConnection);
    if (x11::isFrameExtentsChange(type, message, id))
        QMetaObject::invokeMethod(this, [this] { placement_.frameExtentsChanged(); }, Qt::QueuedConnection);
    // WMQUIRK(kwin_x11, mutter, marco): they put a window in the full-screen state on request
    // (kwin_x11 in the maximised one too), whatever its hints say; a tool window has neither.
    if (frame_ && x11::isStateChange(type, message, id))
        QMetaObject::invokeMethod(this, [this] { x11::leaveMaximised(this); }, Qt::QueuedConnection);
    // The press exactly as the X server saw it, in screen pixels: the anchor of a move it starts.
    if (QPoint root; x11::isLeftPress(type, message, id, root)) mover_.noteNativePress(root);
    return QWidget::nativeEvent(type, message, result);
}

bool FormWidget::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest && shapeFirst_ && shapeFirst_->holdsBack()) return true;
    if (event->type() == QEvent::WindowActivate && !focusWidget()) {
        std::vector<bool> canTakeFocus;
        for (auto& w : tabOrder_)
            canTakeFocus.push_back(w && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus));
        if (const int first = FocusOnActivation(-1, canTakeFocus); first >= 0)
            tabOrder_[std::size_t(first)]->setFocus(Qt::ActiveWindowFocusReason);
    }
    return QWidget::event(event);
}

QAbstractButton* FormWidget::buttonFor(char32_t mnemonic) const
{
    for (auto* b : findChildren<QAbstractButton*>()) {
        if (b->window() == this && b->isEnabled() && b->isVisibleTo(this) && MnemonicOf(b->text().toStdString()) == mnemonic)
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
        auto* focus = qobject_cast<QAbstractButton*>(focusWidget());
        if (focus && focus == watched) {
            const KeyDecision decision = DecideKey(keyPressOf(static_cast<QKeyEvent*>(event)), focusKindOf(focus));
            QAbstractButton* target = nullptr;
            if (decision.action == KeyDecision::Action::ClickFocused) target = focus;
            if (decision.action == KeyDecision::Action::ClickMnemonic) target = buttonFor(decision.mnemonic);
            if (target) {
                target->click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormWidget::setTabOrder(const std::vector<QWidget*>& order)
{
    tabOrder_.clear();
    for (QWidget* w : order) {
        if (!w) continue;
        w->setFocusPolicy(Qt::StrongFocus);
        tabOrder_.push_back(w);
    }
    for (std::size_t i = 1; i < tabOrder_.size(); ++i) QWidget::setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
}

void FormWidget::watch(QWidget* control) { control->installEventFilter(this); }

// ---- NativeForm ----

std::unique_ptr<NativeForm> QtWidgetset::createForm(TForm& form, const FormParams& params)
{
    return std::make_unique<QtForm>(form, params);
}

QtForm::QtForm(TForm& form, const FormParams& params)
    : QtControl(new FormWidget(form, params, params.owner ? widgetOf(params.owner) : nullptr))
{
}

void QtForm::setText(const std::string& utf8)
{
    if (w()) w()->setWindowTitle(toQString(utf8));
}

void QtForm::setCursor(TCursor cursor)
{
    // The form's pointer shows over its client area; the own frame shows the sizing pointers.
    if (w()) w()->clientArea()->setCursor(cursor == TCursor::crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void QtForm::setBounds(int left, int top, int width, int height)
{
    if (!w()) return;
    const QMargins m = w()->placement().frameMargins();
    w()->resize(std::max(0, width - m.left() - m.right()), std::max(0, height - m.top() - m.bottom()));
    w()->placement().setOuterPos(QPoint(left, top));
}

void QtForm::setVisible(bool visible) { visible ? show() : hide(); }
void QtForm::show() { if (w()) w()->showForm(); }
void QtForm::hide() { if (w()) w()->hideForm(); }
bool QtForm::isShown() const { return w() && w()->isVisible(); }
int QtForm::outerLeft() const { return w() ? w()->placement().outerPos().x() : 0; }
int QtForm::outerTop() const { return w() ? w()->placement().outerPos().y() : 0; }
void QtForm::setOuterPos(int left, int top) { if (w()) w()->placement().setOuterPos(QPoint(left, top)); }
int QtForm::outerWidth() const { return w() ? w()->placement().outerSize().width() : 0; }
int QtForm::outerHeight() const { return w() ? w()->placement().outerSize().height() : 0; }
int QtForm::clientWidth() const { return w() ? w()->clientArea()->width() : 0; }
int QtForm::clientHeight() const { return w() ? w()->clientArea()->height() : 0; }
void QtForm::setStayOnTop(bool stayOnTop) { if (w()) w()->setStayOnTop(stayOnTop); }

void QtForm::setTabOrder(const std::vector<NativeControl*>& order)
{
    if (!w()) return;
    std::vector<QWidget*> widgets;
    for (NativeControl* c : order) widgets.push_back(widgetOf(c));
    w()->setTabOrder(widgets);
}

void QtForm::startSystemMove() { if (w()) w()->mover().armMove(); }

}  // namespace vcl::qt
