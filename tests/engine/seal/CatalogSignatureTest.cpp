// Signed catalogs against an HTTPS server: signatures made with the test PKI's real
// keys, the serials and expiry the store holds them to, and what it keeps.
#include "catalog/CatalogStore.h"
#include "seal/BundleSeal.h"
#include "seal/CatalogSignature.h"
#include "seal/TrustPolicy.h"
#include "platform/ErrorMessage.h"
#include "support/HttpsSuite.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <mutex>

using namespace kestu;
using namespace kestu::test;

namespace {

// What the server has at a moment: the document and, when signed, its signature.
struct Served {
    // The catalog bytes the catalog route serves with status 200; signedBy may have edited them
    // after the signature was made.
    QByteArray document;
    QByteArray signature; // empty: none (404)
};

// Builds and encodes a catalog with publisher `name`, the given serial and an expiry
// `expiresInDays` from now in UTC. A nullopt serial leaves the member absent, as in an unsigned
// list. A negative count such as -1 gives a list that expired a day ago.
QByteArray document(std::optional<qint64> serial, qint64 expiresInDays, const QString &name = "Quorel")
{
    Catalog catalog;
    catalog.publisher.name = name;
    catalog.serial = serial;
    catalog.expires = QDateTime::currentDateTimeUtc().addDays(expiresInDays).toString(Qt::ISODate);
    return catalog.encoded();
}

// Makes a detached signature with the identity's key. A failure is recorded as a non-fatal test
// failure and gives empty bytes. The signature route answers empty bytes with 404, so the mistake
// shows up as a missing signature and the test goes on.
QByteArray sign(const QByteArray &bytes, const SigningIdentity &identity)
{
    const auto signature = BundleSeal::signDetached(bytes, identity);
    EXPECT_TRUE(signature.ok());
    return signature.ok() ? signature.value() : QByteArray();
}

// Signs the document first and only then hands it to `afterSigning`. An edit there leaves a
// signature over the original bytes beside different served bytes, which is how the byte-changed
// cases get a pair that cannot match.
Served signedBy(std::optional<qint64> serial, qint64 expiresInDays, const SigningIdentity &identity,
                const std::function<void(QByteArray &)> &afterSigning = {})
{
    Served served{document(serial, expiresInDays), {}};
    served.signature = sign(served.document, identity);
    if (afterSigning)
        afterSigning(served.document);
    return served;
}

// Each fetch builds a new CatalogStore over the same cache file and serial record, so all that one
// fetch leaves for the next lives on disk in `scratch`. The server's two routes read the shared
// `now` and an optional replacement answer for the signature.
class CatalogSignatureTest : public HttpsSuite {
protected:
    void SetUp() override
    {
        // No status is set, so every catalog request gets the default 200, whatever `now` holds.
        server.on("/katalog.json", [this](const httplib::Request &, httplib::Response &response) {
            response.set_content(now.document.toStdString(), "application/json");
        });
        server.on("/katalog.json.sig", [this](const httplib::Request &request, httplib::Response &response) {
            // The answer is copied out under the mutex and then called without it. A handler that
            // holds its request (noAnswerInTime keeps it for seconds) therefore does not block
            // answerSignatureWith on the test thread.
            if (const auto answer = this->answer())
                answer(request, response);
            else if (now.signature.isEmpty())
                response.status = 404;
            else
                response.set_content(now.signature.toStdString(), "application/octet-stream");
        });
        // Started after both routes are registered, so no request can reach a route that is not
        // there yet.
        server.start();
    }

