#include "Notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace kestu {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

Notifier::~Notifier() = default;

DesktopNotifier::DesktopNotifier()
    : DesktopNotifier(QDBusConnection::sessionBus())
{
}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus)
    : m_bus(bus), m_calls(std::make_unique<QObject>())
{
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::notify(const QString &identifier, const QString &title, const QString &body)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, service, QStringLiteral("Notify"));
    call << QStringLiteral("Kestu Vezuzudi") // app_name
         << m_ids.value(identifier, 0u)       // replaces_id
         << QString()                         // app_icon
         << title << body
         << QStringList()                     // actions: none
         << QVariantMap()                     // hints
         << qint32(-1);                       // expire_timeout: the server's default
    // The bus may start a notification daemon that is installed but not running.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), m_calls.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_calls.get(),
                     [this, identifier](QDBusPendingCallWatcher *finished) {
                         const QDBusPendingReply<uint> reply = *finished;
                         if (reply.isValid() && reply.value() != 0)
                             m_ids.insert(identifier, reply.value());
                         finished->deleteLater();
                     });
}

uint DesktopNotifier::shownId(const QString &identifier) const
{
    return m_ids.value(identifier, 0u);
}

} // namespace kestu
