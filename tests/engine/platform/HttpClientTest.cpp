#include "platform/ErrorMessage.h"
#include "platform/HttpClient.h"
#include "support/TestServer.h"
#include "support/HttpsSuite.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <QStringList>

#include <atomic>
#include <set>
#include <thread>

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

class HttpClientTest : public HttpsSuite {
protected:
    static HttpRequest requestFor(const QUrl &url)
    {
        HttpRequest request;
        request.url = url;
        request.totalTimeout = 20s; // a broken test fails instead of hanging
        return request;
    }

    static TransferError transferError(const Result<HttpResponse, HttpFailure> &result)
    {
        EXPECT_FALSE(result.ok());
        if (result.ok() || !holds<TransferError>(result.error()))
            return TransferError(-1, "no transfer error");
        return std::get<TransferError>(result.error());
    }

    TestServer https{authority->issueServerIdentity()};
    TestServer http;
};

TEST_F(HttpClientTest, GetsOverHttpsTrustingTheTestAuthority)
{
    https.serve("/kestu/katalog.json", R"({"format": 1})", "application/json").start();
    const auto result = HttpClient::get(requestFor(https.url("/kestu/katalog.json")));
    ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, R"({"format": 1})");
    EXPECT_EQ(result->contentLength, 13);
    EXPECT_EQ(result->finalUrl, https.url("/kestu/katalog.json"));
}

TEST_F(HttpClientTest, AnyStatusIsAResponse)
{
    https.serve("/gone", "<html>not here</html>", "text/html", 404).serve("/broken", "oops", "text/plain", 500);
    https.start();
    for (const auto &[path, status, body] :
         {std::tuple{"/gone", 404, "<html>not here</html>"}, std::tuple{"/broken", 500, "oops"},
          std::tuple{"/unknown", 404, ""}}) {
        const auto result = HttpClient::get(requestFor(https.url(path)));
        ASSERT_TRUE(result.ok()) << path;
        EXPECT_EQ(result->status, status) << path;
        EXPECT_EQ(result->body, body) << path;
    }
}

TEST_F(HttpClientTest, RefusesACertificateFromAnUntrustedAuthority)
{
    const TestCertificateAuthority stranger(QStringLiteral("Someone Else"));
    TestServer impostor(stranger.issueServerIdentity());
    impostor.serve("/katalog.json", "{}").start();
    const TransferError error = transferError(HttpClient::get(requestFor(impostor.url("/katalog.json"))));
    EXPECT_EQ(error.code(), CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_TRUE(error.isTls());
    EXPECT_FALSE(error.detail().isEmpty()) << "kept for the log";
    EXPECT_EQ(error.message(), QStringLiteral("Serverens certifikat holder ikke, så forbindelsen er ikke sikker."));
    EXPECT_EQ(impostor.hits("/katalog.json"), 0);
}

TEST_F(HttpClientTest, FollowsRedirectsAndSkipsTheirBodies)
{
    https.on("/old", [](const httplib::Request &, httplib::Response &response) {
        response.status = 301;
        response.set_header("Location", "newer"); // relative to /old
        response.set_content("moved away", "text/plain");
    });
    https.redirect("/newer", https.url("/newest"), 307).serve("/newest", "here");
    http.redirect("/upgrade", https.url("/newest"));
    https.start();
    http.start();

    for (const QUrl &start : {https.url("/old"), http.url("/upgrade")}) {
        const auto result = HttpClient::get(requestFor(start));
        ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->body, "here");
        EXPECT_EQ(result->finalUrl, https.url("/newest"));
    }

    QByteArray streamed;
    const auto result = HttpClient::stream(
        requestFor(https.url("/old")),
        [&](const char *data, size_t size, int) {
            streamed.append(data, qsizetype(size));
            return true;
        },
        {});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(streamed, "here");
}

TEST_F(HttpClientTest, NeverFollowsHttpsToHttp)
{
    https.redirect("/down", http.url("/plain"));
    http.redirect("/start", https.url("/down"));
    http.serve("/plain", "unprotected");
    https.start();
    http.start();
    for (const QUrl &start : {https.url("/down"), http.url("/start")}) {
        const TransferError error = transferError(HttpClient::get(requestFor(start)));
        EXPECT_EQ(error.code(), CURLE_UNSUPPORTED_PROTOCOL) << error.detail().toStdString();
        EXPECT_TRUE(error.detail().contains("Refused redirect")) << error.detail().toStdString();
        EXPECT_EQ(error.message(), QStringLiteral("Serveren sender videre til en adresse, der ikke kan bruges."));
    }
    EXPECT_EQ(http.hits("/plain"), 0);
}

