// The colours of the program's windows: the desktop's colour scheme, light or dark, as the XDG
// desktop portal publishes it for every toolkit (else as Qt's platform theme paints), and the
// palette, panel bevel and overlay frame colours of each scheme. Followed while the program runs.
#include "vcl/qt/qt_internal.h"

#include "vcl/colours.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFileInfo>
#include <QStyle>

#include <optional>

namespace vcl::qt {

namespace {

enum class ColourScheme { Light, Dark };

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString AppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString ColorSchemeKey = QStringLiteral("color-scheme");

// A quick answer at start; a portal that is still starting answers later and is followed then.
constexpr int QuickAnswerMs = 300;

struct State {
    QPalette light;  // the light palette, made once from the platform theme's
    bool themeIsDark = false;
    std::optional<ColourScheme> portal;  // what the portal says, when it says light or dark
    ColourScheme scheme = ColourScheme::Light;
};

State& state()
{
    static State s;
    return s;
}

ColourScheme colourScheme() { return state().scheme; }

QColor buttonFace() { return QApplication::palette().color(QPalette::Active, QPalette::Window); }

TColor toTColor(const QColor& c) { return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())}; }

// The classic light-grey face and black text, in the active and inactive groups; disabled
// controls keep the style's own greyed text (its disabled group), on the same face.
QPalette makeLightPalette(QPalette pal, const QPalette& standard)
{
    const QColor face(240, 240, 240), text(0, 0, 0);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, face);
        pal.setColor(group, QPalette::Button, face);
    }
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::ButtonText, text);
    }
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, standard.color(QPalette::Disabled, role));
    return pal;
}

// A dim face with light text for a dark room. Every text reads at 4.5:1 or more on its
// background; the disabled text stays apart from the enabled one; the selection is light enough
// for the focus marks that the style draws in it, darkened, to show on the face.
QPalette makeDarkPalette()
{
    const QColor face(48, 48, 48), text(232, 232, 232), base(30, 30, 30), disabledText(150, 150, 150);
    const QColor highlight(90, 160, 230);
    QPalette pal(face);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor ink = disabled ? disabledText : text;
        pal.setColor(group, QPalette::Window, face);
        pal.setColor(group, QPalette::Button, face);
        pal.setColor(group, QPalette::WindowText, ink);
        pal.setColor(group, QPalette::ButtonText, ink);
        pal.setColor(group, QPalette::Text, ink);
        pal.setColor(group, QPalette::Base, disabled ? face : base);
        pal.setColor(group, QPalette::AlternateBase, QColor(40, 40, 40));
        pal.setColor(group, QPalette::ToolTipBase, face);
        pal.setColor(group, QPalette::ToolTipText, text);
        pal.setColor(group, QPalette::PlaceholderText, disabledText);
        pal.setColor(group, QPalette::BrightText, QColor(255, 255, 255));
        pal.setColor(group, QPalette::Light, face.lighter(150));
        pal.setColor(group, QPalette::Midlight, face.lighter(125));
        pal.setColor(group, QPalette::Mid, face.darker(130));
        pal.setColor(group, QPalette::Dark, face.darker(150));
        pal.setColor(group, QPalette::Shadow, QColor(16, 16, 16));
        pal.setColor(group, QPalette::Highlight, disabled ? face.lighter(150) : highlight);
        pal.setColor(group, QPalette::HighlightedText, disabled ? disabledText : QColor(0, 0, 0));
        pal.setColor(group, QPalette::Link, QColor(120, 180, 240));
        pal.setColor(group, QPalette::LinkVisited, QColor(180, 150, 235));
    }
    return pal;
}

QPalette paletteOf(ColourScheme scheme)
{
    static const QPalette dark = makeDarkPalette();
    return scheme == ColourScheme::Dark ? dark : state().light;
}

void apply()
{
    State& s = state();
    const ColourScheme scheme = s.portal.value_or(s.themeIsDark ? ColourScheme::Dark : ColourScheme::Light);
    if (scheme == s.scheme && QApplication::palette() == paletteOf(scheme)) return;
    s.scheme = scheme;
    QApplication::setPalette(paletteOf(scheme));
    // The overlay's frame and the panels' bevels are painted from these colours, not the palette.
    for (QWidget* w : QApplication::allWidgets()) w->update();
}

// The portal's color-scheme: 1 prefers dark, 2 prefers light, 0 leaves it to the application.
std::optional<ColourScheme> schemeOf(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint preference = value.toUInt(&ok);
    if (!ok) return std::nullopt;
    if (preference == 1) return ColourScheme::Dark;
    if (preference == 2) return ColourScheme::Light;
    return std::nullopt;
}

