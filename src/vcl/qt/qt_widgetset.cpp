// The Qt 6 widgetset: application object, message loop, dialogs, regional settings.
#include "vcl/qt/qt_widgets.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QStyleFactory>
#include <QTimer>

#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vcl::qt {

QColor toQColor(TColor c) { return QColor(c.r, c.g, c.b); }
QString toQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

QWidget* widgetOf(const NativeControl* native)
{
    auto* handle = dynamic_cast<const QtHandle*>(native);
    return handle ? handle->widget() : nullptr;
}

QtApplication::QtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QtApplication::notify(QObject* receiver, QEvent* event)
{
    ++depth_;
    bool handled = false;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (...) {
        --depth_;
        throw;
    }
    if (--depth_ == 0) flushNow();
    return handled;
}

void QtApplication::deferFlush()
{
    if (depth_ > 0 || queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] { flushNow(); });
}

void QtApplication::flushNow()
{
    queued_ = false;
    flushPendingShapes();
}

namespace {

// One character, or a full stop when the setting is longer.
char32_t singleCharacter(const QString& s)
{
    const auto ucs4 = s.toUcs4();
    return ucs4.size() == 1 ? char32_t(ucs4[0]) : U'.';
}

// The locale name that the C library and Qt would take from the environment for numbers.
QString numericLocaleName()
{
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty()) return v;
    }
    return QStringLiteral("C");
}

// libxcb writes a server's reason for refusing the connection to stderr itself: it is caught here
// and goes into the program's one-line report.
xcb_connection_t* connectCatchingRefusal(const char* display, std::string& refusal)
{
    int pipeEnds[2] = {-1, -1};
    const int savedStderr = dup(STDERR_FILENO);
    const bool catching = savedStderr >= 0 && pipe(pipeEnds) == 0;
    if (catching) {
        std::fflush(stderr);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[1]);
    }
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    if (catching) {
        dup2(savedStderr, STDERR_FILENO);  // the pipe's last writer goes: the read below ends
        char buffer[256];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) refusal.append(buffer, std::size_t(n));
        close(pipeEnds[0]);
    }
    if (savedStderr >= 0) close(savedStderr);
    QString oneLine = QString::fromLocal8Bit(refusal).simplified();
    while (oneLine.endsWith(QLatin1Char('.'))) oneLine.chop(1);
    refusal = oneLine.toStdString();
    return connection;
}

// Why the X display cannot carry the program, or "" when it can: Qt aborts when it cannot reach
// the display, and without the SHAPE extension the overlay could not be see-through.
std::string x11DisplayProblem()
{
    const std::string needs = " Trevasc needs an X11 session, or XWayland in a Wayland session.";
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return "no X display to connect to: DISPLAY is not set." + needs;
    std::string refusal;
    xcb_connection_t* connection = connectCatchingRefusal(display.constData(), refusal);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return "cannot connect to the X display \"" + display.toStdString() + "\" (DISPLAY)" +
               (refusal.empty() ? "" : ": " + refusal) + "." + needs;
    }
    const char shape[] = "SHAPE";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof shape - 1, shape), nullptr);
    const bool hasShape = reply && reply->present;
    std::free(reply);
    xcb_disconnect(connection);
    if (!hasShape)
        return "the X display \"" + display.toStdString() +
               "\" has no SHAPE extension, which the see-through overlay window needs.";
    return {};
}

// The platform names in QT_QPA_PLATFORM: a list separated by ';', each with options after ':'.
QStringList platformNames(const QString& value)
{
    QStringList names;
    for (const QString& entry : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    return names;
}

// Placing, nudging, stay-on-top and the colour key need X11: unless the environment names
// another platform, Qt is asked for xcb, and so is it when a Wayland platform is named (Wayland
// desktops set that for all their programs and run X11 programs through XWayland). Any other
// platform is kept: the tests run offscreen.
void askForX11UnlessOtherPlatformNamed()
{
    const QStringList names = platformNames(qEnvironmentVariable("QT_QPA_PLATFORM"));
    const bool wayland = std::any_of(names.begin(), names.end(),
                                     [](const QString& n) { return n.startsWith(QLatin1String("wayland")); });
    if (names.isEmpty() || wayland) qputenv("QT_QPA_PLATFORM", "xcb");
}

// While the program starts, Qt's messages wait: a platform that cannot start (a misspelt or
// missing plugin, a device that is not there) makes Qt abort, and it ends the program with one
// line and exit code 1 instead. A start that gets as far as the message loop lets them out.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
bool starting = false;
QtMessageHandler qtMessageHandler = nullptr;
std::vector<HeldMessage> heldMessages;
std::string programTitle;

void messageWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, context.category, text});
        return;
    }
    // Qt's own reason: why the plugin did not load, else the first line of its last words.
    QString reason = text.section(QLatin1Char('\n'), 0, 0);
    for (const HeldMessage& m : heldMessages)
        if (m.category == "qt.qpa.plugin") reason = m.text.section(QLatin1Char('\n'), 0, 0);
    while (reason.endsWith(QLatin1Char('.')) || reason.endsWith(QLatin1Char('!'))) reason.chop(1);
    std::fprintf(stderr,
                 "%s: cannot start on the Qt platform \"%s\" (QT_QPA_PLATFORM): %s; Trevasc needs X11: "
                 "leave QT_QPA_PLATFORM unset, or set it to xcb.\n",
                 programTitle.c_str(), qgetenv("QT_QPA_PLATFORM").constData(), reason.toLocal8Bit().constData());
    std::fflush(stderr);
    // Qt is half made: end here, without running its destructors.
    std::_Exit(1);
}

