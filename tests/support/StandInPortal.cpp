#include "StandInPortal.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QUuid>

namespace kestu::test {

StandInPortal::StandInPortal(const QString &address)
    : m_connectionName(QStringLiteral("portal-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    m_serving = bus.isConnected()
                && bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                      QDBusConnection::ExportAllSlots)
                && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

StandInPortal::~StandInPortal()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void StandInPortal::set(const QString &space, const QString &key, const QVariant &value)
{
    m_settings[space][key] = value;
}

void StandInPortal::change(const QString &space, const QString &key, const QVariant &value)
{
    set(space, key, value);
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << space << key << QVariant::fromValue(QDBusVariant(value));
    QDBusConnection(m_connectionName).send(signal);
}

QMap<QString, QVariantMap> StandInPortal::ReadAll(const QStringList &spaces)
{
    ++m_readAllCalls;
    QMap<QString, QVariantMap> answer;
    for (auto it = m_settings.cbegin(); it != m_settings.cend(); ++it) {
        if (spaces.isEmpty() || spaces.contains(it.key()))
            answer.insert(it.key(), it.value());
    }
    return answer;
}

} // namespace kestu::test
