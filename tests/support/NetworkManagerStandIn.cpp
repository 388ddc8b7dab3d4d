#include "NetworkManagerStandIn.h"

#include <QDBusMessage>
#include <QUuid>

namespace kestu::test {

namespace {
const QString nmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString nmPath = QStringLiteral("/org/freedesktop/NetworkManager");
} // namespace

// The connection name is kept, because disconnectFromBus needs it in the destructor.
NetworkManagerStandIn::NetworkManagerStandIn(const QString &busAddress)
    : m_connectionName(QStringLiteral("networkmanager-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName))
{
}

NetworkManagerStandIn::~NetworkManagerStandIn()
{
    stop();
    // Runs after stop, so the name and object are given up before the connection goes.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool NetworkManagerStandIn::serve()
{
    // Checked in order: no object is registered without a connection, and no service name is taken
    // without the object.
    return m_bus.isConnected()
           && m_bus.registerObject(nmPath, this, QDBusConnection::ExportAllProperties)
           && m_bus.registerService(nmService);
}

void NetworkManagerStandIn::stop()
{
    // Without a connection, there is nothing registered to give up.
    if (!m_bus.isConnected())
        return;
    m_bus.unregisterService(nmService);
    m_bus.unregisterObject(nmPath);
}

void NetworkManagerStandIn::setOnline(bool online)
{
    m_state = online ? connectedGlobal : disconnected;
    m_connectivity = online ? connectivityFull : connectivityNone;
    changed({{QStringLiteral("State"), m_state}, {QStringLiteral("Connectivity"), m_connectivity}});
}

void NetworkManagerStandIn::setMetered(uint metered)
{
    m_metered = metered;
    changed({{QStringLiteral("Metered"), m_metered}});
}

void NetworkManagerStandIn::changed(const QVariantMap &properties)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(nmPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The arguments follow PropertiesChanged: the interface, the changed values, and an empty list
    // of invalidated names.
    signal << nmService << properties << QStringList();
    m_bus.send(signal);
}

} // namespace kestu::test
