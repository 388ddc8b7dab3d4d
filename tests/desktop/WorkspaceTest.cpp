/*
 * Tests for opening apps and addresses through Workspace and for moving apps into the trash
 * through Trash. The opening tests build bundles with TestBundle whose program is a shell script
 * that records where and how it was started in a marker file, and waitForFile polls for that
 * record. WorkspaceRefusal runs one test over a table of cases: each writes its own
 * CFBundleExecutable into Info.plist, or leaves the key out, then may alter the bundle through its
 * prepare step. TrashTest points XDG_DATA_HOME at a scratch folder under the home folder for each
 * test and removes the variable afterwards.
 */
#include "platform/PropertyList.h"
#include "desktop/Trash.h"
#include "desktop/Workspace.h"

#include "support/TestBundle.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

using namespace kestu;
using kestu::test::TestBundle;

namespace {

// Polls every 20 ms for up to 10 s and returns the file only once it ends in a newline, so a
// half-written record is never returned; on timeout it returns an empty array, which then fails
// the caller's EXPECT_EQ.
QByteArray waitForFile(const QString &path)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (bytes.endsWith('\n'))
                return bytes;
        }
        QThread::msleep(20);
    }
    return {};
}

// A bundle whose program writes its working folder and arguments into `marker`.
TestBundle markerApp(const QString &folder, const QString &name, const QString &marker)
{
    TestBundle app(folder, {.name = name});
    // The script prints its working folder and its argument count, so a start from / with no
    // arguments gives "/ 0"; it writes to a .tmp file and then renames it, so the marker appears
    // whole.
    app.write(app.executable(), QString("#!/bin/sh\necho \"$(pwd) $#\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                                    .arg(marker)
                                    .toUtf8());
    return app;
}

TEST(Workspace, OpeningAnAppStartsItsProgram)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    const TestBundle app = markerApp(dir.path(), "Noter", marker);
    ASSERT_TRUE(Workspace::openApplication(app.path()));
    EXPECT_EQ(waitForFile(marker), "/ 0\n") << "started from / without arguments";
}

TEST(Workspace, TheProgramIsTheOneTheInfoPlistNames)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    TestBundle app = markerApp(dir.path(), "Noter", marker);
    // The folder's name does not matter; CFBundleExecutable does.
    QVariantMap info = *PropertyList::readDictionary(app.file("Contents/Info.plist"));
    // The program, the Info.plist key and the bundle folder all change here; only the key and the
    // program agree, so a start proves the program was found through CFBundleExecutable.
    ASSERT_TRUE(QFile::rename(app.file(app.executable()), app.file("Contents/MacOS/noter-bin")));
    info.insert("CFBundleExecutable", "noter-bin");
    app.write("Contents/Info.plist", PropertyList::toXml(info));
    ASSERT_TRUE(QDir(dir.path()).rename("Noter.app", "Andet navn.app"));
    ASSERT_TRUE(Workspace::openApplication(dir.filePath("Andet navn.app")));
    EXPECT_EQ(waitForFile(marker), "/ 0\n");
}

struct RefusalCase {
    const char *name;
    QVariant executable; // CFBundleExecutable; invalid: the key is left out
    // Receives the bundle and the path of the outside bundle's program; it runs after Info.plist
    // is rewritten, and an empty function adds no step.
    std::function<void(const TestBundle &, const QString &outside)> prepare;
};

class WorkspaceRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(WorkspaceRefusal, OpensNothing)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    // A program outside the bundle that must never run.
    const TestBundle outside = markerApp(dir.path(), "Ude", marker);
    // The refused bundle sits one folder deeper, in "apps", than the outside bundle, whose program
    // is the target of the climbing and linking cases.
    const TestBundle app(dir.path() + "/apps", {.name = "Noter"});
    QVariantMap info = *PropertyList::readDictionary(app.file("Contents/Info.plist"));
    if (GetParam().executable.isValid())
        info.insert("CFBundleExecutable", GetParam().executable);
    else
        info.remove("CFBundleExecutable");
    app.write("Contents/Info.plist", PropertyList::toXml(info));
    if (GetParam().prepare)
        GetParam().prepare(app, outside.file(outside.executable()));

    // A refusal is judged by the return value alone; the marker file is not awaited.
    EXPECT_FALSE(Workspace::openApplication(app.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkspaceRefusal,
    ::testing::Values(
        RefusalCase{"climbsOut", "../../../Ude.app/Contents/MacOS/Ude", {}},
        RefusalCase{"dotDot", "..", {}},
        RefusalCase{"dot", ".", {}},
        RefusalCase{"empty", "", {}},
        RefusalCase{"absent", QVariant(), {}},
        RefusalCase{"notAText", 42, {}},
        RefusalCase{"missing", "Findes", {}},
        RefusalCase{"linkOut", "Noter",
                    [](const TestBundle &app, const QString &outside) {
                        QFile::remove(app.file(app.executable()));
                        // The program's path becomes a symbolic link to the outside program, which
                        // must not be followed.
                        ASSERT_TRUE(QFile::link(outside, app.file(app.executable())));
                    }},
        RefusalCase{"notExecutable", "Noter",
                    [](const TestBundle &app, const QString &) {
                        // Owner read and write only, with no execute bit.
                        QFile::setPermissions(app.file(app.executable()), QFile::ReadOwner | QFile::WriteOwner);
                    }},
        RefusalCase{"folder", "Noter",
                    [](const TestBundle &app, const QString &) {
                        QFile::remove(app.file(app.executable()));
                        // A folder now stands where the program file was.
                        QDir().mkpath(app.file(app.executable()));
                    }},
        RefusalCase{"noInfoPlist", "Noter",
                    [](const TestBundle &app, const QString &) { QFile::remove(app.file("Contents/Info.plist")); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Workspace, AddressesThatCouldStartAProgramAreRefused)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("run.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // Covers a local script, a missing local folder, several other schemes, an empty address and
    // an unknown scheme; every one must make openUrl return false.
    for (const QUrl &url : {QUrl::fromLocalFile(script), QUrl("file:///nonexistent/folder"), QUrl("javascript:alert(1)"),
                            QUrl("ftp://127.0.0.1/x"), QUrl("smb://127.0.0.1/share"), QUrl(), QUrl("x-scheme:y")})
        EXPECT_FALSE(Workspace::openUrl(url)) << url.toString().toStdString();
}

// The home folder and the trash live in the scratch area of this test run, on the same
// filesystem, so the trash is the one under XDG_DATA_HOME.
QString homeScratch()
{
    // The home folder is made first because QTemporaryDir creates its folder inside it; the
    // trailing XXXXXX is replaced with random characters.
    QDir().mkpath(QDir::homePath());
    return QDir::homePath() + "/trash-test-XXXXXX";
}

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        // The data folder itself is not created here, which AMissingDataFolderIsMadeFirst relies
        // on; TearDown unsets the variable rather than restoring an earlier value.
        qputenv("XDG_DATA_HOME", (scratch.path() + "/data").toLocal8Bit());
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    // Initialised when the fixture is constructed, so it already exists when SetUp checks isValid.
    QTemporaryDir scratch{homeScratch()};
};

TEST_F(TrashTest, MovesAnAppIntoTheUsersTrash)
{
    ASSERT_TRUE(QDir().mkpath(scratch.path() + "/data"));
    const TestBundle app(scratch.path() + "/Programmer", {.name = "Noter"});
    ASSERT_TRUE(Trash::moveToTrash(app.path()));
    EXPECT_FALSE(QFile::exists(app.path()));

    const QString trash = scratch.path() + "/data/Trash";
    EXPECT_TRUE(QFile::exists(trash + "/files/Noter.app/Contents/Info.plist"));
    EXPECT_TRUE(QFile::exists(trash + "/files/Noter.app/" + TestBundle::resource));
    EXPECT_TRUE(QFile::exists(trash + "/info/Noter.app.trashinfo"));

    // A second copy of the same name is kept beside the first.
    const TestBundle again(scratch.path() + "/Programmer", {.name = "Noter"});
    ASSERT_TRUE(Trash::moveToTrash(again.path()));
    // Both copies must be in files/, so the second move must not overwrite the first.
    EXPECT_EQ(QDir(trash + "/files").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(TrashTest, AMissingDataFolderIsMadeFirst)
{
    // A fresh account may have no "~/.local/share" yet; the trash still goes there.
    ASSERT_FALSE(QFile::exists(scratch.path() + "/data"));
    const TestBundle app(scratch.path() + "/Programmer", {.name = "Noter"});
    ASSERT_TRUE(Trash::moveToTrash(app.path()));
    EXPECT_TRUE(QFile::exists(scratch.path() + "/data/Trash/files/Noter.app/Contents/Info.plist"));
    // Guards against the trash being made relative to the current folder when the data folder is
    // missing.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("files/Noter.app")));
}

TEST_F(TrashTest, SomethingThatIsNotThereIsAFailure)
{
    EXPECT_FALSE(Trash::moveToTrash(scratch.path() + "/Programmer/Findes ikke.app"));
    // Passes if the trash's files folder is absent or empty.
    EXPECT_FALSE(QDir(scratch.path() + "/data/Trash/files").exists()
                 && !QDir(scratch.path() + "/data/Trash/files").isEmpty());
}

} // namespace