void endStarting()
{
    if (!starting) return;
    starting = false;
    qInstallMessageHandler(qtMessageHandler);
    for (const HeldMessage& m : heldMessages)
        qtMessageHandler(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
    heldMessages.clear();
}

}  // namespace

void QtWidgetset::initialize(int& argc, char** argv)
{
    std::setlocale(LC_ALL, "");

    askForX11UnlessOtherPlatformNamed();
    title_ = argc > 0 && argv && argv[0] ? QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName()
                                         : QStringLiteral("Trevasc");
    if (title_.isEmpty()) title_ = QStringLiteral("Trevasc");
    if (platformNames(qEnvironmentVariable("QT_QPA_PLATFORM")).value(0) == QLatin1String("xcb")) {
        const std::string problem = x11DisplayProblem();
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", title_.toStdString().c_str(), problem.c_str());
            std::exit(1);
        }
    }
    programTitle = title_.toStdString();
    if (!starting) {
        starting = true;
        qtMessageHandler = qInstallMessageHandler(messageWhileStarting);
    }

    // Trevasc stores nothing, and Qt's own settings would: a colour dialog writes its custom
    // colours to QtProject.conf when it closes. Every settings path of the process points into
    // the program's resources, which can be neither read nor written; the dialogs keep their
    // custom colours in memory for the run (executeColorDialog).
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral(":/trevasc/no-settings"));

    // Never deleted: at static destruction Qt's own globals may be gone already, and the
    // end of the process releases the connection and memory anyway. Qt gets the program's
    // name alone: the program takes no arguments, and Qt's own (-display, -platform, ...)
    // would bypass the display check above.
    static int qtArgc = 1;
    static char* qtArgv[] = {argc > 0 && argv ? argv[0] : nullptr, nullptr};
    static char fallbackName[] = "Trevasc";
    if (!qtArgv[0]) qtArgv[0] = fallbackName;
    if (!QApplication::instance()) app_ = new QtApplication(qtArgc, qtArgv);
    x11::initialize();
    // The windows are made and first shown before the loop turns (also in tests, which turn it
    // themselves).
    QTimer::singleShot(0, [] { endStarting(); });
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    followDesktopColours();

    loadLayoutFont();
    // Read as PNG by name: QIcon::addFile lets the image reader guess the format, which loads
    // every image-format plugin (and libjpeg) at each start. The program carries the sizes up
    // to 48 pixels only: Qt hands the window manager no larger one, but converted the 256-pixel
    // picture for every window all the same.
    QIcon icon;
    for (const QString& name : QDir(QStringLiteral(":/trevasc/icon")).entryList(QDir::Files)) {
        QImageReader reader(QStringLiteral(":/trevasc/icon/") + name, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

bool QtWidgetset::executeColorDialog(NativeForm* owner, TColor& color, std::array<TColor, 16>& customColors)
{
    releaseCapture();
    // The custom colours are one set per process in Qt: load this dialog's own set around
    // the run so that each dialog keeps its own.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, toQColor(customColors[std::size_t(i)]));
    QColorDialog dialog(owner ? widgetOf(owner) : QApplication::activeWindow());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(toQColor(color));
    dialog.setWindowModality(Qt::ApplicationModal);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    for (int i = 0; i < 16; ++i) {
        const QColor c = QColorDialog::customColor(i);
        customColors[std::size_t(i)] = TColor{std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
    }
    if (accepted) {
        const QColor c = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
        color = TColor{std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
    }
    return accepted;
}

void QtWidgetset::runMessageLoop()
{
    endStarting();
    QApplication::exec();
}

// exit, not quit: quit first asks every window to close, and the forms refuse (closing the overlay
// only hides it), which can leave the loop running.
void QtWidgetset::quit() { QCoreApplication::exit(0); }

void QtWidgetset::releaseCapture()
{
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    if (QWidget* grabber = QWidget::keyboardGrabber()) grabber->releaseKeyboard();
}

void QtWidgetset::showErrorBox(const std::string& title, const std::string& message)
{
    releaseCapture();
    QMessageBox box(QMessageBox::Critical, toQString(title), toQString(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

char32_t QtWidgetset::decimalSeparator()
{
    // Read afresh each time, so that a change of the regional settings shows at the next
    // update. Qt's own system locale is read once per process and would miss it.
    return singleCharacter(QLocale(numericLocaleName()).decimalPoint());
}

std::string QtWidgetset::applicationTitle() { return title_.toStdString(); }

std::string QtWidgetset::layoutText(const std::string& formClass)
{
    QFile file(QStringLiteral(":/trevasc/layouts/%1.json").arg(QString::fromStdString(formClass)));
    if (!file.open(QIODevice::ReadOnly))
        throw ELayoutError("No stored layout for the window class " + formClass);
    const QByteArray text = file.readAll();
    return std::string(text.constData(), std::size_t(text.size()));
}

}  // namespace vcl::qt

namespace vcl {

Widgetset& widgetset()
{
    static qt::QtWidgetset instance;
    return instance;
}

}  // namespace vcl
