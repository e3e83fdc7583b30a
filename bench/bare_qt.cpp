// The least a Qt Widgets program does to show a window: the peer of Trevasc's start-up figures.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(400, 300);
    window.show();
    return QApplication::exec();
}
