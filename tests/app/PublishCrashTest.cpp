// Kills at random moments of a real signed publication, as the publisher runs it, and
// just after it starts to change the folder's catalog (the first time, taking over the
// plain files an earlier publisher left): after each, a reader finds the old pair or the new one, signed as the launcher checks it,
// and every file the catalog names whole; a run afterwards finishes the work.
#include "catalog/Catalog.h"
#include "catalog/CatalogStore.h"
#include "seal/CatalogSignature.h"
#include "bundle/Checksum.h"
#include "platform/FileDescriptor.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <poll.h>
#include <sys/inotify.h>

#include <csignal>
#include <cstdio>

using namespace kestu;
using namespace kestu::test;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray gunzipped(const QString &path)
{
    QProcess gzip;
    gzip.start("gzip", {"-dc", path});
    gzip.waitForFinished(30'000);
    return gzip.exitCode() == 0 ? gzip.readAllStandardOutput() : QByteArray("<not gzip>");
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What a reader finds in the folder, once checked.
struct Publication {
    QByteArray catalog;
    QByteArray signature;
    qint64 serial = -1;
    QStringList files; // the release files the catalog names, sorted
};

class PublishCrashTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    const QString kilde = scratch.filePath("kilde");
    const QString site = scratch.filePath("site");

    void SetUp() override
    {
        TestPki::shared(); // made in the process's temporary folder, before the test's own
        for (const char *folder : {"kilde", "tmp", "home"})
            QDir().mkpath(scratch.filePath(folder));
    }

    // A released app of `megabytes` of incompressible data in the source folder.
    void releaseFile(const QString &fileName, const QString &name, const QString &version, int megabytes)
    {
        QByteArray payload(megabytes * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator(qHash(fileName)).fillRange(reinterpret_cast<quint32 *>(payload.data()), payload.size() / 4);
        const QString content = scratch.filePath("inhold/" + fileName);
        TestBundle(content, {.name = name, .identifier = "dk.quorelmedia." + name.toLower(), .version = version,
                             .files = {{"Contents/Resources/payload.bin", payload}}})
            .release();
        if (fileName.endsWith(".zip"))
            makeZip(content, kilde + '/' + fileName);
        else
            makeDiskImage(content, kilde + '/' + fileName);
    }

    void writeSource(const QString &name, const QByteArray &apps)
    {
        QFile file(kilde + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"publisher":{"name":"Quorel Media"},"apps":[)" + apps + "]}");
    }

    QProcess *publish(const QString &source, const QString &folder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", scratch.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", scratch.filePath("home/.config"));
        environment.insert("TMPDIR", scratch.filePath("tmp"));
        environment.insert("KESTU_ANCHORS", TestPki::shared().anchors());
        const SigningIdentity developer = TestPki::shared().developer();
        auto *process = new QProcess;
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(KESTU_EXECUTABLE, {"-sprog", "da", "-publish", kilde + '/' + source, folder, "-nøgle",
                                          developer.key, "-certifikat", developer.certificate, "-kæde", developer.chain});
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // The folder as a reader finds it: a catalog that decodes, a signature the launcher
    // accepts over exactly those bytes, and every file named there whole.
    Publication check(const QString &folder)
    {
        Publication found;
        found.catalog = contentOf(folder + "/katalog.json");
        found.signature = contentOf(folder + "/katalog.json.sig");
        const auto decoded = Catalog::decode(found.catalog);
        EXPECT_TRUE(decoded.ok()) << "katalog.json does not decode: " << found.catalog.left(200).toStdString();
        if (!decoded.ok())
            return found;
        const auto authenticate =
            CatalogSignature::authenticator(CatalogSignature::policyFor(TestPki::shared().policy()));
        const std::optional<CatalogError> refused = authenticate(found.catalog, found.signature);
        EXPECT_FALSE(refused.has_value()) << "the signature does not hold: " << refused->message().toStdString();
        found.serial = decoded->serial.value_or(-1);
        // A server may send the compressed copy in its place: it must be the same catalog.
        if (QFileInfo(folder + "/katalog.json.gz").isFile()) {
            EXPECT_EQ(gunzipped(folder + "/katalog.json.gz"), found.catalog) << "katalog.json.gz is another catalog";
        }
        for (const CatalogApp &app : decoded->apps) {
            for (const Release &release : app.releases) {
                const QString path = folder + '/' + release.file;
                EXPECT_EQ(QFileInfo(path).size(), release.size) << release.file.toStdString();
                const auto digest = Checksum::sha256(path);
                EXPECT_EQ(digest.ok() ? *digest : QString(), release.sha256) << release.file.toStdString();
                found.files.append(release.file);
                // The patches the catalog lists are there whole as well.
                for (const ReleaseDelta &delta : release.deltas) {
                    EXPECT_EQ(QFileInfo(folder + '/' + delta.file).size(), delta.size) << delta.file.toStdString();
                    const auto patchDigest = Checksum::sha256(folder + '/' + delta.file);
                    EXPECT_EQ(patchDigest.ok() ? *patchDigest : QString(), delta.sha256) << delta.file.toStdString();
                    found.files.append(delta.file);
                }
            }
            if (app.icon) {
                EXPECT_EQ(QImage(folder + '/' + *app.icon).size(), QSize(256, 256)) << app.icon->toStdString();
            }
        }
        found.files.sort();
        return found;
    }
};

QByteArray app(const char *id, const char *name, const QByteArray &releases, bool icon = false)
{
    return QByteArray(R"({"id":")") + id + R"(","name":"Kestu )" + name + R"(","bundleID":"dk.quorelmedia.)" + id
        + R"(","tagline":"x",)" + (icon ? QByteArray(R"("icon":")") + id + R"(.png",)" : QByteArray())
        + R"("releases":[)" + releases + "]}";
}

