#include "seal/CatalogSignature.h"
#include "bundle/Checksum.h"
#include "platform/ErrorMessage.h"
#include "publish/GzipText.h"
#include "publish/PublishedIcon.h"
#include "publish/Publisher.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include "QtPrinting.h"
#include "support/ScopedTemporaryFolder.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <utility>

using namespace kestu;
using namespace kestu::test;

namespace {

constexpr quint32 cpuX86_64 = 0x01000007;
constexpr quint32 cpuArm64 = 0x0100000c;

// An app "Foto" as the tests' release files hold it: a universal executable for
// arm64 and x86_64, a build number and a minimum system.
BundleShape foto(const QString &version, const QString &identifier = "dk.quorelmedia.foto")
{
    BundleShape shape;
    shape.name = "Foto";
    shape.identifier = identifier;
    shape.version = version;
    shape.build = QString(version).remove('.');
    shape.info = {{"LSMinimumSystemVersion", "13.0"}};
    shape.files = {{"Contents/MacOS/Foto", universalMachO({{cpuX86_64, 3}, {cpuArm64, 0}})}};
    return shape;
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A source document of the publisher "Quorel Media" with the given apps.
QByteArray sourceWith(const QByteArray &apps, const QByteArray &launcher = {})
{
    return R"({"publisher":{"name":"Quorel Media","website":"https://quorel.example/"},)"
        + (launcher.isEmpty() ? QByteArray() : R"("vezuzudi":)" + launcher + ",") + R"("apps":[)" + apps + "]}";
}

// The app "Kestu Foto" with the given release items and further members.
QByteArray fotoApp(const QByteArray &releases, const QByteArray &more = {})
{
    return R"({"id":"foto","name":"Kestu Foto","bundleID":"dk.quorelmedia.foto","tagline":"Billeder",)" + more
        + R"("releases":[)" + releases + "]}";
}

struct FileIdentity {
    ino_t inode;
    qint64 modified;
    bool operator==(const FileIdentity &) const = default;
};

FileIdentity identityOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return {st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

class PublisherTest : public ::testing::Test {
public:
    QTemporaryDir scratch;
    QString kilde = scratch.filePath("kilde"); // the source document's folder
    QString site = scratch.filePath("site");   // the publication folder
    QByteArray oldTmp = qgetenv("TMPDIR");
    QStringList log;   // one line per release and per app without one
    QStringList notes; // the lines beside them: patches, corrected modes
    QStringList report; // what a check run says
    bool everything = false; // check everything, whatever the last publication learned
    const QDateTime now{QDate(2026, 3, 1), QTime(10, 15, 0, 250), Qt::UTC};

    void SetUp() override
    {
        // The shared PKI is made in the process's own temporary folder, which outlives the test.
        TestPki::shared();
        QDir().mkpath(scratch.filePath("tmp"));
        QDir().mkpath(kilde);
        qputenv("TMPDIR", scratch.filePath("tmp").toLocal8Bit());
    }
    void TearDown() override
    {
        // Every archive is closed, whatever the outcome.
        EXPECT_EQ(entries(scratch.filePath("tmp")), QStringList());
        qputenv("TMPDIR", oldTmp);
    }

    // A release file in the source folder holding the app of `shape`, released (signed
    // and notarised) unless `seal` does something else with it.
    QString releaseFile(const QString &fileName, const BundleShape &shape,
                        const std::function<void(TestBundle &)> &seal = {})
    {
        const QString content = scratch.filePath("inhold/" + fileName);
        QDir(content).removeRecursively();
        TestBundle bundle(content, shape);
        if (seal)
            seal(bundle);
        else
            bundle.release();
        const QString file = kilde + '/' + fileName;
        QFile::remove(file);
        QDir().mkpath(QFileInfo(file).path());
        if (fileName.endsWith(".zip", Qt::CaseInsensitive))
            makeZip(content, file);
        else
            makeDiskImage(content, file);
        return file;
    }

    void writeSource(const QByteArray &json) { writeFile(kilde + "/kilde.json", json); }

    Result<Catalog, Publisher::Failure> publish(const QDateTime &at)
    {
        Publisher publisher(TestPki::shared().policy(), [this](const QString &line) { log.append(line); },
                            PublishedIcon::write);
        publisher.noteWith([this](const QString &line) { notes.append(line); });
        publisher.setCheckEverything(everything);
        return publisher.publish(kilde + "/kilde.json", site, at);
    }
    Result<Catalog, Publisher::Failure> publish() { return publish(now); }
    // A check run into `folder` (the site unless given); its report goes to `report`.
    Result<Catalog, Publisher::Failure> check(const QDateTime &at, const QString &folder = {})
    {
        Publisher publisher(TestPki::shared().policy(), [this](const QString &line) { log.append(line); },
                            PublishedIcon::write);
        publisher.noteWith([this](const QString &line) { notes.append(line); });
        publisher.checkOnly([this](const QString &line) { report.append(line); });
        return publisher.publish(kilde + "/kilde.json", folder.isEmpty() ? site : folder, at);
    }
    Result<Catalog, Publisher::Failure> publishSigned(const QDateTime &at)
    {
        Publisher publisher(TestPki::shared().policy(), [this](const QString &line) { log.append(line); },
                            PublishedIcon::write);
        publisher.signWith({TestPki::shared().developer(), 30});
        publisher.noteWith([this](const QString &line) { notes.append(line); });
        return publisher.publish(kilde + "/kilde.json", site, at);
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QStringList downloads() const { return entries(site + "/downloads"); }
    QByteArray catalogText() const { return contentOf(site + "/katalog.json"); }

    // The pair as a reader finds it, through whatever the public names are.
    struct Pair {
        QByteArray catalog;
        std::optional<QByteArray> signature;
        bool operator==(const Pair &) const = default;
    };
    static Pair pairIn(const QString &folder)
    {
        const QString signature = folder + "/katalog.json.sig";
        return {contentOf(folder + "/katalog.json"),
                QFile::exists(signature) ? std::optional(contentOf(signature)) : std::nullopt};
    }
    // Replaces a public link by a plain file holding what it served, as an earlier
    // publisher wrote it.
    void flatten(const QString &name)
    {
        const QString path = site + '/' + name;
        const QByteArray bytes = contentOf(path);
        ASSERT_TRUE(QFile::remove(path));
        writeFile(path, bytes);
    }
};

bool present(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The text of a link, as written; empty for anything else.
QString linkOf(const QString &path)
{
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return length > 0 ? QFile::decodeName(QByteArray(text, length)) : QString();
}

std::string describe(const Publisher::Failure &failure)
{
    return messageOf(failure).toStdString();
}

TEST_F(PublisherTest, PublishesCheckedReleasesWithWhatTheFilesSay)
{
    const QString older = releaseFile("Foto-2.0.zip", foto("2.0"));
    const QString newer = releaseFile("dmg/Foto-2.1.dmg", foto("2.1"));
    QImage artwork(300, 300, QImage::Format_RGB32);
    artwork.fill(Qt::darkCyan);
    ASSERT_TRUE(QDir().mkpath(kilde + "/ikoner"));
    ASSERT_TRUE(artwork.save(kilde + "/ikoner/foto.png"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip","date":"2025-12-24","notes":"Første","prerelease":false},
                                     {"file":"dmg/Foto-2.1.dmg","notes":{"da":"Rettelser","en":"Fixes"}})",
                                   R"("summary":{"da":"Lang","en":"Long"},"icon":"ikoner/foto.png",
                                      "website":"https://quorel.example/foto","farve":"blå",)")));

    const auto published = publish();
    ASSERT_TRUE(published.ok()) << describe(published.error());

    const QString patch = site + "/downloads/foto-2.0-til-2.1.delta";
    EXPECT_EQ(log, (QStringList{"Kestu Foto 2.0 (arm64 + x86_64) · signeret og notariseret · foto-2.0.zip",
                                "Kestu Foto 2.1 (arm64 + x86_64) · signeret og notariseret · foto-2.1.dmg"}));
    EXPECT_EQ(notes, (QStringList{QString("Kestu Foto 2.0 → 2.1 · rettelse foto-2.0-til-2.1.delta · %1 byte (%2 % af filen)")
                                    .arg(QFileInfo(patch).size())
                                    .arg(100.0 * QFileInfo(patch).size() / QFileInfo(newer).size(), 0, 'f', 1)}));

    Catalog expected;
    expected.format = 1;
    expected.updated = "2026-03-01T10:15:00Z";
    expected.publisher = {"Quorel Media", "https://quorel.example/", std::nullopt, std::nullopt};
    CatalogApp app;
    app.id = "foto";
    app.name = "Kestu Foto";
    app.bundleID = "dk.quorelmedia.foto";
    app.tagline = LocalizedText({{"da", "Billeder"}});
    app.summary = LocalizedText({{"da", "Lang"}, {"en", "Long"}});
    app.icon = "icons/foto.png";
    app.website = "https://quorel.example/foto";
    const QString newerDay = QFileInfo(newer).lastModified().toString("yyyy-MM-dd");
    app.releases = {
        Release{"2.1", "21", newerDay, "13.0", QStringList{"arm64", "x86_64"}, "downloads/foto-2.1.dmg",
                QFileInfo(newer).size(), Checksum::sha256(newer).value(),
                LocalizedText({{"da", "Rettelser"}, {"en", "Fixes"}}), std::nullopt, std::nullopt,
                {{"2.0", "downloads/foto-2.0-til-2.1.delta", QFileInfo(patch).size(), Checksum::sha256(patch).value()}}},
        Release{"2.0", "20", "2025-12-24", "13.0", QStringList{"arm64", "x86_64"}, "downloads/foto-2.0.zip",
                QFileInfo(older).size(), Checksum::sha256(older).value(), LocalizedText({{"da", "Første"}}), false,
                std::nullopt, {}},
    };
    expected.apps = {app};
    EXPECT_EQ(*published, expected);

    // The document on disk is the returned catalog, written in the catalog's own form.
    const auto onDisk = Catalog::decode(catalogText());
    ASSERT_TRUE(onDisk.ok());
    EXPECT_EQ(*onDisk, expected);
    EXPECT_EQ(catalogText(), expected.encoded());
    EXPECT_TRUE(catalogText().contains(R"("tagline": {)"));

    EXPECT_EQ(downloads(), (QStringList{"foto-2.0-til-2.1.delta", "foto-2.0.zip", "foto-2.1.dmg"}));
    EXPECT_EQ(contentOf(site + "/downloads/foto-2.1.dmg"), contentOf(newer));
    EXPECT_EQ(contentOf(site + "/downloads/foto-2.0.zip"), contentOf(older));
    const QImage icon(site + "/icons/foto.png");
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(128, 128)), 255);
}

TEST_F(PublisherTest, ModesThatInstallsCorrectAreReportedAndRefuseNothing)
{
    // A ZIP archive keeps its entries' modes when unpacked (a disk image's reach the
    // unpacked tree as 7-Zip writes them); either way installs normalise them.
    releaseFile("Foto-2.0.zip", foto("2.0"), [](TestBundle &bundle) {
        bundle.release();
        ::chmod(QFile::encodeName(bundle.file("Contents/MacOS/Foto")).constData(), 04777);
        ::chmod(QFile::encodeName(bundle.file(TestBundle::resource)).constData(), 0666);
    });
    releaseFile("Foto-2.1.zip", foto("2.1"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"},{"file":"Foto-2.1.zip"})")));
    const auto published = publish();
    ASSERT_TRUE(published.ok()) << describe(published.error());
    EXPECT_EQ(published->apps.value(0).releases.size(), 2) << "refused for nothing";
    EXPECT_TRUE(notes.contains("Kestu Foto 2.0 · tilstande rettet: Contents/MacOS/Foto (4777), "
                               + TestBundle::resource + " (666)"))
        << notes.join('\n').toStdString();
    EXPECT_FALSE(notes.join('\n').contains("Kestu Foto 2.1 · tilstande")) << "nothing to say of a sound one";
    EXPECT_TRUE(log.filter("tilstande").isEmpty()) << "beside the release lines, not among them";
}

TEST_F(PublisherTest, PublishingTwiceCopiesNothing)
{
    releaseFile("Foto-2.0.zip", foto("2.0"));
    releaseFile("Foto-2.1.dmg", foto("2.1"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"},{"file":"Foto-2.1.dmg"})")));

    const auto first = publish();
    ASSERT_TRUE(first.ok()) << describe(first.error());
    const QStringList firstLog = std::exchange(log, {});
    const FileIdentity zip = identityOf(site + "/downloads/foto-2.0.zip");
    const FileIdentity dmg = identityOf(site + "/downloads/foto-2.1.dmg");
    const FileIdentity patch = identityOf(site + "/downloads/foto-2.0-til-2.1.delta");

    const auto second = publish(now.addDays(3));
    ASSERT_TRUE(second.ok()) << describe(second.error());
    // One line per release still, each saying it was carried over.
    EXPECT_EQ(log, QStringList(firstLog).replaceInStrings("signeret og notariseret",
                                                          "uændret siden sidste udgivelse, ikke åbnet igen"));
    EXPECT_EQ(identityOf(site + "/downloads/foto-2.0.zip"), zip);
    EXPECT_EQ(identityOf(site + "/downloads/foto-2.1.dmg"), dmg);
    EXPECT_EQ(identityOf(site + "/downloads/foto-2.0-til-2.1.delta"), patch);
    EXPECT_EQ(downloads(), (QStringList{"foto-2.0-til-2.1.delta", "foto-2.0.zip", "foto-2.1.dmg"}));

    EXPECT_EQ(second->updated, "2026-03-04T10:15:00Z");
    Catalog same = *second;
    same.updated = first->updated;
    EXPECT_EQ(same, *first);
    EXPECT_EQ(Catalog::decode(catalogText()).value(), *second);
}

TEST_F(PublisherTest, ARolloutRunsFromTheReleasesFirstPublication)
{
    releaseFile("Foto-2.0.zip", foto("2.0"));
    releaseFile("Foto-2.1.dmg", foto("2.1"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"},{"file":"Foto-2.1.dmg","rollout":{"days":7}})")));
    const auto first = publish();
    ASSERT_TRUE(first.ok()) << describe(first.error());
    ASSERT_EQ(first->apps.value(0).releases.size(), 2);
    EXPECT_EQ(first->apps[0].releases[0].rollout, (Rollout{"2026-03-01T10:15:00Z", 7}));
    EXPECT_EQ(first->apps[0].releases[1].rollout, std::nullopt);
    EXPECT_TRUE(catalogText().contains(R"("rollout": {)")) << catalogText().toStdString();

