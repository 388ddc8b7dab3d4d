/*
 * Drives Downloader::download against an HTTPS test server and local file URLs, then checks the
 * resulting file, the progress fractions and any partial files left behind. Each test uses the
 * fixture's fresh temporary folder, a server started with the routes it needs, and a Downloader
 * with a 500 ms stall time. Failures must leave an earlier file at the destination byte-for-byte
 * as it was. None of them may leave a file with the downloader's partial prefix.
 */
#include "download/Downloader.h"
#include "platform/ErrorMessage.h"
#include "support/SeededBytes.h"
#include "support/TestServer.h"
#include "support/HttpsSuite.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>
#include <optional>
#include <thread>

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace {

// Returns "<missing>" when the file cannot be read, so that a missing file never compares equal to
// an expected empty body.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT here returns only from this helper; the test is marked failed but the caller
// carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The destination's folder sits two levels inside the temporary directory and is not created by
// the fixture. Tests that need an earlier file make it themselves, and the first test relies on
// the downloader creating it.
class DownloadTest : public HttpsSuite {
protected:
    // Unfinished files left in the destination's folder.
    QStringList leftovers() const
    {
        // Hidden and System are included so that dot-names and special files with the partial
        // prefix are also counted.
        return QDir(folder).entryList({QString::fromLatin1(Downloader::partialPrefix) + '*'},
                                      QDir::Files | QDir::Hidden | QDir::System);
    }

    // An expectedSize of 0 means no size from the catalog. As the progress table shows, without a
    // length header no fraction is then reported.
    Result<void, DownloadError> download(const QUrl &url, qint64 expectedSize = 0,
                                         const CancelToken *cancel = nullptr)
    {
        return downloader.download(url, destination, expectedSize,
                                   [this](double fraction) { reports.append(fraction); }, cancel);
    }

    TestServer server{authority->issueServerIdentity()};
    QTemporaryDir scratch;
    QString folder = scratch.filePath("Caches/downloads");
    // The name holds a space and a non-ASCII letter, so the path must survive both.
    QString destination = folder + "/Kestu Æblemost-2.1.dmg";
    // The 500 ms is the stall time that the timeout tests run into.
    Downloader downloader{500ms};
    QList<double> reports;
};

TEST_F(DownloadTest, FetchesIntoANewFolderWithProgressFromTheLength)
{
    // 300 KiB, enough for several progress reports. The destination's folder does not exist yet,
    // so the download must create it.
    const QByteArray body = seededBytes(300 * 1024, 1);
    server.serve("/downloads/aeblemost-2.1.dmg", body).start();
    const auto result = download(server.url("/downloads/aeblemost-2.1.dmg"), body.size());
    ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
    EXPECT_EQ(contents(destination), body);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_GT(reports.first(), 0.0);
    EXPECT_EQ(reports.last(), 1.0);
    EXPECT_TRUE(leftovers().isEmpty());
}

// A case's lastReport is the fraction the final report must equal.
struct ProgressCase {
    const char *name;
    bool lengthHeader;
    qsizetype bodySize;
    qint64 expectedSize;
    std::optional<double> lastReport; // nothing: no report at all
};

class DownloadProgress : public DownloadTest, public ::testing::WithParamInterface<ProgressCase> {};

// The fraction's total is the Content-Length when the server sends one, else the expected size.
// Without a length, 500 bytes against an expected 1000 end at 0.5.
TEST_P(DownloadProgress, ReportsFractionsOfTheBestKnownTotal)
{
    const ProgressCase &c = GetParam();
    const QByteArray body = seededBytes(c.bodySize, 2);
    if (c.lengthHeader)
        server.serve("/file", body);
    else
        server.serveWithoutLength("/file", body);
    server.start();
    const auto result = download(server.url("/file"), c.expectedSize);
    ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
    EXPECT_EQ(contents(destination), body);
    if (!c.lastReport) {
        EXPECT_TRUE(reports.isEmpty());
        return;
    }
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_DOUBLE_EQ(reports.last(), *c.lastReport);
    // No fraction may pass 1.0 even when the body outgrows the total it is measured against.
    for (double fraction : reports)
        EXPECT_LE(fraction, 1.0);
}

// A negative expected size counts as unknown, like 0. With a length header of 500, the expected
// 1000 is ignored and progress ends at 1.0.
INSTANTIATE_TEST_SUITE_P(
    Download, DownloadProgress,
    ::testing::Values(ProgressCase{"HalfOfExpected", false, 500, 1000, 0.5},
                      ProgressCase{"NothingKnown", false, 500, 0, std::nullopt},
                      ProgressCase{"NegativeExpected", false, 500, -1, std::nullopt},
                      ProgressCase{"LengthWinsOverExpected", true, 500, 1000, 1.0},
                      ProgressCase{"LargeWithoutLength", false, 200 * 1024, 400 * 1024, 0.5}),
    [](const auto &info) { return std::string(info.param.name); });

// The parameter is the HTTP status every route answers with.
class DownloadErrorStatus : public DownloadTest, public ::testing::WithParamInterface<int> {};

TEST_P(DownloadErrorStatus, FailsWithTheStatusAndKeepsTheEarlierFile)
{
    // One error answer has an HTML body and one is empty. Neither body may be written, reported as
    // progress or mistaken for the release.
    server.serve("/downloads/gone.dmg", "<html><body>Not here</body></html>", "text/html", GetParam());
    server.serve("/downloads/empty.dmg", {}, "text/html", GetParam());
    server.start();
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(destination, "earlier download");

    for (const char *path : {"/downloads/gone.dmg", "/downloads/empty.dmg"}) {
        const auto result = download(server.url(path), 1000);
        ASSERT_FALSE(result.ok());
        ASSERT_TRUE(holds<CatalogError>(result.error())) << messageOf(result.error()).toStdString();
        // The status is carried in the CatalogError and also appears in the user-facing message.
        EXPECT_EQ(std::get<CatalogError>(result.error()), CatalogError::server(GetParam()));
        EXPECT_EQ(messageOf(result.error()), QString("Serveren svarede med fejl %1.").arg(GetParam()));
        EXPECT_EQ(contents(destination), "earlier download");
        EXPECT_TRUE(leftovers().isEmpty());
        EXPECT_TRUE(reports.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Download, DownloadErrorStatus, ::testing::Values(403, 404, 410, 500));

// A file URL is copied, not moved: the source must still hold its bytes afterwards.
TEST_F(DownloadTest, CopiesAFileUrlOverAnEarlierFile)
{
    const QString source = scratch.filePath("site/downloads/aeblemost-2.1.dmg");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(source).path()));
    const QByteArray body = seededBytes(100 * 1024, 3);
    writeFile(source, body);
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(destination, "earlier download");

    // The expected size of 5 is far below the 100 KiB source and the copy still succeeds, with
    // exactly one report of 1.0.
    const auto result = download(QUrl::fromLocalFile(source), 5);
    ASSERT_TRUE(result.ok()) << messageOf(result.error()).toStdString();
    EXPECT_EQ(contents(destination), body);
    EXPECT_EQ(contents(source), body);
    EXPECT_EQ(reports, QList<double>{1.0});
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(DownloadTest, FailsWithAFileErrorForAMissingLocalSource)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(destination, "earlier download");
    const QString missing = scratch.filePath("site/missing.dmg");
    // The FileError names the source that could not be opened, not the destination.
    const auto result = download(QUrl::fromLocalFile(missing));
    ASSERT_FALSE(result.ok());
    ASSERT_TRUE(holds<FileError>(result.error()));
    EXPECT_EQ(std::get<FileError>(result.error()).path(), missing);
    EXPECT_EQ(contents(destination), "earlier download");
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(DownloadTest, LocalSourceThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    const QString fifo = scratch.filePath("site/pipe.dmg");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO for reading blocks until some writer opens it, so the download runs on its
    // own thread with a 10 s limit.
    auto pending = std::async(std::launch::async, [&] { return download(QUrl::fromLocalFile(fifo)); });
    if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release the blocked reader so that the test ends.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        ::close(writer);
        FAIL() << "opening a FIFO blocked";
    }
    const auto result = pending.get();
    ASSERT_FALSE(result.ok());
    ASSERT_TRUE(holds<FileError>(result.error()));
    EXPECT_EQ(std::get<FileError>(result.error()).path(), fifo);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(DownloadTest, FailsWithAFileErrorWhenTheFolderCannotBeMade)
{
    server.serve("/file", "data").start();
    // A plain file named "Caches" makes creating "Caches/downloads" fail.
    writeFile(scratch.filePath("Caches"), "a file where the folder should be");
    const auto result = download(server.url("/file"));
    ASSERT_FALSE(result.ok());
    ASSERT_TRUE(holds<FileError>(result.error())) << messageOf(result.error()).toStdString();
    EXPECT_EQ(std::get<FileError>(result.error()).path(), folder);
    // The folder is made before any request is sent, so the server is never asked.
    EXPECT_EQ(server.hits("/file"), 0);
}

TEST_F(DownloadTest, CancellingStopsTheTransferAndLeavesNothing)
{
    // Sends 1000 bytes every 20 ms with no end. The first progress report cancels the token, so
    // cancelling is seen in the middle of the transfer.
    server.trickle("/endless", QByteArray(1000, 'x'), 20ms).start();
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(destination, "earlier download");
    CancelToken token;
    const auto result = downloader.download(server.url("/endless"), destination, 1'000'000,
                                            [&](double) { token.cancel(); }, &token);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(holds<Cancelled>(result.error())) << messageOf(result.error()).toStdString();
    EXPECT_EQ(contents(destination), "earlier download");
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(DownloadTest, FailsWhenNoDataComesForTheStallTime)
{
    server.stall("/stuck", QByteArray(2000, 's'), 1'000'000).start();
    // 2000 bytes arrive and then nothing, which exceeds the fixture's 500 ms stall time. With no
    // earlier file, none may appear.
    const auto result = download(server.url("/stuck"), 1'000'000);
    ASSERT_FALSE(result.ok());
    ASSERT_TRUE(holds<TransferError>(result.error())) << messageOf(result.error()).toStdString();
    EXPECT_TRUE(std::get<TransferError>(result.error()).isTimeout());
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_TRUE(leftovers().isEmpty());
}

// A hostile or broken server: each fault fails with a clear error, writes nothing
// beyond the catalog's size, and leaves the earlier file and the folder as they were.
struct FaultCase {
    // The expected size is the catalog's size for the file, and an error code of 0 marks a
    // checksum InstallError rather than a TransferError.
    const char *name;
    std::function<void(TestServer &)> serve; // serves "/file"
    qint64 expectedSize;
    int curlCode; // the TransferError's code; 0: the digest's failure (more than the catalog says)
};

class DownloadFault : public DownloadTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DownloadFault, FailsAndLeavesTheFolderAsItWas)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(destination, "earlier download");
    GetParam().serve(server);
    server.start();
    qint64 written = 0;
    // Turns each fraction back into bytes against the catalog's size and keeps the largest, so a
    // fraction of 0.5 with 1000 expected counts as 500. The check below then bounds what progress
    // ever claimed by the catalog's size.
    auto watch = [&](double fraction) { written = std::max(written, qint64(fraction * GetParam().expectedSize)); };
    const auto result = downloader.download(server.url("/file"), destination, GetParam().expectedSize, watch);
    ASSERT_FALSE(result.ok());
    if (GetParam().curlCode == 0) {
        ASSERT_TRUE(holds<InstallError>(result.error())) << messageOf(result.error()).toStdString();
        EXPECT_EQ(std::get<InstallError>(result.error()).kind(), InstallError::Kind::checksum);
        EXPECT_EQ(messageOf(result.error()), "Den hentede fil er ikke den, listen beskriver. Prøv igen.");
    } else {
        ASSERT_TRUE(holds<TransferError>(result.error())) << messageOf(result.error()).toStdString();
        EXPECT_EQ(std::get<TransferError>(result.error()).code(), GetParam().curlCode)
            << messageOf(result.error()).toStdString();
    }
    EXPECT_LE(written, GetParam().expectedSize);
    EXPECT_EQ(contents(destination), "earlier download");
    EXPECT_TRUE(leftovers().isEmpty());
}

// 28 and 18 are compared with TransferError::code(); 0 selects the checksum branch.
constexpr int moreThanTheCatalogSays = 0, operationTimedOut = 28, partialFile = 18;

INSTANTIATE_TEST_SUITE_P(
    Table, DownloadFault,
    ::testing::Values(
        FaultCase{"lengthAboveTheCatalogSize", [](TestServer &s) { s.serve("/file", QByteArray(3000, 'x')); }, 1000,
                  moreThanTheCatalogSays},
        FaultCase{"hugeLengthRefusedBeforeTheBody",
                  [](TestServer &s) { s.stall("/file", QByteArray(), 1'000'000'000'000LL); }, 3'400'000,
                  moreThanTheCatalogSays},
        FaultCase{"endlessBody", [](TestServer &s) { s.trickle("/file", QByteArray(64 * 1024, 'e'), 0ms); },
                  300 * 1024, moreThanTheCatalogSays},
        FaultCase{"oneByteATrickle", [](TestServer &s) { s.trickle("/file", "t", 50ms); }, 100'000,
                  operationTimedOut},
        FaultCase{"silenceAfterAPart", [](TestServer &s) { s.stall("/file", QByteArray(2000, 's'), 100'000); },
                  100'000, operationTimedOut},
        FaultCase{"connectionDroppedHalfway",
                  [](TestServer &s) { s.cutAfter("/file", QByteArray(200'000, 'c'), 100'000); }, 200'000, partialFile},
        FaultCase{"shorterThanItsLength", [](TestServer &s) { s.declaring("/file", QByteArray(500, 's'), 900); }, 900,
                  partialFile}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DownloadTest, ServesConcurrentDownloadsThroughOneDownloader)
{
    // Six downloads share one Downloader. Bodies of 512 KiB + i differ in size, so a crossed file
    // would be caught.
    constexpr int count = 6;
    QList<QByteArray> bodies;
    for (int i = 0; i < count; ++i) {
        bodies.append(seededBytes(512 * 1024 + i, 10 + i));
        // Every other one through a redirect and without a length.
        if (i % 2)
            server.serveWithoutLength("/raw/" + std::to_string(i), bodies.last())
                .redirect("/file/" + std::to_string(i), server.url(QString("/raw/%1").arg(i)));
        else
            server.serve("/file/" + std::to_string(i), bodies.last());
    }
    server.start();

    // Each thread writes only its own index, so no lock is needed; the slots are read only after
    // every join.
    std::vector<std::optional<Result<void, DownloadError>>> results(count);
    std::vector<std::atomic<double>> last(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            // Each download gets its own destination. The expected size is the body's size, so
            // progress reaches 1.0 even without a length header.
            results[i] = downloader.download(server.url(QString("/file/%1").arg(i)), folder + QString("/%1.zip").arg(i),
                                             bodies[i].size(), [&, i](double fraction) { last[i] = fraction; });
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(results[i]->ok()) << i << ": " << messageOf(results[i]->error()).toStdString();
        EXPECT_EQ(contents(folder + QString("/%1.zip").arg(i)), bodies[i]) << i;
        EXPECT_EQ(last[i], 1.0) << i;
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

} // namespace
