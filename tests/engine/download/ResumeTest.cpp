// Downloads that continue where an earlier attempt stopped: against a server of the
// test's own that can drop the connection after so many bytes, ignore ranges or
// change the file, and against nginx.
#include "download/Downloader.h"
#include "download/PartialRelease.h"
#include "platform/ErrorMessage.h"
#include "platform/HttpClient.h"
#include "support/SeededBytes.h"
#include "support/HttpsSuite.h"
#include "support/Nginx.h"
#include "support/RangeFile.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>


#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace {

// Lower-case hex SHA-256 of the bytes, the key PartialRelease names its files by.
QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Returns "<missing>" when unreadable, so a missing file never matches an expected body.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ResumeTest : public HttpsSuite {
protected:
    void SetUp() override
    {
        // 1 MiB + 333 bytes, so cuts and ranges fall off round boundaries. Tests change the
        // RangeFile's cuts, flags and validators after the server has started, and each request
        // sees them at that moment.
        file.body = seededBytes(1024 * 1024 + 333, 11);
        file.attach(server, "/release.dmg");
        server.start();
    }

    // open yields a Result holding an optional. An empty optional means the partial file is held
    // by another open (see PartialReleaseHold), and both cases are flagged as failures here.
    PartialRelease open(const QString &sha256)
    {
        auto opened = PartialRelease::open(folder, sha256);
        EXPECT_TRUE(opened.ok());
        EXPECT_TRUE(opened.ok() && opened->has_value());
        return std::move(**opened);
    }

    // Reports are cleared first, so each call's progress can be checked on its own. Retries is the
    // number of further requests within this one attempt.
    Result<void, DownloadError> resume(PartialRelease &partial, int retries, const CancelToken *cancel = nullptr)
    {
        reports.clear();
        return downloader.resume(server.url("/release.dmg"), partial, file.body.size(),
                                 [this](double fraction) { reports.append(fraction); }, cancel, retries);
    }

    RangeFile file;
    TestServer server{authority->issueServerIdentity()};
    QTemporaryDir scratch;
    QString folder = scratch.filePath("Hentet");
    Downloader downloader{500ms};
    QList<double> reports;
};

class ResumeAfterCut : public ResumeTest, public ::testing::WithParamInterface<qint64> {};