    // Later publications keep the start, also when the period is changed; a new release
    // starts its own.
    releaseFile("Foto-2.2.zip", foto("2.2"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.dmg","rollout":{"days":14}},)"
                                   R"({"file":"Foto-2.2.zip","rollout":{"days":3}})")));
    const auto later = publish(now.addDays(2));
    ASSERT_TRUE(later.ok()) << describe(later.error());
    ASSERT_EQ(later->apps.value(0).releases.size(), 2);
    EXPECT_EQ(later->apps[0].releases[0].rollout, (Rollout{"2026-03-03T10:15:00Z", 3}));
    EXPECT_EQ(later->apps[0].releases[1].rollout, (Rollout{"2026-03-01T10:15:00Z", 14}));
    EXPECT_EQ(Catalog::decode(catalogText()).value(), *later);
}

TEST_F(PublisherTest, ARolloutStartGivenInTheSourceSurvivesAFreshFolder)
{
    releaseFile("Foto-2.1.dmg", foto("2.1"));
    struct Case {
        QByteArray start;
        QString written;
    };
    for (const Case &c : {Case{"2026-02-20", "2026-02-20T00:00:00Z"},
                          Case{"2026-02-20T08:30:00+01:00", "2026-02-20T07:30:00Z"}}) {
        writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.dmg","rollout":{"days":7,"start":")" + c.start + R"("}})")));
        // A CI job builds the site from scratch every time.
        for (const QDateTime &at : {now, now.addDays(3)}) {
            QDir(site).removeRecursively();
            const auto published = publish(at);
            ASSERT_TRUE(published.ok()) << describe(published.error());
            EXPECT_EQ(published->apps.value(0).releases.value(0).rollout, (Rollout{c.written, 7})) << c.start.data();
        }
    }
    // A start that is no date is a fault of the source, not a rollout that starts now.
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.dmg","rollout":{"days":7,"start":"20. februar"}})")));
    const auto unreadable = publish();
    ASSERT_FALSE(unreadable.ok());
    EXPECT_TRUE(std::holds_alternative<CatalogError>(unreadable.error()));
}

