// A full disk, on a small filesystem each test makes for itself: every step that
// writes (the download, the unpacking, the staging copy) says that space ran out,
// leaves nothing behind and keeps what was there.
#include "bundle/Checksum.h"
#include "download/Downloader.h"
#include "install/Installer.h"
#include "archive/OpenedArchive.h"
#include "platform/ErrorMessage.h"
#include "support/SmallVolume.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstring>

using namespace kestu;
using namespace kestu::test;

namespace {

// A fixed seed makes every call with the same size return the same bytes, and random bytes keep
// the archives from compressing below the volume's size.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Counts hidden and system entries too, so a leftover temporary file makes the list non-empty.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The "<missing>" marker makes a vanished file fail the comparison with a readable value.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

constexpr qsizetype payload = 40 * 1024 * 1024; // more than the small volume holds

TEST(DiskFull, DownloadSaysSoAndKeepsTheEarlierFile)
{
    // Where no small filesystem can be made, the test returns early and passes without checking.
    const auto volume = onSmallVolume(8);
    if (!volume)
        return;
    TestServer::bypassProxies();
    TestServer server;
    server.serve("/release.zip", noise(payload)).start();
    const QString folder = *volume + "/Hentet";
    // The download targets the path of an earlier file, which must still hold its old bytes after
    // the failure.
    writeFile(folder + "/foo-1.0.zip", "earlier download");

    const Downloader downloader;
    const auto result = downloader.download(server.url("/release.zip"), folder + "/foo-1.0.zip", payload, {});
    ASSERT_FALSE(result.ok());
    ASSERT_TRUE(std::holds_alternative<FileError>(result.error())) << messageOf(result.error()).toStdString();
    // The reason must be the system's text for ENOSPC, decoded in the local encoding.
    EXPECT_EQ(std::get<FileError>(result.error()).reason(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(contents(folder + "/foo-1.0.zip"), "earlier download");
    EXPECT_EQ(entries(folder), QStringList{"foo-1.0.zip"});
}

TEST(DiskFull, UnpackingIntoAFullTemporaryFolderSaysSo)
{
    const auto volume = onSmallVolume(32);
    if (!volume)
        return;
    // The inputs are built on the roomy disk, so only unpacking can run out of space.
    QTemporaryDir scratch; // on the roomy disk
    const QString content = scratch.filePath("content");
    makeAppBundle(content + "/Foo.app", "dk.foo", "1.0", "Foo");
    writeFile(content + "/Foo.app/Contents/Resources/data.bin", noise(payload));
    makeZip(content, scratch.filePath("Foo-1.0.zip"));
    makeDiskImage(content, scratch.filePath("Foo-1.0.dmg"));

    // Points temporary folders at the small volume, so unpacking fills it.
    qputenv("TMPDIR", volume->toLocal8Bit());
    for (const QString name : {"Foo-1.0.zip", "Foo-1.0.dmg"}) {
        const auto opened = OpenedArchive::open(scratch.filePath(name), QString("dk.foo"));
        ASSERT_FALSE(opened.ok()) << name.toStdString();
        ASSERT_TRUE(std::holds_alternative<InstallError>(opened.error()));
        // Both archive kinds must report noSpace naming the volume, and the volume must be left
        // empty.
        EXPECT_EQ(std::get<InstallError>(opened.error()), InstallError::noSpace(*volume)) << name.toStdString();
        EXPECT_TRUE(messageOf(opened.error()).contains("plads")) << messageOf(opened.error()).toStdString();
        EXPECT_TRUE(entries(*volume).isEmpty()) << entries(*volume).join(", ").toStdString();
    }
}

TEST(DiskFull, StagingCopyOnAFullDiskKeepsTheOldCopy)
{
    const auto volume = onSmallVolume(32);
    if (!volume)
        return;
    QTemporaryDir scratch;
    const QString apps = *volume + "/Programmer";
    // The old 0.9 copy lives on the small volume, where the staging copy must also go.
    TestBundle old(apps, {.version = "0.9"});
    old.release();

    BundleShape shape;
    shape.version = "1.0";
    shape.files = {{"Contents/Resources/data.bin", noise(payload)}};
    TestBundle release(scratch.filePath("content"), shape);
    release.release();
    const QString file = scratch.filePath("Foo-1.0.zip");
    makeZip(scratch.filePath("content"), file);

    CatalogApp app;
    app.id = "foo";
    app.name = "Foo";
    app.bundleID = shape.identifier;
    Release offered;
    offered.version = "1.0";
    offered.file = "Foo-1.0.zip";
    // The digest matches the real file, so the install gets past that check and reaches the
    // staging copy.
    offered.sha256 = Checksum::sha256(file).value();

    const Installer installer(TestPki::shared().policy());
    const auto installed = installer.install(file, app, offered, old.path(), apps);
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(std::get<InstallError>(installed.error()), InstallError::noSpace(apps))
        << messageOf(installed.error()).toStdString();
    // The old copy still reads 0.9, and the folder holds nothing but Foo.app.
    EXPECT_EQ(InstalledApp::read(old.path())->version, "0.9");
    EXPECT_EQ(entries(apps), QStringList{"Foo.app"});
}

} // namespace
