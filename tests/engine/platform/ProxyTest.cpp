#include "platform/ErrorMessage.h"
#include "platform/HttpClient.h"
#include "platform/ProxyChoice.h"
#include "support/ConnectProxy.h"
#include "support/HttpsSuite.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <map>
#include <thread>

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *proxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                          "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// Each case starts without proxy variables (the suite's own no_proxy included) and
// without a desktop setting, and leaves them as it found them.
class ProxyTest : public HttpsSuite {
protected:
    void SetUp() override
    {
        for (const char *name : proxyVariables) {
            if (qEnvironmentVariableIsSet(name))
                saved[name] = qgetenv(name);
            qunsetenv(name);
        }
        ProxyChoice::setDesktopResolver({});
        https.serve("/katalog.json", R"({"format": 1})", "application/json").start();
    }
    void TearDown() override
    {
        ProxyChoice::setDesktopResolver({});
        for (const char *name : proxyVariables)
            qunsetenv(name);
        for (const auto &[name, value] : saved)
            qputenv(name.c_str(), value);
    }

    Result<HttpResponse, HttpFailure> fetch()
    {
        HttpRequest request;
        request.url = https.url("/katalog.json");
        request.totalTimeout = 20s;
        request.stallTimeout = 10s;
        return HttpClient::get(request);
    }

    static TransferError transferError(const Result<HttpResponse, HttpFailure> &result)
    {
        EXPECT_FALSE(result.ok());
        if (result.ok() || !holds<TransferError>(result.error()))
            return TransferError(-1, "no transfer error");
        return std::get<TransferError>(result.error());
    }

    QString serverAuthority() const { return QStringLiteral("127.0.0.1:%1").arg(https.port()); }

    std::map<std::string, QByteArray> saved;
    TestServer https{authority->issueServerIdentity()};
};

// Through the proxy once, whichever way it was named: one tunnel for three requests,
// asked for with the program's user agent.
TEST_F(ProxyTest, GoesThroughTheProxyOfTheEnvironmentOrTheDesktop)
{
    for (const char *way : {"environment", "desktop"}) {
        SCOPED_TRACE(way);
        ConnectProxy proxy;
        ASSERT_TRUE(proxy.isRunning());
        if (QByteArrayView(way) == "environment") {
            qputenv("https_proxy", proxy.address());
        } else {
            ProxyChoice::setDesktopResolver(
                [address = proxy.address()](const QUrl &) { return std::optional<QByteArray>(address); });
        }
        for (int i = 0; i < 3; ++i) {
            const auto result = fetch();
            ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
            EXPECT_EQ(result->status, 200);
            EXPECT_EQ(result->body, R"({"format": 1})");
        }
        EXPECT_EQ(proxy.connects().join(" | ").toStdString(),
                  (serverAuthority() + " Kestulauncher/" KESTU_PROJECT_VERSION).toStdString());
        qunsetenv("https_proxy");
        ProxyChoice::setDesktopResolver({});
    }
}

// What a user sets in the environment is meant: its proxy, and its no_proxy, win over
// the desktop's.
TEST_F(ProxyTest, TheEnvironmentWinsOverTheDesktop)
{
    ConnectProxy environments;
    ConnectProxy desktops;
    ASSERT_TRUE(environments.isRunning() && desktops.isRunning());
    int asked = 0;
    ProxyChoice::setDesktopResolver([&asked, address = desktops.address()](const QUrl &) {
        ++asked;
        return std::optional<QByteArray>(address);
    });

    qputenv("all_proxy", environments.address());
    ASSERT_TRUE(fetch().ok());
    EXPECT_EQ(environments.connects().size(), 1);

    qunsetenv("all_proxy");
    qputenv("no_proxy", "localhost,127.0.0.0/8");
    ASSERT_TRUE(fetch().ok());
    EXPECT_EQ(environments.connects().size(), 1);
    EXPECT_TRUE(desktops.connects().isEmpty());
    EXPECT_EQ(asked, 0) << "the desktop is not asked when the environment decides";
}

// The desktop is asked once per server, not before every request, and a silent desktop
// means a direct connection.
TEST_F(ProxyTest, AsksTheDesktopOncePerServer)
{
    for (const std::optional<QByteArray> &answer : {std::optional<QByteArray>(""), std::optional<QByteArray>()}) {
        std::atomic<int> asked = 0;
        ProxyChoice::setDesktopResolver([&asked, answer](const QUrl &url) {
            ++asked;
            EXPECT_EQ(url.host(), "127.0.0.1");
            return answer;
        });
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(fetch().ok());
        EXPECT_EQ(asked, 1);
    }
}