TEST_F(PublisherTest, RebuiltFileUnderAPublishedVersionIsRefused)
{
    releaseFile("Foto-2.1.dmg", foto("2.1"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.dmg"})")));
    ASSERT_TRUE(publish().ok());
    const QByteArray catalog = catalogText();
    const QByteArray publishedFile = contentOf(site + "/downloads/foto-2.1.dmg");

    BundleShape rebuilt = foto("2.1");
    rebuilt.files.insert("Contents/Resources/ny.txt", "rettet\n");
    releaseFile("Foto-2.1.dmg", rebuilt);
    const auto again = publish(now.addDays(1));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(std::get<PublishError>(again.error()), PublishError::changed("foto-2.1.dmg"));
    EXPECT_EQ(messageOf(again.error()),
              "foto-2.1.dmg er allerede udgivet med et andet indhold. Én fil pr. version: hæv versionen, eller slet "
              "den gamle fil i udgivelsesmappen.");
    EXPECT_EQ(catalogText(), catalog);
    EXPECT_EQ(contentOf(site + "/downloads/foto-2.1.dmg"), publishedFile);
}

TEST_F(PublisherTest, ReleasesAreSortedNewestFirstKeepingTheOrderOfEqualVersions)
{
    releaseFile("Foto-1.9.zip", foto("1.9"));
    releaseFile("Foto-1.10.dmg", foto("1.10"));
    releaseFile("Foto-1.9.dmg", foto("1.9"));
    releaseFile("Foto-2.0.dmg", foto("2.0"));
    writeSource(sourceWith(fotoApp(
        R"({"file":"Foto-1.9.zip"},{"file":"Foto-2.0.dmg"},{"file":"Foto-1.10.dmg"},{"file":"Foto-1.9.dmg"})")));

    const auto published = publish();
    ASSERT_TRUE(published.ok()) << describe(published.error());
    QStringList files;
    for (const Release &release : published->apps[0].releases)
        files.append(release.file);
    EXPECT_EQ(files, (QStringList{"downloads/foto-2.0.dmg", "downloads/foto-1.10.dmg", "downloads/foto-1.9.zip",
                                  "downloads/foto-1.9.dmg"}));
}

TEST_F(PublisherTest, LauncherEntryComesFirst)
{
    BundleShape launcher;
    launcher.name = "Kestu Vezuzudi";
    launcher.identifier = "dk.quorelmedia.kestulauncher";
    launcher.version = "1.1";
    releaseFile("Kestu Vezuzudi.dmg", launcher);
    releaseFile("Foto-2.1.dmg", foto("2.1"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.dmg"})"),
                           R"({"id":"kestulauncher","name":"Kestu Vezuzudi","bundleID":"dk.quorelmedia.kestulauncher",
                               "tagline":"Henter apps","releases":[{"file":"Kestu Vezuzudi.dmg"}]})"));

    const auto published = publish();
    ASSERT_TRUE(published.ok()) << describe(published.error());
    EXPECT_EQ(log, (QStringList{"Kestu Vezuzudi 1.1 () · signeret og notariseret · kestulauncher-1.1.dmg",
                                "Kestu Foto 2.1 (arm64 + x86_64) · signeret og notariseret · foto-2.1.dmg"}));
    ASSERT_TRUE(published->vezuzudi);
    EXPECT_EQ(published->vezuzudi->releases.at(0).file, "downloads/kestulauncher-1.1.dmg");
    EXPECT_EQ(published->vezuzudi->releases.at(0).architectures, QStringList());
    EXPECT_EQ(published->apps.size(), 1);
    EXPECT_TRUE(catalogText().contains(R"("architectures": [)"));
}

TEST_F(PublisherTest, AnotherAppInsideIsRejected)
{
    releaseFile("Foto-2.1.dmg", foto("2.1", "dk.quorelmedia.andet"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.dmg"})")));

    const auto published = publish();
    ASSERT_FALSE(published.ok());
    EXPECT_EQ(std::get<PublishError>(published.error()),
              PublishError::rejected("Foto-2.1.dmg", InstallError::wrongApp("dk.quorelmedia.andet")));
    EXPECT_EQ(messageOf(published.error()),
              "Foto-2.1.dmg blev afvist: Filen indeholder en anden app, end listen siger (dk.quorelmedia.andet).");
    EXPECT_FALSE(QFile::exists(site + "/katalog.json"));
    EXPECT_EQ(downloads(), QStringList());
}

struct SealCase {
    const char *what;
    std::function<void(TestBundle &)> seal;
    InstallError::Kind refusal;
};

class PublisherSignature : public PublisherTest, public ::testing::WithParamInterface<SealCase> {};

