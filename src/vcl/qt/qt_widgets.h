// The Qt objects behind the native controls and forms of the component library.
#pragma once

#include "vcl/qt/qt_internal.h"
#include "vcl/qt/qt_layer.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QScrollBar>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <functional>
#include <memory>

#include <vector>

namespace vcl::qt {

class FormWidget;
class ImageWidget;

// A native control whose text must fit inside it (FormFonts).
class FittedText {
public:
    virtual ~FittedText() = default;
    // Whether the text fits inside the control with its layout font `shrink` pixels smaller.
    virtual bool fitsAt(int shrink) const = 0;
    // Whether the text fits as the control shows it now.
    virtual bool fitsAsShown() const = 0;
    virtual void applyShrink(int shrink) = 0;
};

// One font size for every text of a window: the layout's, or as many pixels less as it takes
// for each text to fit inside its control (a stand-in for Tahoma is often wider). A child of
// the window. While the window is hidden (as while its layout is read) the fitting waits for
// its showing.
class FormFonts final : public QObject {
public:
    static FormFonts* of(QWidget* form);
    void add(FittedText* text);
    void remove(FittedText* text);
    // After a change of a font, a place or the items: the largest size at which all texts fit.
    void refit();
    // After a change of one text (the angle labels change at each redraw): a full refit only
    // when it no longer fits at the present size.
    void textChanged(const FittedText* text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FormFonts(QWidget* form);
    void fitNow();
    QWidget* form_;
    std::vector<FittedText*> texts_;
    int shrink_ = 0;
    bool fitting_ = false;
    bool due_ = false;
};

// Common part of every native control: a QWidget that this object deletes unless its parent
// window went first.
template <class Base, class W>
class QtControl : public Base, public QtHandle, public FittedText {
public:
    explicit QtControl(W* w) : w_(w) {}
    ~QtControl() override
    {
        if (fonts_) fonts_->remove(this);
        delete w_.data();
    }
    QWidget* widget() const override { return w_.data(); }
    W* w() const { return w_.data(); }

