// The standard controls and the image control.
#include "vcl/qt/qt_widgets.h"

#include "vcl/keyboard.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>

namespace vcl::qt {

namespace {

TShiftState shiftOf(const QMouseEvent* e, bool dbl)
{
    TShiftState s = 0;
    const auto mods = e->modifiers();
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    const auto buttons = e->buttons();
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    if (dbl) s |= ssDouble;
    return s;
}

// A caption as the control shows it.
QString shownText(const QString& caption)
{
    return toQString(WithoutMnemonicMarks(caption.toStdString()));
}

// The whole pixels that a line of text takes: its advance rounded up (an unhinted advance rounded
// to the nearest pixel can fall one short, and the last letter is then cut).
QSize lineSize(const QFont& font, const QString& text)
{
    const QFontMetricsF fm(font);
    return QSize(std::max(qCeil(fm.horizontalAdvance(text)), 1), qCeil(fm.height()));
}

bool fitsIn(const QFont& font, const QString& text, const QRect& area)
{
    if (text.isEmpty()) return true;
    const QSize needed = lineSize(font, text);
    return needed.width() <= area.width() && needed.height() <= area.height();
}

class QtLabel final : public QtControl<NativeLabel, QLabel> {
public:
    explicit QtLabel(QLabel* l) : QtControl(l)
    {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);  // the form's pointer shows over labels
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setContentsMargins(0, 0, 0, 0);
        l->setMargin(0);
        l->setIndent(0);
        l->setTextFormat(Qt::PlainText);
    }
    void setAutoSize(bool autoSize) override
    {
        autoSize_ = autoSize;
        fit();
        refit();
    }
    void setWordWrap(bool wordWrap) override
    {
        if (w()) w()->setWordWrap(wordWrap);
        fit();
        refit();
    }
    void setCursor(TCursor) override {}
    void setBounds(int left, int top, int width, int height) override
    {
        designed_ = QSize(width, height);
        QtControl::setBounds(left, top, width, height);
        fit();
    }

protected:
    void applyText(const QString& s) override
    {
        if (!w()) return;
        w()->setText(s);
        fit();
    }
    void fontApplied() override { fit(); }

    // The label's box overlaps no other control and stays inside the window; a wrapped label
    // keeps the number of lines of its layout.
    bool textFits(const QFont& font) const override
    {
        QLabel* l = w();
        if (!l || !l->parentWidget()) return true;
        const QRect box(l->pos(), autoSize_ ? sizeFor(font) : designed_);
        if (l->wordWrap() && linesAt(QFontMetrics(font), box.width()) > layoutLines()) return false;
        if (!autoSize_ && !l->wordWrap() && !fitsIn(font, l->text(), box)) return false;
        return clearOfOthers(box);
    }
    // An auto-sized label has its size already: only where it lies is left to see (at each redraw
    // for the angle labels, so without measuring the text again).
    bool textFitsAsShown() const override
    {
        QLabel* l = w();
        if (!l) return true;
        if (!autoSize_ || l->wordWrap()) return textFits(l->font());
        return clearOfOthers(l->geometry());
    }

private:
    bool clearOfOthers(const QRect& box) const
    {
        QWidget* form = w()->parentWidget();
        if (!form) return true;
        if (!form->rect().contains(box)) return false;
        for (QObject* child : form->children()) {
            auto* other = qobject_cast<QWidget*>(child);
            if (other && other != w() && !other->isWindow() && !other->isHidden() && other->geometry().intersects(box))
                return false;
        }
        return true;
    }
    // The layouts' heights are those of Tahoma, whose line is its pixel size plus two.
    int layoutLines() const
    {
        const int line = (layoutFont().Height < 0 ? -layoutFont().Height : 11) + 2;
        return std::max(1, (designed_.height() + 1) / line);
    }
    int linesAt(const QFontMetrics& fm, int width) const
    {
        const int height = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, w()->text()).height();
        return std::max(1, qRound(double(height) / fm.lineSpacing()));
    }
    // An auto-sized label grows and shrinks with its text (a wrapped one only in height). A
    // wrapped one keeps its layout's number of lines when a slightly wider label allows it: the
    // font may be a few pixels wider than the one the layout was made with.
    QSize sizeFor(const QFont& font) const
    {
        const QString text = w()->text();
        if (!w()->wordWrap()) return lineSize(font, text);
        const QFontMetrics fm(font);
        int width = std::max(designed_.width(), 1);
        while (linesAt(fm, width) > layoutLines() && width < designed_.width() * 115 / 100) ++width;
        if (linesAt(fm, width) > layoutLines()) width = std::max(designed_.width(), 1);
        const int height = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
        return QSize(width, std::max(height, fm.height()));
    }
    void fit()
    {
        QLabel* l = w();
        if (!l || !autoSize_ || designed_.isEmpty()) return;
        l->resize(sizeFor(l->font()));
    }
    bool autoSize_ = true;
    QSize designed_;
};