TEST_P(PublisherSignature, ReleaseFailingThePolicyIsRejected)
{
    releaseFile("Foto-2.1.zip", foto("2.1"), GetParam().seal);
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.zip"})")));

    const auto published = publish();
    ASSERT_FALSE(published.ok());
    const auto &error = std::get<PublishError>(published.error());
    EXPECT_EQ(error.kind(), PublishError::Kind::rejected);
    EXPECT_EQ(error.text(), "Foto-2.1.zip");
    ASSERT_TRUE(error.cause());
    const auto &cause = std::get<InstallError>(*error.cause());
    EXPECT_EQ(cause.kind(), GetParam().refusal);
    EXPECT_EQ(error.message(), "Foto-2.1.zip blev afvist: " + cause.message());
    EXPECT_EQ(downloads(), QStringList());
    EXPECT_FALSE(QFile::exists(site + "/katalog.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PublisherSignature,
    ::testing::Values(
        SealCase{"unsealed", [](TestBundle &) {}, InstallError::Kind::damaged},
        SealCase{"otherTeam",
                 [](TestBundle &b) { b.sign(TestPki::shared().otherTeam()).notarize(TestPki::shared().notary()); },
                 InstallError::Kind::wrongPublisher},
        SealCase{"notNotarised", [](TestBundle &b) { b.sign(TestPki::shared().developer()); },
                 InstallError::Kind::wrongPublisher},
        SealCase{"changedAfterSealing",
                 [](TestBundle &b) {
                     b.release();
                     b.write(TestBundle::resource, "ændret\n");
                 },
                 InstallError::Kind::damaged}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(PublisherTest, AppOnHoldIsCheckedButNothingIsPublished)
{
    releaseFile("Foto-2.0.zip", foto("2.0"));
    releaseFile("Foto-2.1.dmg", foto("2.1"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"},{"file":"Foto-2.1.dmg"})", R"("onHold":true,)")));

    const auto published = publish();
    ASSERT_TRUE(published.ok()) << describe(published.error());
    EXPECT_EQ(log, (QStringList{"Kestu Foto 2.0 · kontrolleret, men holdt tilbage (lægges ikke i mappen)",
                                "Kestu Foto 2.1 · kontrolleret, men holdt tilbage (lægges ikke i mappen)"}));
    EXPECT_EQ(downloads(), QStringList());
    EXPECT_EQ(published->apps.at(0).onHold, true);
    EXPECT_TRUE(published->apps.at(0).releases.isEmpty());
    EXPECT_TRUE(catalogText().contains(R"("onHold": true)"));
}

TEST_F(PublisherTest, AppOnHoldStillHasItsFilesChecked)
{
    releaseFile("Foto-2.1.dmg", foto("2.1"), [](TestBundle &b) { b.sign(TestPki::shared().developer()); });
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.dmg"})", R"("onHold":true,)")));
    const auto published = publish();
    ASSERT_FALSE(published.ok());
    EXPECT_EQ(std::get<PublishError>(published.error()).kind(), PublishError::Kind::rejected);
}

TEST_F(PublisherTest, AppWithoutReleasesIsAnnouncedAndFalseOnHoldIsLeftOut)
{
    writeSource(sourceWith(R"({"id":"snart","name":"Kestu Snart","bundleID":"dk.quorelmedia.snart",
                               "tagline":"Kommer","onHold":false},
                              {"id":"senere","name":"Kestu Senere","bundleID":"dk.quorelmedia.senere",
                               "tagline":"Kommer","releases":[]})"));
    const auto published = publish();
    ASSERT_TRUE(published.ok()) << describe(published.error());
    EXPECT_EQ(log, (QStringList{"Kestu Snart: ingen udgivelse endnu", "Kestu Senere: ingen udgivelse endnu"}));
    EXPECT_EQ(published->apps.at(0).onHold, std::nullopt);
    EXPECT_FALSE(published->vezuzudi);
    EXPECT_FALSE(catalogText().contains("onHold"));
    EXPECT_FALSE(catalogText().contains("vezuzudi"));
    EXPECT_TRUE(catalogText().contains(R"("releases": [)"));
    EXPECT_TRUE(QDir(site + "/downloads").exists());
    EXPECT_TRUE(QDir(site + "/icons").exists());
}

TEST_F(PublisherTest, DateIsTheFilesModificationDayInTheLocalTimeZone)
{
    const QString file = releaseFile("Foto-2.1.zip", foto("2.1"));
    // 00:30 on 1 March in Auckland is still 28 February in UTC.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 2, 28), QTime(11, 30), Qt::UTC), QFile::FileModificationTime));
    f.close();
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.zip"})")));

    const QByteArray oldZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Pacific/Auckland");
    ::tzset();
    const auto published = publish();
    if (hadZone)
        qputenv("TZ", oldZone);
    else
        qunsetenv("TZ");
    ::tzset();

    ASSERT_TRUE(published.ok()) << describe(published.error());
    EXPECT_EQ(published->apps.at(0).releases.at(0).date, "2026-03-01");
}

TEST_F(PublisherTest, ExtensionIsPublishedInLowerCase)
{
    releaseFile("FOTO-2.1.DMG", foto("2.1"));
    releaseFile("Foto-2.0.Zip", foto("2.0"));
    writeSource(sourceWith(fotoApp(R"({"file":"FOTO-2.1.DMG"},{"file":"Foto-2.0.Zip"})")));
    const auto published = publish();
    ASSERT_TRUE(published.ok()) << describe(published.error());
    EXPECT_EQ(downloads(), (QStringList{"foto-2.0-til-2.1.delta", "foto-2.0.zip", "foto-2.1.dmg"}));
    EXPECT_EQ(log.at(0), "Kestu Foto 2.1 (arm64 + x86_64) · signeret og notariseret · foto-2.1.dmg");
}

TEST_F(PublisherTest, AFailedRunKeepsItsCopiesAndTheNextRunAcceptsThem)
{
    releaseFile("Foto-2.1.dmg", foto("2.1"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.dmg"},{"file":"Foto-2.2.dmg"})")));
    const auto failed = publish();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(std::get<PublishError>(failed.error()), PublishError::missing(kilde + "/Foto-2.2.dmg"));
    EXPECT_EQ(downloads(), QStringList{"foto-2.1.dmg"});
    EXPECT_FALSE(QFile::exists(site + "/katalog.json"));
    const FileIdentity copy = identityOf(site + "/downloads/foto-2.1.dmg");

    releaseFile("Foto-2.2.dmg", foto("2.2"));
    const auto published = publish();
    ASSERT_TRUE(published.ok()) << describe(published.error());
    EXPECT_EQ(identityOf(site + "/downloads/foto-2.1.dmg"), copy);
    EXPECT_EQ(downloads(), (QStringList{"foto-2.1-til-2.2.delta", "foto-2.1.dmg", "foto-2.2.dmg"}));
}

TEST_F(PublisherTest, VersionThatCannotNameAFileIsRefused)
{
    releaseFile("Foto.zip", foto("../../../udenfor"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto.zip"})")));
    const auto published = publish();
    ASSERT_FALSE(published.ok());
    EXPECT_EQ(std::get<PublishError>(published.error()), PublishError::unsafeVersion("Foto.zip", "../../../udenfor"));
    EXPECT_EQ(messageOf(published.error()),
              "Foto.zip blev afvist: versionen \"../../../udenfor\" kan ikke bruges i et filnavn i udgivelsesmappen.");
    EXPECT_EQ(downloads(), QStringList());
    EXPECT_EQ(entries(scratch.path()), (QStringList{"inhold", "kilde", "site", "tmp"}));
}

// Bad input: the run fails with the given message and the old catalog stays.
struct BadInput {
    const char *what;
    std::function<void(PublisherTest &)> prepare;
    QString message; // "%1" stands for the source folder, "%2" for the folder above it
};

