// The control panel and the hidden overlay written directly against Qt Widgets: the same
// controls, texts, font, sizes and colours as Trevasc's, without the component library, the
// layouts or the widgetset. The peer of Trevasc's start-up and memory figures ("fair").
// "Show mask window" shows the overlay, line 2's scroll bar turns the overlay's line 2 (the peer
// of the torn-picture benchmark) and "Exit" ends the program; nothing else is wired.
#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>

#include <cmath>

namespace {

// The coloured box with a one-pixel raised bevel and a centred caption, white while enabled and
// in the palette's greyed text while disabled.
class ColourPanel final : public QWidget {
public:
    ColourPanel(QWidget* parent, QColor colour) : QWidget(parent), colour_(colour)
    {
        QPalette pal = palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive}) pal.setColor(group, QPalette::WindowText, Qt::white);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, colour_);
        p.setPen(QColor(255, 255, 255));
        p.drawLine(r.bottomLeft(), r.topLeft());
        p.drawLine(r.topLeft(), r.topRight());
        p.setPen(QColor(160, 160, 160));
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomRight(), r.bottomLeft());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Color"));
    }

private:
    QColor colour_;
};

// The overlay: a borderless tool window over the panel with a bitmap of its size, cleared to the
// key grey; its screen window is made at once, and it shows on demand.
class Overlay final : public QWidget {
public:
    explicit Overlay(QWidget* owner)
        : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), image_(305, 246, QImage::Format_RGB32)
    {
        setWindowTitle(QStringLiteral("View"));
        setAttribute(Qt::WA_TranslucentBackground);
        resize(image_.size());
        image_.fill(QColor(128, 128, 128));
        create();
    }

    // The scene for line 2 at `position` (tenths of a degree), line 1 at 45 degrees, drawn as the
    // program draws it, and the window shaped to its lines: the torn-picture benchmark's peer.
    void redraw(int position)
    {
        const QPoint centre(152, 123);
        const double rayon = 300, pi = 3.14159265358979323846;
        const double a1 = 45, a2 = position / 10.0, middle = (a1 + a2) / 2;
        image_.fill(QColor(128, 128, 128));
        QPainter p(&image_);
        auto halfLines = [&](double degrees, QColor colour) {
            p.setPen(QPen(colour, 1));
            for (const double a : {degrees, degrees + 180}) {
                const double r = a * pi / 180;
                p.drawLine(centre, centre + QPoint(int(std::lrint(rayon * std::cos(r))), int(std::lrint(rayon * std::sin(r)))));
            }
        };
        halfLines(a1, Qt::red);
        halfLines(a2, Qt::red);
        halfLines(middle, Qt::blue);
        halfLines(middle + 90, Qt::blue);
        p.end();
        setMask(QRegion(QBitmap::fromImage(image_.createMaskFromColor(QColor(128, 128, 128).rgb(), Qt::MaskInColor))));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

private:
    QImage image_;
};

QFont panelFont()
{
    // Wine's Tahoma look-alike, unhinted and a fifth of a pixel tighter: Windows' Tahoma widths.
    for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/fonts/truetype/wine/tahoma.ttf"})
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0) break;
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    return font;
}

QPalette lightPalette()
{
    QPalette pal = QApplication::palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, QColor(240, 240, 240));
        pal.setColor(group, QPalette::Button, QColor(240, 240, 240));
    }
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, Qt::black);
        pal.setColor(group, QPalette::ButtonText, Qt::black);
    }
    return pal;
}

template <class W>
W* place(W* widget, int left, int top, int width, int height, bool enabled = true)
{
    widget->setGeometry(left, top, width, height);
    widget->setEnabled(enabled);
    return widget;
}

// A label as large as its text; a wrapped one as wide as its box.
void label(QWidget* panel, const char* text, int left, int top, int width = 0)
{
    auto* l = new QLabel(QString::fromUtf8(text), panel);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setMargin(0);
    l->move(left, top);
    l->setWordWrap(width > 0);
    if (width > 0)
        l->resize(width, l->heightForWidth(width));
    else
        l->adjustSize();
}

QScrollBar* scrollBar(QWidget* panel, int top)
{
    auto* bar = place(new QScrollBar(Qt::Horizontal, panel), 96, top, 520, 14, false);
    bar->setRange(0, 3600);
    return bar;
}

QComboBox* comboBox(QWidget* panel, int left, int width, int count, const int* values)
{
    auto* box = place(new QComboBox(panel), left, 8, width, 22, false);
    for (int i = 0; i < count; ++i) box->addItem(QString::number(values[i]));
    box->setCurrentIndex(-1);
    box->setMaxVisibleItems(count);
    return box;
}

QPushButton* button(QWidget* panel, const char* text, int left, int top, int width, int height, bool enabled)
{
    auto* b = place(new QPushButton(QString::fromUtf8(text), panel), left, top, width, height, enabled);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(lightPalette());
    QIcon icon;
    for (const QString& name : QDir(QStringLiteral(":/icon")).entryList(QDir::Files)) {
        QImageReader reader(QStringLiteral(":/icon/") + name, "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    QApplication::setWindowIcon(icon);

    QWidget panel(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                               Qt::WindowCloseButtonHint);
    panel.setWindowTitle(QStringLiteral("Trevasc (v1.0)"));
    panel.setFont(panelFont());
    panel.setFixedSize(668, 144);
    panel.setAutoFillBackground(true);

    label(&panel, "Radius  (pixel) :", 293, 12);
    label(&panel, "Line 1 :", 9, 41);
    label(&panel, "Line 2 :", 9, 63);
    label(&panel, "Lines thickness (pixel) :", 119, 12);
    label(&panel, "Middle line color (focus line) :", 261, 104);
    label(&panel, "Move window 1 pixel :", 8, 102, 68);
    scrollBar(&panel, 40);
    QPushButton* show = button(&panel, "Show mask window", 8, 8, 105, 21, true);
    button(&panel, "&Fermer", 1033, 62, 75, 25, true);
    const int radii[] = {50, 100, 200, 300, 400, 500, 600, 700};
    comboBox(&panel, 372, 56, 8, radii);
    QScrollBar* line2 = scrollBar(&panel, 63);
    const int widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    comboBox(&panel, 231, 53, 10, widths);
    QPushButton* exit = button(&panel, "&Exit", 585, 99, 75, 21, true);
    place(new ColourPanel(&panel, Qt::red), 621, 37, 40, 42, false);
    place(new ColourPanel(&panel, Qt::blue), 402, 100, 40, 18, false);
    place(new QCheckBox(QStringLiteral("Stay on top"), &panel), 466, 101, 79, 17);
    button(&panel, "Up", 150, 85, 43, 25, false);
    button(&panel, "Down", 150, 111, 43, 25, false);
    button(&panel, "Right", 194, 97, 43, 25, false);
    button(&panel, "Left", 106, 97, 43, 25, false);

    Overlay overlay(&panel);

    QObject::connect(show, &QPushButton::clicked, [&overlay, line2] {
        line2->setEnabled(true);
        line2->setFocusPolicy(Qt::StrongFocus);
        overlay.redraw(line2->value());
        overlay.show();
    });
    QObject::connect(line2, &QScrollBar::valueChanged, [&overlay](int position) { overlay.redraw(position); });
    QObject::connect(exit, &QPushButton::clicked, &app, &QApplication::quit);

    const QRect screen = panel.screen()->availableGeometry();
    panel.move(screen.center() - QPoint(334, 72));
    panel.show();
    return QApplication::exec();
}
