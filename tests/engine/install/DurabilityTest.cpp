// The order in which a real install reaches the disk, read from the system calls the
// installing process makes (strace): nothing of the new copy is written after the last
// flush before the exchange that exposes it, the applications folder is synced after the
// exchange, and only then are success reported and the replaced copy removed. The
// unpacked release is removed before the flush, so that the flush does not write it.
// An update by patch reaches the disk in the same order.
#include "bundle/Checksum.h"
#include "delta/DeltaMaker.h"
#include "support/ScopedTemporaryFolder.h"
#include "support/SystemCallTrace.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

using namespace kestu;
using namespace kestu::test;

namespace {

struct OrderCase {
    const char *name;
    const char *fileName;
    bool update; // an older copy is there to be replaced
};

// Checks the order around the rename that exposes the new copy at `app` in `folder`
// (an exchange when `exchange`): every write of the new copy before the last flush
// before it, the folder synced after it before anything is removed, and success
// reported only then. `flushedAt` is that last flush.
void expectDurableExposure(const SystemCallTrace &trace, const QString &app, const QString &folder, bool exchange,
                           qsizetype *flushedAt)
{
    const QList<SystemCall> &calls = trace.calls;
    ASSERT_FALSE(calls.isEmpty());

    // The exchange (or, for a first install, the rename) that exposes the new copy.
    qsizetype exposed = -1;
    QString staged;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const SystemCall &c = calls[i];
        if (c.renames() && c.text.contains("/Foo.app\"")
            && c.text.contains("\"" + app + "\"") && c.text.contains(".kestulauncher-")) {
            exposed = i;
            static const QRegularExpression first("\"([^\"]*\\.kestulauncher-[^\"]*/Foo\\.app)\"");
            staged = first.match(c.text).captured(1);
        }
    }
    ASSERT_GE(exposed, 0) << "no rename exposed " << app.toStdString();
    ASSERT_FALSE(staged.isEmpty());
    if (exchange) {
        EXPECT_TRUE(calls[exposed].text.contains("RENAME_EXCHANGE"));
    }

    // The last flush before it, and no data for the new copy after that flush.
    qsizetype flushed = -1;
    for (qsizetype i = 0; i < exposed; ++i) {
        if (calls[i].flushes())
            flushed = i;
    }
    ASSERT_GE(flushed, 0) << "nothing was flushed before the exchange";
    qsizetype lastWrite = -1;
    for (qsizetype i = 0; i < exposed; ++i) {
        if (calls[i].writesData() && !calls[i].paths.isEmpty() && calls[i].paths.last().startsWith(staged + "/"))
            lastWrite = i;
    }
    ASSERT_GE(lastWrite, 0) << "the new copy's files were not seen being written";
    EXPECT_LT(lastWrite, flushed) << "written after the last flush before the exchange";
    // The folder's own sync after the exchange, before success and before removals.
    qsizetype folderSynced = -1;
    for (qsizetype i = exposed + 1; i < calls.size() && folderSynced < 0; ++i) {
        if (calls[i].flushesFolder(folder))
            folderSynced = i;
    }
    ASSERT_GE(folderSynced, 0) << "the applications folder was not synced after the exchange";
    for (qsizetype i = exposed + 1; i < folderSynced; ++i) {
        EXPECT_FALSE(calls[i].removes()) << "removed before the sync: " << calls[i].text.toStdString();
    }
    // The driver reports success on its standard output, as its last word.
    const qsizetype reported = trace.reported();
    ASSERT_GE(reported, 0);
    EXPECT_GT(reported, folderSynced) << "success reported before the exchange was on the disk";
    *flushedAt = flushed;
}

class InstallDurability : public ::testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override
    {
        if (!SystemCallTrace::available())
            GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
    }
    const ScopedAnchors trust{TestPki::shared().anchors()};
    QTemporaryDir scratch;
};

TEST_P(InstallDurability, NewFilesAreOnTheDiskBeforeTheExchangeAndTheExchangeBeforeSuccess)
{
    const QString folder = scratch.filePath("Programmer"), app = folder + "/Foo.app";
    BundleShape shape;
    shape.version = "2.0";
    shape.files.insert("Contents/Resources/payload.bin", QByteArray(3 * 1024 * 1024, 'p'));
    const QString content = scratch.filePath("content");
    TestBundle(content, shape).release();
    const QString release = scratch.filePath(GetParam().fileName);
    if (release.endsWith(".zip"))
        makeZip(content, release);
    else
        makeDiskImage(content, release);
    if (GetParam().update) {
        BundleShape old;
        old.version = "1.0";
        TestBundle(folder, old).release();
    }

    QDir().mkpath(scratch.filePath("Hentet"));
    const SystemCallTrace trace = SystemCallTrace::run(
        INSTALL_DRIVER,
        {"install", QUrl::fromLocalFile(release).toString(), QString::number(QFileInfo(release).size()),
         Checksum::sha256(release).value(), "2.0", app, folder, scratch.filePath("Hentet")},
        scratch.filePath("trace"));
    ASSERT_EQ(trace.exitCode, 0) << trace.output.toStdString();
    qsizetype flushed = -1;
    expectDurableExposure(trace, app, folder, GetParam().update, &flushed);
    if (HasFatalFailure())
        return;
    const QList<SystemCall> &calls = trace.calls;
    // The unpacked release is gone before that flush, which then does not write it too.
    qsizetype unpackedRemoved = -1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (calls[i].removes() && calls[i].text.contains("kestulauncher-arkiv-"))
            unpackedRemoved = i;
    }
    ASSERT_GE(unpackedRemoved, 0) << "the unpacked release was not seen being removed";
    EXPECT_LT(unpackedRemoved, flushed) << "the unpacked release was still there at the flush";
}

INSTANTIATE_TEST_SUITE_P(Table, InstallDurability,
                         ::testing::Values(OrderCase{"installFromADiskImage", "Foo-2.0.dmg", false},
                                           OrderCase{"installFromAZip", "Foo-2.0.zip", false},
                                           OrderCase{"updateFromADiskImage", "Foo-2.0.dmg", true},
                                           OrderCase{"updateFromAZip", "Foo-2.0.zip", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PatchDurability, ThePatchedCopyIsOnTheDiskBeforeTheExchangeAndTheExchangeBeforeSuccess)
{
    if (!SystemCallTrace::available())
        GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
    const ScopedAnchors trust{TestPki::shared().anchors()};
    QTemporaryDir scratch;
    const QString folder = scratch.filePath("Programmer");
    BundleShape old;
    old.version = "1.0";
    old.files.insert("Contents/Resources/payload.bin", QByteArray(3 * 1024 * 1024, 'o'));
    const QString app = TestBundle(folder, old).release().path();
    // Every byte of the payload changes: the patched copy writes it anew, nothing linked.
    BundleShape next = old;
    next.version = "2.0";
    next.files.insert("Contents/Resources/payload.bin", QByteArray(3 * 1024 * 1024, 'p'));
    const QString fresh = TestBundle(scratch.filePath("content"), next).release().path();
    const QString patch = scratch.filePath("foo-1.0-til-2.0.delta");
    ASSERT_TRUE(DeltaMaker::make(app, fresh, patch).ok());

    const SystemCallTrace trace =
        SystemCallTrace::run(INSTALL_DRIVER, {"patch", patch, "1.0", "2.0", app}, scratch.filePath("trace"));
    ASSERT_EQ(trace.exitCode, 0) << trace.output.toStdString();
    qsizetype flushed = -1;
    expectDurableExposure(trace, app, folder, true, &flushed);
}

} // namespace
