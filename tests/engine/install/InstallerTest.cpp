/*
 * Tests Installer::install end to end. A signed, notarised bundle built by TestBundle is packed as
 * a zip or disk image, checked against a Release's version and checksum, the catalog's bundle
 * identifier and the shared test PKI's TrustPolicy, then placed in an applications folder. Release
 * files are built in scratch, and tmp is listed for kestulauncher-* entries, which every test
 * expects to be gone once install returns. Successful installs are checked by the files and modes
 * that land and by verifying the seal on the installed copy. Refusals are checked by snapshotting
 * the folder before and after and re-hashing the download.
 */
#include "bundle/Checksum.h"
#include "seal/CodeSignature.h"
#include "install/Installer.h"
#include "platform/HeldFolder.h"
#include "support/ScopedTemporaryFolder.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"
#include "platform/ErrorMessage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestu;
using namespace kestu::test;

namespace {

// Builds a BundleShape from the version, bundle name and extra files; its other fields keep their
// defaults.
BundleShape shape(const QString &version, const QString &name = "Foo", QMap<QString, QByteArray> files = {})
{
    BundleShape s;
    s.version = version;
    s.name = name;
    s.files = std::move(files);
    return s;
}

class InstallerTest : public ::testing::Test {
protected:
    // The shared PKI outlives every test: made before the temporary folder changes.
    QTemporaryDir scratch;
    ScopedTemporaryFolder tmp;
    // The Installer trusts the shared PKI's policy, the same policy the tests use to verify
    // installed copies.
    const Installer installer{TestPki::shared().policy()};

    // A release file holding a released (signed, notarised) app.
    QString releaseFile(const BundleShape &shape, const QString &fileName = "Foo-1.0.zip",
                        const std::function<void(TestBundle &)> &tamper = {})
    {
        // The bundle is built in a content- folder named after the file, so a zip and a dmg of the
        // same shape do not collide.
        const QString folder = scratch.filePath("content-" + fileName);
        TestBundle bundle(folder, shape);
        // tamper runs after release(), so its changes land after sealing: editing a resource
        // breaks the seal, while re-signing replaces it.
        bundle.release();
        if (tamper)
            tamper(bundle);
        const QString file = scratch.filePath(fileName);
        // The extension picks the archive kind: .zip goes through makeZip, anything else becomes a
        // disk image.
        if (fileName.endsWith(".zip"))
            makeZip(folder, file);
        else
            makeDiskImage(folder, file);
        return file;
    }

    static CatalogApp catalogApp(const QString &bundleID = "dk.quorelmedia.foo")
    {
        CatalogApp app;
        app.id = "foo";
        app.name = "Foo";
        app.bundleID = bundleID;
        return app;
    }

    // Describes the file as the catalog would: the given version, the file's name and its real
    // SHA-256, so the checks pass unless a test alters one of them.
    static Release releaseOf(const QString &file, const QString &version = "1.0")
    {
        Release release;
        release.version = version;
        release.file = QFileInfo(file).fileName();
        release.sha256 = Checksum::sha256(file).value();
        return release;
    }

