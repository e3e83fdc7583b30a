// The behaviour tests' hands on Linux: synthesised Qt input sent to the native widgets, and the
// windowing system's own events (resize, close) through QWindowSystemInterface.
#include "driver.h"

#include "vcl/qt/qt_widgets.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace behaviour {

namespace {

using vcl::qt::widgetOf;

// Goes through the control's native handle, so the widget is borrowed and must not be deleted
// here. The form version below casts without a check and relies on a form's native widget being a
// FormWidget.
QWidget* widgetFor(const vcl::TControl& c) { return widgetOf(c.Native()); }
vcl::qt::FormWidget* formWidget(vcl::TForm& f) { return static_cast<vcl::qt::FormWidget*>(widgetOf(f.Native())); }

// Runs `answer` on the first modal window of type W once it is open (inside its own loop).
template <class W, class F>
void whenModalOpens(F answer, int attempts = 200)
{
    // A zero timer fires on the next pass of whichever event loop runs, including the dialog's
    // own, so this must be called before the dialog opens. Each miss, also when the modal window
    // is of another type, queues a new timer with one attempt fewer. After 200 retries it gives up
    // silently and `answer` never runs.
    QTimer::singleShot(0, [answer, attempts] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            answer(w);
        } else if (attempts > 0) {
            whenModalOpens<W>(answer, attempts - 1);
        }
    });
}

// Through the platform, as the window system would: the offscreen platform hands the activation
// back as an event, which this waits for.
void activate(QWidget* window)
{
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window, 1000);
}