class QtButton final : public QtControl<NativeButton, QPushButton> {
public:
    QtButton(TButton& button, QPushButton* b) : QtControl(b)
    {
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, [&button] { button.NativeClick(); });
    }

protected:
    void applyText(const QString& s) override
    {
        if (w()) w()->setText(s);
    }
    // Inside the frame, where the style puts the caption.
    bool textFits(const QFont& font) const override
    {
        QPushButton* b = w();
        if (!b) return true;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect area = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        return fitsIn(font, shownText(b->text()), area);
    }
};

class QtCheckBox final : public QtControl<NativeCheckBox, QCheckBox> {
public:
    QtCheckBox(TCheckBox& box, QCheckBox* c) : QtControl(c)
    {
        QObject::connect(c, &QCheckBox::clicked, [&box](bool checked) { box.NativeClick(checked); });
    }
    void setChecked(bool checked) override
    {
        if (!w()) return;
        QSignalBlocker block(w());
        w()->setChecked(checked);
    }

protected:
    void applyText(const QString& s) override
    {
        if (w()) w()->setText(s);
    }
    // Beside the box, where the style puts the caption.
    bool textFits(const QFont& font) const override
    {
        QCheckBox* c = w();
        if (!c) return true;
        QStyleOptionButton option;
        option.initFrom(c);
        option.text = c->text();
        const QRect area = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, c);
        return fitsIn(font, shownText(c->text()), area);
    }
};

class QtScrollBar final : public QtControl<NativeScrollBar, ScrollBarWidget> {
public:
    QtScrollBar(TScrollBar& bar, ScrollBarWidget* s) : QtControl(s)
    {
        // Only what the user does is reported; the position it leads to is the slider position.
        QObject::connect(s, &QAbstractSlider::actionTriggered, [&bar, s](int) { bar.NativeScroll(s->sliderPosition()); });
    }
    void setParams(int min, int max, int smallChange, int largeChange, int) override
    {
        if (!w()) return;
        QSignalBlocker block(w());
        w()->setRange(min, max);
        w()->setSingleStep(smallChange);
        w()->setPageStep(largeChange);
    }
    void setPosition(int position) override
    {
        if (!w()) return;
        QSignalBlocker block(w());
        w()->setValue(position);
    }
};

class QtComboBox final : public QtControl<NativeComboBox, QComboBox> {
public:
    QtComboBox(TComboBox& box, QComboBox* c) : QtControl(c)
    {
        c->setEditable(false);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
        QObject::connect(c, &QComboBox::activated, [&box](int index) { box.NativeSelect(index); });
    }
    void setItems(const std::vector<std::string>& items) override
    {
        if (!w()) return;
        {
            QSignalBlocker block(w());
            w()->clear();
            for (const auto& item : items) w()->addItem(toQString(item));
            w()->setCurrentIndex(-1);
        }
        refit();
    }
    void setItemIndex(int index) override
    {
        if (!w()) return;
        QSignalBlocker block(w());
        w()->setCurrentIndex(index);
    }
    void setDropDownCount(int count) override
    {
        if (w()) w()->setMaxVisibleItems(std::max(count, 1));
    }

protected:
    // Every item, in the field beside the arrow (the style leaves a pixel on each side).
    bool textFits(const QFont& font) const override
    {
        QComboBox* c = w();
        if (!c) return true;
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.editable = false;
        option.frame = true;
        const QRect area = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c)
                               .adjusted(1, 0, -1, 0);
        for (int i = 0; i < c->count(); ++i)
            if (!fitsIn(font, c->itemText(i), area)) return false;
        return true;
    }
};

