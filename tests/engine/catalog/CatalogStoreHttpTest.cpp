// The catalog store against real HTTPS servers on 127.0.0.1, trusting a test authority.
#include "catalog/CatalogStore.h"
#include "platform/ErrorMessage.h"
#include "support/TestServer.h"
#include "support/HttpsSuite.h"
#include "support/TestTls.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <mutex>

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace {

// The two catalogs differ only in the publisher name, so publisher.name or the cache bytes show
// which copy a fetch returned.
const QByteArray good = R"({"format":1,"publisher":{"name":"Quorel"},"apps":[]})";
const QByteArray older = R"({"format":1,"publisher":{"name":"Old"},"apps":[]})";

// Fixture with an HTTPS server whose identity comes from the suite's authority, a plain HTTP
// server, and one route per behaviour the tests need, all under a fresh scratch folder.
class CatalogStoreHttp : public HttpsSuite {
protected:
    // The planted file gets valid catalog contents, so a fetch that followed the redirect to it
    // would succeed; the failure row for that redirect therefore shows the redirect was refused,
    // not that the content was bad.
    void SetUp() override
    {
        // A good catalog on disk, which a redirect to a file would read.
        QFile planted(scratch.filePath("planted.json"));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write(good);
        planted.close();
        // The 404 and 500 routes, and the 304 sent to a request that carried no condition, feed
        // the server-error rows. The last routes feed the transfer rows: a reset after 20 bytes, a
        // body cut short of its declared size, a pair of redirects that point at each other, and a
        // redirect to a local file.
        https.serve("/kestu/katalog.json", good, "application/json")
            .serve("/missing.json", "not here", "text/plain", 404)
            .serve("/broken.json", "oops", "text/plain", 500)
            .serve("/page.json", "<html><body>Velkommen</body></html>", "text/html")
            .serve("/unasked-304.json", "", "application/json", 304)
            .serve("/newer.json", R"({"format":2,"publisher":{"name":"Q"},"apps":[]})", "application/json")
            .redirect("/moved.json", https.url("/kestu/katalog.json"))
            .redirect("/downgrade.json", http.url("/kestu/katalog.json"))
            .hang("/silent.json")
            .stall("/drip-then-silence.json", good.first(20), good.size())
            .cutAfter("/reset.json", good, 20)
            .declaring("/short.json", good.first(30), good.size())
            .redirect("/loop-a.json", https.url("/loop-b.json"))
            .redirect("/loop-b.json", https.url("/loop-a.json"))
            .redirect("/to-file.json", QUrl::fromLocalFile(scratch.filePath("planted.json")));
        // A space every 20 ms keeps bytes arriving without ever ending the body; its row expects a
        // transfer failure within a 1500 ms timeout all the same.
        https.trickle("/drip.json", " ", 20ms);
        // Answers 406 unless Accept is exactly application/json, so SendsAcceptJson passes only
        // when the store sends that exact value.
        https.on("/needs-accept.json", [](const httplib::Request &request, httplib::Response &response) {
            const bool json = request.get_header_value("Accept") == "application/json";
            response.status = json ? 200 : 406;
            response.set_content(json ? good.toStdString() : "", "application/json");
        });
        // A body without end, sent as fast as the client takes it.
        https.server().Get("/endless.json", [](const httplib::Request &, httplib::Response &response) {
            // A 1 MiB block of spaces is built once, because it is static, and written again for
            // each call; returning the result of sink.write keeps the stream going for as long as
            // the client keeps reading.
            response.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink &sink) {
                static const std::string piece(1 << 20, ' ');
                return sink.write(piece.data(), piece.size());
            });
        });
        // The plain HTTP server serves only the catalog, as the target of the downgrade redirect.
        https.start();
        http.serve("/kestu/katalog.json", good, "application/json").start();
    }

    // The cache folder does not exist before the first good fetch.
    QString cache() const { return scratch.filePath("Caches/dk.quorelmedia.kestulauncher/katalog.json"); }
    // Creates the cache folder and writes the older catalog, so the failure rows can check
    // afterwards that the cache still holds exactly those bytes.
    void seedCache() const
    {
        QDir().mkpath(QFileInfo(cache()).absolutePath());
        QFile f(cache());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    QByteArray cacheBytes() const
    {
        QFile f(cache());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QTemporaryDir scratch;
    TestServer https{authority->issueServerIdentity()};
    TestServer http;
};

TEST_F(CatalogStoreHttp, GoodCatalogIsCachedWithItsFolder)
{
    // The cache folder is only created by a successful fetch here, and the test shows that it is
    // then created together with the file.
    const CatalogStore store(https.url("/kestu/katalog.json"), cache());
    const auto catalog = store.fetch();
    ASSERT_TRUE(catalog.ok()) << messageOf(catalog.error()).toStdString();
    EXPECT_EQ(catalog->publisher.name, "Quorel");
    EXPECT_EQ(cacheBytes(), good);
}

TEST_F(CatalogStoreHttp, SendsAcceptJson)
{
    EXPECT_TRUE(CatalogStore(https.url("/needs-accept.json"), cache()).fetch().ok());
}

TEST_F(CatalogStoreHttp, RedirectToAnotherPathIsFollowed)
{
    const auto catalog = CatalogStore(https.url("/moved.json"), cache()).fetch();
    ASSERT_TRUE(catalog.ok());
    EXPECT_EQ(cacheBytes(), good);
}

// One failure row: the FetchError index the error must have (rows using 0 also compare a
// CatalogError, so 0 is that alternative), an exact CatalogError when one is pinned, and the
// timeout passed to fetch, 10 s unless the row sets one.
struct FailureCase {
    const char *name;
    std::string path;
    int alternative; // index in FetchError
    std::optional<CatalogError> error;
    std::chrono::milliseconds timeout = 10s;
};

class CatalogStoreHttpFailure : public CatalogStoreHttp, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CatalogStoreHttpFailure, FailsAndLeavesTheCacheAsItWas)
{
    // Seeding before the fetch means the last check proves that a failed fetch neither overwrote
    // the cache nor removed it.
    seedCache();
    const auto result =
        CatalogStore(https.url(QString::fromStdString(GetParam().path)), cache()).fetch(nullptr, GetParam().timeout);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(int(result.error().index()), GetParam().alternative) << messageOf(result.error()).toStdString();
    EXPECT_FALSE(messageOf(result.error()).isEmpty());
    if (GetParam().error) {
        EXPECT_EQ(std::get<CatalogError>(result.error()), *GetParam().error);
    }
    EXPECT_EQ(cacheBytes(), older);
}

