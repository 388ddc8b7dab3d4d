// The publisher's patches: made from the earlier published versions, proven, listed,
// left out when not worth it, and never replaced once published.
#include "delta/BundleTree.h"
#include "bundle/Checksum.h"
#include "delta/DeltaApplier.h"
#include "archive/OpenedArchive.h"
#include "platform/ErrorMessage.h"
#include "publish/PublishedDeltas.h"
#include "publish/PublishedIcon.h"
#include "publish/Publisher.h"
#include "support/SeededBytes.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kestu;
using namespace kestu::test;

namespace {

// If the inode is the same between runs, the file was neither replaced nor recreated under the
// same name. A failed stat fails the test and returns zero.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_ino;
}

// kilde holds the release zips and kilde.json, and site receives the published output. TMPDIR
// points at scratch/tmp for each test so that TearDown can prove every temporary archive and
// folder was removed.
class PublishedDeltasTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    QString kilde = scratch.filePath("kilde");
    QString site = scratch.filePath("site");
    // Captured when the fixture is made, before SetUp changes TMPDIR, and restored in TearDown.
    QByteArray oldTmp = qgetenv("TMPDIR");
    QStringList log;

    void SetUp() override
    {
        TestPki::shared();
        QDir().mkpath(scratch.filePath("tmp"));
        QDir().mkpath(kilde);
        qputenv("TMPDIR", scratch.filePath("tmp").toLocal8Bit());
    }
    void TearDown() override
    {
        EXPECT_EQ(QDir(scratch.filePath("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList())
            << "every archive and scratch folder is gone";
        qputenv("TMPDIR", oldTmp);
    }

    // A release of "Foto" with a large resource that stays from version to version
    // (unless `everything` changes) and a small one that changes with the version.
    QString releaseFile(const QString &version, bool everything = false)
    {
        BundleShape shape;
        shape.name = "Foto";
        shape.identifier = "dk.quorelmedia.foto";
        shape.version = version;
        // Without everything, the 512 KiB billeder.bin uses seed 1 in every version and is
        // identical, so only version.txt differs and a patch is small. With everything, the seed
        // is qHash(version), so the large file differs per version.
        shape.files = {{"Contents/Resources/billeder.bin", seededBytes(512 * 1024, everything ? qHash(version) : 1)},
                       {"Contents/Resources/version.txt", version.toUtf8()}};
        // The bundle is built under inhold/<version> and zipped into kilde as Foto-<version>.zip,
        // the name writeSource refers to.
        const QString content = scratch.filePath("inhold/" + version);
        TestBundle bundle(content, shape);
        bundle.release();
        const QString file = kilde + "/Foto-" + version + ".zip";
        makeZip(content, file);
        return file;
    }

    void writeSource(const QStringList &versions, const QByteArray &more = {})
    {
        QByteArray releases;
        for (const QString &version : versions)
            releases += (releases.isEmpty() ? "" : ",") + QByteArray(R"({"file":"Foto-)") + version.toUtf8() + R"(.zip"})";
        QFile source(kilde + "/kilde.json");
        ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // more is spliced in before "releases" and must end with its own comma, for example
        // "deltas":1,.
        source.write(R"({"publisher":{"name":"Quorel Media"},"apps":[{"id":"foto","name":"Kestu Foto",)"
                     R"("bundleID":"dk.quorelmedia.foto","tagline":"Billeder",)"
                     + more + R"("releases":[)" + releases + "]}]}");
    }

    Result<Catalog, Publisher::Failure> publish()
    {
        // Both the publisher's output and its notes go into log, so tests can filter every line
        // either one writes.
        Publisher publisher(TestPki::shared().policy(), [this](const QString &line) { log.append(line); },
                            PublishedIcon::write);
        publisher.noteWith([this](const QString &line) { log.append(line); });
        // Each call reads kilde.json as it is now and writes into the same site, so a later call
        // sees what an earlier one published.
        return publisher.publish(kilde + "/kilde.json", site, QDateTime::currentDateTimeUtc());
    }

    // Applies a published patch to the published old release and compares the result
    // with the published new one.
    void expectGives(const ReleaseDelta &delta, const QString &from, const QString &to)
    {
        auto oldArchive = OpenedArchive::open(site + "/downloads/foto-" + from + ".zip", std::nullopt);
        auto newArchive = OpenedArchive::open(site + "/downloads/foto-" + to + ".zip", std::nullopt);
        ASSERT_TRUE(oldArchive.ok() && newArchive.ok());
        QTemporaryDir out;
        ASSERT_TRUE(DeltaApplier::apply(site + '/' + delta.file, (*oldArchive)->app().url, out.filePath("Foto.app"),
                                        {1LL << 30, 10'000, 1LL << 40})
                        .ok());
        // std::nullopt means no difference: the patched old bundle equals the published new one.
        EXPECT_EQ(BundleTree::firstDifference((*newArchive)->app().url, out.filePath("Foto.app")), std::nullopt);
    }
};

TEST_F(PublishedDeltasTest, PatchesTheNewestFromEachEarlierVersionAndListsThem)
{
    releaseFile("1.0");
    releaseFile("1.1");
    releaseFile("1.2");
    writeSource({"1.0", "1.1", "1.2"});
    const auto published = publish();
    ASSERT_TRUE(published.ok()) << messageOf(published.error()).toStdString();
    // The catalog lists the newest release first, so releases.first() is 1.2 even though the
    // source lists 1.0 first.
    const QList<Release> &releases = published->apps.value(0).releases;
    ASSERT_EQ(releases.size(), 3);
    const QList<ReleaseDelta> &deltas = releases.first().deltas;
    // One patch for each earlier version, the nearest (1.1) first.
    ASSERT_EQ(deltas.size(), 2);
    EXPECT_EQ(deltas[0].from, "1.1");
    EXPECT_EQ(deltas[0].file, "downloads/foto-1.1-til-1.2.delta");
    EXPECT_EQ(deltas[1].from, "1.0");
    for (const ReleaseDelta &delta : deltas) {
        const QString path = site + '/' + delta.file;
        EXPECT_EQ(delta.size, QFileInfo(path).size());
        EXPECT_EQ(delta.sha256, Checksum::sha256(path).value());
        // Only version.txt changes between these versions, so each patch must be under a tenth of
        // the release's size.
        EXPECT_LT(delta.size, releases.first().size / 10) << "one small file changed";
        expectGives(delta, delta.from, "1.2");
    }
    EXPECT_TRUE(releases[1].deltas.isEmpty()) << "only the newest release gets patches";
    // Listed in the catalog as written, and read back.
    const auto read = Catalog::decode([&] {
        QFile f(site + "/katalog.json");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->apps.value(0).releases.value(0).deltas, deltas);
    // Exactly one log line names the 1.1 to 1.2 patch.
    EXPECT_TRUE(log.filter("foto-1.1-til-1.2.delta").size() == 1) << log.join('\n').toStdString();
}

TEST_F(PublishedDeltasTest, TheSourceSaysHowManyEarlierVersionsGetOne)
{
    releaseFile("1.0");
    releaseFile("1.1");
    releaseFile("1.2");
    // "deltas":1 keeps only the nearest earlier version (1.1); 0, tried next, publishes none.
    writeSource({"1.0", "1.1", "1.2"}, R"("deltas":1,)");
    auto published = publish();
    ASSERT_TRUE(published.ok());
    ASSERT_EQ(published->apps.value(0).releases.first().deltas.size(), 1);
    EXPECT_EQ(published->apps.value(0).releases.first().deltas.first().from, "1.1");

    writeSource({"1.0", "1.1", "1.2"}, R"("deltas":0,)");
    published = publish();
    ASSERT_TRUE(published.ok());
    EXPECT_TRUE(published->apps.value(0).releases.first().deltas.isEmpty());
}

TEST_F(PublishedDeltasTest, APatchNotClearlySmallerThanTheFileIsNotPublished)
{
    // With everything set, the large file differs between the two versions, so the patch is nearly
    // as big as the release; no file is left and one log line carries "udgives ikke".
    releaseFile("1.0", true);
    releaseFile("2.0", true);
    writeSource({"1.0", "2.0"});
    const auto published = publish();
    ASSERT_TRUE(published.ok());
    EXPECT_TRUE(published->apps.value(0).releases.first().deltas.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(site + "/downloads/foto-1.0-til-2.0.delta"));
    EXPECT_EQ(log.filter("udgives ikke").size(), 1) << log.join('\n').toStdString();
}

// Nothing can be unpacked, made or proven while TMPDIR leads nowhere: a run that
// succeeds so has opened no archive.
class NoScratch {
public:
    // Sets TMPDIR to a folder that does not exist and restores the old value in the destructor, so
    // it is restored even when an ASSERT leaves the test early.
    explicit NoScratch(const QString &missing) : m_old(qgetenv("TMPDIR")) { qputenv("TMPDIR", missing.toLocal8Bit()); }
    ~NoScratch() { qputenv("TMPDIR", m_old); }

private:
    QByteArray m_old;
};

TEST_F(PublishedDeltasTest, APatchIsRememberedMadeOrLeftOutForItsTwoArchives)
{
    // 1.0 → 2.0 changes everything (left out for its size); 1.9 → 2.0 little (published).
    releaseFile("1.0", true);
    releaseFile("1.9");
    releaseFile("2.0");
    writeSource({"1.0", "1.9", "2.0"});
    const auto first = publish();
    ASSERT_TRUE(first.ok()) << messageOf(first.error()).toStdString();
    ASSERT_EQ(first->apps.value(0).releases.first().deltas.size(), 1);
    EXPECT_EQ(log.filter("udgives ikke").size(), 1) << log.join('\n').toStdString();
    log.clear();

    {
        // With no usable TMPDIR, a successful run shows that both outcomes came from the previous
        // publication: the left-out patch was not made again, and the kept one was not proven
        // again.
        const NoScratch none(scratch.filePath("ingen-tmp"));
        const auto again = publish();
        ASSERT_TRUE(again.ok()) << "a patch was made or proven again: " << messageOf(again.error()).toStdString();
        // Apart from the updated time, the second catalog equals the first.
        EXPECT_EQ(*again, [&] { Catalog c = *first; c.updated = again->updated; return c; }());
    }
    EXPECT_EQ(log.filter("rettelsen var for stor ved sidste udgivelse og udgives ikke").size(), 1)
        << log.join('\n').toStdString();
    EXPECT_EQ(log.filter("rettelse foto-1.9-til-2.0.delta").filter("uændret siden sidste udgivelse").size(), 1)
        << log.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(site + "/downloads/foto-1.0-til-2.0.delta"));

    // The published patch touched (same bytes): in doubt, so proven again, and still kept.
    log.clear();
    const QString patch = site + "/downloads/foto-1.9-til-2.0.delta";
    // Writing the same bytes back leaves content and size alone but counts as a change to the
    // file, so the publisher may not trust its record of the file and proves it again.
    QFile file(patch);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    file.seek(0);
    file.write(bytes);
    file.close();
    const auto proven = publish();
    ASSERT_TRUE(proven.ok()) << messageOf(proven.error()).toStdString();
    // The patch is named once, but no longer as unchanged since the last publication.
    EXPECT_EQ(log.filter("foto-1.9-til-2.0.delta").filter("uændret siden sidste udgivelse").size(), 0)
        << log.join('\n').toStdString();
    EXPECT_EQ(log.filter("rettelse foto-1.9-til-2.0.delta").size(), 1) << log.join('\n').toStdString();
    EXPECT_EQ(proven->apps.value(0).releases.first().deltas, first->apps.value(0).releases.first().deltas);
}

TEST_F(PublishedDeltasTest, APublishedPatchIsKeptAsItIsAndProvenAgain)
{
    releaseFile("1.0");
    releaseFile("1.1");
    writeSource({"1.0", "1.1"});
    const auto first = publish();
    ASSERT_TRUE(first.ok());
    const QString patch = site + "/downloads/foto-1.0-til-1.1.delta";
    // The inode is taken after the first run so that the second can be compared against it.
    const ino_t inode = inodeOf(patch);
    const auto again = publish();
    ASSERT_TRUE(again.ok());
    // The same inode proves the second run kept the published patch rather than writing it again.
    EXPECT_EQ(inodeOf(patch), inode);
    EXPECT_EQ(again->apps.value(0).releases.first().deltas, first->apps.value(0).releases.first().deltas);

    // A patch changed in the folder is refused, not listed and not replaced.
    QFile file(patch);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes.chop(10);
    // resize(0) before writing makes the file exactly ten bytes shorter instead of leaving the old
    // tail.
    file.resize(0);
    file.write(bytes);
    file.close();
    // Snapshot of the catalog before the refused run, to show that the run leaves it as it was.
    const QByteArray catalogBefore = [&] {
        QFile f(site + "/katalog.json");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const auto refused = publish();
    ASSERT_FALSE(refused.ok());
    // The failure is a DeltaError held in the Publisher::Failure variant.
    EXPECT_TRUE(std::holds_alternative<DeltaError>(refused.error()));
    QFile catalog(site + "/katalog.json");
    ASSERT_TRUE(catalog.open(QIODevice::ReadOnly));
    EXPECT_EQ(catalog.readAll(), catalogBefore) << "a failed run writes no catalog";
}

TEST(PublishedDeltaNames, SayFromWhichVersionToWhich)
{
    // The name joins the app id, "-til-" between the two versions, and the .delta suffix.
    EXPECT_EQ(PublishedDeltas::fileName("foto", "1.0", "1.1"), "foto-1.0-til-1.1.delta");
}

} // namespace