class PublisherBadInput : public PublisherTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(PublisherBadInput, FailsWithItsMessageAndWritesNoCatalog)
{
    writeFile(site + "/katalog.json", "gammel");
    GetParam().prepare(*this);
    const auto published = publish();
    ASSERT_FALSE(published.ok());
    EXPECT_EQ(messageOf(published.error()), QString(GetParam().message).replace("%1", kilde).replace("%2", scratch.path()));
    EXPECT_EQ(catalogText(), "gammel");
    EXPECT_EQ(downloads(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PublisherBadInput,
    ::testing::Values(
        BadInput{"notJson", [](PublisherTest &t) { t.writeSource("kilde"); }, "Listen over apps kunne ikke læses."},
        BadInput{"wrongType",
                 [](PublisherTest &t) { t.writeSource(R"({"publisher":{"name":"Q"},"apps":{}})"); },
                 "Listen over apps kunne ikke læses."},
        BadInput{"noSource", [](PublisherTest &) {}, "Listen over apps kunne ikke læses."},
        BadInput{"missingReleaseFile",
                 [](PublisherTest &t) { t.writeSource(sourceWith(fotoApp(R"({"file":"../dmg/Foto-9.dmg"})"))); },
                 "Filen findes ikke: %2/dmg/Foto-9.dmg"},
        BadInput{"missingIcon",
                 [](PublisherTest &t) { t.writeSource(sourceWith(fotoApp("", R"("icon":"./ikoner/foto.png",)"))); },
                 "Filen findes ikke: %1/ikoner/foto.png"},
        BadInput{"iconNotAnImage",
                 [](PublisherTest &t) {
                     writeFile(t.kilde + "/foto.png", "tekst\n");
                     t.writeSource(sourceWith(fotoApp("", R"("icon":"foto.png",)")));
                 },
                 "Filen findes ikke: %1/foto.png"},
        BadInput{"releaseNotAnImage",
                 [](PublisherTest &t) {
                     writeFile(t.kilde + "/Foto-2.1.dmg", "ikke et diskbillede\n");
                     t.writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.dmg"})")));
                 },
                 "Foto-2.1.dmg blev afvist: Den hentede fil kunne ikke åbnes."},
        BadInput{"emptyImage",
                 [](PublisherTest &t) {
                     writeFile(t.kilde + "/Foto-2.1.dmg", "");
                     t.writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.dmg"})")));
                 },
                 "Foto-2.1.dmg blev afvist: Den hentede fil kunne ikke åbnes."},
        BadInput{"emptyZip",
                 [](PublisherTest &t) {
                     writeFile(t.kilde + "/Foto-2.1.zip", "");
                     t.writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.zip"})")));
                 },
                 "Foto-2.1.zip blev afvist: Den hentede fil kunne ikke åbnes."},
        BadInput{"imageWithoutApp",
                 [](PublisherTest &t) {
                     writeFile(t.scratch.filePath("tom/LÆSMIG.txt"), "intet her\n");
                     makeDiskImage(t.scratch.filePath("tom"), t.kilde + "/Foto-2.1.dmg");
                     t.writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.dmg"})")));
                 },
                 "Foto-2.1.dmg blev afvist: Der var ingen app i den hentede fil."},
        BadInput{"generationsCannotBeKept",
                 [](PublisherTest &t) {
                     writeFile(t.site + "/.katalog", "en fil, ikke en mappe");
                     t.writeSource(sourceWith(""));
                 },
                 "Filen %2/site/.katalog kunne ikke bruges: Not a directory"}),
    [](const auto &info) { return std::string(info.param.what); });

class PublisherUnsafeID : public PublisherTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(PublisherUnsafeID, IsRefusedBeforeAnythingIsWritten)
{
    // The parameter is the id as the document writes it.
    const QString id = QJsonDocument::fromJson(QByteArray("[\"") + GetParam() + "\"]").array().at(0).toString();
    releaseFile("Foto-2.1.dmg", foto("2.1"));
    QImage artwork(64, 64, QImage::Format_RGB32);
    artwork.fill(Qt::red);
    ASSERT_TRUE(artwork.save(kilde + "/foto.png"));
    const QByteArray app = R"({"id":")" + QByteArray(GetParam())
        + R"(","name":"Ond","bundleID":"dk.quorelmedia.foto","tagline":"x","icon":"foto.png",
              "releases":[{"file":"Foto-2.1.dmg"}]})";
    writeSource(sourceWith(fotoApp("") + "," + app));

    const auto published = publish();
    ASSERT_FALSE(published.ok());
    EXPECT_EQ(std::get<PublishError>(published.error()), PublishError::unsafeID(id));
    EXPECT_EQ(messageOf(published.error()),
              "Appens id \"" + id
                  + "\" kan ikke bruges i filnavne i udgivelsesmappen: et id må ikke være tomt, være \".\" eller \"..\" "
                    "eller indeholde \"/\".");
    EXPECT_FALSE(QFile::exists(site));
    EXPECT_EQ(entries(scratch.path()), (QStringList{"inhold", "kilde", "tmp"}));
    EXPECT_EQ(entries(kilde), (QStringList{"Foto-2.1.dmg", "foto.png", "kilde.json"}));
}

INSTANTIATE_TEST_SUITE_P(Table, PublisherUnsafeID,
                         ::testing::Values("", "../ude", "a/b", "..", ".", "/tmp/ude", "nul\\u0000tegn"));

TEST_F(PublisherTest, DotsInsideAnIdOrVersionArePublished)
{
    releaseFile("Foto.zip", foto("1..2"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto.zip"})").replace(R"("id":"foto")", R"("id":"fo..to")")));
    const auto published = publish();
    ASSERT_TRUE(published.ok()) << describe(published.error());
    EXPECT_EQ(downloads(), (QStringList{"fo..to-1..2.zip"}));
}

TEST_F(PublisherTest, UnsafeLauncherIDIsRefusedToo)
{
    writeSource(sourceWith("", R"({"id":"../x","name":"K","bundleID":"dk.k","tagline":"x"})"));
    const auto published = publish();
    ASSERT_FALSE(published.ok());
    EXPECT_EQ(std::get<PublishError>(published.error()), PublishError::unsafeID("../x"));
}

TEST_F(PublisherTest, RelativePathsAreTakenFromTheWorkingFolder)
{
    releaseFile("Foto-2.1.zip", foto("2.1"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.zip"})")));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));
    const Publisher publisher(TestPki::shared().policy(), {}, PublishedIcon::write);
    const auto published = publisher.publish("kilde/kilde.json", "./ud/site", now);
    QDir::setCurrent(previous);
    ASSERT_TRUE(published.ok()) << describe(published.error());
    EXPECT_TRUE(QFile::exists(scratch.filePath("ud/site/downloads/foto-2.1.zip")));
    EXPECT_TRUE(QFile::exists(scratch.filePath("ud/site/katalog.json")));
}

TEST_F(PublisherTest, FolderThatCannotBeMadeIsAFileError)
{
    writeSource(sourceWith(""));
    writeFile(site + "/downloads", "en fil, ikke en mappe");
    const auto published = publish();
    ASSERT_FALSE(published.ok());
    ASSERT_TRUE(holds<FileError>(published.error()));
    EXPECT_EQ(std::get<FileError>(published.error()).path(), site + "/downloads");
}

// The pair a run leaves, from each folder a publisher may find: the public names are
// links through the current generation, the pair is the new one (signed or not), the
// generation before it still holds the pair served before the run, and older ones
// are gone.
struct PairCase {
    const char *what;
    std::function<void(PublisherTest &)> before;
    bool signing;
    QStringList generations; // what ".katalog" holds afterwards
    QString previous;        // the generation holding the pair served before the run
};