// Status errors keep their code, including a 304 sent to a request that asked no condition. The
// HTML row only pins the alternative. Rows that wait on a silent or dripping server use 1500 ms so
// the suite stays quick.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogStoreHttpFailure,
    ::testing::Values(FailureCase{"notFound", "/missing.json", 0, CatalogError::server(404)},
                      FailureCase{"serverError", "/broken.json", 0, CatalogError::server(500)},
                      FailureCase{"htmlPage", "/page.json", 0, std::nullopt},
                      FailureCase{"notModifiedUnasked", "/unasked-304.json", 0, CatalogError::server(304)},
                      FailureCase{"newerFormat", "/newer.json", 0, CatalogError::newerFormat(2)},
                      FailureCase{"httpsToHttp", "/downgrade.json", 2, std::nullopt},
                      FailureCase{"neverAnswers", "/silent.json", 2, std::nullopt, 1500ms},
                      FailureCase{"endlessBody", "/endless.json", 2, std::nullopt, 60s},
                      FailureCase{"dripThenSilence", "/drip-then-silence.json", 2, std::nullopt, 1500ms},
                      FailureCase{"dripWithoutEnd", "/drip.json", 2, std::nullopt, 1500ms},
                      FailureCase{"connectionReset", "/reset.json", 2, std::nullopt},
                      FailureCase{"shortBody", "/short.json", 2, std::nullopt},
                      FailureCase{"redirectLoop", "/loop-a.json", 2, std::nullopt},
                      FailureCase{"redirectToAFile", "/to-file.json", 2, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// The Danish message includes the HTTP status code.
TEST_F(CatalogStoreHttp, NotFoundMessage)
{
    const auto result = CatalogStore(https.url("/missing.json"), cache()).fetch();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(messageOf(result.error()), "Serveren svarede med fejl 404.");
}

// The store does not trust this second authority, so the TLS handshake fails as a TransferError;
// nothing was seeded, and no cache file is created.
TEST_F(CatalogStoreHttp, UntrustedServerFailsAsATransfer)
{
    TestCertificateAuthority stranger("Stranger CA");
    TestServer other(stranger.issueServerIdentity());
    other.serve("/k.json", good, "application/json").start();
    const auto result = CatalogStore(other.url("/k.json"), cache()).fetch();
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(std::holds_alternative<TransferError>(result.error()));
    EXPECT_EQ(cacheBytes(), "<none>");
}

// The route never answers, so the only way the result can be Cancelled rather than a timeout is
// that the store honours a token that was cancelled before fetch was called.
TEST_F(CatalogStoreHttp, CancelledFetchIsCancelled)
{
    CancelToken token;
    token.cancel();
    const auto result = CatalogStore(https.url("/silent.json"), cache()).fetch(&token);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(std::holds_alternative<Cancelled>(result.error()));
}

// A server that answers with validators as a static web server does: an ETag, or only
// Last-Modified, and 304 to a request whose condition still holds. It notes the
// conditions each request carried.
class ConditionalServer {
public:
    // Chooses which single validator the server sends and checks.
    enum class Validator { etag, lastModified };

    // Installs a handler that records the request's conditions, then answers 304 when the chosen
    // validator matches the current version, and the whole body otherwise.
    explicit ConditionalServer(TestServer &server, Validator kind) : m_kind(kind)
    {
        server.on("/kestu/katalog.json", [this](const httplib::Request &request, httplib::Response &response) {
            // The handler runs on the server's thread, so the log, body and version are read and
            // written only under the mutex.
            std::lock_guard lock(m_mutex);
            m_conditions.push_back(request.get_header_value("If-None-Match") + "|"
                                   + request.get_header_value("If-Modified-Since"));
            const std::string etag = "\"v" + std::to_string(m_version) + "\"";
            // The hour is "0" followed by the version, so versions 1 and 2 give the hours 01 and
            // 02.
            const std::string modified = "Sun, 13 Dec 2026 0" + std::to_string(m_version) + ":00:00 GMT";
            if (m_kind == Validator::etag) {
                response.set_header("ETag", etag);
                if (request.get_header_value("If-None-Match") == etag) {
                    // A 304 still carries the validator header but no body.
                    response.status = 304;
                    return;
                }
            } else {
                response.set_header("Last-Modified", modified);
                if (request.get_header_value("If-Modified-Since") == modified) {
                    response.status = 304;
                    return;
                }
            }
            response.set_content(m_body.toStdString(), "application/json");
        });
    }
    // Bumping the version changes both validators, so a validator stored before this call no
    // longer matches and the next request gets the new body.
    void publish(const QByteArray &body)
    {
        std::lock_guard lock(m_mutex);
        m_body = body;
        ++m_version;
    }
    // "If-None-Match|If-Modified-Since" of each request so far.
    std::vector<std::string> conditions()
    {
        std::lock_guard lock(m_mutex);
        return m_conditions;
    }

private:
    const Validator m_kind;
    std::mutex m_mutex;
    QByteArray m_body = good;
    int m_version = 1;
    std::vector<std::string> m_conditions;
};

class CatalogStoreConditional : public HttpsSuite {
protected:
    // The cache sits in a subfolder that the store has to create itself.
    QString cache() const { return scratch.filePath("cache/katalog.json"); }
    QByteArray cacheBytes() const
    {
        QFile f(cache());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Builds a new store on every call, so nothing carries from one fetch to the next except the
    // files on disk.
    Result<Catalog, CatalogStore::FetchError> fetch() const
    {
        return CatalogStore(server.url("/kestu/katalog.json"), cache()).fetch();
    }

    QTemporaryDir scratch;
    TestServer server{authority->issueServerIdentity()};
};

TEST_F(CatalogStoreConditional, AnUnchangedCatalogIsAskedForWithItsValidatorAndReadFromTheCache)
{
    // Each validator kind gets a new server and an empty cache, so the first fetch of each pass
    // carries no condition.
    for (const auto kind : {ConditionalServer::Validator::etag, ConditionalServer::Validator::lastModified}) {
        TestServer fresh{authority->issueServerIdentity()};
        ConditionalServer publication(fresh, kind);
        fresh.start();
        QFile::remove(cache());
        QFile::remove(CatalogValidator::fileFor(cache()));
        const CatalogStore store(fresh.url("/kestu/katalog.json"), cache());
        ASSERT_TRUE(store.fetch().ok());
        // The modification time shows whether the 304 answer left the file untouched.
        const QDateTime written = QFileInfo(cache()).lastModified();

        const auto again = store.fetch();
        ASSERT_TRUE(again.ok()) << messageOf(again.error()).toStdString();
        EXPECT_EQ(again->publisher.name, "Quorel");
        EXPECT_EQ(cacheBytes(), good);
        EXPECT_EQ(QFileInfo(cache()).lastModified(), written) << "a 304 leaves the cache file alone";

        // The version becomes 2, so the stored v1 validator fails and the whole new document is
        // fetched.
        publication.publish(older);
        const auto changed = store.fetch();
        ASSERT_TRUE(changed.ok());
        EXPECT_EQ(changed->publisher.name, "Old");
        EXPECT_EQ(cacheBytes(), older);

        const auto sent = publication.conditions();
        // Three requests were made: the first with no cache, the second with the catalog
        // unchanged, and the third after publish. Each is recorded as
        // "If-None-Match|If-Modified-Since", so a value after the bar alone means that only
        // Last-Modified was sent.
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], "|") << "no condition without a cache";
        if (kind == ConditionalServer::Validator::etag) {
            EXPECT_EQ(sent[1], "\"v1\"|") << "the ETag alone when there is one";
            EXPECT_EQ(sent[2], "\"v1\"|");
        } else {
            EXPECT_EQ(sent[1], "|Sun, 13 Dec 2026 01:00:00 GMT");
        }
    }
}

// The cache must still be the copy the validator was taken from; whatever happened to
// it since, the server's whole document is fetched and cached again.
struct CacheMishap {
    // Something done to the cache between two fetches, given the cache file's path.
    const char *name;
    std::function<void(const QString &cache)> doTo;
};

class CatalogStoreCacheMishap : public CatalogStoreConditional, public ::testing::WithParamInterface<CacheMishap> {};

// The first fetch stores the body and its v1 validator. If the store still sent v1 after the
// mishap, it would get a 304 and read the damaged cache; the check on the publisher name shows it
// fetched the whole document instead.
TEST_P(CatalogStoreCacheMishap, MeansAWholeFetch)
{
    ConditionalServer publication(server, ConditionalServer::Validator::etag);
    server.start();
    ASSERT_TRUE(fetch().ok());
    GetParam().doTo(cache());

    const auto result = fetch();
    ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
    EXPECT_EQ(result->publisher.name, "Quorel");
    EXPECT_EQ(cacheBytes(), good);
    const auto after = fetch();
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(publication.conditions().back(), "\"v1\"|") << "and the next check is conditional again";
}

// Truncate makes shorter contents replace the file completely rather than leaving its old tail in
// place.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CatalogStoreCacheMishap,
    ::testing::Values(CacheMishap{"removed", [](const QString &cache) { QFile::remove(cache); }},
                      CacheMishap{"anotherCatalogOfTheSameSize",
                                  [](const QString &cache) {
                                      // Replaces a six-letter name with another six-letter name,
                                      // so the size stays the same and only the digest can show
                                      // that the contents changed.
                                      QByteArray same = good;
                                      same.replace("Quorel", "Quorex");
                                      writeFile(cache, same);
                                  }},
                      CacheMishap{"anotherCatalog", [](const QString &cache) { writeFile(cache, older); }},
                      CacheMishap{"validatorUnreadable",
                                  [](const QString &cache) {
                                      writeFile(cache, older);
                                      // Truncated JSON that cannot be parsed as a validator.
                                      writeFile(CatalogValidator::fileFor(cache), "{\"etag\":");
                                  }},
                      CacheMishap{"validatorWithAnotherDigest",
                                  [](const QString &cache) {
                                      // The digest now matches the new cache contents and only the
                                      // size disagrees, so the validator is used only when both
                                      // match.
                                      writeFile(cache, older);
                                      auto validator = CatalogValidator::read(CatalogValidator::fileFor(cache));
                                      ASSERT_TRUE(validator);
                                      validator->digest = CatalogValidator::digestOf(older);
                                      validator->size = older.size() + 1;
                                      ASSERT_TRUE(validator->write(CatalogValidator::fileFor(cache)));
                                  }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CatalogStoreConditional, ValidatorsThatCannotBeSentBackAreNotKept)
{
    // The ETag is 300 characters long, and Last-Modified is "ok" on an unconditional request but
    // "seen" on a conditional one.
    server.on("/kestu/katalog.json", [](const httplib::Request &request, httplib::Response &response) {
        response.set_header("ETag", std::string(300, 'e')); // too long to be one
        response.set_header("Last-Modified", request.get_header_value("If-Modified-Since").empty() ? "ok" : "seen");
        response.set_content(good.toStdString(), "application/json");
    });
    server.start();
    ASSERT_TRUE(fetch().ok());
    const auto kept = CatalogValidator::read(CatalogValidator::fileFor(cache()));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->etag.isEmpty());
    // The long ETag is dropped while the short Last-Modified value is kept.
    EXPECT_EQ(kept->lastModified, "ok");
    // A weak ETag is returned unchanged, while a value containing a control character is returned
    // empty.
    EXPECT_TRUE(CatalogValidator::usable("W/\"x\"") == "W/\"x\"");
    // The literal is split so that 'b' is not read as part of the hex escape: "\x01b" would be a
    // single character.
    EXPECT_TRUE(CatalogValidator::usable("a\x01"
                                         "b")
                    .isEmpty());
}

// A throwaway cache writes no validator file, so the second fetch also goes out without a
// condition.
TEST_F(CatalogStoreConditional, AThrowAwayCacheKeepsNoValidator)
{
    ConditionalServer publication(server, ConditionalServer::Validator::etag);
    server.start();
    const CatalogStore store(server.url("/kestu/katalog.json"), cache(), CatalogStore::CacheFile::throwAway);
    ASSERT_TRUE(store.fetch().ok());
    ASSERT_TRUE(store.fetch().ok());
    EXPECT_FALSE(QFile::exists(CatalogValidator::fileFor(cache())));
    EXPECT_EQ(publication.conditions().back(), "|");
}

// "deflate" is zlib's format, which qCompress writes after a 4-byte length.
QByteArray deflated(const QByteArray &bytes)
{
    return qCompress(bytes, 9).sliced(4);
}

TEST_F(CatalogStoreConditional, ACompressedBodyIsAcceptedAndDecodedWithinTheBound)
{
    // 65 MiB of spaces compresses to under 1 MiB, which the next line asserts, so the encoded body
    // is small while the decoded body is far larger.
    const QByteArray bomb = deflated(QByteArray(65 * 1024 * 1024, ' '));
    ASSERT_LT(bomb.size(), 1024 * 1024);
    server.on("/kestu/katalog.json", [](const httplib::Request &request, httplib::Response &response) {
        // Answers 406 unless Accept-Encoding mentions deflate, so the first fetch succeeds only if
        // the store advertises that encoding.
        if (request.get_header_value("Accept-Encoding").find("deflate") == std::string::npos) {
            response.status = 406;
            return;
        }
        response.set_header("Content-Encoding", "deflate");
        response.set_content(deflated(good).toStdString(), "application/json");
    });
    server.on("/bomb.json", [bomb](const httplib::Request &, httplib::Response &response) {
        response.set_header("Content-Encoding", "deflate");
        response.set_content(bomb.toStdString(), "application/json");
    });
    server.start();
    const auto result = fetch();
    ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
    EXPECT_EQ(cacheBytes(), good) << "the cache holds the document, not its encoding";

    // Writes to the same cache path, so the next check shows that a rejected body did not replace
    // the good cache.
    const auto bombed = CatalogStore(server.url("/bomb.json"), cache()).fetch();
    ASSERT_FALSE(bombed.ok());
    EXPECT_TRUE(std::holds_alternative<TransferError>(bombed.error())) << messageOf(bombed.error()).toStdString();
    EXPECT_EQ(cacheBytes(), good);
}

// A link planted in the cache folder, to a file or a folder outside it. Every file the
// store writes there (the catalog, its validator, the record of serials) replaces a link
// under its name, never writes through it; a cache folder that is itself a link is not
// written into. The fetch succeeds all the same.
struct PlantedCase {
    // One planted link: where it sits, whether it points at the outside folder or at a file in it,
    // and which cache mode the store uses.
    const char *name;
    const char *place; // in the cache folder; empty: the cache folder itself
    bool toFolder;
    CatalogStore::CacheFile kind = CatalogStore::CacheFile::lasting;
};

void PrintTo(const PlantedCase &c, std::ostream *out)
{
    *out << c.name;
}

class CatalogStorePlantedLink : public CatalogStoreConditional, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(CatalogStorePlantedLink, IsNeverWrittenThrough)
{
    const PlantedCase &c = GetParam();
    // The published catalog has serial 7 and expires 30 days from now, and a signature is served
    // beside it, so a signed fetch writes all three files the store keeps in the folder.
    ConditionalServer publication(server, ConditionalServer::Validator::etag);
    Catalog signedList;
    signedList.publisher.name = "Quorel";
    signedList.serial = 7;
    signedList.expires = QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODate);
    publication.publish(signedList.encoded());
    // The checker given at 609 returns no error whatever the bytes are, so the signature only has
    // to be served.
    server.serve("/kestu/katalog.json.sig", QByteArray("\x30\x82\x00\x02ok", 6), "application/octet-stream");
    server.start();

    const QString outside = scratch.filePath("outside");
    QDir().mkpath(outside);
    writeFile(outside + "/mine.txt", "mine\n");
    const QString folder = QFileInfo(cache()).path();
    const QString planted = QString(c.place).isEmpty() ? folder : folder + '/' + c.place;
    // When the place is empty, planted is the cache folder itself, so this creates only that
    // folder's parent and the link then stands in for the whole cache folder.
    QDir().mkpath(QFileInfo(planted).path());
    ASSERT_TRUE(QFile::link(c.toFolder ? outside : outside + "/mine.txt", planted));
    // Taken before the fetch, so any write through the link shows up as a change in the outside
    // tree.
    const QStringList before = treeSnapshot(outside);

    CatalogStore store(server.url("/kestu/katalog.json"), cache(), c.kind);
    store.checkSignatures([](QByteArrayView, QByteArrayView) { return std::optional<CatalogError>(); },
                          folder + "/katalog-serienumre");
    const auto fetched = store.fetch();
    ASSERT_TRUE(fetched.ok()) << messageOf(fetched.error()).toStdString();
    EXPECT_EQ(fetched->serial, 7);

    // The outside tree is unchanged, so nothing was written through the link.
    EXPECT_EQ(treeSnapshot(outside), before);
    const QFileInfo after(planted);
    if (QString(c.place).isEmpty()) {
        EXPECT_TRUE(after.isSymLink()) << "a linked cache folder is left as it is";
    } else {
        EXPECT_FALSE(after.isSymLink());
        EXPECT_TRUE(after.isFile());
        // The link was replaced by a regular file, and the store can read a cached catalog back
        // from it.
        EXPECT_TRUE(store.cached().has_value());
    }
}

// Five cases: a link in place of the cache file in each cache mode, one in place of the validator,
// one in place of the serial record, and the cache folder itself linked to a folder.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogStorePlantedLink,
    ::testing::Values(PlantedCase{"cacheToAFile", "katalog.json", false},
                      PlantedCase{"throwAwayCacheToAFile", "katalog.json", false, CatalogStore::CacheFile::throwAway},
                      PlantedCase{"validatorToAFile", "katalog.json.validator", false},
                      PlantedCase{"serialRecordToAFile", "katalog-serienumre", false},
                      PlantedCase{"cacheFolderToAFolder", "", true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