// A proxy that fails is named, and is not taken for a server whose name is unknown.
TEST_F(ProxyTest, AFailingProxyIsNamed)
{
    TestServer closed;
    closed.start();
    const int deadPort = closed.port();
    closed.stop(); // nothing listens there any more
    ConnectProxy forbidding(403);
    ConnectProxy wantsLogin(407);
    ASSERT_TRUE(forbidding.isRunning() && wantsLogin.isRunning());

    const struct {
        QByteArray proxy;
        QString message;
    } cases[] = {
        {"http://127.0.0.1:" + QByteArray::number(deadPort),
         QStringLiteral("Proxyen 127.0.0.1:%1 svarede ikke. Tjek proxyindstillingerne.").arg(deadPort)},
        {forbidding.address(),
         QStringLiteral("Proxyen 127.0.0.1:%1 afviste forbindelsen til serveren (svar 403).").arg(forbidding.port())},
        {wantsLogin.address(),
         QStringLiteral("Proxyen 127.0.0.1:%1 kræver et login, som Kestu Vezuzudi ikke har.").arg(wantsLogin.port())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.proxy.toStdString());
        for (const char *way : {"environment", "desktop"}) {
            SCOPED_TRACE(way);
            if (QByteArrayView(way) == "environment")
                qputenv("https_proxy", c.proxy);
            else
                ProxyChoice::setDesktopResolver([proxy = c.proxy](const QUrl &) { return std::optional(proxy); });
            const TransferError error = transferError(fetch());
            EXPECT_EQ(error.message().toStdString(), c.message.toStdString());
            qunsetenv("https_proxy");
            ProxyChoice::setDesktopResolver({});
        }
    }
    EXPECT_EQ(https.hits("/katalog.json"), 0);
}

// libcurl's reading of no_proxy: names match themselves and the names below them,
// addresses match themselves or their range, "*" matches all.
TEST_F(ProxyTest, NoProxyNamesHostsDomainsAndRanges)
{
    const struct {
        const char *noProxy;
        const char *host;
        bool bypassed;
    } cases[] = {
        {"example.org", "example.org", true},
        {"example.org", "downloads.example.org", true},
        {".example.org", "downloads.example.org", true},
        {"example.org", "badexample.org", false},
        {"EXAMPLE.org", "Example.ORG", true},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.0/8", "127.4.5.6", true},
        {"10.0.0.0/8", "127.0.0.1", false},
        {"::1", "[::1]", true},
        {"fd00::/8", "fd12::1", true},
        {"*", "anything.example", true},
        {"a.example, b.example c.example", "c.example", true},
        {"", "example.org", false},
    };
    for (const auto &c : cases) {
        qputenv("no_proxy", c.noProxy);
        EXPECT_EQ(ProxyChoice::bypassedByEnvironment(c.host), c.bypassed) << c.noProxy << " / " << c.host;
    }
}

TEST_F(ProxyTest, TheEnvironmentsVariablesAsLibcurlReadsThem)
{
    const struct {
        std::vector<std::pair<const char *, const char *>> variables;
        const char *scheme;
        QByteArray proxy;
    } cases[] = {
        {{{"https_proxy", "http://a:1"}, {"all_proxy", "http://b:2"}}, "https", "http://a:1"},
        {{{"HTTPS_PROXY", "http://a:1"}}, "https", "http://a:1"},
        {{{"all_proxy", "socks5h://b:2"}}, "https", "socks5h://b:2"},
        {{{"ALL_PROXY", "http://b:2"}}, "http", "http://b:2"},
        // A web server sets HTTP_PROXY from a request's "Proxy:" header: libcurl ignores it.
        {{{"HTTP_PROXY", "http://a:1"}}, "http", ""},
        {{{"http_proxy", "http://a:1"}}, "https", ""},
    };
    for (const auto &c : cases) {
        for (const char *name : proxyVariables)
            qunsetenv(name);
        for (const auto &[name, value] : c.variables)
            qputenv(name, value);
        EXPECT_EQ(ProxyChoice::fromEnvironment(c.scheme), c.proxy) << c.variables.front().first;
    }
}

// Requests one after another go over one connection, and requests on several threads at
// once share what they can without trampling on each other.
TEST_F(ProxyTest, TransfersReuseConnections)
{
    QList<int> opened;
    for (int i = 0; i < 4; ++i) {
        const auto result = fetch();
        ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
        opened << result->newConnections;
    }
    EXPECT_EQ(opened, (QList<int>{1, 0, 0, 0}));

    std::atomic<int> failed = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                if (!fetch().ok())
                    ++failed;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(https.hits("/katalog.json"), 24);
}

} // namespace
