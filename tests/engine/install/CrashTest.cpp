/*
 * Kills the install driver with SIGKILL at random moments, during installs and during going back
 * to a kept version. Each kill must leave a whole, sealed copy of the old or the new version. The
 * fixture builds 50 MB sealed releases, serves them from a local TestServer and starts the driver
 * as a child process. It reads the result back through InstalledApp and CodeSignature. Each test
 * times one uninterrupted run and draws kill delays up to 110% of it from a logged seed, then runs
 * the driver's sweep and checks what is left.
 */
#include "bundle/Checksum.h"
#include "seal/CodeSignature.h"
#include "bundle/InstalledApp.h"
#include "install/KeptVersions.h"
#include "platform/FileTree.h"
#include "seal/TrustPolicy.h"
#include "support/ScopedTemporaryFolder.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

using namespace kestu;
using namespace kestu::test;

namespace {

// A release as the driver gets it: where it is served, its size and digest.
struct Served {
    QString version;
    QUrl url;
    qint64 size = 0;
    QString sha256;
};

// Includes hidden and system entries, so a leftover staging or partial folder shows up in the
// joined comparison string.
std::string everything(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(", ").toStdString();
}

class CrashTest : public ::testing::Test {
protected:
    const ScopedAnchors trust{TestPki::shared().anchors()};
    QTemporaryDir scratch;
    ScopedTemporaryFolder tmp;
    TestServer server;
    const QString folder = scratch.filePath("Programmer");
    const QString downloads = scratch.filePath("Hentet");
    const QString app = folder + "/Foo.app";

    void SetUp() override { TestServer::bypassProxies(); }

    // A 50 MB sealed app (incompressible, so the archive is as big), served as `fileName`.
    Served release(const QString &version, const QString &fileName, const QByteArray &payload)
    {
        // Each version gets its own content folder, so building 2.0 does not overwrite 1.0.
        const QString content = scratch.filePath("content-" + version);
        BundleShape shape;
        shape.version = version;
        shape.files.insert("Contents/Resources/payload.bin", payload);
        TestBundle(content, shape).release();
        const QString file = scratch.filePath(fileName);
        // Any name not ending in .zip becomes a disk image.
        if (fileName.endsWith(".zip"))
            makeZip(content, file);
        else
            makeDiskImage(content, file);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        server.serve(("/" + fileName).toStdString(), bytes);
        // The size and digest are taken from the served bytes and handed to the driver on its
        // command line.
        return {version, server.url("/" + fileName), bytes.size(), Checksum::sha256(file).value()};
    }