TEST_F(HttpClientTest, StopsEndlessRedirects)
{
    https.redirect("/loop", https.url("/loop")).start();
    const TransferError error = transferError(HttpClient::get(requestFor(https.url("/loop"))));
    EXPECT_EQ(error.code(), CURLE_TOO_MANY_REDIRECTS);
    EXPECT_EQ(https.hits("/loop"), HttpClient::maxRedirects + 1);
}

TEST_F(HttpClientTest, FetchesOnlyHttpAndHttps)
{
    https.redirect("/to-file", QUrl("file:///etc/hostname")).redirect("/to-ftp", QUrl("ftp://127.0.0.1:1/x"));
    https.start();
    const QString port = QString::number(https.port());
    for (const QUrl &url : {QUrl("file:///etc/hostname"), QUrl("ftp://127.0.0.1:" + port + "/x"),
                            QUrl("gopher://127.0.0.1:" + port + "/x"), QUrl("dict://127.0.0.1:" + port + "/x"),
                            QUrl("scp://127.0.0.1:" + port + "/x"), https.url("/to-file"), https.url("/to-ftp")}) {
        const TransferError error = transferError(HttpClient::get(requestFor(url)));
        EXPECT_EQ(error.code(), CURLE_UNSUPPORTED_PROTOCOL) << url.toString().toStdString();
    }
}

// The server answers with the names of the headers it got, and refuses a wrong Accept.
TEST_F(HttpClientTest, SendsTheGivenHeadersAndNothingElse)
{
    https.on("/echo", [](const httplib::Request &request, httplib::Response &response) {
        if (request.has_header("Accept") && request.get_header_value("Accept") != "application/json") {
            response.status = 406;
            return;
        }
        QStringList names;
        for (const auto &[name, value] : request.headers) {
            if (name.rfind("REMOTE_", 0) != 0 && name.rfind("LOCAL_", 0) != 0) // cpp-httplib's own
                names << QString::fromStdString(name);
        }
        names.sort(Qt::CaseInsensitive);
        response.set_content(names.join(',').toStdString(), "text/plain");
    });
    https.start();

    struct Case {
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray received;
    };
    for (const Case &c : {Case{{{"Accept", "application/json"}}, "Accept,Host,User-Agent"}, Case{{}, "Host,User-Agent"},
                          Case{{{"Accept", "text/html"}}, ""}}) {
        HttpRequest request = requestFor(https.url("/echo"));
        request.headers = c.headers;
        const auto result = HttpClient::get(request);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->status, c.received.isEmpty() ? 406 : 200);
        EXPECT_EQ(result->body, c.received);
    }

    // Credentials in the address are not sent as authentication.
    QUrl withUser = https.url("/echo");
    withUser.setUserInfo("someone:secret");
    const auto result = HttpClient::get(requestFor(withUser));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->body, "Host,User-Agent");
}

// The server sees which program asks, in the build's version; a request's own
// User-Agent replaces it.
TEST_F(HttpClientTest, SaysWhichProgramAsks)
{
    https.on("/agent", [](const httplib::Request &request, httplib::Response &response) {
        response.set_content(request.get_header_value("User-Agent"), "text/plain");
    });
    https.start();
    const auto plain = HttpClient::get(requestFor(https.url("/agent")));
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain->body, "Kestulauncher/" KESTU_PROJECT_VERSION);

    HttpRequest own = requestFor(https.url("/agent"));
    own.headers = {{"User-Agent", "Prøve/1"}};
    const auto replaced = HttpClient::get(own);
    ASSERT_TRUE(replaced.ok());
    EXPECT_EQ(replaced->body, "Prøve/1");
}

