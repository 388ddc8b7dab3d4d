// The model on a network NetworkManager describes: a stand-in NetworkManager on a
// private bus, read by the program's own NetworkState.

#include "AppModelFixture.h"
#include "desktop/NetworkState.h"
#include "support/NetworkManagerStandIn.h"
#include "support/SessionBus.h"

#include <QDBusConnection>

namespace kestu::test {
namespace {

class NetworkAwareTest : public AppModelTest {
protected:
    void SetUp() override
    {
        AppModelTest::SetUp();
        if (!SessionBus::isInstalled())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus.isRunning());
        manager = std::make_unique<NetworkManagerStandIn>(bus.address());
        ASSERT_TRUE(manager->serve());
        network = std::make_unique<NetworkState>(QDBusConnection::connectToBus(bus.address(), "model-network"));
        ASSERT_TRUE(eventually([&] { return network->reach() == NetworkState::Reach::online; }));
    }
    void TearDown() override
    {
        AppModelTest::TearDown();
        network.reset();
        manager.reset();
        QDBusConnection::disconnectFromBus("model-network");
    }

    AppModel &serveOnNetwork()
    {
        AppModel &m = serveAndMake();
        m.setOwnBundle(installOldCopy(scratch.filePath("self"), "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "1.0"));
        m.setNetwork(network.get());
        return m;
    }
    void setMetered(uint metered)
    {
        manager->setMetered(metered);
        ASSERT_TRUE(eventually([&] { return network->isMetered() == NetworkState::meteredOf(metered); }));
    }
    void setOnline(bool online)
    {
        manager->setOnline(online);
        ASSERT_TRUE(eventually([&] { return network->isOffline() == !online; }));
    }
    QString catalogFile() const { return site.folder() + "/katalog.json"; }

    SessionBus bus;
    std::unique_ptr<NetworkManagerStandIn> manager;
    std::unique_ptr<NetworkState> network;
};

// On a metered connection the automatic installs wait and a notification tells of the
// updates instead; the user's own update goes ahead. Once the connection is free, what
// waited installs by itself.
TEST_F(NetworkAwareTest, OnAMeteredNetworkAutomaticInstallsWait)
{
    settings->setInstallsAutomatically(true);
    site.addApp("a", "A", {{"2.0"}});
    site.addApp("b", "B", {{"2.0"}});
    installOldCopy(apps(), "A", "dk.quorelmedia.a", "1.0");
    installOldCopy(apps(), "B", "dk.quorelmedia.b", "1.0");
    AppModel &m = serveOnNetwork();
    EXPECT_EQ(m.installsWaitReason(), "");
    setMetered(NetworkManagerStandIn::meteredGuessYes);
    EXPECT_EQ(m.installsWaitReason(),
              "Forbindelsen afregnes efter forbrug, så opdateringer hentes ikke automatisk nu. Du får besked i stedet.");

    check(false);
    EXPECT_FALSE(m.activity("a").has_value());
    EXPECT_FALSE(m.activity("b").has_value());
    EXPECT_EQ(downloadHits(), 0);
    ASSERT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(notifier.shown[0].identifier, "opdateringer");
    EXPECT_EQ(notifier.shown[0].title, "2 opdateringer er klar");

    m.install(*m.entry("a"));
    ASSERT_TRUE(waitIdle("a"));
    EXPECT_EQ(m.entry("a")->status, AppStatus::upToDate());
    EXPECT_FALSE(m.activity("b").has_value());

    // Without the setting there is nothing to explain.
    settings->setInstallsAutomatically(false);
    EXPECT_EQ(m.installsWaitReason(), "");
    settings->setInstallsAutomatically(true);

    setMetered(NetworkManagerStandIn::meteredNo);
    EXPECT_EQ(m.installsWaitReason(), "");
    ASSERT_TRUE(eventually([&] { return m.hasTask("b"); }));
    ASSERT_TRUE(waitIdle("b"));
    EXPECT_TRUE(m.updates().isEmpty());
    ASSERT_EQ(notifier.shown.size(), 2);
    EXPECT_EQ(notifier.shown[1].body, "B er opdateret.");
}

// Offline, the automatic checks wait and the line says so without a failure; when the
// network is back the waiting check runs at once, once.
TEST_F(NetworkAwareTest, OfflineTheChecksWaitForTheNetwork)
{
    settings->setChecksAutomatically(true);
    site.addApp("a", "A", {{"2.0"}});
    AppModel &m = serveOnNetwork();
    setOnline(false);
    EXPECT_TRUE(m.isOffline());
    EXPECT_EQ(m.checkedLine(), "Ingen forbindelse til nettet");

    m.periodicCheck();
    m.activated();
    eventually([] { return false; }, 300ms);
    EXPECT_EQ(catalogHits(), 0);
    EXPECT_FALSE(m.problem().has_value());
    EXPECT_EQ(m.checkedLine(), "Ingen forbindelse til nettet – der søges, så snart den er tilbage");

    setOnline(true);
    ASSERT_TRUE(eventually([&] { return m.catalog().has_value() && !m.isChecking(); }));
    EXPECT_EQ(catalogHits(), 1);
    EXPECT_EQ(m.checkedLine(), "Tjekket lige nu");
}

// A check that failed runs again as soon as the network comes back, not hours later;
// one that succeeded since is not repeated.
TEST_F(NetworkAwareTest, TheCheckThatFailedRunsWhenTheNetworkReturns)
{
    site.addApp("a", "A", {{"2.0"}});
    AppModel &m = serveOnNetwork();
    site.write();
    ASSERT_TRUE(QFile::rename(catalogFile(), catalogFile() + ".away"));
    check(false);
    ASSERT_TRUE(m.problem().has_value());

    setOnline(false);
    EXPECT_EQ(m.checkedLine(), "Ingen forbindelse til nettet – der søges, så snart den er tilbage");
    ASSERT_TRUE(QFile::rename(catalogFile() + ".away", catalogFile()));
    setOnline(true);
    ASSERT_TRUE(eventually([&] { return m.catalog().has_value() && !m.isChecking(); }));
    EXPECT_FALSE(m.problem().has_value());
    EXPECT_EQ(catalogHits(), 2);

    setOnline(false);
    setOnline(true);
    eventually([] { return false; }, 300ms);
    EXPECT_EQ(catalogHits(), 2) << "nothing was owed";
}

} // namespace
} // namespace kestu::test
