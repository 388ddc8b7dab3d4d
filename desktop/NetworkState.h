#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

class QDBusServiceWatcher;

namespace kestu {

// What NetworkManager knows of the network: whether the computer has a connection,
// and whether the one it uses is metered (a phone's hotspot, a mobile plan). Read from
// the system bus and followed as it changes. Without NetworkManager both are unknown,
// and whoever asks behaves as if the network were there and free. Main thread only.
class NetworkState : public QObject {
    Q_OBJECT
public:
    enum class Reach { unknown, offline, online };

    // The system bus (DBUS_SYSTEM_BUS_ADDRESS where set).
    explicit NetworkState(QObject *parent = nullptr);
    explicit NetworkState(const QDBusConnection &bus, QObject *parent = nullptr);
    ~NetworkState() override;

    Reach reach() const { return m_reach; }
    // Known to have no connection: an automatic fetch would only fail.
    bool isOffline() const { return m_reach == Reach::offline; }
    // NetworkManager says, or guesses, that traffic costs; unknown counts as free.
    bool isMetered() const { return m_metered; }

    // NetworkManager's own values, as the properties "State", "Connectivity" and
    // "Metered" carry them.
    static Reach reachOf(uint state, uint connectivity);
    static bool meteredOf(uint metered);

signals:
    void reachChanged();
    void meteredChanged();

private slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void readAll();
    void take(const QVariantMap &properties);
    void forget();

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    uint m_state = 0;
    uint m_connectivity = 0;
    Reach m_reach = Reach::unknown;
    bool m_metered = false;
};

} // namespace kestu