    QProcess *driver(const Served &release)
    {
        // The caller owns the returned process; the tests hold it in a unique_ptr.
        auto *process = new QProcess;
        process->setProgram(INSTALL_DRIVER);
        process->setArguments({"install", release.url.toString(), QString::number(release.size), release.sha256,
                               release.version, app, folder, downloads});
        // The driver's error output goes to the test's own, so its failures appear in the log.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start();
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // The installed copy is whole, sealed, and one of the two versions.
    QString installedVersion()
    {
        // "missing" and "broken …" equal neither version string, so a gone or unsealed copy fails
        // the checks below.
        const auto installed = InstalledApp::read(app);
        if (!installed)
            return "missing";
        const auto sealed = CodeSignature::verify(app, TrustPolicy::kestu({TestPki::shared().anchors()}));
        return sealed.ok() ? installed->version : "broken " + installed->version;
    }
};

TEST_F(CrashTest, KillsDuringInstallsLeaveTheOldOrTheNewCopyAndTheNextStartSweepsTheRest)
{
    // Pseudorandom bytes from a fixed seed do not compress, so the archive stays about 50 MB and
    // an install lasts long enough to be interrupted.
    QByteArray payload(50 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(payload.data()), payload.size() / 4);
    // Both archive kinds: each round installs the version that is not there.
    const Served one = release("1.0", "Foo-1.0.dmg", payload);
    // Flipping one bit gives 2.0 content that differs from 1.0's.
    payload[0] = payload[0] ^ 1;
    const Served two = release("2.0", "Foo-2.0.zip", payload);
    server.start();
    QDir().mkpath(downloads);

    // An uninterrupted install first: it works, and it says how long one takes.
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProcess> first(driver(one));
    ASSERT_TRUE(first->waitForFinished(120'000));
    ASSERT_EQ(first->exitCode(), 0);
    // The length of one whole install bounds the kill times drawn below.
    const qint64 duration = clock.elapsed();
    ASSERT_EQ(installedVersion(), "1.0");

    // A fresh seed each run, printed by SCOPED_TRACE so a failing sequence of kill times can be
    // replayed.
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    int replaced = 0;
    for (int kill = 0; kill < 10; ++kill) {
        const QString before = installedVersion();
        // Alternates versions, so every round is a real replacement and uses the other archive
        // kind.
        const Served &next = before == "1.0" ? two : one;
        std::unique_ptr<QProcess> process(driver(next));
        // Anywhere from the first request to just past the swap.
        QThread::msleep(random.bounded(qint64(duration * 11 / 10) + 1));
        ::kill(pid_t(process->processId()), SIGKILL);
        ASSERT_TRUE(process->waitForFinished(30'000));

        const QString after = installedVersion();
        EXPECT_TRUE(after == before || after == next.version) << "kill " << kill << ": " << after.toStdString();
        // Counts kills that landed after the swap; it is only printed, not asserted.
        replaced += after != before;
    }
    std::printf("%d of 10 killed installs had already replaced the copy (one install: %lld ms)\n", replaced,
                qint64(duration));

    // The next start, once nothing can still be in the middle of being made.
    QThread::msleep(2100);
    QProcess sweep;
    // Sweep gets the downloads and applications folders. Afterwards only Foo.app, an empty
    // downloads folder and no kestulauncher-* temporary entries may remain.
    sweep.start(INSTALL_DRIVER, {"sweep", downloads, folder});
    ASSERT_TRUE(sweep.waitForFinished(30'000));
    EXPECT_EQ(sweep.exitCode(), 0);
    EXPECT_EQ(everything(folder), "Foo.app");
    EXPECT_EQ(everything(downloads), "");
    EXPECT_EQ(tmp.entries({"kestulauncher-*"}).join(", ").toStdString(), "");
    EXPECT_TRUE(installedVersion() == "1.0" || installedVersion() == "2.0");
}

TEST_F(CrashTest, KillsWhileGoingBackLeaveOneWholeInstalledCopyAndNeverAHalfKeptOne)
{
    QByteArray payload(50 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(payload.data()), payload.size() / 4);
    // Sealed copies of both versions to put in place and in the keep folder.
    QMap<QString, QString> templates;
    for (const QString &version : {QString("1.0"), QString("2.0")}) {
        BundleShape shape;
        shape.version = version;
        shape.files.insert("Contents/Resources/payload.bin", payload);
        templates.insert(version, TestBundle(scratch.filePath("template-" + version), shape).release().path());
        payload[0] = payload[0] ^ 1;
    }
    const KeptVersions kept(scratch.filePath("data/Tidligere"));
    const auto other = [](const QString &version) { return version == "1.0" ? QString("2.0") : QString("1.0"); };
    // The ASSERT inside the lambda returns only from the lambda, not from the test.
    const auto keep = [&](const QString &version) {
        const QString into = *kept.folderOf("dk.quorelmedia.foo", version);
        QDir().mkpath(into);
        ASSERT_TRUE(FileTree::copy(templates[version], into + "/Foo.app").ok());
    };
    QDir().mkpath(folder);
    ASSERT_TRUE(FileTree::copy(templates["1.0"], app).ok());
    // Starts with 1.0 installed and 2.0 kept; going back to 2.0 should leave 1.0 as the kept copy.
    keep("2.0");
    const auto goBack = [&](const QString &version) {
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Arguments are the version to go back to, the installed path and the keep root.
        process->start(INSTALL_DRIVER, {"goback", version, app, kept.root()});
        EXPECT_TRUE(process->waitForStarted());
        return process;
    };

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProcess> first(goBack("2.0"));
    ASSERT_TRUE(first->waitForFinished(120'000));
    ASSERT_EQ(first->exitCode(), 0);
    const qint64 duration = clock.elapsed();
    ASSERT_EQ(installedVersion(), "2.0");
    ASSERT_EQ(kept.find("dk.quorelmedia.foo")->version, "1.0");

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    for (int kill = 0; kill < 8; ++kill) {
        const QString before = installedVersion();
        // A kept copy a crash took is made again, as the next update would keep one.
        if (!kept.find("dk.quorelmedia.foo")) {
            kept.sweep();
            keep(other(before));
        }
        // Each round goes back to whichever version is not installed.
        std::unique_ptr<QProcess> process(goBack(other(before)));
        QThread::msleep(random.bounded(qint64(duration * 11 / 10) + 1));
        ::kill(pid_t(process->processId()), SIGKILL);
        ASSERT_TRUE(process->waitForFinished(30'000));

        const QString after = installedVersion();
        EXPECT_TRUE(after == before || after == other(before)) << "kill " << kill << ": " << after.toStdString();
        // What counts as kept is whole and sealed, and never the installed version.
        if (const auto found = kept.find("dk.quorelmedia.foo")) {
            // The kept copy must always be the version other than the installed one.
            EXPECT_EQ(found->version, other(after)) << "kill " << kill;
            EXPECT_TRUE(CodeSignature::verify(found->path, TrustPolicy::kestu({TestPki::shared().anchors()})).ok())
                << "kill " << kill;
        }
    }

    QThread::msleep(2100);
    QProcess sweep;
    // Sweep also gets the keep root, which may end empty or with only the bundle's own folder.
    sweep.start(INSTALL_DRIVER, {"sweep", downloads, folder, kept.root()});
    ASSERT_TRUE(sweep.waitForFinished(30'000));
    EXPECT_EQ(sweep.exitCode(), 0);
    EXPECT_EQ(everything(folder), "Foo.app");
    EXPECT_LE(kept.list().size(), 1);
    const QStringList left = QDir(kept.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty() || left == QStringList{"dk.quorelmedia.foo"}) << left.join(", ").toStdString();
    EXPECT_TRUE(installedVersion() == "1.0" || installedVersion() == "2.0");
}

} // namespace