// Input methods deliver their events and then call settle(), so a test can check the outcome as
// soon as they return. Dialog answers work the other way round: they are planned first and run
// later inside the modal loop, leaving what they saw in the members at the end of the class.
class QtDriver final : public Driver {
public:
    QtDriver()
    {
        // The offscreen platform has no shapes or stacking and says so at every change.
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
            if (msg.contains(QLatin1String("does not support"))) return;
            if (previous_) previous_(type, ctx, msg);
        });
    }

    void settle() override
    {
        // Handling one event may post others, such as layout or repaint requests; further rounds
        // pick these up. It does not wait for timers that are not yet due.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    void click(vcl::TControl& control) override
    {
        QWidget* w = widgetFor(control);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        settle();
    }

    // The enter and leave events that Qt derives from the pointer's moves.
    void hover(vcl::TControl& control) override
    {
        QWidget* w = widgetFor(control);
        const QPointF inside = w->rect().center();
        // The same point in three coordinate systems: the widget's, its window's and the screen's.
        // The real pointer does not move.
        QEnterEvent enter(inside, w->mapTo(w->window(), inside), w->mapToGlobal(inside));
        QApplication::sendEvent(w, &enter);
        settle();
    }

    void unhover(vcl::TControl& control) override
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widgetFor(control), &leave);
        settle();
    }

    void scroll(vcl::TScrollBar& bar, ScrollAction action) override
    {
        auto* w = static_cast<vcl::qt::ScrollBarWidget*>(widgetFor(bar));
        // The part's rectangle is read at the moment of the click, because the page areas on
        // either side of the thumb change with the bar's position.
        auto clickOn = [w](QStyle::SubControl part) {
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->partRect(part).center());
        };
        // The key goes straight to the bar, but the focus is moved first, as it would be for a
        // person typing there.
        auto keyOn = [w](Qt::Key key) {
            w->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(w, key);
        };
        switch (action) {
        case ScrollAction::ArrowLow: clickOn(QStyle::SC_ScrollBarSubLine); break;
        case ScrollAction::ArrowHigh: clickOn(QStyle::SC_ScrollBarAddLine); break;
        case ScrollAction::TrackLow: clickOn(QStyle::SC_ScrollBarSubPage); break;
        case ScrollAction::TrackHigh: clickOn(QStyle::SC_ScrollBarAddPage); break;
        case ScrollAction::KeyLeft: keyOn(Qt::Key_Left); break;
        case ScrollAction::KeyRight: keyOn(Qt::Key_Right); break;
        case ScrollAction::KeyUp: keyOn(Qt::Key_Up); break;
        case ScrollAction::KeyDown: keyOn(Qt::Key_Down); break;
        case ScrollAction::KeyPageUp: keyOn(Qt::Key_PageUp); break;
        case ScrollAction::KeyPageDown: keyOn(Qt::Key_PageDown); break;
        case ScrollAction::KeyHome: keyOn(Qt::Key_Home); break;
        case ScrollAction::KeyEnd: keyOn(Qt::Key_End); break;
        }
        settle();
    }

    void dragThumb(vcl::TScrollBar& bar, int position) override
    {
        auto* w = static_cast<vcl::qt::ScrollBarWidget*>(widgetFor(bar));
        const QRect thumb = w->partRect(QStyle::SC_ScrollBarSlider);
        const QRect groove = w->partRect(QStyle::SC_ScrollBarGroove);
        QPoint at = thumb.center();
        // Where the thumb's centre stands at `position`.
        const int span = groove.width() - thumb.width();
        // With a groove from x = 16, 200 wide, and a thumb of 40, the span is 160. Position 25 in
        // a range of 0 to 100 lies 40 along it, so the target is 16 + 20 + 40 = 76.
        const int target = groove.left() + thumb.width() / 2 +
                           QStyle::sliderPositionFromValue(w->minimum(), w->maximum(), position, span);
        // Beyond the ends the thumb stays at the end: overshoot there so that the end is reached.
        const int stop = position <= w->minimum() ? groove.left() - 5
                         : position >= w->maximum() ? groove.right() + 5 : target;
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
        // Single pixel steps reach `stop` exactly, whichever side they start from. Only x changes,
        // so this serves horizontal bars. If minimum and maximum are equal, the lower end is
        // chosen.
        while (at.x() != stop) {
            at.rx() += at.x() < stop ? 1 : -1;
            QTest::mouseMove(w, at);
        }
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }

    void pick(vcl::TComboBox& box, int index) override
    {
        auto* combo = static_cast<QComboBox*>(widgetFor(box));
        if (!combo->isEnabled()) {
            // A disabled list does not open: try anyway, as a person would.
            QTest::mouseClick(combo, Qt::LeftButton);
            settle();
            return;
        }
        QTest::mouseClick(combo, Qt::LeftButton);
        settle();
        QAbstractItemView* view = combo->view();
        // This moves only the list's highlight. The Return key makes the combo box take the row
        // and signal it as a user's choice, which setting the index on the box itself would not
        // do.
        view->setCurrentIndex(combo->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        settle();
    }

    // The window is activated first so that keys and shortcuts act on this form. With no focused
    // child the form itself gets the key.
    QWidget* focusTarget(vcl::TForm& form)
    {
        QWidget* w = formWidget(form);
        activate(w);
        QWidget* f = w->focusWidget();
        return f ? f : w;
    }

    void key(vcl::TForm& form, Key key) override
    {
        QWidget* target = focusTarget(form);
        switch (key) {
        case Key::Tab: QTest::keyClick(target, Qt::Key_Tab); break;
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set.
        case Key::BackTab: QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier); break;
        case Key::Enter: QTest::keyClick(target, Qt::Key_Return); break;
        case Key::Space: QTest::keyClick(target, Qt::Key_Space); break;
        }
        settle();
    }

    void letter(vcl::TForm& form, char letter, bool alt) override
    {
        QWidget* target = focusTarget(form);
        const char upper = char(std::toupper(static_cast<unsigned char>(letter)));
        QTest::keyClick(target, letter, alt ? Qt::AltModifier : Qt::NoModifier);
        (void)upper;
        settle();
    }

    std::string focused(vcl::TForm& form) override
    {
        QWidget* f = formWidget(form)->focusWidget();
        if (!f) return {};
        // Matches the exact native widget. The result is empty both when nothing has the focus and
        // when the focused widget belongs to none of the form's controls.
        for (vcl::TControl* c : form.Controls())
            if (widgetFor(*c) == f) return c->Name;
        return {};
    }

    void resizeClient(vcl::TForm& form, int width, int height) override
    {
        // At the screen window, as the window manager's sizing does; the window's own caption
        // and border, if any, come on top of the client size.
        // Like a window manager, it keeps to the window's smallest size.
        vcl::qt::FormWidget* w = formWidget(form);
        QWindow* window = w->windowHandle();
        // The difference between widget and client area is the frame. If that is 8 x 30, a client
        // of 300 x 200 asks for 308 x 230; a minimum of 320 x 100 then makes it 320 x 230, so the
        // client can end up larger than requested. The form needs its native window by now.
        window->resize((QSize(width, height) + (w->size() - w->clientArea()->size())).expandedTo(window->minimumSize()));
        settle();
    }

    vcl::TSize smallestOuterSize(vcl::TForm& form) override
    {
        // Only a window with a frame of its own has a smallest size beyond its layout's.
        const vcl::qt::OwnFrame* frame = formWidget(form)->ownFrame();
        // A zero size means that the frame sets no limit.
        return frame ? vcl::SmallestToolWindow(frame->captionHeight(), vcl::qt::OwnFrame::BorderWidth) : vcl::TSize{};
    }

    void closeBox(vcl::TForm& form) override
    {
        // The platform's close request, as the window manager's close box sends it.
        formWidget(form)->windowHandle()->close();
        settle();
    }

    // As the window manager's minimise button and the taskbar entry change the window's state.
    void minimize(vcl::TForm& form) override
    {
        formWidget(form)->windowHandle()->showMinimized();
        settle();
    }

    void restore(vcl::TForm& form) override
    {
        // Clears the window state altogether: a form that was maximised before it was minimised
        // comes back at its normal size.
        formWidget(form)->windowHandle()->showNormal();
        settle();
    }

    void press(vcl::TImage& image, vcl::TMouseButton button, int x, int y) override
    {
        QWidget* w = widgetFor(image);
        const Qt::MouseButton b = button == vcl::TMouseButton::mbLeft    ? Qt::LeftButton
                                  : button == vcl::TMouseButton::mbRight ? Qt::RightButton
                                                                         : Qt::MiddleButton;
        QTest::mousePress(w, b, Qt::NoModifier, QPoint(x, y));
        QTest::mouseRelease(w, b, Qt::NoModifier, QPoint(x, y));
        settle();
    }

    void answerNextColorDialog(bool accept, vcl::TColor color) override
    {
        // Returns at once; the lambda holds `this`, so the driver must outlive the pending answer.
        // The starting colour is read before it is replaced, and the new one is set before
        // accept(), which takes the current colour as the result.
        whenModalOpens<QColorDialog>([this, accept, color](QColorDialog* d) {
            const QColor c = d->currentColor();
            lastStart_ = vcl::TColor{std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
            if (accept) {
                d->setCurrentColor(QColor(color.r, color.g, color.b));
                d->accept();
            } else {
                d->reject();
            }
        });
    }

    // Not reset when an answer is planned: if no dialog opens, this is still the colour from the
    // one before.
    vcl::TColor lastColorDialogStart() override { return lastStart_; }

    void answerNextErrorBox() override
    {
        // Cleared when planning, so that texts of an earlier box cannot pass for those of the
        // next.
        caption_.clear();
        text_.clear();
        whenModalOpens<QMessageBox>([this](QMessageBox* box) {
            // Both texts are read before the click, which ends the box's loop. The box must have
            // an OK button.
            caption_ = box->windowTitle().toStdString();
            text_ = box->text().toStdString();
            box->button(QMessageBox::Ok)->click();
        });
    }
    std::string lastErrorBoxCaption() override { return caption_; }
    std::string lastErrorBoxText() override { return text_; }

    void failNextBitmapAllocation() override { vcl::qt::testing::failBitmapAllocations(1); }

    bool switchRegionalSettings(const std::string& localeName) override
    {
        // LC_ALL overrides the other locale variables, so one is enough. It must be set before the
        // event, whose handlers run inside sendEvent(). The change lasts for the whole process
        // until the next call, and the name is not checked.
        qputenv("LC_ALL", QByteArray::fromStdString(localeName));
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
        return true;
    }

    bool shownAt(vcl::TForm& form, int x, int y) override
    {
        // Lets pending layout and mask changes take effect before they are read.
        settle();
        vcl::qt::FormWidget* w = formWidget(form);
        if (!w->clientArea()->rect().contains(x, y)) return false;
        const QRegion mask = w->windowHandle() ? w->windowHandle()->mask() : QRegion();
        // An empty mask means an unshaped window, where every client point shows. The mask is in
        // window coordinates: with the client area at (4, 26), client point (10, 10) is looked up
        // at (14, 36).
        return mask.isEmpty() || mask.contains(w->clientArea()->mapTo(w, QPoint(x, y)));
    }

    bool stayingOnTop(vcl::TForm& form) override
    {
        QWidget* w = formWidget(form);
        // The widget's flags hold what was requested, the window's what was passed on to the
        // native side; both must agree. Without a native window the answer is false.
        return (w->windowFlags() & Qt::WindowStaysOnTopHint) && w->windowHandle() &&
               (w->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    }

    vcl::TCursor formCursor(vcl::TForm& form) override
    {
        // Any shape other than the pointing hand is reported as crDefault.
        return formWidget(form)->clientArea()->cursor().shape() == Qt::PointingHandCursor ? vcl::TCursor::crHandPoint
                                                                            : vcl::TCursor::crDefault;
    }

    std::uintptr_t nativeWindowId(vcl::TForm& form) override
    {
        QWindow* win = formWidget(form)->windowHandle();
        // Zero stands for a form that has no native window yet.
        return win ? std::uintptr_t(win->winId()) : 0;
    }

private:
    // Static because a message handler is a plain function pointer: the lambda installed in the
    // constructor cannot capture `this`.
    static inline QtMessageHandler previous_ = nullptr;
    vcl::TColor lastStart_{};
    std::string caption_, text_;
};

}  // namespace

std::unique_ptr<Driver> makeDriver() { return std::make_unique<QtDriver>(); }

}  // namespace behaviour