TEST_F(HttpClientTest, RefusesHeadersThatWouldSplitTheRequest)
{
    https.serve("/x", "x").start();
    HttpRequest request = requestFor(https.url("/x"));
    request.headers = {{"Accept", "text/plain\r\nX-Injected: 1"}};
    EXPECT_EQ(transferError(HttpClient::get(request)).code(), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(https.hits("/x"), 0);
}

TEST_F(HttpClientTest, GivesUpOnAServerThatNeverAnswers)
{
    https.hang("/silent").start();
    HttpRequest request = requestFor(https.url("/silent"));
    request.totalTimeout = 300ms;
    const auto started = Clock::now();
    const TransferError error = transferError(HttpClient::get(request));
    EXPECT_TRUE(error.isTimeout()) << error.detail().toStdString();
    EXPECT_EQ(error.message(), QStringLiteral("Serveren svarer for langsomt. Prøv igen senere."));
    EXPECT_LT(Clock::now() - started, 10s); // the server would hold for a minute
}

// No data for the stall time fails, both before the answer and in the middle of a body.
TEST_F(HttpClientTest, GivesUpWhenDataStopsComing)
{
    https.hang("/silent").stall("/half", QByteArray(1000, 'x'), 100000).start();
    for (const char *path : {"/silent", "/half"}) {
        HttpRequest request = requestFor(https.url(path));
        request.stallTimeout = 300ms;
        qint64 received = 0;
        const auto started = Clock::now();
        const auto result = HttpClient::stream(
            request,
            [&](const char *, size_t size, int) {
                received += qint64(size);
                return true;
            },
            {});
        const TransferError error = transferError(result);
        EXPECT_TRUE(error.isTimeout()) << path << ": " << error.detail().toStdString();
        EXPECT_EQ(received, QByteArrayView(path) == "/half" ? 1000 : 0);
        EXPECT_LT(Clock::now() - started, 10s);
    }
}

// Cancelling returns promptly even while the server sends nothing (libcurl on its own
// would only look every second), and it is reported as Cancelled, not as an error.
TEST_F(HttpClientTest, CancelsPromptly)
{
    https.hang("/silent").trickle("/slow", QByteArray(100, 'x'), 20ms).start();
    for (const char *path : {"/silent", "/slow"}) {
        CancelToken token;
        std::atomic<qint64> received{0};
        std::atomic<Clock::rep> cancelledAt{0};
        std::thread canceller([&] {
            std::this_thread::sleep_for(300ms);
            cancelledAt = Clock::now().time_since_epoch().count();
            token.cancel();
        });
        const auto result = HttpClient::stream(
            requestFor(https.url(path)),
            [&](const char *, size_t size, int) {
                received += qint64(size);
                return true;
            },
            {}, &token);
        const auto returnedAt = Clock::now();
        canceller.join();
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(holds<Cancelled>(result.error())) << path;
        EXPECT_LT(returnedAt - Clock::time_point(Clock::duration(cancelledAt.load())), 2s) << path;
        if (QByteArrayView(path) == "/slow") {
            EXPECT_GT(received, 0);
        }
    }

    CancelToken already;
    already.cancel();
    const auto result = HttpClient::get(requestFor(https.url("/slow")), &already);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(holds<Cancelled>(result.error()));
}

TEST_F(HttpClientTest, RefusesABodyLargerThanAllowed)
{
    const QByteArray big(50000, 'b');
    https.serve("/declared", big).serveWithoutLength("/undeclared", big).serve("/exact", big.left(1000));
    https.start();
    for (const char *path : {"/declared", "/undeclared"}) {
        HttpRequest request = requestFor(https.url(path));
        request.maxBodySize = 1000;
        const TransferError error = transferError(HttpClient::get(request));
        EXPECT_EQ(error.code(), CURLE_FILESIZE_EXCEEDED) << path;
    }
    HttpRequest request = requestFor(https.url("/exact"));
    request.maxBodySize = 1000;
    const auto exact = HttpClient::get(request);
    ASSERT_TRUE(exact.ok());
    EXPECT_EQ(exact->body.size(), 1000);
}

TEST_F(HttpClientTest, StreamsWithProgressAndStopsWhenTheWriterRefuses)
{
    const QByteArray body(100000, 'p');
    https.serve("/with-length", body).serveWithoutLength("/without-length", body).start();
    for (const auto &[path, total] : {std::pair{"/with-length", qint64(100000)}, std::pair{"/without-length", qint64(-1)}}) {
        QList<std::pair<qint64, qint64>> reports;
        const auto result = HttpClient::stream(
            requestFor(https.url(path)), [](const char *, size_t, int status) { return status == 200; },
            [&](qint64 received, qint64 all) { reports.append({received, all}); });
        ASSERT_TRUE(result.ok()) << path;
        EXPECT_EQ(result->contentLength, total) << path;
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.last(), std::pair(qint64(100000), total)) << path;
    }

    const auto refused = HttpClient::stream(
        requestFor(https.url("/with-length")), [](const char *, size_t, int) { return false; }, {});
    const TransferError error = transferError(refused);
    EXPECT_EQ(error.code(), CURLE_WRITE_ERROR);
}