TEST_P(ResumeAfterCut, ContinuesToAByteIdenticalFile)
{
    // A negative parameter counts back from the end. -1 gives 1'048'909 - 1 = 1'048'908, one byte
    // short of the whole.
    const qint64 cut = GetParam() >= 0 ? GetParam() : file.body.size() + GetParam();
    file.cuts = {cut};
    // The partial file is keyed by the body's digest in the fixture's folder.
    PartialRelease partial = open(digestOf(file.body));

    const auto first = resume(partial, 0);
    ASSERT_FALSE(first.ok()) << "the connection was dropped";
    EXPECT_EQ(partial.size(), cut) << "what arrived is kept";

    const auto second = resume(partial, 0);
    ASSERT_TRUE(second.ok()) << messageOf(second.error()).toStdString();
    EXPECT_EQ(contents(partial.path()), file.body);
    // The second request asks for everything from the cut onward, and the totals show no byte was
    // sent twice.
    EXPECT_EQ(file.ranges.last(), "bytes=" + QByteArray::number(cut) + '-');
    EXPECT_EQ(file.bytesSent, file.body.size()) << "nothing was fetched twice";
    ASSERT_FALSE(reports.isEmpty());
    // Resumed progress counts the kept bytes. A cut at 524'288 starts at 524'288 / 1'048'909,
    // about 0.4998.
    EXPECT_DOUBLE_EQ(reports.first(), double(cut) / double(file.body.size())) << "progress starts where it stopped";
    EXPECT_DOUBLE_EQ(reports.last(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Points, ResumeAfterCut, ::testing::Values(1, 65536 + 7, 512 * 1024, -1));

TEST_F(ResumeTest, InterruptionsWithinOneAttemptAreContinuedAFewTimes)
{
    // Each cut applies to one response, counted from where that response starts. So the second
    // request stops 200'000 bytes after 100'000, at 300'000, and the third stops 300'000 later, at
    // 600'000.
    file.cuts = {100'000, 200'000, 300'000};
    PartialRelease partial = open(digestOf(file.body));
    const auto result = resume(partial, 3);
    ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
    EXPECT_EQ(contents(partial.path()), file.body);
    EXPECT_EQ(file.ranges, (QList<QByteArray>{"", "bytes=100000-", "bytes=300000-", "bytes=600000-"}));
}

TEST_F(ResumeTest, MoreInterruptionsThanThatFailAndKeepWhatArrived)
{
    // Three responses each stop after 100'000 bytes. Two retries allow three requests, so 300'000
    // bytes remain when the attempt gives up.
    file.cuts = {100'000, 100'000, 100'000};
    PartialRelease partial = open(digestOf(file.body));
    const auto result = resume(partial, 2);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(std::holds_alternative<TransferError>(result.error()));
    EXPECT_EQ(partial.size(), 300'000);
}

TEST_F(ResumeTest, AServerThatIgnoresRangesSendsItAllAndThatIsWhatIsKept)
{
    file.cuts = {400'000};
    // The continuation gets the whole file from byte 0. The kept 400'000 bytes must be replaced,
    // not appended to.
    file.honourRanges = false;
    PartialRelease partial = open(digestOf(file.body));
    ASSERT_FALSE(resume(partial, 0).ok());
    const auto result = resume(partial, 0);
    ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
    EXPECT_EQ(contents(partial.path()), file.body) << "not the first part twice";
}

TEST_F(ResumeTest, AChangedFileUnderTheSameAddressStartsOver)
{
    file.cuts = {400'000};
    PartialRelease partial = open(digestOf(file.body));
    ASSERT_FALSE(resume(partial, 0).ok());
    const QByteArray newer = seededBytes(file.body.size(), 12);
    // New bytes under a new ETag. The old validator no longer matches, so the server sends the new
    // file whole and its validator is stored.
    file.change(newer, "\"v2\"");
    const auto result = resume(partial, 0);
    ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
    EXPECT_EQ(contents(partial.path()), newer) << "the old bytes are not mixed in";
    EXPECT_EQ(partial.validator(), "\"v2\"");
}

TEST_F(ResumeTest, LastModifiedServesAsTheValidatorWithoutAnETag)
{
    // Without an ETag the Last-Modified value is stored as the validator, and that is enough for a
    // range to be asked.
    file.etag.clear();
    file.lastModified = "Sat, 12 Dec 2026 10:00:00 GMT";
    file.cuts = {200'000};
    PartialRelease partial = open(digestOf(file.body));
    ASSERT_FALSE(resume(partial, 0).ok());
    ASSERT_TRUE(resume(partial, 0).ok());
    EXPECT_EQ(file.ranges.last(), "bytes=200000-");
    EXPECT_EQ(contents(partial.path()), file.body);
}

TEST_F(ResumeTest, BytesWithoutAValidatorOrPastTheEndAreNotContinued)
{
    {
        PartialRelease partial = open(digestOf(file.body));
        ASSERT_FALSE(partial.append("junk", 4));
    }
    PartialRelease partial = open(digestOf(file.body));
    ASSERT_TRUE(resume(partial, 0).ok());
    EXPECT_EQ(file.ranges, QList<QByteArray>{""}) << "no range asked without a validator";
    EXPECT_EQ(contents(partial.path()), file.body);
}

TEST_F(ResumeTest, CancellingKeepsThePartialFileAndRemovingItForgetsIt)
{
    file.cuts = {300'000};
    PartialRelease partial = open(digestOf(file.body));
    ASSERT_FALSE(resume(partial, 0).ok());
    CancelToken cancel;
    // Cancelled before the call, so none of the three retries is used and the 300'000 bytes stay.
    cancel.cancel();
    const auto cancelled = resume(partial, 3, &cancel);
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(std::holds_alternative<Cancelled>(cancelled.error()));
    EXPECT_EQ(partial.size(), 300'000);

    // A file whose digest was wrong is removed with its validator and starts from nothing.
    const QString path = partial.path();
    // remove deletes both the data file and its validator. Reopening the same digest gives the
    // same path, empty and with no validator.
    partial.remove();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{});
    PartialRelease again = open(digestOf(file.body));
    EXPECT_EQ(again.size(), 0);
    EXPECT_TRUE(again.validator().isEmpty());
    EXPECT_EQ(again.path(), path);
}

TEST_F(ResumeTest, AnErrorAnswerIsNotWrittenAndKeepsTheBytes)
{
    file.cuts = {300'000};
    PartialRelease partial = open(digestOf(file.body));
    ASSERT_FALSE(resume(partial, 0).ok());
    // A 404 from another address comes back as a CatalogError, and the kept bytes are neither
    // touched nor extended.
    const auto gone = downloader.resume(server.url("/gone.dmg"), partial, file.body.size(), {}, nullptr, 0);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(std::get<CatalogError>(gone.error()), CatalogError::server(404));
    EXPECT_EQ(partial.size(), 300'000);
}

// Names and holding of the partial files.
// Failures that no second try within the attempt would mend: each is passed on after
// one request, and the operation's own retry stays the only one.
struct NoRepeatCase {
    // expected is checked against the error, and route is the only setup each case gets.
    const char *name;
    std::function<void(TestServer &)> route; // serves "/fault.dmg"
    qint64 expectedSize;
    std::function<bool(const DownloadError &)> expected;
};

class ResumeNoRepeat : public HttpsSuite, public ::testing::WithParamInterface<NoRepeatCase> {};

TEST_P(ResumeNoRepeat, IsPassedOnAtOnce)
{
    TestServer server{authority->issueServerIdentity()};
    GetParam().route(server);
    server.start();
    QTemporaryDir scratch;
    // Sixty-four hex characters, the form pathFor accepts, with a fresh server and folder per
    // case.
    auto opened = PartialRelease::open(scratch.path(), QString(64, u'a'));
    ASSERT_TRUE(opened.ok() && opened->has_value());
    const Downloader downloader{500ms};
    // Three retries are allowed, yet the server must see a single request.
    const auto result = downloader.resume(server.url("/fault.dmg"), **opened, GetParam().expectedSize, {}, nullptr, 3);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(GetParam().expected(result.error())) << messageOf(result.error()).toStdString();
    EXPECT_EQ(server.hits("/fault.dmg"), 1);
    EXPECT_LE((**opened).size(), GetParam().expectedSize) << "never more on disk than the catalog's size";
}

bool isTransfer(const DownloadError &error)
{
    return std::holds_alternative<TransferError>(error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResumeNoRepeat,
    ::testing::Values(
        NoRepeatCase{"redirectFromHttpsToHttp",
                     [](TestServer &s) { s.redirect("/fault.dmg", QUrl("http://127.0.0.1:9/release.dmg")); }, 1000,
                     isTransfer},
        NoRepeatCase{"stalledBeforeAnyByte", [](TestServer &s) { s.stall("/fault.dmg", {}, 1000); }, 1000, isTransfer},
        NoRepeatCase{"bodyLongerThanTheCatalogSays",
                     [](TestServer &s) { s.serveWithoutLength("/fault.dmg", QByteArray(5000, 'x')); }, 1000,
                     [](const DownloadError &e) {
                         return std::holds_alternative<InstallError>(e)
                             && std::get<InstallError>(e).kind() == InstallError::Kind::checksum;
                     }},
        NoRepeatCase{"lengthHeaderLongerThanTheCatalogSays",
                     [](TestServer &s) { s.serve("/fault.dmg", QByteArray(5000, 'x')); }, 1000,
                     [](const DownloadError &e) {
                         return std::holds_alternative<InstallError>(e)
                             && std::get<InstallError>(e).kind() == InstallError::Kind::checksum;
                     }},
        NoRepeatCase{"errorPageLongerThanTheRelease",
                     [](TestServer &s) { s.serve("/fault.dmg", QByteArray(50'000, '<'), "text/html", 403); }, 1000,
                     [](const DownloadError &e) {
                         return std::holds_alternative<CatalogError>(e) && std::get<CatalogError>(e) == CatalogError::server(403);
                     }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ResumeTest, AStallAfterBytesArrivedIsContinued)
{
    TestServer stalling{authority->issueServerIdentity()};
    int requests = 0;
    // The first request gets 100'000 bytes and then silence longer than the 500 ms stall time. The
    // second must ask for the rest and gets it as one 206 answer.
    stalling.on("/release.dmg", [&](const httplib::Request &request, httplib::Response &response) {
        // First a part and then silence; the continuation gets the rest.
        if (requests++ == 0) {
            response.set_header("ETag", "\"v1\"");
            response.set_content_provider(file.body.size(), "application/octet-stream",
                                          [&](size_t offset, size_t, httplib::DataSink &sink) {
                                              // The provider is called again at offset 100'000
                                              // after the first write, and only then holds.
                                              if (offset == 0)
                                                  sink.write(file.body.constData(), 100'000);
                                              else
                                                  stalling.holdUntilStopped(5s);
                                              return true;
                                          });
            return;
        }
        EXPECT_EQ(request.get_header_value("Range"), "bytes=100000-");
        // Without clearing, the library would apply the Range header again to a body already cut
        // to that range.
        const_cast<httplib::Request &>(request).ranges.clear(); // answered here, not cut again
        response.status = 206;
        response.set_header("ETag", "\"v1\"");
        // For this body the header reads "bytes 100000-1048908/1048909".
        response.set_header("Content-Range", "bytes 100000-" + std::to_string(file.body.size() - 1) + "/"
                                                 + std::to_string(file.body.size()));
        response.set_content(file.body.mid(100'000).toStdString(), "application/octet-stream");
    });
    stalling.start();
    PartialRelease partial = open(digestOf(file.body));
    const auto result = downloader.resume(stalling.url("/release.dmg"), partial, file.body.size(), {}, nullptr, 3);
    ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
    EXPECT_EQ(contents(partial.path()), file.body);
    EXPECT_EQ(requests, 2);
}

// Progress as the window gets it: the length header before the catalog's size, none
// at all when neither is known, and no closing 1.0 then.
struct ProgressCase {
    const char *name;
    bool lengthHeader;
    // A quarter of 400'000 is 100'000: 4 gives 400'000 and 8 gives 800'000.
    qint64 expectedSize; // in quarters of the body: 0 none, 4 right, 8 twice too large
    bool reportsAny;
};

class ResumeProgress : public HttpsSuite, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ResumeProgress, FollowsTheLengthHeaderThenTheCatalog)
{
    const QByteArray body = seededBytes(400'000, 5);
    TestServer server{authority->issueServerIdentity()};
    if (GetParam().lengthHeader)
        server.serve("/release.dmg", body);
    else
        server.serveWithoutLength("/release.dmg", body);
    server.start();
    QTemporaryDir scratch;
    auto opened = PartialRelease::open(scratch.path(), digestOf(body));
    ASSERT_TRUE(opened.ok() && opened->has_value());
    QList<double> seen;
    // The 5 s stall time keeps slow machines from timing out during this run.
    const qint64 expected = body.size() * GetParam().expectedSize / 4;
    const auto result = Downloader(5s).resume(server.url("/release.dmg"), **opened, expected,
                                              [&](double fraction) { seen.append(fraction); });
    ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
    if (!GetParam().reportsAny) {
        EXPECT_TRUE(seen.isEmpty());
        return;
    }
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_DOUBLE_EQ(seen.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The whole is the header's length, or else the catalog's: the last byte is 1.0
    // before the closing report.
    ASSERT_GE(seen.size(), 2);
    // With a header of 400'000 and a catalog of 800'000, the fractions follow the header and reach
    // 1.0 on the last byte.
    EXPECT_DOUBLE_EQ(seen.at(seen.size() - 2), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Table, ResumeProgress,
                         ::testing::Values(ProgressCase{"neither", false, 0, false},
                                           ProgressCase{"catalogOnly", false, 4, true},
                                           ProgressCase{"headerOnly", true, 0, true},
                                           ProgressCase{"headerBeforeALargerCatalogSize", true, 8, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PartialReleaseExpiry, FilesUntouchedForLongerThanTheLifetimeGoUnlessHeld)
{
    QTemporaryDir folder;
    // Leaves a partial file with a validator and three bytes, closed when the scope ends. It then
    // backdates only the data file by daysOld days.
    const auto leave = [&](QChar digit, int daysOld) {
        const QString digest(64, digit);
        {
            auto opened = PartialRelease::open(folder.path(), digest);
            EXPECT_TRUE(opened.ok() && opened->has_value());
            EXPECT_FALSE((**opened).restart("\"v\""));
            EXPECT_FALSE((**opened).append("abc", 3));
        }
        const QString path = *PartialRelease::pathFor(folder.path(), digest);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-daysOld), QFileDevice::FileModificationTime));
        return path;
    };
    // The lifetime is seven days: 8 days old goes, 6 stays, and 9 stays only because it is opened
    // again just below.
    const QString old = leave(u'a', 8), recent = leave(u'b', 6), heldOld = leave(u'c', 9);
    auto held = PartialRelease::open(folder.path(), QString(64, u'c'));
    ASSERT_TRUE(held.ok() && held->has_value());
    // Files of the held digest are skipped because its open holds them.
    PartialRelease::expire(folder.path(), std::chrono::hours(7 * 24));
    EXPECT_FALSE(QFile::exists(old));
    // The validator goes with its data file.
    EXPECT_FALSE(QFile::exists(old + ".validator"));
    EXPECT_TRUE(QFile::exists(recent));
    EXPECT_TRUE(QFile::exists(heldOld)) << "a download is writing it";
    // continuable is the byte count kept for a digest, and 0 where none is kept.
    EXPECT_EQ(PartialRelease::continuable(folder.path(), QString(64, u'b')), 3);
    EXPECT_EQ(PartialRelease::continuable(folder.path(), QString(64, u'd')), 0);
}

TEST(PartialReleaseName, ComesFromTheDigestOnly)
{
    const QString digest(64, u'a');
    // The name is a hidden prefix plus the digest in lower case, so upper-case input maps to the
    // same file.
    EXPECT_EQ(PartialRelease::pathFor("/d", digest), "/d/.kestulauncher-delvis-" + digest);
    EXPECT_EQ(PartialRelease::pathFor("/d", digest.toUpper()), "/d/.kestulauncher-delvis-" + digest);
    // Refused: an empty digest, 63 or 65 characters, a path part, a slash and a non-hex character.
    for (const QString &hostile : {QString(), QString(63, u'a'), QString(65, u'a'), "../" + QString(61, u'a'),
                                   QString(63, u'a') + u'/', QString(63, u'a') + u'g'})
        EXPECT_EQ(PartialRelease::pathFor("/d", hostile), std::nullopt) << hostile.toStdString();
}

TEST(PartialReleaseHold, AFileHeldElsewhereIsNeitherOpenedNorRemoved)
{
    QTemporaryDir folder;
    const QString held(64, u'1'), stale(64, u'2'), kept(64, u'3');
    auto first = PartialRelease::open(folder.path(), held);
    ASSERT_TRUE(first.ok() && first->has_value());
    ASSERT_FALSE((**first).append("x", 1));
    ASSERT_FALSE((**first).restart("\"e\""));
    for (const QString &digest : {stale, kept}) {
        auto other = PartialRelease::open(folder.path(), digest);
        ASSERT_TRUE(other.ok() && other->has_value());
        ASSERT_FALSE((**other).restart("\"e\""));
    }

    // Another process holds it (a lock on a file description of its own).
    auto second = PartialRelease::open(folder.path(), held);
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second->has_value());

    // prune removes partial files whose digests are not listed. It spares the held one, so only
    // the one named stale goes.
    PartialRelease::prune(folder.path(), {kept});
    // removeFor leaves a held file and its validator in place.
    PartialRelease::removeFor(folder.path(), held);
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    const QString prefix = PartialRelease::prefix;
    // QDir's default order is by name, so each data file comes before its ".validator".
    EXPECT_EQ(left, (QStringList{prefix + held, prefix + held + ".validator", prefix + kept,
                                 prefix + kept + ".validator"}));
}

// nginx: real ranges under its own validators.
class ResumeFromNginx : public HttpsSuite {};

TEST_F(ResumeFromNginx, ContinuesAndStartsOverWhenTheFileChanges)
{
    QTemporaryDir site, scratch;
    const QByteArray body = seededBytes(3 * 1024 * 1024, 21);
    const QString served = site.filePath("release.zip");
    {
        QFile f(served);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    Nginx nginx(site.path(), *authority);
    const QUrl url(nginx.url("release.zip"));

    // What an interrupted attempt left: the first part and nginx's validator for it.
    HttpRequest headOnly;
    // A one-byte range is enough to read nginx's ETag for the file.
    headOnly.url = url;
    headOnly.headers = {{"Range", "bytes=0-0"}};
    const auto answer = HttpClient::get(headOnly);
    ASSERT_TRUE(answer.ok());
    const QByteArray etag = answer->header("ETag");
    ASSERT_FALSE(etag.isEmpty());
    auto opened = PartialRelease::open(scratch.path(), digestOf(body));
    ASSERT_TRUE(opened.ok() && opened->has_value());
    PartialRelease &partial = **opened;
    // This rebuilds what an interrupted attempt leaves: nginx's validator and the first 1'000'000
    // bytes.
    ASSERT_FALSE(partial.restart(etag));
    ASSERT_FALSE(partial.append(body.constData(), 1'000'000));

    const Downloader downloader;
    const auto resumed = downloader.resume(url, partial, body.size(), {});
    ASSERT_TRUE(resumed.ok()) << messageOf(resumed.error()).toStdString();
    EXPECT_EQ(contents(partial.path()), body);

    // The file changes on the server (a new upload: new time, new ETag).
    const QByteArray newer = seededBytes(body.size(), 22);
    ASSERT_TRUE(QFile::remove(served));
    {
        QFile f(served);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(newer);
        // The new modification time is set 60 s ahead, so nginx's ETag differs from the old one
        // even within the same second.
        f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime);
    }
    // The old ETag and old first part are restored. The resume must see the mismatch and start
    // over instead of mixing old and new bytes.
    ASSERT_FALSE(partial.restart(etag));
    ASSERT_FALSE(partial.append(body.constData(), 1'000'000));
    const auto restarted = downloader.resume(url, partial, newer.size(), {});
    ASSERT_TRUE(restarted.ok()) << messageOf(restarted.error()).toStdString();
    EXPECT_EQ(contents(partial.path()), newer);
}

} // namespace