TEST_F(PublishCrashTest, KillsLeaveTheOldPairOrTheNewOneWithEveryFileWholeAndARunAfterwardsFinishes)
{
    // Two apps published before; the new publication adds a release to each and two apps
    // with icons, from disk images and ZIP archives.
    releaseFile("Most-1.0.zip", "Most", "1.0", 2);
    releaseFile("Saft-1.0.dmg", "Saft", "1.0", 2);
    releaseFile("Most-1.1.zip", "Most", "1.1", 24);
    releaseFile("Saft-1.1.dmg", "Saft", "1.1", 24);
    releaseFile("Vand-1.0.dmg", "Vand", "1.0", 24);
    releaseFile("Te-1.0.zip", "Te", "1.0", 24);
    for (const char *id : {"vand", "te"}) {
        QImage artwork(300, 300, QImage::Format_RGB32);
        artwork.fill(Qt::darkCyan);
        ASSERT_TRUE(artwork.save(kilde + '/' + id + ".png"));
    }
    writeSource("gammel.json", app("most", "Most", R"({"file":"Most-1.0.zip"})") + ','
                                   + app("saft", "Saft", R"({"file":"Saft-1.0.dmg"})"));
    writeSource("ny.json", app("most", "Most", R"({"file":"Most-1.0.zip"},{"file":"Most-1.1.zip"})") + ','
                               + app("saft", "Saft", R"({"file":"Saft-1.0.dmg"},{"file":"Saft-1.1.dmg"})") + ','
                               + app("vand", "Vand", R"({"file":"Vand-1.0.dmg"})", true) + ','
                               + app("te", "Te", R"({"file":"Te-1.0.zip"})", true));
    const QStringList oldFiles{"downloads/most-1.0.zip", "downloads/saft-1.0.dmg"};
    const QStringList newFiles{"downloads/most-1.0.zip", "downloads/most-1.1.zip", "downloads/saft-1.0.dmg",
                               "downloads/saft-1.1.dmg", "downloads/te-1.0.zip",   "downloads/vand-1.0.dmg"};

    // The earlier publication as a publisher before this one left it: two plain files.
    std::unique_ptr<QProcess> old(publish("gammel.json", site));
    ASSERT_TRUE(old->waitForFinished(120'000));
    ASSERT_EQ(old->exitCode(), 0);
    for (const QString name : {"katalog.json", "katalog.json.sig"}) {
        const QByteArray bytes = contentOf(site + '/' + name);
        ASSERT_TRUE(QFile::remove(site + '/' + name));
        QFile plain(site + '/' + name);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        ASSERT_EQ(plain.write(bytes), bytes.size());
    }
    ASSERT_TRUE(QDir(site + "/.katalog").removeRecursively());
    Publication before = check(site);
    ASSERT_EQ(before.files, oldFiles);

    // An uninterrupted run of the new publication elsewhere says how long one takes; it
    // prints a line for each of the six releases it checks and one for each of the two
    // patches it makes (which these small files leave unpublished).
    ASSERT_TRUE(QDir().mkpath(scratch.filePath("prøve")));
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProcess> trial(publish("ny.json", scratch.filePath("prøve")));
    ASSERT_TRUE(trial->waitForFinished(120'000));
    ASSERT_EQ(trial->exitCode(), 0);
    const qint64 stretch = clock.elapsed() / 9;

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    int switched = 0;
    // Five kills just after the run's first change to the folder's own entries or to its
    // generations, where the plain files are taken over and the catalog is replaced;
    // then ten spread over the run by its progress: after a random number of its release
    // lines, somewhere in the stretch to the next (after the last one: the signing, the
    // switch and past the end).
    for (int kill = 0; kill < 15; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const bool atTheSwitch = kill < 5;
        const FileDescriptor changes(atTheSwitch ? ::inotify_init1(IN_CLOEXEC) : -1);
        if (atTheSwitch) {
            for (const QString &folder : {site, site + "/.katalog"})
                ::inotify_add_watch(changes.get(), QFile::encodeName(folder).constData(),
                                    IN_CREATE | IN_MOVED_TO | IN_DELETE);
        }
        std::unique_ptr<QProcess> process(publish("ny.json", site));
        if (atTheSwitch) {
            pollfd ready{changes.get(), POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 120'000), 1) << "the run changed nothing in the folder";
            // From microseconds to half a second later, evenly on a log scale: the
            // stretch from there to the switch is a few flushes long, each from well
            // under a millisecond to tens of them on a busy disk.
            QThread::usleep(random.bounded(quint32(1) << random.bounded(20)));
        } else {
            for (int lines = random.bounded(9); lines > 0 && process->state() == QProcess::Running;) {
                if (process->canReadLine())
                    lines -= int(!process->readLine().isEmpty());
                else
                    process->waitForReadyRead(1000);
            }
            QThread::msleep(random.bounded(stretch + 1));
        }
        ::kill(pid_t(process->processId()), SIGKILL);
        ASSERT_TRUE(process->waitForFinished(30'000));

        const Publication after = check(site);
        if (after.catalog == before.catalog) {
            EXPECT_EQ(after.signature, before.signature) << "the old catalog with another signature";
        } else {
            EXPECT_EQ(after.files, newFiles);
            EXPECT_GT(after.serial, before.serial);
            ++switched;
        }
        before = after;
    }
    std::printf("%d of 15 killed publications had switched to a new pair (seed %u, one run: %lld ms)\n", switched,
                seed, qint64(stretch * 9));

    // Once nothing of a killed run can still be in the middle of being made, a run
    // finishes the publication and leaves nothing else behind.
    QThread::msleep(2100);
    std::unique_ptr<QProcess> last(publish("ny.json", site));
    ASSERT_TRUE(last->waitForFinished(120'000));
    ASSERT_EQ(last->exitCode(), 0);
    const Publication finished = check(site);
    EXPECT_EQ(finished.files, newFiles);
    EXPECT_GT(finished.serial, before.serial);
    EXPECT_EQ(entriesOf(site),
              (QStringList{".katalog", "downloads", "icons", "katalog.json", "katalog.json.gz", "katalog.json.sig"}));
    EXPECT_LE(entriesOf(site + "/.katalog").size(), 3) << entriesOf(site + "/.katalog").join(", ").toStdString();
    EXPECT_EQ(entriesOf(site + "/downloads"), QStringList(newFiles).replaceInStrings("downloads/", ""));
    EXPECT_EQ(entriesOf(scratch.filePath("tmp")), QStringList());

    // The launcher reads the folder as it is, through its own store and signature check.
    CatalogStore store(QUrl::fromLocalFile(site + "/katalog.json"), scratch.filePath("cache/katalog.json"));
    CatalogSignature::guard(store, TestPki::shared().policy(), {});
    const auto read = store.fetch();
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->serial, finished.serial);
}

} // namespace