class QtPanel final : public QtControl<NativePanel, PanelWidget> {
public:
    using QtControl::QtControl;
    void setColor(TColor color) override
    {
        if (w()) w()->setFace(toQColor(color));
    }

protected:
    void applyText(const QString& s) override
    {
        if (w()) w()->setCaption(s);
    }
    // Inside the bevel.
    bool textFits(const QFont& font) const override
    {
        return !w() || fitsIn(font, w()->caption(), w()->rect().adjusted(1, 1, -1, -1));
    }
};

class QtImage final : public QtControl<NativeImage, ImageWidget> {
public:
    using QtControl::QtControl;
    void setBitmap(NativeBitmap* bitmap) override
    {
        if (!w()) return;
        w()->setBitmap(dynamic_cast<QtBitmap*>(bitmap));
        bitmapChanged();
    }
    void bitmapChanged() override
    {
        if (!w()) return;
        w()->update();
        w()->form()->shapeChanged();
    }
    // A graphic control: the form's pointer shows over it unless it has one of its own.
    void setCursor(TCursor cursor) override
    {
        if (!w()) return;
        if (cursor == TCursor::crDefault)
            w()->unsetCursor();
        else
            w()->setCursor(Qt::PointingHandCursor);
    }
};

template <class W>
W* watched(W* w, FormWidget* parent)
{
    parent->watch(w);
    w->setCursor(Qt::ArrowCursor);
    return w;
}

}  // namespace

// ---- widgets ----

ScrollBarWidget::ScrollBarWidget(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

QRect ScrollBarWidget::partRect(QStyle::SubControl part) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
}

void ScrollBarWidget::keyPressEvent(QKeyEvent* e)
{
    // Left and Up lower, Right and Down raise, Page Up lowers and Page Down raises.
    SliderAction action = SliderNoAction;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: action = SliderSingleStepSub; break;
    case Qt::Key_Right:
    case Qt::Key_Down: action = SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = SliderPageStepSub; break;
    case Qt::Key_PageDown: action = SliderPageStepAdd; break;
    case Qt::Key_Home: action = SliderToMinimum; break;
    case Qt::Key_End: action = SliderToMaximum; break;
    default: QScrollBar::keyPressEvent(e); return;
    }
    triggerAction(action);
    e->accept();
}

void ScrollBarWidget::paintEvent(QPaintEvent* e)
{
    QScrollBar::paintEvent(e);
    // Fusion marks no focused scroll bar: the outline that it draws round the other focused
    // controls. Whatever gave the bar the focus (a click too), the arrow keys turn its line, so
    // the mark shows whenever it has the focus.
    if (!hasFocus()) return;
    QPainter p(this);
    p.setPen(focusMark(palette().color(QPalette::Window)));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

PanelWidget::PanelWidget(TPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {}

void PanelWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, face_);
    // Raised bevel of one pixel.
    const PanelBevel bevel = panelBevel();
    p.setPen(bevel.light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bevel.shadow);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(r.adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void PanelWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) pressed_ = true;
}

void PanelWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    const bool click = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click) panel_.NativeClick();
}

void PanelWidget::enterEvent(QEnterEvent*)
{
    if (!isEnabled() || inside_) return;
    inside_ = true;
    panel_.NativeMouseEnter();
}

void PanelWidget::leaveEvent(QEvent*)
{
    if (!inside_) return;
    inside_ = false;
    if (isEnabled()) panel_.NativeMouseLeave();
}

void PanelWidget::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange && !isEnabled()) inside_ = false;
    QWidget::changeEvent(e);
}

