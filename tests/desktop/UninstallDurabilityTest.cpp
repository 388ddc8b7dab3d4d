// The order in which a removal reaches the disk, read from the system calls of the
// process that moves an installed app to the trash (strace): the rename out of the
// applications folder is followed by syncs of that folder and of the trash's folders,
// and only then is success reported.
#include "bundle/Checksum.h"
#include "support/SystemCallTrace.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

using namespace kestu;
using namespace kestu::test;

namespace {

struct RemovalCase {
    const char *name;
    const char *fileName; // the release the copy was installed from
    bool update;          // the copy replaced an older one
};

class UninstallDurability : public ::testing::TestWithParam<RemovalCase> {
protected:
    void SetUp() override
    {
        if (!SystemCallTrace::available())
            GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
    }
    const ScopedAnchors trust{TestPki::shared().anchors()};
    QTemporaryDir scratch;
};

TEST_P(UninstallDurability, TheMoveToTheTrashIsOnTheDiskBeforeSuccess)
{
    // A copy installed by the installer itself, as an uninstall finds it.
    const QString folder = scratch.filePath("Programmer"), app = folder + "/Foo.app";
    BundleShape shape;
    shape.version = "2.0";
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
    QProcess install;
    install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    install.start(INSTALL_DRIVER, {"install", QUrl::fromLocalFile(release).toString(),
                                   QString::number(QFileInfo(release).size()), Checksum::sha256(release).value(),
                                   "2.0", app, folder, scratch.filePath("Hentet")});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0);

    const QString trash = scratch.filePath("data/Trash");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", scratch.filePath("data"));
    const SystemCallTrace trace =
        SystemCallTrace::run(UNINSTALL_DRIVER, {app}, scratch.filePath("trace"), environment);
    ASSERT_EQ(trace.exitCode, 0) << trace.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(app));
    EXPECT_TRUE(QFileInfo(trash + "/files/Foo.app").isDir());
    EXPECT_TRUE(QFileInfo(trash + "/info/Foo.app.trashinfo").isFile());

    // The rename that takes the app out of the applications folder.
    const qsizetype moved = trace.first([&](const SystemCall &c) {
        return c.renames() && c.text.contains('"' + app + '"') && c.text.contains('"' + trash + "/files/Foo.app\"");
    });
    ASSERT_GE(moved, 0) << "no rename moved " << app.toStdString() << " into the trash";

    // The trash's note on the app, flushed after its last write and before success.
    const QString note = trash + "/info/Foo.app.trashinfo";
    qsizetype written = -1;
    for (qsizetype at = 0; (at = trace.first([&](const SystemCall &c) {
                                return c.writesData() && c.paths.value(0) == note;
                            }, at)) >= 0; ++at)
        written = at;
    ASSERT_GE(written, 0) << "the note was never written";
    const qsizetype noteFlushed = trace.first([&](const SystemCall &c) { return c.flushesFolder(note); }, written + 1);
    ASSERT_GE(noteFlushed, 0) << "the trash's note was not flushed after it was written";
    EXPECT_GT(trace.reported(), noteFlushed);

    // The folder it left and the trash's two folders, synced after it.
    for (const QString &synced : {folder, trash + "/files", trash + "/info"}) {
        const qsizetype at = trace.first([&](const SystemCall &c) { return c.flushesFolder(synced); }, moved + 1);
        ASSERT_GE(at, 0) << synced.toStdString() << " was not synced after the move";
        EXPECT_GT(trace.reported(), at) << "success reported before " << synced.toStdString() << " was synced";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UninstallDurability,
                         ::testing::Values(RemovalCase{"installedFromADiskImage", "Foo-2.0.dmg", false},
                                           RemovalCase{"installedFromAZip", "Foo-2.0.zip", false},
                                           RemovalCase{"updatedFromADiskImage", "Foo-2.0.dmg", true},
                                           RemovalCase{"updatedFromAZip", "Foo-2.0.zip", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
