/*
 * Follows NetworkManager over the given bus and reduces what it reports to two answers: reach and
 * metered. The constructor subscribes to PropertiesChanged, watches the service appear and vanish,
 * and starts an asynchronous GetAll. Every reply and every change goes through take, which keeps
 * the last State and Connectivity and emits a signal only when an answer changes. forget resets
 * both answers when the service leaves.
 */
#include "NetworkState.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <algorithm>

namespace kestu {

namespace {

const QString managerService = QStringLiteral("org.freedesktop.NetworkManager");
const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// NetworkManager's NMState and NMMetered values.
constexpr uint nmStateUnknown = 0;
constexpr uint nmStateAsleep = 10;
constexpr uint nmStateConnecting = 40;
constexpr uint nmStateConnectedLocal = 50;
constexpr uint nmConnectivityNone = 1;
constexpr uint nmMeteredYes = 1;
constexpr uint nmMeteredGuessYes = 3;

} // namespace

NetworkState::NetworkState(QObject *parent) : NetworkState(QDBusConnection::systemBus(), parent) {}

NetworkState::NetworkState(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    // Without a connected bus, the object stays at unknown and not metered for its whole life,
    // with no watcher and no subscription.
    if (!m_bus.isConnected())
        return;
    m_bus.connect(managerService, managerPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // NetworkManager restarted, started late or stopped: read again, or know nothing.
    m_watcher = new QDBusServiceWatcher(managerService, m_bus,
                                        QDBusServiceWatcher::WatchForRegistration
                                            | QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { readAll(); });
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { forget(); });
    readAll();
}

NetworkState::~NetworkState()
{
    if (m_bus.isConnected())
        m_bus.disconnect(managerService, managerPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                         SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

// Traced through: state 0 with connectivity 0 gives unknown, with connectivity 1 offline, and with
// any other connectivity online. State 20 lies in 10..40 and gives offline. State 70 is at least
// 50 and gives online. States 1 to 9 and 41 to 49 match no branch and give unknown.
NetworkState::Reach NetworkState::reachOf(uint state, uint connectivity)
{
    if (state == nmStateUnknown) {
        if (connectivity == 0)
            return Reach::unknown;
        return connectivity == nmConnectivityNone ? Reach::offline : Reach::online;
    }
    // Asleep, disconnected, disconnecting, still connecting.
    if (state >= nmStateAsleep && state <= nmStateConnecting)
        return Reach::offline;
    // A connection to the local network only still counts: the publisher's server may
    // be on it, and only a fetch tells.
    return state >= nmStateConnectedLocal ? Reach::online : Reach::unknown;
}

bool NetworkState::meteredOf(uint metered)
{
    return metered == nmMeteredYes || metered == nmMeteredGuessYes;
}

void NetworkState::readAll()
{
    QDBusMessage call = QDBusMessage::createMethodCall(managerService, managerPath, propertiesInterface,
                                                       QStringLiteral("GetAll"));
    call << managerService;
    // Never started on demand: a system without it has nothing to say.
    call.setAutoStartService(false);
    // The watcher is parented to this object, so a reply arriving after destruction is never
    // handled. Each watcher deletes itself once its reply is taken.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<QVariantMap> reply = *finished;
        // An error reply, as when the service is absent, leaves the known state untouched.
        if (reply.isValid())
            take(reply.value());
        finished->deleteLater();
    });
}

void NetworkState::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                     const QStringList &invalidated)
{
    // The signal's first argument names the interface whose properties changed; only the manager's
    // own interface is taken.
    if (interface != managerService)
        return;
    take(changed);
    const QStringList ours{QStringLiteral("State"), QStringLiteral("Connectivity"), QStringLiteral("Metered")};
    // An invalidated property arrives without a value, so if it is one of the three read here, a
    // full GetAll is made instead.
    if (std::any_of(invalidated.begin(), invalidated.end(), [&](const QString &name) { return ours.contains(name); }))
        readAll();
}

void NetworkState::take(const QVariantMap &properties)
{
    if (const auto state = properties.constFind(QStringLiteral("State")); state != properties.constEnd())
        m_state = state->toUInt();
    if (const auto connectivity = properties.constFind(QStringLiteral("Connectivity"));
        connectivity != properties.constEnd())
        m_connectivity = connectivity->toUInt();
    // Reach is recomputed from both stored values on every call, so an update holding only
    // Connectivity is combined with the last State.
    if (const Reach reach = reachOf(m_state, m_connectivity); reach != m_reach) {
        m_reach = reach;
        emit reachChanged();
    }
    // A map without Metered leaves the earlier answer as it was.
    if (const auto metered = properties.constFind(QStringLiteral("Metered")); metered != properties.constEnd()) {
        if (const bool now = meteredOf(metered->toUInt()); now != m_metered) {
            m_metered = now;
            emit meteredChanged();
        }
    }
}

void NetworkState::forget()
{
    // Clearing both values makes reachOf give unknown, and a later partial update is not combined
    // with a state from the service that left.
    m_state = nmStateUnknown;
    m_connectivity = 0;
    if (m_reach != Reach::unknown) {
        m_reach = Reach::unknown;
        emit reachChanged();
    }
    if (m_metered) {
        m_metered = false;
        emit meteredChanged();
    }
}

} // namespace kestu
