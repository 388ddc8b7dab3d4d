#include "desktop/ProxyPortal.h"

#include "download/Downloader.h"
#include "platform/ErrorMessage.h"
#include "platform/ProxyChoice.h"
#include "support/ConnectProxy.h"
#include "support/Eventually.h"
#include "support/SessionBus.h"
#include "support/TestServer.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <thread>

using namespace kestu;
using kestu::test::ConnectProxy;
using kestu::test::eventually;
using kestu::test::SessionBus;
using kestu::test::TestServer;
using kestu::test::TrustedCertificateAuthority;

namespace {

// The desktop portal's proxy resolver on the test's own bus: answers every Lookup with
// the proxies it was given, and records the addresses asked about.
class FakeProxyResolver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.ProxyResolver")
public:
    QStringList answers;
    QStringList asked;

public slots:
    QStringList Lookup(const QString &uri)
    {
        asked << uri;
        return answers;
    }
};

constexpr const char *portalProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                                "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// The download runs on a thread of its own, as the launcher's do, while this thread
// serves the portal.
class ProxyPortalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { authority = new TrustedCertificateAuthority; }
    static void TearDownTestSuite()
    {
        delete authority;
        authority = nullptr;
    }

    void SetUp() override
    {
        if (!SessionBus::isInstalled())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus.isRunning());
        for (const char *name : portalProxyVariables) {
            if (qEnvironmentVariableIsSet(name))
                saved[name] = qgetenv(name);
            qunsetenv(name);
        }
        server.serve("/downloads/noter-2.1.zip", QByteArray(40000, 'n')).start();
        ProxyPortal::install(QDBusConnection::connectToBus(bus.address(), "client"));
    }
    void TearDown() override
    {
        ProxyChoice::setDesktopResolver({});
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("client");
        for (const char *name : portalProxyVariables)
            qunsetenv(name);
        for (const auto &[name, value] : saved)
            qputenv(name.c_str(), value);
    }

    void serve(FakeProxyResolver &portal)
    {
        QDBusConnection service = QDBusConnection::connectToBus(bus.address(), "service");
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
    }

    // Downloads the release on another thread; an empty text is success.
    QString download()
    {
        std::atomic<bool> done = false;
        QString failure;
        std::thread worker([&] {
            const auto result = Downloader(std::chrono::seconds(10))
                                    .download(server.url("/downloads/noter-2.1.zip"), folder.filePath("noter.zip"),
                                              40000, [](double) {});
            if (!result.ok())
                failure = messageOf(result.error());
            done = true;
        });
        const bool finished = eventually([&] { return done.load(); }, std::chrono::seconds(30));
        worker.join();
        EXPECT_TRUE(finished);
        return failure;
    }

    static inline TrustedCertificateAuthority *authority = nullptr;
    SessionBus bus;
    std::map<std::string, QByteArray> saved;
    TestServer server{authority->issueServerIdentity()};
    QTemporaryDir folder;
};

TEST_F(ProxyPortalTest, DownloadsThroughTheProxyTheDesktopNames)
{
    ConnectProxy proxy;
    ASSERT_TRUE(proxy.isRunning());
    FakeProxyResolver portal;
    portal.answers = {QString::fromLatin1(proxy.address())};
    serve(portal);

    EXPECT_EQ(download().toStdString(), "");
    EXPECT_EQ(QFileInfo(folder.filePath("noter.zip")).size(), 40000);
    EXPECT_EQ(portal.asked.join(" | ").toStdString(), server.url("/downloads/noter-2.1.zip").toString().toStdString());
    ASSERT_EQ(proxy.connects().size(), 1);
    EXPECT_TRUE(proxy.connects().first().startsWith(QStringLiteral("127.0.0.1:%1 Kestulauncher/").arg(server.port())));
}

// Direct, as before, when the desktop says so, has no portal, or names no proxy libcurl
// speaks.
TEST_F(ProxyPortalTest, DirectWhenTheDesktopNamesNoProxy)
{
    const struct {
        const char *name;
        std::optional<QStringList> answers; // none: no portal on the bus
    } cases[] = {
        {"direct", QStringList{"direct://"}},
        {"no portal", std::nullopt},
        {"only a kind libcurl does not speak", QStringList{"ftp://127.0.0.1:21"}},
    };
    ConnectProxy proxy;
    ASSERT_TRUE(proxy.isRunning());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeProxyResolver portal;
        if (c.answers) {
            portal.answers = *c.answers;
            serve(portal);
        }
        EXPECT_EQ(download().toStdString(), "");
        EXPECT_EQ(portal.asked.size(), c.answers ? 1 : 0);
        QDBusConnection::disconnectFromBus("service");
        ProxyPortal::install(QDBusConnection::connectToBus(bus.address(), "client")); // forgets the answer
    }
    EXPECT_TRUE(proxy.connects().isEmpty());
}

// A dead proxy the desktop names is named in the message.
TEST_F(ProxyPortalTest, ADeadProxyOfTheDesktopIsNamed)
{
    TestServer closed;
    closed.start();
    const int deadPort = closed.port();
    closed.stop();
    FakeProxyResolver portal;
    portal.answers = {QStringLiteral("http://127.0.0.1:%1").arg(deadPort)};
    serve(portal);

    EXPECT_EQ(download().toStdString(),
              QStringLiteral("Proxyen 127.0.0.1:%1 svarede ikke. Tjek proxyindstillingerne.").arg(deadPort).toStdString());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("noter.zip")));
}

TEST(ProxyPortalAnswer, TheFirstProxyLibcurlSpeaks)
{
    const struct {
        QStringList answers;
        QByteArray chosen;
    } cases[] = {
        {{"direct://"}, ""},
        {{}, ""},
        {{"http://proxy.example:3128"}, "http://proxy.example:3128"},
        {{"https://proxy.example:443"}, "https://proxy.example:443"},
        {{"socks://proxy.example:1080"}, "socks5h://proxy.example:1080"},
        {{"socks5://proxy.example:1080"}, "socks5h://proxy.example:1080"},
        {{"socks4a://proxy.example:1080"}, "socks4a://proxy.example:1080"},
        {{"ftp://proxy.example:21", "http://second.example:8080", "direct://"}, "http://second.example:8080"},
        {{"direct://", "http://proxy.example:3128"}, ""},
        {{"http://user:secret@proxy.example:3128"}, "http://user:secret@proxy.example:3128"},
        {{"http://"}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProxyPortal::choose(c.answers), c.chosen) << c.answers.join(' ').toStdString();
}

} // namespace

#include "ProxyPortalTest.moc"