class PublisherPair : public PublisherTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PublisherPair, NamesLeadThroughOneSwitchToTheNewPairAndThePreviousStays)
{
    releaseFile("Foto-2.1.zip", foto("2.1"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.1.zip"})")));
    GetParam().before(*this);
    const Pair before = pairIn(site);

    const auto published = GetParam().signing ? publishSigned(now.addDays(1)) : publish(now.addDays(1));
    ASSERT_TRUE(published.ok()) << describe(published.error());

    const Pair after = pairIn(site);
    EXPECT_EQ(after.catalog, published->encoded());
    EXPECT_EQ(linkOf(site + "/katalog.json"), ".katalog/aktuel/katalog.json");
    if (GetParam().signing) {
        EXPECT_EQ(linkOf(site + "/katalog.json.sig"), ".katalog/aktuel/katalog.json.sig");
        ASSERT_TRUE(after.signature);
        const auto authenticate = CatalogSignature::authenticator(CatalogSignature::policyFor(TestPki::shared().policy()));
        EXPECT_EQ(authenticate(after.catalog, *after.signature), std::nullopt) << "the signature is over this catalog";
    } else {
        EXPECT_FALSE(present(site + "/katalog.json.sig")) << "an unsigned catalog leaves no signature, nor its link";
    }
    EXPECT_EQ(entries(site + "/.katalog"), GetParam().generations);
    EXPECT_EQ(entries(site), (QStringList{".katalog", "downloads", "icons", "katalog.json", "katalog.json.gz"}
                              + (GetParam().signing ? QStringList{"katalog.json.sig"} : QStringList())));
    EXPECT_EQ(linkOf(site + "/katalog.json.gz"), ".katalog/aktuel/katalog.json.gz");
    QProcess gzip;
    gzip.start("gzip", {"-dc", site + "/katalog.json.gz"});
    ASSERT_TRUE(gzip.waitForFinished());
    EXPECT_EQ(gzip.readAllStandardOutput(), after.catalog) << "the compressed copy is the same catalog";
    if (!GetParam().previous.isEmpty()) {
        EXPECT_EQ(pairIn(site + "/.katalog/" + GetParam().previous), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PublisherPair,
    ::testing::Values(
        PairCase{"freshFolderSigned", [](PublisherTest &) {}, true, {"1", "aktuel"}, ""},
        PairCase{"freshFolderUnsigned", [](PublisherTest &) {}, false, {"1", "aktuel"}, ""},
        PairCase{"plainSignedPairOfAnEarlierPublisher",
                 [](PublisherTest &t) {
                     ASSERT_TRUE(t.publishSigned(t.now).ok());
                     t.flatten("katalog.json");
                     t.flatten("katalog.json.sig");
                     ASSERT_TRUE(QDir(t.site + "/.katalog").removeRecursively());
                 },
                 true, {"1", "2", "aktuel"}, "1"},
        PairCase{"plainSignedPairThenUnsigned",
                 [](PublisherTest &t) {
                     ASSERT_TRUE(t.publishSigned(t.now).ok());
                     t.flatten("katalog.json");
                     t.flatten("katalog.json.sig");
                     ASSERT_TRUE(QDir(t.site + "/.katalog").removeRecursively());
                 },
                 false, {"1", "2", "aktuel"}, "1"},
        PairCase{"signedThenUnsigned", [](PublisherTest &t) { ASSERT_TRUE(t.publishSigned(t.now).ok()); }, false,
                 {"1", "2", "aktuel"}, "1"},
        PairCase{"unsignedThenSigned", [](PublisherTest &t) { ASSERT_TRUE(t.publish().ok()); }, true,
                 {"1", "2", "aktuel"}, "1"},
        PairCase{"signatureLeftPlainByACutTakeOver",
                 [](PublisherTest &t) {
                     ASSERT_TRUE(t.publishSigned(t.now).ok());
                     t.flatten("katalog.json.sig");
                 },
                 true, {"2", "3", "aktuel"}, "2"},
        PairCase{"generationOfAKilledRun",
                 [](PublisherTest &t) {
                     ASSERT_TRUE(t.publishSigned(t.now).ok());
                     writeFile(t.site + "/.katalog/2/katalog.json", R"({"format")");
                 },
                 true, {"1", "3", "aktuel"}, "1"},
        PairCase{"staleCompressedCopyMadeByHand",
                 [](PublisherTest &t) {
                     ASSERT_TRUE(t.publishSigned(t.now).ok());
                     ASSERT_TRUE(QFile::remove(t.site + "/katalog.json.gz"));
                     writeFile(t.site + "/katalog.json.gz", "an older catalog, compressed by hand");
                 },
                 true, {"1", "2", "aktuel"}, "1"},
        PairCase{"twoEarlierPublications",
                 [](PublisherTest &t) {
                     ASSERT_TRUE(t.publishSigned(t.now).ok());
                     ASSERT_TRUE(t.publishSigned(t.now.addSecs(1)).ok());
                 },
                 true, {"2", "3", "aktuel"}, "2"}),
    [](const auto &info) { return std::string(info.param.what); });

} // namespace

namespace {

// A link planted in the publication folder, to a file or a folder outside it; the
// publisher refuses it by name, or works on what it makes and replaces the link.
struct PlantedCase {
    const char *what;
    bool publishedBefore; // a signed publication made the folder's pair first
    QString place;        // inside the publication folder
    bool toFolder;        // else to a file outside
    QString refused;      // the link named in the refusal; empty: the run succeeds
};

void PrintTo(const PlantedCase &c, std::ostream *out)
{
    *out << c.what;
}

class PublisherPlantedLink : public PublisherTest, public ::testing::WithParamInterface<PlantedCase> {
public:
    QString outside = scratch.filePath("ude");
    QString secret = outside + "/privat.key";
    QString secretFolder = outside + "/mappe";
};

TEST_P(PublisherPlantedLink, IsNeverFollowed)
{
    const PlantedCase &c = GetParam();
    releaseFile("Foto-2.0.zip", foto("2.0"));
    releaseFile("Foto-2.1.zip", foto("2.1"));
    QImage artwork(64, 64, QImage::Format_RGB32);
    artwork.fill(Qt::darkCyan);
    ASSERT_TRUE(artwork.save(kilde + "/foto.png"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"},{"file":"Foto-2.1.zip"})", R"("icon":"foto.png",)")));
    writeFile(secret, "-----BEGIN PRIVATE KEY-----\nhemmelig\n");
    writeFile(secretFolder + "/katalog.json", R"({"format":1,"serial":99999999999})");
    if (c.publishedBefore) {
        const auto first = publishSigned(now);
        ASSERT_TRUE(first.ok()) << describe(first.error());
    }
    const QString planted = site + '/' + c.place;
    QDir().mkpath(QFileInfo(planted).path());
    if (QFileInfo(planted).isSymLink() || QFileInfo(planted).isFile())
        ASSERT_TRUE(QFile::remove(planted));
    else
        ASSERT_TRUE(QDir(planted).removeRecursively());
    ASSERT_TRUE(QFile::link(c.toFolder ? secretFolder : secret, planted));
    const QStringList siteBefore = test::treeSnapshot(site), outsideBefore = test::treeSnapshot(outside);

    const auto published = publishSigned(now.addDays(1));