TEST_F(HttpClientTest, ReportsAFailedConnectionInTheUsersLanguage)
{
    http.start();
    const QUrl closed = http.url("/katalog.json");
    http.stop(); // nothing listens on the port any more
    const TransferError error = transferError(HttpClient::get(requestFor(closed)));
    EXPECT_EQ(error.code(), CURLE_COULDNT_CONNECT);
    EXPECT_FALSE(error.isTimeout());
    EXPECT_EQ(error.message(),
              QStringLiteral("Der er ingen forbindelse til serveren. Tjek forbindelsen til internettet."));
    EXPECT_FALSE(error.message().contains(error.detail())) << "the library's words are for the log";
}

// Each kind of failure gets its own sentence, never the library's own words.
TEST(TransferErrorMessage, SaysWhatHappenedInTheUsersWords)
{
    const struct {
        int code;
        const char *message;
    } cases[] = {
        {CURLE_COULDNT_CONNECT, "Der er ingen forbindelse til serveren. Tjek forbindelsen til internettet."},
        {CURLE_COULDNT_RESOLVE_HOST, "Serverens navn kunne ikke findes. Tjek forbindelsen til internettet."},
        {CURLE_RECV_ERROR, "Forbindelsen til serveren blev afbrudt. Prøv igen."},
        {CURLE_PARTIAL_FILE, "Forbindelsen til serveren blev afbrudt. Prøv igen."},
        {CURLE_PEER_FAILED_VERIFICATION, "Serverens certifikat holder ikke, så forbindelsen er ikke sikker."},
        {CURLE_SSL_CONNECT_ERROR, "Serverens certifikat holder ikke, så forbindelsen er ikke sikker."},
        {CURLE_OPERATION_TIMEDOUT, "Serveren svarer for langsomt. Prøv igen senere."},
        {CURLE_UNSUPPORTED_PROTOCOL, "Serveren sender videre til en adresse, der ikke kan bruges."},
        {CURLE_BAD_CONTENT_ENCODING, "Overførslen fra serveren mislykkedes. Prøv igen."},
        {CURLE_COULDNT_RESOLVE_PROXY, "Proxyen kunne ikke findes. Tjek proxyindstillingerne."},
    };
    for (const auto &c : cases) {
        const TransferError error(c.code, "Couldn't connect to server after 0 ms");
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.code;
    }

    // A failure laid at a proxy's door names the proxy.
    const struct {
        int code;
        int proxyStatus;
        const char *message;
    } proxyCases[] = {
        {CURLE_COULDNT_RESOLVE_PROXY, 0, "Proxyen proxy.example:3128 kunne ikke findes. Tjek proxyindstillingerne."},
        {CURLE_COULDNT_CONNECT, 0, "Proxyen proxy.example:3128 svarede ikke. Tjek proxyindstillingerne."},
        {CURLE_OPERATION_TIMEDOUT, 0, "Proxyen proxy.example:3128 svarede ikke. Tjek proxyindstillingerne."},
        {CURLE_RECV_ERROR, 403, "Proxyen proxy.example:3128 afviste forbindelsen til serveren (svar 403)."},
        {CURLE_RECV_ERROR, 407, "Proxyen proxy.example:3128 kræver et login, som Kestu Vezuzudi ikke har."},
    };
    for (const auto &c : proxyCases) {
        const TransferError error(c.code, "CONNECT tunnel failed", "proxy.example:3128", c.proxyStatus);
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.code;
    }
}

} // namespace
