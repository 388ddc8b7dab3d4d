#include "desktop/NetworkState.h"

#include "support/Eventually.h"
#include "support/NetworkManagerStandIn.h"
#include "support/SessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

using namespace kestu;

using kestu::test::eventually;
using kestu::test::NetworkManagerStandIn;
using kestu::test::SessionBus;

namespace {

using Reach = NetworkState::Reach;

// NetworkManager's State and Connectivity as they come together.
TEST(NetworkStateValues, ReachFromStateAndConnectivity)
{
    const struct {
        uint state, connectivity;
        Reach reach;
    } cases[] = {
        {0, 0, Reach::unknown},   // nothing known
        {0, 1, Reach::offline},   // no state, connectivity none
        {0, 4, Reach::online},    // no state, full connectivity
        {10, 0, Reach::offline},  // asleep
        {20, 4, Reach::offline},  // disconnected, whatever an old check said
        {40, 0, Reach::offline},  // still connecting
        {50, 1, Reach::online},   // the local network only: the server may be on it
        {70, 3, Reach::online},   // limited connectivity is still a connection
        {70, 4, Reach::online},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NetworkState::reachOf(c.state, c.connectivity), c.reach) << c.state << " " << c.connectivity;
    // Metered: yes and guess-yes; no, guess-no and unknown are free.
    const std::pair<uint, bool> metered[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
    for (const auto &[value, is] : metered)
        EXPECT_EQ(NetworkState::meteredOf(value), is) << value;
}

class NetworkStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SessionBus::isInstalled())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus.isRunning());
    }
    void TearDown() override { QDBusConnection::disconnectFromBus("client"); }

    QDBusConnection client() { return QDBusConnection::connectToBus(bus.address(), "client"); }

    SessionBus bus;
};

// The state is read at start and followed as NetworkManager announces changes.
TEST_F(NetworkStateTest, FollowsTheNetworkLive)
{
    NetworkManagerStandIn manager(bus.address());
    manager.setMetered(NetworkManagerStandIn::meteredGuessYes);
    ASSERT_TRUE(manager.serve());
    NetworkState network(client());
    int reachChanges = 0, meteredChanges = 0;
    QObject::connect(&network, &NetworkState::reachChanged, [&] { ++reachChanges; });
    QObject::connect(&network, &NetworkState::meteredChanged, [&] { ++meteredChanges; });
    ASSERT_TRUE(eventually([&] { return network.reach() == Reach::online; }));
    EXPECT_TRUE(network.isMetered()) << "a guessed metered connection counts as metered";
    EXPECT_FALSE(network.isOffline());

    manager.setMetered(NetworkManagerStandIn::meteredNo);
    ASSERT_TRUE(eventually([&] { return !network.isMetered(); }));
    manager.setMetered(NetworkManagerStandIn::meteredYes);
    ASSERT_TRUE(eventually([&] { return network.isMetered(); }));
    EXPECT_EQ(meteredChanges, 3);

    manager.setOnline(false);
    ASSERT_TRUE(eventually([&] { return network.isOffline(); }));
    EXPECT_EQ(network.reach(), Reach::offline);
    manager.setOnline(true);
    ASSERT_TRUE(eventually([&] { return network.reach() == Reach::online; }));
    EXPECT_EQ(reachChanges, 3);
    EXPECT_TRUE(network.isMetered()) << "a change of reach leaves metered as it was";
}

QStringList &networkMessages()
{
    static QStringList lines;
    return lines;
}

void collectNetworkMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    networkMessages().append(message);
}

// A system without NetworkManager: nothing known, nothing said; one that comes later
// is read, and one that stops leaves nothing known again.
TEST_F(NetworkStateTest, WithoutNetworkManagerNothingIsKnownUntilItComes)
{
    networkMessages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectNetworkMessage);
    QDBusConnection connection = client();
    NetworkState network(connection);
    // A blocking round trip: the bus has answered the first read by then.
    EXPECT_TRUE(connection.interface()->isServiceRegistered("org.freedesktop.DBus").value());
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_EQ(network.reach(), Reach::unknown);
    EXPECT_FALSE(network.isMetered());
    EXPECT_FALSE(network.isOffline());
    EXPECT_TRUE(networkMessages().isEmpty()) << networkMessages().join('\n').toStdString();

    NetworkManagerStandIn manager(bus.address());
    manager.setOnline(false);
    manager.setMetered(NetworkManagerStandIn::meteredYes);
    ASSERT_TRUE(manager.serve());
    ASSERT_TRUE(eventually([&] { return network.isOffline() && network.isMetered(); }));

    manager.stop();
    ASSERT_TRUE(eventually([&] { return network.reach() == Reach::unknown; }));
    EXPECT_FALSE(network.isMetered());
}

TEST(NetworkStateWithoutABus, NothingIsKnown)
{
    {
        NetworkState network(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "nowhere"));
        QCoreApplication::processEvents();
        EXPECT_EQ(network.reach(), Reach::unknown);
        EXPECT_FALSE(network.isMetered());
    }
    QDBusConnection::disconnectFromBus("nowhere");
}

// The program's own: the system bus, wherever DBUS_SYSTEM_BUS_ADDRESS puts it. The bus
// library reads that address once per process, with the first bus of any kind, so the
// test runs again in a fresh process of its own; this one serves the stand-in meanwhile.
TEST_F(NetworkStateTest, ReadsTheSystemBus)
{
    constexpr const char *childVariable = "KESTU_SYSTEM_BUS_CHILD";
    if (qEnvironmentVariableIsSet(childVariable)) {
        NetworkState network;
        ASSERT_TRUE(eventually([&] { return network.reach() == Reach::online; }));
        EXPECT_TRUE(network.isMetered());
        return;
    }
    NetworkManagerStandIn manager(bus.address());
    manager.setMetered(NetworkManagerStandIn::meteredYes);
    ASSERT_TRUE(manager.serve());
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childVariable, "1");
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(child.waitForStarted());
    // The stand-in answers from this thread's event loop.
    ASSERT_TRUE(eventually([&] { return child.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
