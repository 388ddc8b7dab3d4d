#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace kestu::test {

// NetworkManager's top object as the launcher reads it: the properties State,
// Connectivity and Metered of org.freedesktop.NetworkManager at
// /org/freedesktop/NetworkManager, and PropertiesChanged when a test changes one. It
// serves on a bus of the test's own (SessionBus's address standing in for the system
// bus), under the real service name.
class NetworkManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(uint State READ state)
    Q_PROPERTY(uint Connectivity READ connectivity)
    Q_PROPERTY(uint Metered READ metered)
public:
    // NetworkManager's values, as tests use them.
    static constexpr uint disconnected = 20, connectedGlobal = 70;
    static constexpr uint connectivityNone = 1, connectivityFull = 4;
    static constexpr uint meteredYes = 1, meteredNo = 2, meteredGuessYes = 3, meteredGuessNo = 4;

    // Connected and not metered until a test says otherwise.
    explicit NetworkManagerStandIn(const QString &busAddress);
    ~NetworkManagerStandIn() override;

    // Takes the service name; false when it cannot.
    bool serve();
    // Gives the name up, as a NetworkManager that stops.
    void stop();

    uint state() const { return m_state; }
    uint connectivity() const { return m_connectivity; }
    uint metered() const { return m_metered; }
    // Each changes the value and tells the bus, as NetworkManager does.
    void setOnline(bool online);
    void setMetered(uint metered);

private:
    void changed(const QVariantMap &properties);

    QString m_connectionName;
    QDBusConnection m_bus;
    uint m_state = connectedGlobal;
    uint m_connectivity = connectivityFull;
    uint m_metered = meteredGuessNo;
};

} // namespace kestu::test
