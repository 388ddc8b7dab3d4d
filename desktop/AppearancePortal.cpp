/*
 * Turns the desktop's appearance settings from the settings portal into AppearancePreferences. On
 * a connected bus the constructor subscribes to SettingChanged, then sends one asynchronous
 * ReadAll for the three namespaces. Both paths pass each value through store, which unwraps it and
 * keeps it in m_settings under "namespace key", and then through recompute, which rebuilds
 * m_preferences from the whole map with fromSettings. The ReadAll answer always emits changed,
 * while a single SettingChanged emits it only when the derived preferences differ.
 */
#include "AppearancePortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QRegularExpression>

namespace kestu {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceSpace = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterfaceSpace = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeAccessibilitySpace = QStringLiteral("org.gnome.desktop.a11y.interface");

// Values reach us as variants inside variants (and, read from a reply, as D-Bus
// arguments still to be taken apart).
QVariant unwrapPortalValue(QVariant value)
{
    // Peels off every nested QDBusVariant layer; the userType check keeps types that merely
    // convert to QDBusVariant from being unwrapped.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // A still-marshalled argument that holds a variant is cast and unwrapped again, recursively;
    // any other value is returned as it stands.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::VariantType)
            return unwrapPortalValue(qdbus_cast<QDBusVariant>(argument).variant());
    }
    return value;
}

// The joined key, e.g. "org.freedesktop.appearance color-scheme", is the form fromSettings looks
// up.
QString settingName(const QString &space, const QString &key) { return space + u' ' + key; }

// "Cantarell 11", "Noto Sans Bold 10.5": the size is the last word.
std::optional<double> pointSizeOfFontName(const QString &name)
{
    // Whitespace, then digits with an optional decimal part, at the very end: "Noto Sans Bold
    // 10.5" gives 10.5, while "Cantarell" has no match and gives nullopt.
    static const QRegularExpression trailingSize(QStringLiteral("\\s(\\d+(?:\\.\\d+)?)\\s*$"));
    const auto match = trailingSize.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const double size = match.captured(1).toDouble();
    // A size of zero, as in "Sans 0", is treated as no size.
    return size > 0 ? std::optional<double>(size) : std::nullopt;
}

} // namespace

AppearancePortal::AppearancePortal(QObject *parent) : AppearancePortal(QDBusConnection::sessionBus(), parent) {}

AppearancePortal::AppearancePortal(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    // Without a connection nothing is subscribed or read, so the preferences keep their defaults
    // and isAvailable stays false.
    if (!m_bus.isConnected())
        return;
    // The slot is found by its signature's type names, which QtDBus knows only once
    // they are registered.
    qRegisterMetaType<QDBusVariant>();
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    readAll();
}

void AppearancePortal::readAll()
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("ReadAll"));
    call << QStringList{appearanceSpace, gnomeInterfaceSpace, gnomeAccessibilitySpace};
    // Not blocking the start: until the answer the window follows the palette, as
    // it does on a desktop without a portal.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The watcher is parented to this portal and removed with deleteLater once its answer has been
    // handled.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // An error reply or an empty one leaves m_available false and emits nothing.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        // a{sa{sv}}: namespace → key → value.
        const auto spaces = reply.arguments().first().value<QDBusArgument>();
        // Each beginMap and beginMapEntry must be closed in reverse order, or the reading of the
        // outer map falls out of step.
        spaces.beginMap();
        while (!spaces.atEnd()) {
            QString space;
            spaces.beginMapEntry();
            spaces >> space;
            spaces.beginMap();
            while (!spaces.atEnd()) {
                QString key;
                QDBusVariant value;
                spaces.beginMapEntry();
                spaces >> key >> value;
                spaces.endMapEntry();
                store(space, key, value.variant());
            }
            spaces.endMap();
            spaces.endMapEntry();
        }
        spaces.endMap();
        // Emitted even when the answer changes no preference, so listeners learn that the portal
        // exists.
        m_available = true;
        recompute();
        emit changed();
    });
}

void AppearancePortal::settingChanged(const QString &space, const QString &key, const QDBusVariant &value)
{
    // Settings from other namespaces are neither stored nor able to trigger changed.
    if (space != appearanceSpace && space != gnomeInterfaceSpace && space != gnomeAccessibilitySpace)
        return;
    store(space, key, value.variant());
    const AppearancePreferences before = m_preferences;
    recompute();
    // A change to a key that fromSettings ignores is still stored but emits nothing.
    if (m_preferences != before)
        emit changed();
}

void AppearancePortal::store(const QString &space, const QString &key, const QVariant &value)
{
    m_settings.insert(settingName(space, key), unwrapPortalValue(value));
}

void AppearancePortal::recompute()
{
    m_preferences = fromSettings(m_settings);
}

AppearancePreferences AppearancePortal::fromSettings(const QVariantMap &settings)
{
    const auto value = [&](const QString &space, const char *key) {
        return settings.value(settingName(space, QString::fromLatin1(key)));
    };
    AppearancePreferences preferences;
    // color-scheme: 0 no preference, 1 dark, 2 light.
    const QVariant scheme = value(appearanceSpace, "color-scheme");
    // A value of 0, or any value other than 1 or 2, leaves dark unset.
    if (scheme.isValid()) {
        if (scheme.toUInt() == 1)
            preferences.dark = true;
        else if (scheme.toUInt() == 2)
            preferences.dark = false;
    }
    // Either source asking for it is enough: a user who turned one on meant it.
    preferences.highContrast = value(appearanceSpace, "contrast").toUInt() == 1
                               || value(gnomeAccessibilitySpace, "high-contrast").toBool();
    const QVariant animations = value(gnomeInterfaceSpace, "enable-animations");
    preferences.reducedMotion = value(appearanceSpace, "reduced-motion").toUInt() == 1
                                || (animations.isValid() && !animations.toBool());
    const QVariant scaling = value(gnomeInterfaceSpace, "text-scaling-factor");
    // A missing, zero or negative factor keeps the default of 1.0.
    if (scaling.isValid() && scaling.toDouble() > 0)
        preferences.textScaling = scaling.toDouble();
    // A missing font-name becomes an empty string, which does not match, so fontPointSize stays
    // unset.
    preferences.fontPointSize = pointSizeOfFontName(value(gnomeInterfaceSpace, "font-name").toString());
    return preferences;
}

} // namespace kestu