ImageWidget::ImageWidget(TImage& image, FormWidget* form) : QWidget(form->clientArea()), image_(image), form_(form)
{
    // The control paints every pixel itself, so that Qt does not first paint the form's
    // background beneath it at every change of the picture.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void ImageWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    QRect covered;
    if (bitmap_) {
        const QImage& image = bitmap_->image();
        p.drawImage(0, 0, image);
        covered = image.rect();
    }
    // Where the bitmap does not reach, the window's background shows, as beneath a transparent control.
    const QRegion rest = event->region() - covered;
    const QBrush background = form_->palette().brush(QPalette::Window);
    for (const QRect& r : rest) p.fillRect(r, background);
}

void ImageWidget::mousePressEvent(QMouseEvent* e)
{
    TMouseButton b;
    switch (e->button()) {
    case Qt::LeftButton: b = TMouseButton::mbLeft; break;
    case Qt::RightButton: b = TMouseButton::mbRight; break;
    case Qt::MiddleButton: b = TMouseButton::mbMiddle; break;
    default: return;
    }
    const QPoint pos = e->position().toPoint();
    form_->mover().notePress(e);
    image_.NativeMouseDown(b, shiftOf(e, e->type() == QEvent::MouseButtonDblClick), pos.x(), pos.y());
}

void ImageWidget::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void ImageWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton) form_->mover().movedWithLeft(e->globalPosition());
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) form_->mover().release();
}

void ImageWidget::resizeEvent(QResizeEvent*) { form_->shapeChanged(); }
void ImageWidget::moveEvent(QMoveEvent*) { form_->shapeChanged(); }

// ---- factories ----

namespace {

// Controls live in the client area of their form's window.
QWidget* clientOf(NativeForm& parent)
{
    return static_cast<QtForm&>(parent).w()->clientArea();
}

FormWidget* formOf(NativeForm& parent)
{
    return static_cast<QtForm&>(parent).w();
}

}  // namespace

std::unique_ptr<NativeLabel> QtWidgetset::createLabel(TLabel& label, NativeForm& parent)
{
    return WithProperties(std::make_unique<QtLabel>(new QLabel(clientOf(parent))), label);
}

std::unique_ptr<NativeButton> QtWidgetset::createButton(TButton& button, NativeForm& parent)
{
    return WithProperties(
        std::make_unique<QtButton>(button, watched(new QPushButton(clientOf(parent)), formOf(parent))), button);
}

std::unique_ptr<NativeCheckBox> QtWidgetset::createCheckBox(TCheckBox& box, NativeForm& parent)
{
    return WithProperties(
        std::make_unique<QtCheckBox>(box, watched(new QCheckBox(clientOf(parent)), formOf(parent))), box);
}

std::unique_ptr<NativeScrollBar> QtWidgetset::createScrollBar(TScrollBar& bar, NativeForm& parent)
{
    return WithProperties(
        std::make_unique<QtScrollBar>(bar, watched(new ScrollBarWidget(clientOf(parent)), formOf(parent))), bar);
}

void ComboBoxWidget::showPopup()
{
    if (!plainItems_) {
        setItemDelegate(new QStyledItemDelegate(this));
        plainItems_ = true;
    }
    QComboBox::showPopup();
}

std::unique_ptr<NativeComboBox> QtWidgetset::createComboBox(TComboBox& box, NativeForm& parent)
{
    return WithProperties(
        std::make_unique<QtComboBox>(box, watched(new ComboBoxWidget(clientOf(parent)), formOf(parent))), box);
}

std::unique_ptr<NativePanel> QtWidgetset::createPanel(TPanel& panel, NativeForm& parent)
{
    auto* w = new PanelWidget(panel, clientOf(parent));
    w->setFocusPolicy(Qt::NoFocus);
    w->setCursor(Qt::ArrowCursor);
    return WithProperties(std::make_unique<QtPanel>(w), panel);
}

std::unique_ptr<NativeImage> QtWidgetset::createImage(TImage& image, NativeForm& parent)
{
    auto* w = new ImageWidget(image, formOf(parent));
    formOf(parent)->shapeChanged();
    return WithProperties(std::make_unique<QtImage>(w), image);
}

}  // namespace vcl::qt