QDBusMessage readCall(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, SettingsInterface, method);
    call << AppearanceNamespace << ColorSchemeKey;
    return call;
}

// ReadOne, or Read on portals older than it (which wrap the value once more).
void takeAnswer(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    state().portal = schemeOf(reply.arguments().constFirst());
    apply();
}

// Receives the portal's SettingChanged signal (QtDBus connects signals to slots only).
class PortalListener final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public Q_SLOTS:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
    {
        if (nameSpace != AppearanceNamespace || key != ColorSchemeKey) return;
        state().portal = schemeOf(QVariant::fromValue(value));
        apply();
    }
};

// Whether a session bus is there to ask: without an address, asking could start one.
bool sessionBusExpected()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

void askPortal()
{
    if (!sessionBusExpected()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // QtDBus finds the slot's parameter types by name: only registered types have one.
    qRegisterMetaType<QDBusVariant>();
    bus.connect(PortalService, PortalPath, SettingsInterface, QStringLiteral("SettingChanged"),
                new PortalListener(QApplication::instance()),
                SLOT(settingChanged(QString,QString,QDBusVariant)));
    QDBusMessage reply = bus.call(readCall(QStringLiteral("ReadOne")), QDBus::Block, QuickAnswerMs);
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
        reply = bus.call(readCall(QStringLiteral("Read")), QDBus::Block, QuickAnswerMs);
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
        // Still starting: take its answer when it comes.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(readCall(QStringLiteral("ReadOne"))),
                                                    QApplication::instance());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* w) {
            takeAnswer(w->reply());
            w->deleteLater();
        });
        return;
    }
    takeAnswer(reply);
}

}  // namespace

void followDesktopColours()
{
    State& s = state();
    // The platform theme's palette, before the program sets its own: dark when its text is
    // lighter than its windows (Qt 6.4 names no scheme; its themes give palettes).
    const QPalette theme = QApplication::palette();
    s.themeIsDark = theme.color(QPalette::Window).lightness() < theme.color(QPalette::WindowText).lightness();
    s.light = makeLightPalette(theme, QApplication::style()->standardPalette());
    // Only a desktop has a scheme: the offscreen platform of the tests has none.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) askPortal();
    apply();
}

PanelBevel panelBevel()
{
    if (colourScheme() == ColourScheme::Dark) return {QColor(88, 88, 88), QColor(20, 20, 20)};
    return {QColor(255, 255, 255), QColor(160, 160, 160)};
}

FrameColours frameColours(bool active, QRgb key)
{
    const QPalette& pal = QApplication::palette();
    const QColor face = buttonFace();
    // The caption in the palette's selection colours while active, in a shade of the face while
    // not; either made readable.
    const bool dark = colourScheme() == ColourScheme::Dark;
    const QColor caption = active ? pal.color(QPalette::Active, QPalette::Highlight)
                                  : (dark ? face.lighter(130) : face.darker(112));
    const QColor text = active ? pal.color(QPalette::Active, QPalette::HighlightedText)
                               : pal.color(QPalette::Disabled, QPalette::WindowText);
    const TColor keyColour = toTColor(QColor::fromRgb(key));
    // The small title's antialiased strokes come out lighter than their colour: aim above 4.5.
    constexpr double TitleContrast = 6.0;
    const TCaptionColours readable = ReadableCaption(toTColor(caption), toTColor(text), keyColour, TitleContrast);
    // The close box lights up under the pointer and darkens while pressed; its cross stays readable.
    const QColor bar = toQColor(readable.caption);
    const TCaptionColours hot = ReadableCaption(toTColor(bar.lighter(125)), readable.text, keyColour, TitleContrast);
    const TCaptionColours pressed = ReadableCaption(toTColor(bar.darker(130)), readable.text, keyColour, TitleContrast);
    return {toQColor(OffKey(toTColor(face), keyColour)),
            toQColor(OffKey(toTColor(pal.color(QPalette::Active, QPalette::Shadow)), keyColour)),
            bar,
            toQColor(readable.text),
            toQColor(hot.caption),
            toQColor(hot.text),
            toQColor(pressed.caption),
            toQColor(pressed.text)};
}

QColor focusMark(const QColor& face)
{
    // The darkened selection colour that the style outlines its other focused controls with.
    const QColor mark = QApplication::palette().color(QPalette::Active, QPalette::Highlight).darker(125);
    return toQColor(ReadableOn(toTColor(face), toTColor(mark), MarkContrast));
}

}  // namespace vcl::qt

#include "qt_palette.moc"
