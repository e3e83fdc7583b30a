// A stand-in for the XDG desktop portal's settings on a private session bus: it answers the
// appearance colour scheme and announces each change. Each line on standard input sets it:
// "dark", "light" or "none" (no preference). Prints "ready" once it owns its name.
// --old: a portal from before ReadOne, answering Read alone (the value wrapped once more).
// --delay MS: a portal slow to answer, each reading answered MS milliseconds after it came.
// Usage: fake_portal [--old] [--delay MS] dark|light|none
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.Settings");

uint schemeValue(const std::string& name)
{
    return name == "dark" ? 1u : name == "light" ? 2u : 0u;
}

class Settings final : public QDBusVirtualObject {
public:
    Settings(uint value, bool old, int delayMs) : value_(value), old_(old), delayMs_(delayMs) {}
    void set(uint value)
    {
        value_ = value;
        QDBusMessage signal = QDBusMessage::createSignal(Path, Interface, QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(value_));
        QDBusConnection::sessionBus().send(signal);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != Interface) return false;
        const QString method = message.member();
        const QVariantList args = message.arguments();
        const bool known = method == QLatin1String("Read") || (!old_ && method == QLatin1String("ReadOne"));
        if (!known) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("no such method")));
            return true;
        }
        if (args.size() != 2 || args[0].toString() != QLatin1String("org.freedesktop.appearance") ||
            args[1].toString() != QLatin1String("color-scheme")) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("no such setting")));
            return true;
        }
        QVariant value = QVariant::fromValue(QDBusVariant(value_));
        if (method == QLatin1String("Read")) value = QVariant::fromValue(QDBusVariant(value));
        message.setDelayedReply(true);
        QTimer::singleShot(delayMs_, [reply = message.createReply(value), connection] {
            QDBusConnection(connection).send(reply);
        });
        return true;
    }

private:
    uint value_;
    bool old_;
    int delayMs_;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool old = false;
    int i = 1;
    int delayMs = 0;
    if (i < argc && std::strcmp(argv[i], "--old") == 0) old = true, ++i;
    if (i + 1 < argc && std::strcmp(argv[i], "--delay") == 0) delayMs = std::atoi(argv[i + 1]), i += 2;
    if (i >= argc) {
        std::fprintf(stderr, "usage: fake_portal [--old] [--delay MS] dark|light|none\n");
        return 2;
    }
    Settings settings(schemeValue(argv[i]), old, delayMs);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(Path, &settings) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake_portal: cannot serve on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) return QCoreApplication::quit();
        settings.set(schemeValue(line));
    });
    return app.exec();
}
