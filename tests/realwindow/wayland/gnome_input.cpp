// Real input and composed screenshots for a headless GNOME Shell on Wayland, through its D-Bus
// interfaces: org.gnome.Mutter.RemoteDesktop for the pointer and keys, org.gnome.Shell.Screenshot
// for the picture that the compositor shows. XTEST input would stay inside Xwayland.
// Reads commands on standard input and answers each with one line ("ok" or "error: ..."):
//   move X Y        the pointer to (X, Y) on the screen
//   down | up       the left button
//   key KEYSYM      a key press and release (an X keysym, decimal or 0x...)
//   shot FILE       a PNG of the composed screen
// Usage: gnome_input WIDTH HEIGHT (the screen's size)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <iostream>
#include <sstream>
#include <string>

namespace {

const char* const kMutter = "org.gnome.Mutter.RemoteDesktop";
const char* const kSession = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr int kLeftButton = 0x110;  // BTN_LEFT

std::string errorOf(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage) return {};
    return (reply.errorName() + ": " + reply.errorMessage()).toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: gnome_input WIDTH HEIGHT\n";
        return 2;
    }
    const double width = std::stod(argv[1]), height = std::stod(argv[2]);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::cerr << "gnome_input: no session bus\n";
        return 1;
    }
    // GNOME Shell takes screenshots only for a few known callers; the screenshot tool's name is one.
    bus.interface()->registerService("org.gnome.Screenshot");

    QDBusInterface remote(kMutter, "/org/gnome/Mutter/RemoteDesktop", kMutter, bus);
    QDBusReply<QDBusObjectPath> created = remote.call("CreateSession");
    if (!created.isValid()) {
        std::cerr << "gnome_input: no remote-desktop session: " << created.error().message().toStdString() << "\n";
        return 1;
    }
    QDBusInterface session(kMutter, created.value().path(), kSession, bus);
    if (const std::string e = errorOf(session.call("Start")); !e.empty()) {
        std::cerr << "gnome_input: " << e << "\n";
        return 1;
    }
    QDBusInterface shell("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                         "org.gnome.Shell.Screenshot", bus);
    shell.setTimeout(20000);

    // Without a screen-cast stream there is only relative motion. From the bottom-right corner
    // (the top-left one opens the Overview) it reaches every point exactly; while the button is
    // held the pointer moves straight from where it is, so that a drag sees no detour.
    double atX = 0, atY = 0;
    bool known = false, held = false;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        std::string error;
        if (command == "move") {
            double x = 0, y = 0;
            in >> x >> y;
            if (!known || !held) {
                error = errorOf(session.call("NotifyPointerMotionRelative", 10000.0, 10000.0));
                atX = width - 1;
                atY = height - 1;
                known = true;
            }
            if (error.empty())
                error = errorOf(session.call("NotifyPointerMotionRelative", x - atX, y - atY));
            atX = x;
            atY = y;
        } else if (command == "down" || command == "up") {
            held = command == "down";
            error = errorOf(session.call("NotifyPointerButton", kLeftButton, held));
        } else if (command == "key") {
            std::string name;
            in >> name;
            const uint keysym = static_cast<uint>(std::stoul(name, nullptr, 0));
            error = errorOf(session.call("NotifyKeyboardKeysym", keysym, true));
            if (error.empty()) error = errorOf(session.call("NotifyKeyboardKeysym", keysym, false));
        } else if (command == "shot") {
            std::string file;
            in >> file;
            const QDBusMessage reply = shell.call("Screenshot", false, false, QString::fromStdString(file));
            error = errorOf(reply);
            if (error.empty() && !reply.arguments().value(0).toBool()) error = "no screenshot";
        } else if (!command.empty()) {
            error = "unknown command " + command;
        }
        std::cout << (error.empty() ? "ok" : "error: " + error) << std::endl;
    }
    session.call("Stop");
    return 0;
}