    void setBounds(int left, int top, int width, int height) override
    {
        if (w_) w_->setGeometry(left, top, width, height);
        refit();
    }
    void setEnabled(bool enabled) override
    {
        if (w_) w_->setEnabled(enabled);
    }
    void setVisible(bool visible) override
    {
        if (w_) w_->setVisible(visible);
        refit();
    }
    void setFont(const TFont& font) override
    {
        if (!w_) return;
        font_ = font;
        // A text colour of its own for an enabled control only: a disabled one keeps the greyed
        // text of the palette's disabled group. The system's text colour is left to the
        // application's palette, which follows the desktop.
        QPalette pal;
        if (!font.UseSystemColor)
            for (const auto group : {QPalette::Active, QPalette::Inactive})
                for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                    pal.setColor(group, role, toQColor(font.Color));
        w_->setPalette(pal);
        if (!fonts_ && !w_->isWindow() && w_->parentWidget()) {
            fonts_ = FormFonts::of(w_->parentWidget());
            fonts_->add(this);
        }
        if (fonts_) {
            fonts_->refit();
        } else {
            w_->setFont(toQFont(font));
        }
    }
    // Windowed controls show their own pointer, the arrow unless told otherwise.
    void setCursor(TCursor cursor) override
    {
        if (w_) w_->setCursor(cursor == TCursor::crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    void setText(const std::string& utf8) override
    {
        applyText(toQString(utf8));
        if (fonts_) fonts_->textChanged(this);
    }

    bool fitsAt(int shrink) const final { return !w_ || textFits(toQFont(font_, shrink)); }
    bool fitsAsShown() const final { return !w_ || textFitsAsShown(); }
    void applyShrink(int shrink) final
    {
        if (!w_) return;
        const QFont font = toQFont(font_, shrink);
        if (w_->font() == font) return;
        w_->setFont(font);
        fontApplied();
    }

protected:
    virtual void applyText(const QString&) {}
    // Whether the control's text fits inside it in `font`; controls without text always fit.
    virtual bool textFits(const QFont&) const { return true; }
    virtual bool textFitsAsShown() const { return textFits(w_->font()); }
    virtual void fontApplied() {}
    const TFont& layoutFont() const { return font_; }
    void refit()
    {
        if (fonts_) fonts_->refit();
    }

private:
    QPointer<W> w_;
    TFont font_;
    QPointer<FormFonts> fonts_;
};

struct Grip;

// Moves or sizes a window from a press of the left button: by the window manager's interactive
// move or resize, anchored at the press, where one runs; else by the program itself, the window
// following the pointer while the press's grab lasts.
class WindowMover {
public:
    explicit WindowMover(QWidget& window) : window_(window) {}
    // The next motion with the left button held moves the window, or sizes it by `grip`.
    void armMove();
    void arm(const Grip& grip) { armed_ = &grip; }
    // A press of the left button in the window: where a move that it starts is anchored. On X11
    // the native press, in screen pixels, comes first.
    void notePress(const QMouseEvent* event);
    void noteNativePress(QPoint root);
    // A motion with the left button held, the pointer at `global`: starts the armed move or
    // resize, or follows the pointer with the program's own.
    void movedWithLeft(QPointF global);
    // The left button is up: nothing armed, and the program's own move or resize is over.
    void release();
    // Whether a motion with the left button held is the mover's.
    bool busy() const { return armed_ || ownMove_; }
    // The program moves and sizes the window itself (a layer surface, which no window manager
    // moves), or leaves it to the window manager again.
    void moveItself(bool itself) { itself_ = itself; }

private:
    void start(const Grip& grip);
    void followPointer(QPointF global);

    QWidget& window_;
    const Grip* armed_ = nullptr;
    // Where the left button went down, in screen pixels (the window manager's anchor) and in
    // Qt's; whether the screen pixels came from the native press.
    QPoint pressRoot_;
    QPointF pressGlobal_;
    bool nativePress_ = false;
    bool itself_ = false;
    // A move or resize that the program makes itself, where no window manager does it: the edges
    // that follow the pointer (none for a move), and the window's place and size at the press.
    struct OwnMove {
        Qt::Edges edges;
        QRect start;
    };
    std::optional<OwnMove> ownMove_;
};

// The frame that a sizeable tool window (the overlay) draws itself, with the window manager's
// turned off: a caption bar with the title and a close box, inside a sizing border. It paints
// the window's frame and answers the presses on it (watching the window's events); its grips
// start the window's mover.
class OwnFrame final : public QObject {
public:
    // Sets the window up for it: see-through background, pointer tracking, smallest size.
    OwnFrame(QWidget& window, WindowMover& mover, QRgb key);
    static constexpr int BorderWidth = 4;
    static constexpr int CornerLength = 16;
    int captionHeight() const { return captionHeight_; }
    // The strip above the client area: the border and the caption.
    int captionBarHeight() const { return BorderWidth + captionHeight_; }
    // Where the client area lies inside the frame, and the window's size around a client size.
    QRect clientRect() const;
    QSize sizeFor(QSize client) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a point of the window is: the close box, a grip (the caption, an edge or a corner),
    // or neither.
    struct Hit {
        bool closeBox = false;
        const Grip* grip = nullptr;
    };
    Hit hitAt(QPoint pos) const;
    QRect captionRect() const;
    QRect closeBoxRect() const;
    void paint();
    bool pressed(QMouseEvent* event);
    void moved(QMouseEvent* event);
    bool released(QMouseEvent* event);

    QWidget& window_;
    WindowMover& mover_;
    QRgb key_;
    int captionHeight_;
    bool pressedOnCloseBox_ = false;
    bool hoverOnCloseBox_ = false;
};

// WMQUIRK(GNOME Shell on Wayland, mutter before 48): mutter 43 takes an Xwayland window's shape
// for the pointer only from a picture that follows a change of the shape; any other new picture
// (a repaint, the window moved) gives the pointer the whole window, holes included, and a click
// through the grey went to the overlay instead of a native Wayland program beneath
// (docs/wayland.md). So each picture of a shaped window comes with a shape that differs by one
// corner pixel from the last, and goes a moment later, once mutter has read the shape; and once
// the window rests after a change, a mapping or a move, one more picture with its own shape
// follows, for a shape read too late. mutter 48 takes the pointer region from the shape alone,
// and no other compositor from the pictures: there each picture goes at once.
class ShapeBeforePicture {
public:
    // Whether the program runs where this is needed, from what the X server tells.
    static bool needed();
    // The same from what was read: whether the program runs through Xwayland, and the version
    // mutter announces (empty under another window manager, none while none runs).
    static bool neededUnder(bool throughXwayland, const std::optional<std::string>& mutterVersion);
    // `reshape` gives the window its shape again, `notch()` included.
    ShapeBeforePicture(QWidget& window, std::function<void()> reshape);
    // How much of the outer top-left pixel to leave out of the shape: 0 or 1.
    int notch() const { return notched_ ? 1 : 0; }
    // At the window's update request: true while the picture waits for its new shape.
    bool holdsBack();
    void windowRests() { rest_.start(); }

private:
    QWidget& window_;
    std::function<void()> reshape_;
    bool notched_ = false;
    bool shapeAhead_ = false;  // the shape for the coming picture is given
    bool settling_ = false;    // the picture after a rest is on its way
    QTimer pictureDue_;        // the picture, once the compositor has read the shape
    QTimer rest_;              // a picture once the window rests
};

// A top-level window: its placement, shape (colour key), stacking and keyboard. A sizeable tool
// window (the overlay) carries a frame of its own (OwnFrame); its shape is then the frame and the
// non-key pixels, so that every window manager shows it and routes input to it alike. Every other
// form keeps the window manager's frame.
// Where a top-level window is and goes: its outer place as the forms see it (on X11 in the
// screen's own pixels, the window manager's frame included), its place at each showing
// (PlaceOnShowing), back within reach when the screens change while it is shown, and the window
// manager's frame around it as last announced.
class FormPlacement final {
public:
    // `frame`: the window's own frame, or none where the window manager draws one.
    FormPlacement(QWidget& window, QWidget* owner, bool centre, const OwnFrame* frame);

    QPoint outerPos() const;
    void setOuterPos(QPoint pos);
    QSize outerSize() const;
    // Frame sizes that the window manager adds, in Qt's pixels (none around a window with a
    // frame of its own).
    QMargins frameMargins() const;
    // Centres the window at its first showing, or takes it to the active monitor, and brings
    // its caption bar back within reach (PlaceOnShowing).
    void placeForShowing();
    bool shownBefore() const { return everShown_; }
    // The window shows as a layer surface (LayerOverlay): its place is its geometry, in the
    // layout's pixels, which are the screen's.
    void setOnLayer(bool onLayer) { onLayer_ = onLayer; }
    // The window manager announced a new frame, or mapped the window: a window centred at its
    // first showing by another frame, which nobody has moved since, is centred again by its new
    // outer size.
    void frameExtentsChanged();
    void mapped();

private:
    // While shown: brings the caption bar back within reach after the screens changed.
    void keepOnScreen();
    void watchScreens();
    // The height of the strip at the outer top that the window is dragged by, in Qt's pixels.
    int captionBarHeight() const;
    QPoint centredIn(const QRect& area) const;
    // Where the window is and goes, outer position in Qt's (possibly scaled) pixels, as screens
    // and work areas are given.
    QPoint placedAt() const;
    void placeAt(QPoint pos);
    void readFrameExtents();

    QWidget& window_;
    QPointer<QWidget> owner_;
    const OwnFrame* frame_;
    bool centre_;
    bool everShown_ = false;
    bool onLayer_ = false;
    bool screenCheckQueued_ = false;
    // The window manager's frame, in screen pixels, as it last announced it.
    QMargins wmExtents_;
    // Where the first showing centred the window, in which work area and by which frame, while
    // nobody has moved it since.
    QRect centreArea_;
    std::optional<QPoint> centredAt_;
    QMargins centredWith_;  // the frame it was centred by
    bool mapped_ = false;
};

class FormWidget final : public QWidget {
public:
    FormWidget(TForm& form, const FormParams& params, QWidget* owner);

    // Where the controls live: the area inside the own frame, or the window itself.
    QWidget* clientArea() const { return client_; }
    // The own frame, or none.
    const OwnFrame* ownFrame() const { return frame_; }
    WindowMover& mover() { return mover_; }
    // The window shape follows the pixels: recomputed once the running event has been handled.
    void shapeChanged();
    // The new shape, and on X11 the overlay's picture at once behind it.
    void pictureWithShape();
    void updateShape();
    // Whether the window shows as a layer surface of the compositor, not as an X11 window.
    bool onLayer() const { return layer_ != nullptr; }

    FormPlacement& placement() { return placement_; }
    const FormPlacement& placement() const { return placement_; }
    void showForm();
    void hideForm();
    void setStayOnTop(bool on);
    void setTabOrder(const std::vector<QWidget*>& order);
    // Keyboard handling of the form (mnemonics, Enter on buttons) for one of its controls.
    void watch(QWidget* control);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void afterMapped();
    // The parts of the window that show and take the pointer: the own frame and whatever the
    // controls show (the colour key left out).
    std::vector<QRect> shapeRects() const;
    // The overlay as a layer surface where it is to be one (decided at the first showing), and
    // back to the X11 window at the same place when the compositor fails it.
    void tryLayer();
    void leaveLayer(const std::string& why);
    // The enabled, visible button or check box of this window with that mnemonic.
    QAbstractButton* buttonFor(char32_t mnemonic) const;

    TForm& form_;
    QPointer<QWidget> owner_;
    QWidget* client_ = nullptr;
    WindowMover mover_{*this};
    bool keyed_;
    QRgb key_;
    OwnFrame* frame_;  // a child of the window
    FormPlacement placement_;
    bool shapeDirty_ = false;
    bool stayOnTop_ = false;
    std::unique_ptr<ShapeBeforePicture> shapeFirst_;  // a shaped overlay under Xwayland
    std::unique_ptr<LayerOverlay> layer_;
    QSize lastClientSize_;
    std::vector<QPointer<QWidget>> tabOrder_;
};

class QtForm final : public QtControl<NativeForm, FormWidget> {
public:
    QtForm(TForm& form, const FormParams& params);
    void setText(const std::string& utf8) override;
    void setCursor(TCursor cursor) override;
    void setBounds(int left, int top, int width, int height) override;
    void setVisible(bool visible) override;
    void show() override;
    void hide() override;
    bool isShown() const override;
    int outerLeft() const override;
    int outerTop() const override;
    void setOuterPos(int left, int top) override;
    int outerWidth() const override;
    int outerHeight() const override;
    int clientWidth() const override;
    int clientHeight() const override;
    void setStayOnTop(bool stayOnTop) override;
    void setTabOrder(const std::vector<NativeControl*>& order) override;
    void startSystemMove() override;
};

// The bitmap of an image control: 32-bit pixels with the unused byte kept at 0xff.
// The strokes of one event share one painter (opening one costs more than a short line); it is
// ended when the event has been handled, and before anything else reads, copies or resizes the
// pixels.
class QtBitmap final : public NativeBitmap {
public:
    QtBitmap(int width, int height);
    ~QtBitmap() override;
    QtBitmap(const QtBitmap&) = delete;
    QtBitmap& operator=(const QtBitmap&) = delete;
    void setSize(int width, int height) override;
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    void fillRect(const TRect& rect, TColor color) override;
    void line(int x0, int y0, int x1, int y1, TColor color, int penWidth) override;
    TColor pixel(int x, int y) const override;
    const QImage& image() const
    {
        endPainting();
        return image_;
    }
    void endPainting() const;
    // The runs of the pixels in `rect` whose colour is not `key` (nonKeyRuns), and their
    // region. Inside a rectangle last filled with the key only what was drawn since is read.
    void nonKeyRuns(const QRect& rect, QRgb key, RowRuns& out) const;
    QRegion nonKeyRegion(const QRect& rect, QRgb key) const;

private:
    // Where pixels drawn since `cleared_` was filled may lie: a stroke's segment widened by
    // `margin` pixels each way, or a rectangle (left, top, right, bottom inclusive).
    struct Mark {
        int x0, y0, x1, y1;
        int margin;  // -1 for a rectangle
    };
    void markRect(const QRect& r);
    void markUnknown();

    QImage image_;
    mutable std::unique_ptr<QPainter> painter_;
    // The open painter's pen; no pen yet while the width is 0.
    QRgb penRgb_ = 0;
    int penWidth_ = 0;
    // Inside `cleared_` every pixel outside the marks has the colour `clearColour_`; nothing is
    // known when it is empty.
    QRect cleared_;
    QRgb clearColour_ = 0;
    std::vector<Mark> marks_;
    // The footprint's spans per row, kept from one region to the next.
    mutable std::vector<std::pair<int, int>> spans_;
    mutable std::vector<unsigned char> spanCounts_;
};

// Ends the painters that strokes of the running event left open.
void endOpenPainters();

class ImageWidget final : public QWidget {
public:
    ImageWidget(TImage& image, FormWidget* form);
    void setBitmap(QtBitmap* bitmap) { bitmap_ = bitmap; }
    const QtBitmap* bitmap() const { return bitmap_; }
    FormWidget* form() const { return form_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;

private:
    TImage& image_;
    FormWidget* form_;
    QtBitmap* bitmap_ = nullptr;
};

class PanelWidget final : public QWidget {
public:
    PanelWidget(TPanel& panel, QWidget* parent);
    void setFace(QColor c) { face_ = c; update(); }
    void setCaption(const QString& s) { caption_ = s; update(); }
    const QString& caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    TPanel& panel_;
    QColor face_;
    QString caption_;
    bool pressed_ = false;
    bool inside_ = false;
};

// A drop-down list whose popup shows plain text items, as an owner-drawn fixed list shows them.
// The popup and its list are made when it first opens, not with the control.
class ComboBoxWidget final : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override;

private:
    bool plainItems_ = false;
};

class ScrollBarWidget final : public QScrollBar {
public:
    explicit ScrollBarWidget(QWidget* parent);
    // Where a part (arrow, track, thumb) of the bar lies, in the bar's coordinates.
    QRect partRect(QStyle::SubControl part) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

// The widgetset: its factories are defined beside what they make (qt_form.cpp, qt_controls.cpp,
// qt_bitmap.cpp), the application-wide services in qt_widgetset.cpp.
class QtWidgetset final : public Widgetset {
public:
    void initialize(int& argc, char** argv) override;
    std::unique_ptr<NativeForm> createForm(TForm& form, const FormParams& params) override;
    std::unique_ptr<NativeLabel> createLabel(TLabel& label, NativeForm& parent) override;
    std::unique_ptr<NativeButton> createButton(TButton& button, NativeForm& parent) override;
    std::unique_ptr<NativeCheckBox> createCheckBox(TCheckBox& box, NativeForm& parent) override;
    std::unique_ptr<NativeScrollBar> createScrollBar(TScrollBar& bar, NativeForm& parent) override;
    std::unique_ptr<NativeComboBox> createComboBox(TComboBox& box, NativeForm& parent) override;
    std::unique_ptr<NativePanel> createPanel(TPanel& panel, NativeForm& parent) override;
    std::unique_ptr<NativeImage> createImage(TImage& image, NativeForm& parent) override;
    std::unique_ptr<NativeBitmap> createBitmap(int width, int height) override;
    bool executeColorDialog(NativeForm* owner, TColor& color, std::array<TColor, 16>& customColors) override;
    void runMessageLoop() override;
    void quit() override;
    void releaseCapture() override;
    void showErrorBox(const std::string& title, const std::string& message) override;
    char32_t decimalSeparator() override;
    std::string applicationTitle() override;
    std::string layoutText(const std::string& formClass) override;

private:
    QtApplication* app_ = nullptr;
    QString title_ = QStringLiteral("Trevasc");
};

// Every colour-keyed form whose shape waits for the end of the running event.
void flushPendingShapes();

}  // namespace vcl::qt