    Result<Catalog, CatalogStore::FetchError> fetch(const Served &served,
                                                    std::chrono::milliseconds timeout = CatalogStore::standardTimeout)
    {
        // Set before the store exists, so both requests of this fetch start from the same pair.
        // Only a replacement answer that changes `now` midway breaks this, as the publication test
        // does on purpose.
        now = served;
        CatalogStore store(server.url("/katalog.json"), scratch.filePath("cache/katalog.json"));
        // The record path and its use decide whether serials count across fetches. An empty path
        // judges signatures but keeps no serial, and readOnly reads serials but never writes them.
        CatalogSignature::guard(store, TrustPolicy::kestu({pki.anchors()}), record, recordUse);
        return store.fetch(nullptr, timeout);
    }
    QByteArray cached() const
    {
        QFile file(scratch.filePath("cache/katalog.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    const TestPki &pki = TestPki::shared();
    const ScopedAnchors trust{pki.anchors()};
    TestServer server{authority->issueServerIdentity()};
    QTemporaryDir scratch;
    // Not const, because a test clears it to check without a record; it lies in the cache folder
    // beside the cached list.
    QString record = scratch.filePath("cache/katalog-serienumre");
    CatalogStore::RecordUse recordUse = CatalogStore::RecordUse::keep;
    Served now;
    // Replaces the signature route's answer when set.
    using Answer = std::function<void(const httplib::Request &, httplib::Response &)>;
    // Set by the test while the server's threads may be answering.
    void answerSignatureWith(Answer answer)
    {
        std::lock_guard lock(m_answerMutex);
        m_signatureAnswer = std::move(answer);
    }
    Answer answer()
    {
        std::lock_guard lock(m_answerMutex);
        return m_signatureAnswer;
    }

private:
    // Guards m_signatureAnswer, which the test thread writes and server threads read.
    std::mutex m_answerMutex;
    Answer m_signatureAnswer;

protected:
};

TEST_F(CatalogSignatureTest, AnUnsignedCatalogIsAcceptedAsBeforeUntilASignedOneIsSeen)
{
    const Served plain{document(std::nullopt, 30), {}};
    ASSERT_TRUE(fetch(plain).ok());
    ASSERT_TRUE(fetch(plain).ok()) << "unsigned twice: still as today";

    // The first signed list from the address; from here on the address counts as one that signs.
    const Served first = signedBy(7, 30, pki.developer());
    const auto accepted = fetch(first);
    ASSERT_TRUE(accepted.ok()) << messageOf(accepted.error()).toStdString();
    EXPECT_EQ(accepted->serial, 7);
    EXPECT_TRUE(fetch(first).ok()) << "the same list again";
    // Serial 8 is above the 7 just accepted, so it passes and becomes the cached list.
    EXPECT_TRUE(fetch(signedBy(8, 30, pki.developer())).ok()) << "a newer one";

    // Now the signature is stripped: the address has given signed lists before.
    const auto stripped = fetch(plain);
    // The same unsigned bytes accepted twice above are refused now, because a signed list has been
    // seen from this address.
    ASSERT_FALSE(stripped.ok());
    EXPECT_EQ(std::get<CatalogError>(stripped.error()), CatalogError::signatureMissing());
    // Looks for the serial as catalog.encoded() writes it; the refused plain list did not replace
    // the cache.
    EXPECT_TRUE(cached().contains("\"serial\": 8")) << "the last signed list stays";
}

// `served` is a function of the PKI so that each case's document and signature are made when the
// test runs, not when the table is built. The document's expiry is therefore counted from the
// moment of the test.
struct RefusalCase {
    const char *name;
    std::function<Served(const TestPki &)> served;
    CatalogError::Kind kind;
};

class CatalogSignatureRefusal : public CatalogSignatureTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CatalogSignatureRefusal, KeepsTheLastGoodCopy)
{
    // Serial 5 becomes the recorded serial that every case is judged against.
    const Served good = signedBy(5, 30, pki.developer());
    ASSERT_TRUE(fetch(good).ok());
    const QByteArray before = cached();

    // Each case's serial 6 is above the recorded 5, so only the fault the case names can fail it;
    // the replay case uses 4 to fail on order alone.
    const auto result = fetch(GetParam().served(pki));
    ASSERT_FALSE(result.ok());
    ASSERT_TRUE(std::holds_alternative<CatalogError>(result.error())) << messageOf(result.error()).toStdString();
    EXPECT_EQ(std::get<CatalogError>(result.error()).kind(), GetParam().kind);
    EXPECT_FALSE(messageOf(result.error()).isEmpty());
    EXPECT_EQ(cached(), before);
    // Fetching serial 5 again passes, because an equal serial is not an older list and the refusal
    // left the record at 5.
    EXPECT_TRUE(fetch(good).ok()) << "the good list still reads afterwards";
}

// A serial below 5 gives olderList, and an expiry a day back gives expired. Another team's key,
// bytes edited after signing, bytes that are no signature and a signed list without a serial all
// give badSignature. A plain list after signed ones gives signatureMissing.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogSignatureRefusal,
    ::testing::Values(
        RefusalCase{"replayOfAnOlderList", [](const TestPki &p) { return signedBy(4, 30, p.developer()); },
                    CatalogError::Kind::olderList},
        RefusalCase{"expired", [](const TestPki &p) { return signedBy(6, -1, p.developer()); },
                    CatalogError::Kind::expired},
        RefusalCase{"anotherTeam", [](const TestPki &p) { return signedBy(6, 30, p.otherTeam()); },
                    CatalogError::Kind::badSignature},
        RefusalCase{"byteChangedAfterSigning",
                    [](const TestPki &p) {
                        // Same length with one letter changed, so only the content differs from
                        // what was signed.
                        return signedBy(6, 30, p.developer(), [](QByteArray &bytes) {
                            bytes.replace("Quorel", "Quorex");
                        });
                    },
                    CatalogError::Kind::badSignature},
        RefusalCase{"signatureThatIsNoSignature",
                    [](const TestPki &) { return Served{document(6, 30), "not a signature"}; },
                    CatalogError::Kind::badSignature},
        RefusalCase{"signedWithoutASerial", [](const TestPki &p) { return signedBy(std::nullopt, 30, p.developer()); },
                    CatalogError::Kind::badSignature},
        RefusalCase{"signatureStripped", [](const TestPki &) { return Served{document(6, 30), {}}; },
                    CatalogError::Kind::signatureMissing}),
    [](const auto &info) { return std::string(info.param.name); });

// What servers answer for a file they do not have, besides 404: none of it may fail a
// list from an address that has never sent a signed one.
struct MissingSignatureCase {
    const char *name;
    // Also gets the server, so a case can hold its answer back.
    std::function<void(const httplib::Request &, httplib::Response &, const TestServer &)> answer;
    // The kind of error once the address has sent a signed list (nothing: transfer error).
    std::optional<CatalogError::Kind> strictKind;
};

class MissingSignature : public CatalogSignatureTest, public ::testing::WithParamInterface<MissingSignatureCase> {};

TEST_P(MissingSignature, MeansUnsignedUntilTheAddressHasSentASignedList)
{
    // Every signature request is answered the case's way, both before a signed list is seen and
    // after.
    answerSignatureWith([this](const httplib::Request &request, httplib::Response &response) {
        GetParam().answer(request, response, server);
    });
    const Served plain{document(std::nullopt, 30), {}};
    // Three seconds instead of the standard timeout, so noAnswerInTime (held for ten) ends as a
    // transfer error quickly.
    const auto accepted = fetch(plain, std::chrono::seconds(3));
    ASSERT_TRUE(accepted.ok()) << messageOf(accepted.error()).toStdString();
    EXPECT_EQ(cached(), plain.document) << "judged and kept as before";

    // Once signed lists have come from the address, the same answer is a failure.
    answerSignatureWith({});
    // With the replacement cleared, the route serves serial 9's own signature, so the address now
    // counts as one that signs.
    ASSERT_TRUE(fetch(signedBy(9, 30, pki.developer())).ok());
    const QByteArray before = cached();
    answerSignatureWith([this](const httplib::Request &request, httplib::Response &response) {
        GetParam().answer(request, response, server);
    });
    // The same unsigned document and the same odd answer as in the first half, now judged
    // strictly.
    const auto refused = fetch(plain, std::chrono::seconds(3));
    ASSERT_FALSE(refused.ok());
    if (GetParam().strictKind) {
        ASSERT_TRUE(std::holds_alternative<CatalogError>(refused.error())) << messageOf(refused.error()).toStdString();
        EXPECT_EQ(std::get<CatalogError>(refused.error()).kind(), *GetParam().strictKind);
    } else {
        // A fetch that timed out on the signature is a transfer error, not a catalog error.
        EXPECT_TRUE(std::holds_alternative<TransferError>(refused.error())) << messageOf(refused.error()).toStdString();
    }
    EXPECT_EQ(cached(), before);
}

// Once strict, a 403 or a 500 is a server error. A 200 HTML page is taken as a signature and fails
// as badSignature. A 404 counts as missing whatever its body, even 200 KiB. A held answer ends as
// a transfer error.
INSTANTIATE_TEST_SUITE_P(
    Table, MissingSignature,
    ::testing::Values(
        MissingSignatureCase{"forbidden", [](const auto &, auto &response, const auto &) { response.status = 403; },
                             CatalogError::Kind::server},
        MissingSignatureCase{"serverError", [](const auto &, auto &response, const auto &) { response.status = 500; },
                             CatalogError::Kind::server},
        MissingSignatureCase{"softNotFound",
                             [](const auto &, auto &response, const auto &) {
                                 response.set_content("<!doctype html><title>Not found</title>", "text/html");
                             },
                             CatalogError::Kind::badSignature},
        MissingSignatureCase{"notFoundPageLargerThanAnySignature",
                             [](const auto &, auto &response, const auto &) {
                                 response.status = 404;
                                 response.set_content(std::string(200 * 1024, 'x'), "text/html");
                             },
                             CatalogError::Kind::signatureMissing},
        MissingSignatureCase{"noAnswerInTime",
                             [](const auto &, auto &, const TestServer &server) {
                                 // Ten seconds exceed the three-second timeout the test gives
                                 // fetch.
                                 server.holdUntilStopped(std::chrono::seconds(10));
                             },
                             std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CatalogSignatureTest, APublicationBetweenTheTwoRequestsIsFetchedOnceMore)
{
    ASSERT_TRUE(fetch(signedBy(4, 30, pki.developer())).ok());
    // The signature request sees the next publication's signature; by the second round
    // the list has caught up.
    const Served next = signedBy(5, 30, pki.developer());
    int asked = 0;
    // The first signature request answers with serial 5's signature and switches `now` to 5, so
    // round one pairs catalog 4 with signature 5. Round two asks again and gets a matching pair
    // for 5.
    answerSignatureWith([&](const httplib::Request &, httplib::Response &response) {
        if (asked++ == 0) {
            response.set_content(next.signature.toStdString(), "application/octet-stream");
            now = next;
        } else {
            response.set_content(now.signature.toStdString(), "application/octet-stream");
        }
    });
    const Served before = signedBy(4, 30, pki.developer());
    const auto caughtUp = fetch(before);
    ASSERT_TRUE(caughtUp.ok()) << messageOf(caughtUp.error()).toStdString();
    EXPECT_EQ(caughtUp->serial, 5);
    // Exactly two signature requests: one mismatched round and one that matched.
    EXPECT_EQ(asked, 2);

    // A pair that never matches is refused after the second round.
    answerSignatureWith({});
    const int catalogsBefore = server.hits("/katalog.json");
    // The document is edited after signing, so no round can ever match.
    const auto changed = fetch(signedBy(6, 30, pki.developer(), [](QByteArray &bytes) { bytes.replace("Quorel", "Quorex"); }));
    ASSERT_FALSE(changed.ok());
    EXPECT_EQ(std::get<CatalogError>(changed.error()).kind(), CatalogError::Kind::badSignature);
    // The catalog was asked for twice, so one mismatch earns one retry and no more.
    EXPECT_EQ(server.hits("/katalog.json") - catalogsBefore, 2);
}

TEST_F(CatalogSignatureTest, AnErrorPageIsUnreadableBeforeItsSignatureIsJudged)
{
    ASSERT_TRUE(fetch(signedBy(4, 30, pki.developer())).ok());
    // An HTML body where a catalog should be, with no signature, after a signed list. The kind is
    // unreadable, not signatureMissing, so the document is read before its signature is judged.
    const auto page = fetch(Served{"<!doctype html><title>Oops</title>", {}});
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(std::get<CatalogError>(page.error()).kind(), CatalogError::Kind::unreadable);
}

TEST_F(CatalogSignatureTest, WithoutARecordSignaturesAreJudgedButNoSerialIsKeptOrRead)
{
    // The window's record says 50; a one-off check neither reads nor changes it.
    QDir().mkpath(scratch.filePath("cache"));
    {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A record line holds the serial, a tab, the catalog address and a newline.
        file.write("50\t" + server.url("/katalog.json").toEncoded() + '\n');
    }
    const QByteArray written = [&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // An empty record path: from here on no record is read or written.
    record.clear();
    EXPECT_TRUE(fetch(signedBy(8, 30, pki.developer())).ok());
    // Serial 7 after 8 passes only because no serial is kept without a record.
    EXPECT_TRUE(fetch(signedBy(7, 30, pki.developer())).ok()) << "no memory of 8 from the run before";
    EXPECT_TRUE(fetch(Served{document(std::nullopt, 30), {}}).ok()) << "nor of having been signed";
    const auto otherTeam = fetch(signedBy(9, 30, pki.otherTeam()));
    ASSERT_FALSE(otherTeam.ok()) << "the signature itself still counts";
    EXPECT_EQ(std::get<CatalogError>(otherTeam.error()).kind(), CatalogError::Kind::badSignature);
    const auto expired = fetch(signedBy(9, -1, pki.developer()));
    ASSERT_FALSE(expired.ok());
    EXPECT_EQ(std::get<CatalogError>(expired.error()).kind(), CatalogError::Kind::expired);

    // Read through the path itself, since `record` is now empty; the file must still hold exactly
    // what was written.
    QFile file(scratch.filePath("cache/katalog-serienumre"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);
}

TEST_F(CatalogSignatureTest, AReadOnlyRecordStillRefusesAnOlderListAndIsNeverWritten)
{
    // A window over other folders reads the user's record of serials and never writes it.
    QDir().mkpath(scratch.filePath("cache"));
    const QByteArray written = "50\t" + server.url("/katalog.json").toEncoded() + '\n';
    {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written);
    }
    // Serials are read from the record but never stored.
    recordUse = CatalogStore::RecordUse::readOnly;
    // 49 is below the recorded 50, so the refusal shows the record was read.
    const auto older = fetch(signedBy(49, 30, pki.developer()));
    ASSERT_FALSE(older.ok());
    EXPECT_EQ(std::get<CatalogError>(older.error()).kind(), CatalogError::Kind::olderList);
    EXPECT_TRUE(fetch(signedBy(60, 30, pki.developer())).ok());
    // 55 is below the 60 just accepted but above the recorded 50; it passes because 60 was never
    // written.
    EXPECT_TRUE(fetch(signedBy(55, 30, pki.developer())).ok()) << "60 was not recorded";

    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);
}

TEST_F(CatalogSignatureTest, SigningMembersOfTheWrongTypeCountOnlyInASignedList)
{
    // The serial is a string and the expiry a number.
    const QByteArray odd = R"({"format": 1, "serial": "7", "expires": 5, "publisher": {"name": "Quorel"}, "apps": []})";
    const auto unsignedList = fetch(Served{odd, {}});
    ASSERT_TRUE(unsignedList.ok()) << messageOf(unsignedList.error()).toStdString();
    // Unsigned, the members of the wrong type are passed over and the list reads without a serial.
    EXPECT_FALSE(unsignedList->serial.has_value());

    const auto signedList = fetch(Served{odd, sign(odd, pki.developer())});
    ASSERT_FALSE(signedList.ok());
    // Signed, the same bytes are refused as badSignature, although the signature is over exactly
    // these bytes.
    EXPECT_EQ(std::get<CatalogError>(signedList.error()).kind(), CatalogError::Kind::badSignature);
}

TEST(CatalogSignatureFile, ALocalCatalogIsJudgedByTheSignatureBesideIt)
{
    const ScopedAnchors trust{TestPki::shared().anchors()};
    QTemporaryDir folder;
    const QString path = folder.filePath("katalog.json");
    const auto write = [](const QString &to, const QByteArray &bytes) {
        QFile file(to);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const Served served = signedBy(3, 30, TestPki::shared().developer());
    write(path, served.document);
    write(path + ".sig", served.signature);
    // One store serves both fetches here, built over a local file URL, so the signature is read
    // from the file beside the catalog with .sig appended.
    CatalogStore store(QUrl::fromLocalFile(path), folder.filePath("cache/katalog.json"));
    CatalogSignature::guard(store, TrustPolicy::kestu({TestPki::shared().anchors()}), folder.filePath("cache/serienumre"));
    ASSERT_TRUE(store.fetch().ok());

    // Only the signature file changes; the catalog beside it stays the one already accepted.
    write(path + ".sig", "garbage");
    const auto refused = store.fetch();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(std::get<CatalogError>(refused.error()).kind(), CatalogError::Kind::badSignature);
}

} // namespace
