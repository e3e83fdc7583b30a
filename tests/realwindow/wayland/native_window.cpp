// A native Wayland window for the tests (run it with QT_QPA_PLATFORM=wayland), standing in for a
// capture program: maximized, it shows a moving picture (stripes that scroll down by 4 pixels
// each 40 ms) and writes one line to standard output for each thing the tests wait for:
//   shown           the first frame is on the screen
//   active | inactive   the compositor gave or took the keyboard focus
//   press X Y       a left button press at (X, Y) of the window
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

// The stripes' colours, in the order they scroll past a point; the tests know them.
const QColor kStripes[] = {QColor(250, 200, 40), QColor(40, 60, 200)};
constexpr int kStripe = 24;  // pixels

void say(const char* format, int a = 0, int b = 0)
{
    std::printf(format, a, b);
    std::putchar('\n');
    std::fflush(stdout);
}

class NativeWindow : public QWidget {
public:
    NativeWindow()
    {
        setWindowTitle("native");
        connect(&frames_, &QTimer::timeout, this, [this] {
            ++frame_;
            update();
        });
        frames_.start(40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int offset = 4 * frame_ % (2 * kStripe);
        for (int y = offset - 2 * kStripe; y < height(); y += 2 * kStripe) {
            p.fillRect(0, y, width(), kStripe, kStripes[0]);
            p.fillRect(0, y + kStripe, width(), kStripe, kStripes[1]);
        }
        if (!shown_) {
            shown_ = true;
            QTimer::singleShot(0, [] { say("shown"); });
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) say("press %d %d", e->position().x(), e->position().y());
    }
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::ActivationChange) say(isActiveWindow() ? "active" : "inactive");
        QWidget::changeEvent(e);
    }

private:
    QTimer frames_;
    int frame_ = 0;
    bool shown_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    NativeWindow window;
    window.showMaximized();
    return app.exec();
}