    EXPECT_EQ(test::treeSnapshot(outside), outsideBefore) << "nothing outside the folder changes";
    if (c.refused.isEmpty()) {
        ASSERT_TRUE(published.ok()) << describe(published.error());
        EXPECT_FALSE(QFileInfo(planted).isSymLink() && linkOf(planted).startsWith(outside)) << "the link was replaced";
        EXPECT_EQ(pairIn(site).catalog, published->encoded());
        return;
    }
    ASSERT_FALSE(published.ok());
    ASSERT_TRUE(holds<PublishError>(published.error())) << describe(published.error());
    EXPECT_EQ(std::get<PublishError>(published.error()), PublishError::linked(site + '/' + c.refused));
    EXPECT_EQ(messageOf(published.error()),
              site + '/' + c.refused
                  + " er et symbolsk link. Udgiveren følger ikke links i udgivelsesmappen: fjern linket, eller læg en "
                    "almindelig fil eller mappe i stedet, og prøv igen.");
    EXPECT_EQ(test::treeSnapshot(site), siteBefore) << "the folder stays as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PublisherPlantedLink,
    ::testing::Values(
        // What the folder serves is taken over or read (the serial, the rollout starts).
        PlantedCase{"catalogToAFile", false, "katalog.json", false, "katalog.json"},
        PlantedCase{"catalogToAFolder", false, "katalog.json", true, "katalog.json"},
        PlantedCase{"catalogOverAPublication", true, "katalog.json", false, "katalog.json"},
        PlantedCase{"signatureToAFile", false, "katalog.json.sig", false, "katalog.json.sig"},
        PlantedCase{"signatureOverAPublication", true, "katalog.json.sig", false, "katalog.json.sig"},
        PlantedCase{"generationsToAFolder", false, ".katalog", true, ".katalog"},
        PlantedCase{"generationsOverAPublication", true, ".katalog", true, ".katalog"},
        PlantedCase{"currentToAFolder", true, ".katalog/aktuel", true, ".katalog/aktuel"},
        PlantedCase{"currentCatalogToAFile", true, ".katalog/1/katalog.json", false, ".katalog/1/katalog.json"},
        PlantedCase{"currentSignatureToAFile", true, ".katalog/1/katalog.json.sig", false,
                    ".katalog/1/katalog.json.sig"},
        // The folders the files go into.
        PlantedCase{"downloadsToAFolder", false, "downloads", true, "downloads"},
        PlantedCase{"downloadsToAFile", false, "downloads", false, "downloads"},
        PlantedCase{"iconsToAFolder", false, "icons", true, "icons"},
        PlantedCase{"iconsToAFile", true, "icons", false, "icons"},
        // A published file is read to compare it; never through a link.
        PlantedCase{"releaseOverAPublication", true, "downloads/foto-2.0.zip", false, "downloads/foto-2.0.zip"},
        PlantedCase{"patchToAFile", true, "downloads/foto-2.0-til-2.1.delta", false,
                    "downloads/foto-2.0-til-2.1.delta"},
        // What is written anew replaces the link.
        PlantedCase{"iconToAFile", false, "icons/foto.png", false, ""},
        PlantedCase{"iconOverAPublication", true, "icons/foto.png", false, ""},
        PlantedCase{"compressedCatalogToAFile", true, "katalog.json.gz", false, ""}),
    [](const auto &info) { return std::string(info.param.what); });

} // namespace

namespace {

// While TMPDIR leads nowhere no archive can be unpacked, no patch made or proven: a
// run that succeeds meanwhile has opened no release file.
class TemporaryFolderGone {
public:
    explicit TemporaryFolderGone(const QString &missing) : m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", missing.toLocal8Bit());
    }
    ~TemporaryFolderGone() { qputenv("TMPDIR", m_old); }

private:
    QByteArray m_old;
};

// Every entry below `folder` with its size, modification time and link text.
QStringList snapshotOf(const QString &folder)
{
    QStringList lines;
    if (!QFileInfo::exists(folder))
        return lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        lines << QString("%1 %2 %3.%4 %5")
                     .arg(path.mid(folder.size()))
                     .arg(st.st_size)
                     .arg(st.st_mtim.tv_sec)
                     .arg(st.st_mtim.tv_nsec)
                     .arg(linkOf(path));
    }
    lines.sort();
    return lines;
}

void rewriteInPlace(const QString &path, const std::function<void(QByteArray &)> &change = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    QByteArray bytes = file.readAll();
    if (change)
        change(bytes);
    file.seek(0);
    file.write(bytes);
}

} // namespace

TEST_F(PublisherTest, ARepublishCarriesOverUnchangedReleasesWithoutOpeningThem)
{
    releaseFile("Foto-2.0.zip", foto("2.0"));
    releaseFile("Foto-2.1.dmg", foto("2.1"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"},{"file":"Foto-2.1.dmg","rollout":{"days":7}})")));
    const auto first = publish();
    ASSERT_TRUE(first.ok()) << describe(first.error());
    log.clear();
    notes.clear();
    {
        const TemporaryFolderGone gone(scratch.filePath("ingen-tmp"));
        const auto second = publish(now.addDays(1));
        ASSERT_TRUE(second.ok()) << "something was opened again: " << describe(second.error());
        Catalog same = *second;
        same.updated = first->updated;
        EXPECT_EQ(same, *first) << "the same entries, the rollout's start kept";
    }
    EXPECT_EQ(log, (QStringList{
                       "Kestu Foto 2.0 (arm64 + x86_64) · uændret siden sidste udgivelse, ikke åbnet igen · foto-2.0.zip",
                       "Kestu Foto 2.1 (arm64 + x86_64) · uændret siden sidste udgivelse, ikke åbnet igen · foto-2.1.dmg"}));
    EXPECT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.value(0).endsWith(" · uændret siden sidste udgivelse")) << notes.join('\n').toStdString();

    // The record lies in the catalog's generation, and names no path of the publisher's.
    const QByteArray record = contentOf(site + "/.katalog/aktuel/udgivelse.json");
    EXPECT_TRUE(record.contains("downloads/foto-2.0.zip")) << record.toStdString();
    EXPECT_FALSE(record.contains(kilde.toUtf8())) << record.toStdString();

    // A new release is checked; the others are carried over again.
    log.clear();
    releaseFile("Foto-2.2.zip", foto("2.2"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"},{"file":"Foto-2.1.dmg"},{"file":"Foto-2.2.zip"})")));
    const auto third = publish(now.addDays(2));
    ASSERT_TRUE(third.ok()) << describe(third.error());
    EXPECT_EQ(log.filter("ikke åbnet igen").size(), 2) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter("Kestu Foto 2.2 (arm64 + x86_64) · signeret og notariseret · foto-2.2.zip").size(), 1);
}

// A killed run's unpacked archives and patch scratch are swept by the next run, also by
// one that carries everything over and so opens no archive and makes no patch.
TEST_F(PublisherTest, ARepublishThatOpensNothingStillSweepsAKilledRunsScratch)
{
    releaseFile("Foto-2.0.zip", foto("2.0"));
    releaseFile("Foto-2.1.zip", foto("2.1"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"},{"file":"Foto-2.1.zip"})")));
    ASSERT_TRUE(publish().ok());

    const kestu::test::ScopedTemporaryFolder tmp;
    const QStringList left{"kestulauncher-arkiv-0A2B", "kestulauncher-rettelse-0C4D"};
    for (const QString &name : left) {
        ASSERT_TRUE(QDir().mkpath(tmp.path() + u'/' + name + "/Foto.app"));
        const QString path = tmp.path() + u'/' + name;
        const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0), 0);
    }
    log.clear();
    ASSERT_TRUE(publish(now.addDays(1)).ok());
    ASSERT_EQ(log.filter("ikke åbnet igen").size(), 2) << log.join('\n').toStdString();
    EXPECT_EQ(tmp.entries(), QStringList());
}