    QStringList tmpLeftovers() const
    {
        return tmp.entries({"kestulauncher-*"});
    }
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Every entry of a folder tree: kind, mode and content or link target.
    static QMap<QString, QByteArray> snapshot(const QString &folder)
    {
        QMap<QString, QByteArray> tree;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            // Permissions are part of each entry, so a changed mode counts as a change, not only
            // changed bytes.
            QByteArray entry = QByteArray::number(int(info.permissions()));
            if (info.isSymLink())
                entry += " link " + QFile::encodeName(info.symLinkTarget());
            else if (info.isDir())
                entry += " folder";
            else
                entry += " file " + read(path);
            // Keys are paths relative to folder; a leftover staging folder would add keys and make
            // two snapshots differ.
            tree.insert(QDir(folder).relativeFilePath(path), entry);
        }
        return tree;
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// For both archive kinds, an install with no existing copy creates the missing applications folder
// and names the bundle after the bundle itself. It keeps the executable bit and the bundle's
// symbolic link, verifies, and leaves no staging folder or temporary entry behind.
TEST_F(InstallerTest, NewInstallGoesIntoAFolderThatIsMadeForIt)
{
    for (const QString &name : {QString("Foo-1.0.zip"), QString("Foo-1.0.dmg")}) {
        const QString file = releaseFile(shape("1.0"), name);
        Release release = releaseOf(file);
        release.sha256 = release.sha256.toUpper(); // compared without regard to case
        const QString apps = scratch.filePath("for " + name + "/home/Applications");

        // std::nullopt as the existing copy means a fresh install into apps.
        const auto installed = installer.install(file, catalogApp(), release, std::nullopt, apps);
        ASSERT_TRUE(installed.ok()) << messageOf(installed.error()).toStdString();
        EXPECT_EQ(installed->url, apps + "/Foo.app");
        EXPECT_EQ(installed->bundleID, "dk.quorelmedia.foo");
        EXPECT_EQ(installed->version, "1.0");
        EXPECT_EQ(entries(apps), QStringList{"Foo.app"}) << "no staging folder is left";
        EXPECT_TRUE(QFileInfo(apps + "/Foo.app/Contents/MacOS/Foo").isExecutable());
        EXPECT_TRUE(QFileInfo(apps + "/Foo.app/" + TestBundle::link).isSymLink());
        EXPECT_TRUE(CodeSignature::verify(apps + "/Foo.app", TestPki::shared().policy()).ok());
        EXPECT_TRUE(tmpLeftovers().isEmpty());
        EXPECT_TRUE(QFile::exists(file)) << "the downloaded file is the caller's";
    }
}

// The existing copy's place and name ("Foo Old.app" in the user folder) are kept, although the new
// bundle is named Foo and the given directory differs; that directory is not even created. The
// replacement is whole, so a file found only in the old copy is gone. The release says 2.0 and the
// bundle says 2.0.0, which the version check accepts, and the result reports the bundle's own
// 2.0.0.
TEST_F(InstallerTest, UpdateReplacesTheCopyWhereItIsUnderItsName)
{
    const QString user = scratch.filePath("home/Applications");
    TestBundle old(user, shape("1.0", "Foo Old"));
    old.write("Contents/Resources/only-in-old.txt", "old");
    old.release();
    const QString file = releaseFile(shape("2.0.0", "Foo", {{"Contents/Resources/new.txt", "new"}}));

    const auto installed = installer.install(file, catalogApp(), releaseOf(file, "2.0"), old.path(),
                                             scratch.filePath("system/Applications"));
    ASSERT_TRUE(installed.ok()) << messageOf(installed.error()).toStdString();
    EXPECT_EQ(installed->url, user + "/Foo Old.app");
    EXPECT_EQ(installed->version, "2.0.0");
    EXPECT_EQ(read(user + "/Foo Old.app/Contents/Resources/new.txt"), "new");
    EXPECT_FALSE(QFile::exists(user + "/Foo Old.app/Contents/Resources/only-in-old.txt"));
    EXPECT_EQ(entries(user), QStringList{"Foo Old.app"});
    EXPECT_FALSE(QFile::exists(scratch.filePath("system/Applications")));
}

// One refused install: the bundle to pack, the version and bundle identifier the catalog claims,
// an optional change after sealing, whether the expected checksum is replaced, and the
// InstallError kind expected.
struct RefusalCase {
    const char *name;
    BundleShape shape;
    QString releaseVersion;
    QString expectedBundleID;
    std::function<void(TestBundle &)> tamper;
    bool wrongDigest;
    InstallError::Kind kind;
};

class InstallerRefusal : public InstallerTest, public ::testing::WithParamInterface<RefusalCase> {};

// Every refusal must leave the existing copy identical in bytes and modes, leave the download
// unchanged, and leave nothing in the temporary folder.
TEST_P(InstallerRefusal, LeavesTheInstalledCopyAlone)
{
    const RefusalCase &c = GetParam();
    const QString apps = scratch.filePath("Applications");
    TestBundle installedCopy(apps, shape("0.9"));
    installedCopy.release();
    const auto before = snapshot(apps);

    const QString file = releaseFile(c.shape, "Foo-1.0.dmg", c.tamper);
    Release release = releaseOf(file, c.releaseVersion);
    if (c.wrongDigest)
        release.sha256 = QString(64, u'0');

    // The digest is taken before install, to show afterwards that install did not modify the
    // download.
    const QString digest = Checksum::sha256(file).value();
    const auto result = installer.install(file, catalogApp(c.expectedBundleID), release, installedCopy.path(), apps);
    ASSERT_FALSE(result.ok());
    // The failure must be an InstallError, not another alternative such as FileError, before its
    // kind is read.
    ASSERT_TRUE(std::holds_alternative<InstallError>(result.error()));
    EXPECT_EQ(std::get<InstallError>(result.error()).kind(), c.kind) << messageOf(result.error()).toStdString();
    EXPECT_EQ(snapshot(apps), before) << "the installed copy is byte-identical, no staging folder";
    EXPECT_EQ(Checksum::sha256(file).value(), digest) << "the downloaded file is untouched";
    EXPECT_TRUE(tmpLeftovers().isEmpty()) << "the archive is closed";
}

// Each row breaks one check: the checksum, the bundle version (1.2 against 1.3), the bundle
// identifier, the seal after a resource changes, a signature by another team even when notarised,
// and a developer signature without notarisation. The last two both give wrongPublisher.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallerRefusal,
    ::testing::Values(
        RefusalCase{"checksum", shape("1.0"), "1.0", "dk.quorelmedia.foo", {}, true, InstallError::Kind::checksum},
        RefusalCase{"wrongVersion", shape("1.2"), "1.3", "dk.quorelmedia.foo", {}, false,
                    InstallError::Kind::wrongVersion},
        RefusalCase{"wrongApp", shape("1.0"), "1.0", "dk.quorelmedia.other", {}, false, InstallError::Kind::wrongApp},
        RefusalCase{"damaged", shape("1.0"), "1.0", "dk.quorelmedia.foo",
                    [](TestBundle &b) { b.write(TestBundle::resource, "changed after signing"); }, false,
                    InstallError::Kind::damaged},
        RefusalCase{"otherTeam", shape("1.0"), "1.0", "dk.quorelmedia.foo",
                    [](TestBundle &b) {
                        b.sign(TestPki::shared().otherTeam());
                        b.notarize(TestPki::shared().notary());
                    },
                    false, InstallError::Kind::wrongPublisher},
        RefusalCase{"notNotarized", shape("1.0"), "1.0", "dk.quorelmedia.foo",
                    [](TestBundle &b) { b.sign(TestPki::shared().developer()); }, false,
                    InstallError::Kind::wrongPublisher}),
    [](const auto &info) { return std::string(info.param.name); });

// Whatever modes the archive carries, the installed copy has the normalised ones.
TEST_F(InstallerTest, InstalledModesAreNormalisedFromBothArchiveKinds)
{
    // Each row pairs the mode set inside the archive with the mode expected after install.
    // Set-user-ID, set-group-ID and sticky bits are dropped, and group and other write are
    // removed. Folders and the 04777 executable end at 0755, and other files end at 0644, even
    // where the owner lacked read or write.
    const struct {
        const char *path; // inside the bundle
        mode_t archived;
        mode_t installed;
    } cases[] = {
        {"Contents/MacOS/Foo", 04777, 0755},
        {"Contents/Resources/readme.txt", 0666, 0644},
        {"Contents/Resources", 01777, 0755},
        {"Contents", 02775, 0755},
        {"Contents/Info.plist", 0600, 0644},
        {"Contents/Frameworks/Kit.framework/Versions/A/Kit", 0460, 0644},
    };
    for (const QString &name : {QString("Foo-1.0.zip"), QString("Foo-1.0.dmg")}) {
        // chmod runs in the tamper hook, after sealing, so these modes go into the archive as they
        // are.
        const QString file = releaseFile(shape("1.0"), name, [&](TestBundle &bundle) {
            for (const auto &c : cases)
                ASSERT_EQ(::chmod(QFile::encodeName(bundle.file(c.path)).constData(), c.archived), 0) << c.path;
        });
        const QString apps = scratch.filePath("modes " + name + "/Applications");
        const auto installed = installer.install(file, catalogApp(), releaseOf(file), std::nullopt, apps);
        // On failure, the InstallError's detail is printed next to its message.
        ASSERT_TRUE(installed.ok()) << messageOf(installed.error()).toStdString() << " "
                                    << (holds<InstallError>(installed.error())
                                            ? std::get<InstallError>(installed.error()).detail().toStdString()
                                            : std::string());
        for (const auto &c : cases) {
            struct stat info {};
            // lstat reports a link as itself; the 07777 mask keeps only permission and special
            // bits.
            ASSERT_EQ(::lstat(QFile::encodeName(apps + "/Foo.app/" + c.path).constData(), &info), 0) << c.path;
            EXPECT_EQ(info.st_mode & 07777, c.installed) << name.toStdString() << " " << c.path;
        }
        // The bundle folder itself is not in the table, but it must also end at 0755.
        struct stat top {};
        ASSERT_EQ(::lstat(QFile::encodeName(apps + "/Foo.app").constData(), &top), 0);
        EXPECT_EQ(top.st_mode & 07777, mode_t(0755));
        EXPECT_TRUE(CodeSignature::verify(apps + "/Foo.app", TestPki::shared().policy()).ok())
            << "the checked copy is the installed copy";
    }
}

TEST_F(InstallerTest, WrongVersionNamesBoth)
{
    // The error carries the bundle's version first and the catalog's second.
    const QString file = releaseFile(shape("1.2"));
    const auto result = installer.install(file, catalogApp(), releaseOf(file, "1.3"), std::nullopt,
                                          scratch.filePath("Applications"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(std::get<InstallError>(result.error()), InstallError::wrongVersion("1.2", "1.3"));
}

TEST_F(InstallerTest, UnwritableDestinationIsCannotWriteForItsFolder)
{
    // A regular file where a parent folder should be makes the applications folder impossible to
    // create. The error names that folder, and no temporary entry is left.
    QFile blocker(scratch.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = releaseFile(shape("1.0"));
    const QString directory = scratch.filePath("blocker/Applications");
    const auto result = installer.install(file, catalogApp(), releaseOf(file), std::nullopt, directory);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(std::get<InstallError>(result.error()), InstallError::cannotWrite(directory));
    EXPECT_TRUE(tmpLeftovers().isEmpty());
}

TEST_F(InstallerTest, MissingDownloadIsAFileError)
{
    // A download path that does not exist fails as a FileError; release has no file name or digest
    // set.
    Release release;
    release.version = "1.0";
    const auto result = installer.install(scratch.filePath("gone.zip"), catalogApp(), release, std::nullopt,
                                          scratch.filePath("Applications"));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(std::holds_alternative<FileError>(result.error()));
}

TEST_F(InstallerTest, StaleStagingFoldersAreSweptButOnesInUseAreNot)
{
    // An install removes .kestulauncher-stage-* folders in the applications folder only when they
    // are a minute old and not held. The stale one goes whatever it contains, while the held one
    // and the just-made one stay.
    const QString apps = scratch.filePath("Applications");
    const QString stale = apps + "/.kestulauncher-stage-STALE", busy = apps + "/.kestulauncher-stage-BUSY",
                  young = apps + "/.kestulauncher-stage-YOUNG";
    QDir().mkpath(stale + "/Foo.app/Contents");
    QDir().mkpath(busy);
    QDir().mkpath(young);
    // A crash a minute ago; one in use by another install; one being made right now.
    const timespec minuteAgo[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    for (const QString &folder : {stale, busy})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), minuteAgo, 0), 0);
    // The directory descriptor stays open and held until the close at the end, as another install
    // would hold its staging folder.
    const int lock = ::open(QFile::encodeName(busy).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_TRUE(HeldFolder::hold(lock));

    const QString file = releaseFile(shape("1.0"));
    ASSERT_TRUE(installer.install(file, catalogApp(), releaseOf(file), std::nullopt, apps).ok());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(busy));
    EXPECT_TRUE(QFile::exists(young));
    ::close(lock);
}

} // namespace