TEST_F(PublisherTest, AnythingInDoubtIsCheckedInFull)
{
    struct Case {
        const char *name;
        std::function<void(PublisherTest &)> change;
        bool fails;
    };
    const Case cases[] = {
        {"source rewritten with the same bytes",
         [](PublisherTest &t) { rewriteInPlace(t.kilde + "/Foto-2.0.zip"); }, false},
        {"source changed, its size and modification time put back",
         [](PublisherTest &t) {
             const QString path = t.kilde + "/Foto-2.0.zip";
             struct stat before {};
             ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
             rewriteInPlace(path, [](QByteArray &bytes) { bytes[bytes.size() / 2] = char(~bytes[bytes.size() / 2]); });
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
         },
         true},
        {"published copy rewritten with the same bytes",
         [](PublisherTest &t) { rewriteInPlace(t.site + "/downloads/foto-2.0.zip"); }, false},
        {"catalog edited in place",
         [](PublisherTest &t) { rewriteInPlace(t.site + "/katalog.json", [](QByteArray &b) { b.replace("Billeder", "Bilder!!"); }); },
         false},
        {"record unreadable",
         [](PublisherTest &t) { writeFile(t.site + "/.katalog/aktuel/udgivelse.json", "{"); }, false},
        {"everything asked for", [](PublisherTest &t) { t.everything = true; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(site).removeRecursively();
        everything = false;
        releaseFile("Foto-2.0.zip", foto("2.0"));
        releaseFile("Foto-2.1.zip", foto("2.1"));
        writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"},{"file":"Foto-2.1.zip"})")));
        ASSERT_TRUE(publish().ok());
        const QByteArray catalog = catalogText();
        c.change(*this);
        log.clear();
        const auto again = publish(now.addDays(1));
        if (c.fails) {
            EXPECT_FALSE(again.ok()) << "a changed file passed for the published one";
            EXPECT_EQ(catalogText(), catalog);
            EXPECT_EQ(log.filter("ikke åbnet igen"), QStringList());
            continue;
        }
        ASSERT_TRUE(again.ok()) << describe(again.error());
        EXPECT_EQ(log.value(0), "Kestu Foto 2.0 (arm64 + x86_64) · signeret og notariseret · foto-2.0.zip")
            << log.join('\n').toStdString();
    }
}

TEST_F(PublisherTest, ACheckSaysWhatWouldChangeAndWritesNothing)
{
    releaseFile("Foto-2.0.zip", foto("2.0"));
    releaseFile("Foto-2.1.zip", foto("2.1"));
    QImage artwork(300, 300, QImage::Format_RGB32);
    artwork.fill(Qt::darkCyan);
    ASSERT_TRUE(artwork.save(kilde + "/foto.png"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"})", R"("icon":"foto.png",)")));
    ASSERT_TRUE(publish().ok());

    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"},{"file":"Foto-2.1.zip","rollout":{"days":7}})",
                                   R"("icon":"foto.png","website":"https://quorel.example/foto",)")));
    const QStringList before = snapshotOf(site);
    const auto checked = check(now.addDays(1));
    ASSERT_TRUE(checked.ok()) << describe(checked.error());
    EXPECT_EQ(report, (QStringList{
                          "Kestu Foto 2.1 · udrulningen begynder ved denne udgivelse; er den allerede i gang et andet "
                          "sted, så giv dens \"start\" i kilden",
                          "Kestu Foto · ændres",
                          "Kestu Foto 2.1 · tilføjes · foto-2.1.zip",
                          "Kestu Foto 2.0 → 2.1 · rettelse tilføjes · foto-2.0-til-2.1.delta",
                      }));
    EXPECT_EQ(snapshotOf(site), before);
    EXPECT_EQ(checked->apps.value(0).releases.value(0).deltas.size(), 1) << "made and proven, all the same";

    // Into a folder that is not there yet: it stays not there.
    report.clear();
    const QString fresh = scratch.filePath("ny-site");
    const auto afresh = check(now, fresh);
    ASSERT_TRUE(afresh.ok()) << describe(afresh.error());
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(report.filter("tilføjes"),
              (QStringList{"Kestu Foto · tilføjes", "Kestu Foto 2.1 · tilføjes · foto-2.1.zip",
                           "Kestu Foto 2.0 → 2.1 · rettelse tilføjes · foto-2.0-til-2.1.delta",
                           "Kestu Foto 2.0 · tilføjes · foto-2.0.zip"}));

    // A check that would fail, fails the same way, and still writes nothing.
    BundleShape rebuilt = foto("2.0");
    rebuilt.files.insert("Contents/Resources/ny.txt", "rettet\n");
    releaseFile("Foto-2.0.zip", rebuilt);
    const auto refused = check(now.addDays(1));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(std::get<PublishError>(refused.error()), PublishError::changed("foto-2.0.zip"));
    EXPECT_EQ(snapshotOf(site), before);
}

TEST_F(PublisherTest, ACheckFindsWhatWasChangedByHandAndAPublicationTakesItOver)
{
    releaseFile("Foto-2.0.zip", foto("2.0"));
    writeSource(sourceWith(fotoApp(R"({"file":"Foto-2.0.zip"})")));
    struct Case {
        const char *name;
        std::function<void(PublisherTest &)> change;
        QString line;
    };
    const Case cases[] = {
        {"catalog edited in place",
         [](PublisherTest &t) {
             rewriteInPlace(t.site + "/katalog.json", [](QByteArray &b) { b.replace("Billeder", "Bilder!!"); });
         },
         site + "/katalog.json er ændret i hånden siden sidste udgivelse"},
        {"an old compressed copy in the link's place",
         [](PublisherTest &t) {
             ASSERT_TRUE(QFile::remove(t.site + "/katalog.json.gz"));
             writeFile(t.site + "/katalog.json.gz", GzipText::compressed("{\"format\": 1}"));
         },
         site + "/katalog.json.gz er ikke listen ved siden af: en server, der sender den pakkede kopi, sender en anden liste"},
        {"a plain catalog in the link's place",
         [](PublisherTest &t) {
             const QByteArray text = t.catalogText();
             ASSERT_TRUE(QFile::remove(t.site + "/katalog.json"));
             writeFile(t.site + "/katalog.json", text);
         },
         site + "/katalog.json er ikke udgiverens egen (en almindelig fil); en udgivelse tager den over"},
        {"a signature from elsewhere",
         [](PublisherTest &t) { rewriteInPlace(t.site + "/katalog.json.sig", [](QByteArray &b) { b.append('x'); }); },
         site + "/katalog.json.sig hører ikke til den liste, den blev skrevet med"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(site).removeRecursively();
        ASSERT_TRUE(publishSigned(now).ok());
        report.clear();
        ASSERT_TRUE(check(now).ok());
        EXPECT_EQ(report, QStringList()) << "nothing to say of the publisher's own folder";
        c.change(*this);
        const QStringList before = snapshotOf(site);
        const auto checked = check(now);
        ASSERT_TRUE(checked.ok()) << describe(checked.error());
        EXPECT_EQ(report.value(0), c.line) << report.join('\n').toStdString();
        EXPECT_EQ(snapshotOf(site), before);

        ASSERT_TRUE(publishSigned(now.addSecs(60)).ok());
        report.clear();
        ASSERT_TRUE(check(now.addSecs(120)).ok());
        EXPECT_EQ(report.filter(site), QStringList()) << "taken over: " << report.join('\n').toStdString();
    }
}
