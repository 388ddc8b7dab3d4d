// The publish command run as the publisher runs it: the built program on a source
// document and real signed release files.
#include "seal/BundleSeal.h"
#include "support/Nginx.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <ostream>

// Lets gtest print a QString in a failed assertion as quoted UTF-8 text. Without a PrintTo
// overload, gtest falls back to dumping the object's bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace kestu::test;

namespace {

// The result of one run of the built program.
struct RunResult {
    int exitCode;
    // Concatenated, not interleaved, so a test comparing output sees all of standard output before
    // any standard error.
    QString output; // standard output, then standard error
    QString out;
    QString err;
};

// Expected alone, with exit code 2. The English-interface row below shows it stays Danish.
const QString usage = "Brug: Kestulauncher -publish <kilde.json> <mappe>\n";

// Runs the built program as a child process. Its home, config and temporary folders live inside a
// fresh QTemporaryDir. The fixture also builds the source folder of packed releases that the
// publish command reads.
class PublishCommand : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    // kilde holds the source document and the packed release files.
    QString kilde = scratch.filePath("kilde");
    // site is never created here, so tests can check that a failing or check-only run leaves it
    // absent.
    QString site = scratch.filePath("site");
    // The summary line's size must equal this sum of packed file sizes.
    qint64 releaseBytes = 0; // the size of every release file made so far

    void SetUp() override
    {
        TestPki::shared(); // made in the process's temporary folder, before the test's own
        QDir().mkpath(kilde);
        // Becomes the child's TMPDIR; run checks it is empty after every run.
        QDir().mkpath(scratch.filePath("tmp"));
        QDir().mkpath(scratch.filePath("home"));
    }

    // Waits up to two minutes for the run. moreEnvironment is applied before the fixed folders are
    // inserted, so a test can set locale or passphrase variables but cannot move HOME, TMPDIR or
    // the anchors.
    RunResult run(const QStringList &arguments, const QString &workingFolder = {},
                  const QMap<QString, QString> &moreEnvironment = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both are dropped so a value in the developer's shell cannot change serials, dates or key
        // unlocking. Tests that need them pass them through moreEnvironment.
        environment.remove("SOURCE_DATE_EPOCH");
        environment.remove("KESTU_NOEGLEKODE");
        for (auto it = moreEnvironment.cbegin(); it != moreEnvironment.cend(); ++it)
            environment.insert(it.key(), it.value());
        environment.insert("HOME", scratch.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", scratch.filePath("home/.config"));
        environment.insert("TMPDIR", scratch.filePath("tmp"));
        // Points the child at the test PKI's trust anchors.
        environment.insert("KESTU_ANCHORS", TestPki::shared().anchors());
        QProcess process;
        process.setProcessEnvironment(environment);
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.setProgram(KESTU_EXECUTABLE);
        // Danish unless a test asks otherwise, whatever the machine's languages.
        process.setArguments(arguments.contains("-sprog") ? arguments : QStringList{"-sprog", "da"} + arguments);
        process.start();
        // A timeout only records a failure. The run still goes on to read whatever output there
        // is.
        EXPECT_TRUE(process.waitForFinished(120000));
        // Every archive the publisher opened is closed again.
        EXPECT_EQ(QDir(scratch.filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        return {process.exitCode(), out + err, out, err};
    }

    // A released app in the source folder, packed as `fileName` (.zip or .dmg).
    void releaseFile(const QString &fileName, const QString &name, const QString &identifier, const QString &version,
                     const QMap<QString, QByteArray> &files = {})
    {
        // The bundle is built under inhold/ and only the packed file goes into kilde. This keeps
        // the source folder to what a publisher would hand over.
        const QString content = scratch.filePath("inhold/" + fileName);
        TestBundle bundle(content, {.name = name, .identifier = identifier, .version = version, .files = files});
        bundle.release();
        const QString file = kilde + '/' + fileName;
        if (fileName.endsWith(".zip"))
            makeZip(content, file);
        else
            makeDiskImage(content, file);
        // Counted after packing, because the summary reports packed sizes, not bundle sizes.
        releaseBytes += QFileInfo(file).size();
    }

    void writeSource(const QByteArray &json)
    {
        QFile file(kilde + "/kilde.json");
        // ASSERT in a void helper returns only from the helper; the calling test carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // The summary's size: one notation in every locale.
    static QString sizeText(qint64 bytes)
    {
        // Uses the C locale with SI units, so a size just over 1,200,000 bytes reads "1.2 MB",
        // with a point, in any locale.
        return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
    }

    // Two apps of three releases each and a launcher entry of one release.
    QStringList makeTwoAppsAndALauncher()
    {
        // The expected standard-output log, one line per release, in source order.
        QStringList log;
        // Most's releases go into the source oldest first and Saft's shuffled. The log follows
        // that source order, not version order.
        for (const QString version : {"1.0", "1.1", "1.2"}) {
            releaseFile("Most-" + version + ".zip", "Most", "dk.quorelmedia.most", version);
            releaseFile("Saft-" + version + ".zip", "Saft", "dk.quorelmedia.saft", version);
        }
        // A disk image for the launcher's own entry. It counts among the 7 files but not among the
        // "2 apps".
        releaseFile("Kestu Vezuzudi.dmg", "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "1.1");
        writeSource(R"({"publisher":{"name":"Quorel Media"},
          "vezuzudi":{"id":"kestulauncher","name":"Kestu Vezuzudi","bundleID":"dk.quorelmedia.kestulauncher",
                      "tagline":"Henter apps","releases":[{"file":"Kestu Vezuzudi.dmg"}]},
          "apps":[
            {"id":"most","name":"Kestu Most","bundleID":"dk.quorelmedia.most","tagline":"Æbler","releases":[
              {"file":"Most-1.0.zip"},{"file":"Most-1.1.zip"},{"file":"Most-1.2.zip"}]},
            {"id":"saft","name":"Kestu Saft","bundleID":"dk.quorelmedia.saft","tagline":"Bær","releases":[
              {"file":"Saft-1.2.zip"},{"file":"Saft-1.0.zip"},{"file":"Saft-1.1.zip"}]}]})");
        // Log lines use the entry's display name. The published file name is the lower-case id
        // plus version, keeping the extension. The launcher's entry comes first.
        log << "Kestu Vezuzudi 1.1 () · signeret og notariseret · kestulauncher-1.1.dmg";
        for (const QString version : {"1.0", "1.1", "1.2"})
            log << "Kestu Most " + version + " () · signeret og notariseret · most-" + version + ".zip";
        for (const QString version : {"1.2", "1.0", "1.1"})
            log << "Kestu Saft " + version + " () · signeret og notariseret · saft-" + version + ".zip";
        return log;
    }
};

// Parameterized over argument lists that lack the publish operands.
class PublishCommandUsage : public PublishCommand, public ::testing::WithParamInterface<QStringList> {};

// run adds "-sprog da" unless the list already has "-sprog".
TEST_P(PublishCommandUsage, TooFewOperandsPrintTheUsageLine)
{
    const RunResult r = run(GetParam());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, usage);
}

// Rows: "-publish" with no operand, with one, after "-status", with the operands placed before the
// flag, and with an English interface.
INSTANTIATE_TEST_SUITE_P(Table, PublishCommandUsage,
                         ::testing::Values(QStringList{"-publish"}, QStringList{"-publish", "kilde.json"},
                                           QStringList{"-status", "https://quorel.example/k.json", "-publish",
                                                       "kilde.json"},
                                           QStringList{"kilde.json", "site", "-publish"},
                                           // English interface, the same Danish line
                                           QStringList{"-sprog", "en", "-publish", "kilde.json"}));

// Arguments after the two operands are ignored, even a second "-sprog" and "-status".
TEST_F(PublishCommand, CountsAppsAndFilesWithTheLauncherAndIgnoresFurtherArguments)
{
    const QStringList log = makeTwoAppsAndALauncher();
    const RunResult r = run({"-publish", kilde + "/kilde.json", site, "-status", "ekstra", "-sprog", "da"});
    EXPECT_EQ(r.exitCode, 0);
    // Standard output: one line per release, then the summary, and nothing else.
    EXPECT_EQ(r.out, log.join('\n') + '\n' + site + "/katalog.json: 2 apps, 7 filer, " + sizeText(releaseBytes) + '\n');
    // Each app's newest release also gets a patch from the two versions before it; the
    // publisher hears of them on standard error.
    const QStringList patches = r.err.split('\n', Qt::SkipEmptyParts);
    // Both apps' newest releases get patches from the two versions before them: 2 × 2 = 4
    // "rettelse" lines. The next check shows standard error holds nothing else.
    EXPECT_EQ(patches.filter(" · rettelse ").size(), 4) << r.err.toStdString();
    EXPECT_EQ(patches.size(), 4) << r.err.toStdString();
    // 7 release files plus the 4 patches.
    EXPECT_EQ(QDir(site + "/downloads").entryList(QDir::Files).size(), 7 + 4);
}

// Both "-status" and "-publish" are given. Publish runs, and an empty app list gives zero counts.
TEST_F(PublishCommand, WinsOverTheStatusCommand)
{
    writeSource(R"({"publisher":{"name":"Q"},"apps":[]})");
    const RunResult r = run({"-status", "https://quorel.example/k.json", "-publish", kilde + "/kilde.json", site,
                             "-sprog", "da"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, site + "/katalog.json: 0 apps, 0 filer, " + sizeText(0) + '\n');
}

TEST_F(PublishCommand, EmptyCatalogCountsZeroInEitherLanguage)
{
    writeSource(R"({"publisher":{"name":"Q"},"apps":[]})");
    const RunResult da = run({"-publish", kilde + "/kilde.json", site, "-sprog", "da"});
    EXPECT_EQ(da.exitCode, 0);
    // sizeText(0) must read exactly "0 bytes" for the earlier expectations to hold.
    EXPECT_EQ(da.output, site + "/katalog.json: 0 apps, 0 filer, 0 bytes\n");
    const RunResult en = run({"-publish", kilde + "/kilde.json", site, "-sprog", "en"});
    EXPECT_EQ(en.exitCode, 0);
    // The line is the same in every language: scripts read it.
    EXPECT_EQ(en.output, site + "/katalog.json: 0 apps, 0 filer, 0 bytes\n");
    // The catalog is written even when there are no apps.
    EXPECT_TRUE(QFile::exists(site + "/katalog.json"));
}

TEST_F(PublishCommand, SizeIsWrittenTheSameWayWhateverTheLocale)
{
    // A disk image does not compress: a resource this large makes a size with decimals.
    releaseFile("Most-1.0.dmg", "Most", "dk.quorelmedia.most", "1.0",
                {{"Contents/Resources/data.bin", QByteArray(1'250'000, 'x')}});
    // Captured before the loop. The runs make no release files, but the value must stay fixed.
    const qint64 bytes = releaseBytes;
    writeSource(R"({"publisher":{"name":"Q"},"apps":[{"id":"most","name":"Kestu Most","bundleID":"dk.quorelmedia.most",
                  "tagline":"x","releases":[{"file":"Most-1.0.dmg"}]}]})");
    // Guards the test's premise: without a decimal, a comma-versus-point locale difference would
    // not show.
    ASSERT_TRUE(QRegularExpression("^1\\.[0-9] MB$").match(sizeText(bytes)).hasMatch()) << sizeText(bytes).toStdString();
    // The interface language and the machine's locale change nothing: scripts read the line.
    for (const auto &[language, locale] : {std::pair{"da", "da_DK.UTF-8"}, std::pair{"en", "en_US.UTF-8"},
                                           std::pair{"da", "de_DE.UTF-8"}}) {
        const RunResult r = run({"-publish", kilde + "/kilde.json", site, "-sprog", language}, {},
                                {{"LC_ALL", locale}, {"LANG", locale}});
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        // endsWith, because the release's log line comes before the summary.
        EXPECT_TRUE(r.out.endsWith(": 1 apps, 1 filer, " + sizeText(bytes) + '\n')) << language << ' ' << locale;
    }
}

// The source names a second release that was never made.
TEST_F(PublishCommand, FailurePrintsTheLogSoFarAndTheMessage)
{
    releaseFile("Most-1.0.zip", "Most", "dk.quorelmedia.most", "1.0");
    writeSource(R"({"publisher":{"name":"Q"},"apps":[{"id":"most","name":"Kestu Most","bundleID":"dk.quorelmedia.most",
                  "tagline":"x","releases":[{"file":"Most-1.0.zip"},{"file":"Most-1.1.zip"}]}]})");
    const RunResult da = run({"-publish", kilde + "/kilde.json", site, "-sprog", "da"});
    EXPECT_EQ(da.exitCode, 1);
    // The line for the release handled before the missing one is printed ahead of the error.
    EXPECT_EQ(da.output, "Kestu Most 1.0 () · signeret og notariseret · most-1.0.zip\n"
                         "FEJL: Filen findes ikke: " + kilde + "/Most-1.1.zip\n");
    // Any failed release means no catalog is written.
    EXPECT_FALSE(QFile::exists(site + "/katalog.json"));

    // The tool's lines and the "FEJL: " prefix stay Danish in every language.
    const RunResult en = run({"-publish", kilde + "/kilde.json", site, "-sprog", "en"});
    EXPECT_EQ(en.exitCode, 1);
    EXPECT_EQ(en.output, da.output);

    // JSON that cannot be parsed at all.
    writeSource("{");
    const RunResult unreadable = run({"-publish", kilde + "/kilde.json", site, "-sprog", "en"});
    EXPECT_EQ(unreadable.exitCode, 1);
    // Only the catalog's own message goes through the string table.
    EXPECT_EQ(unreadable.output, "FEJL: The list of apps could not be read.\n");
}

// The source and site paths are relative to the working folder given to run. "ud/./site/" is
// printed normalised as ud/site.
TEST_F(PublishCommand, RelativePathsAreTakenFromTheWorkingFolder)
{
    releaseFile("Most-1.0.zip", "Most", "dk.quorelmedia.most", "1.0");
    // An opaque square JPEG source, with no alpha channel.
    QImage artwork(512, 512, QImage::Format_RGB32);
    artwork.fill(Qt::darkYellow);
    ASSERT_TRUE(artwork.save(kilde + "/most.jpg"));
    writeSource(R"({"publisher":{"name":"Q"},"apps":[{"id":"most","name":"Kestu Most","bundleID":"dk.quorelmedia.most",
                  "tagline":"x","icon":"most.jpg","releases":[{"file":"Most-1.0.zip"}]}]})");
    const RunResult r = run({"-publish", "kilde/kilde.json", "ud/./site/", "-sprog", "da"}, scratch.path());
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.endsWith("\n" + scratch.filePath("ud/site") + "/katalog.json: 1 apps, 1 filer, "
                                  + sizeText(releaseBytes) + '\n'))
        << r.output.toStdString();
    EXPECT_TRUE(QFile::exists(scratch.filePath("ud/site/downloads/most-1.0.zip")));
    // The command has no window system, and needs none for the icon.
    const QImage icon(scratch.filePath("ud/site/icons/most.png"));
    // Halved to 256×256. The corner comes out transparent and the centre opaque, though the source
    // had no transparency.
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(128, 128)), 255);
}

TEST_F(PublishCommand, ACheckRunSaysWhatWouldChangeWritesNothingAndExitsAsAPublicationWould)
{
    releaseFile("Most-1.0.zip", "Most", "dk.quorelmedia.most", "1.0");
    writeSource(R"({"publisher":{"name":"Q"},"apps":[{"id":"most","name":"Kestu Most","bundleID":"dk.quorelmedia.most",
                  "tagline":"x","releases":[{"file":"Most-1.0.zip"}]}]})");
    const QString summary = site + "/katalog.json: 1 apps, 1 filer, " + sizeText(releaseBytes);
    // No "-sprog" here; run adds Danish.
    const RunResult fresh = run({"-publish", kilde + "/kilde.json", site, "-tjek"});
    EXPECT_EQ(fresh.exitCode, 0) << fresh.output.toStdString();
    // In a check run, standard output lists what would be added, the app and then each release,
    // followed by the summary with the check suffix. The release log moves to standard error.
    EXPECT_EQ(fresh.out, "Kestu Most · tilføjes\nKestu Most 1.0 · tilføjes · most-1.0.zip\n" + summary
                             + " (kontrol: intet er skrevet)\n");
    EXPECT_EQ(fresh.err, "Kestu Most 1.0 () · signeret og notariseret · most-1.0.zip\n");
    // Not even the site folder is created.
    EXPECT_FALSE(QFileInfo::exists(site));

    // A real publication, for the later runs to compare against.
    ASSERT_EQ(run({"-publish", kilde + "/kilde.json", site}).exitCode, 0);
    const QByteArray catalog = [&] {
        QFile file(site + "/katalog.json");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const RunResult same = run({"-publish", kilde + "/kilde.json", site, "-tjek"});
    EXPECT_EQ(same.exitCode, 0);
    // An unchanged source gives no change lines, only the summary.
    EXPECT_EQ(same.out, summary + " (kontrol: intet er skrevet)\n");

    writeSource(R"({"publisher":{"name":"Q"},"apps":[{"id":"most","name":"Kestu Most","bundleID":"dk.quorelmedia.most",
                  "tagline":"x","releases":[{"file":"Most-1.0.zip"},{"file":"Most-1.1.zip"}]}]})");
    // Listed before the failing check, to show it adds no generation under .katalog.
    const QStringList generations = QDir(site + "/.katalog").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const RunResult failing = run({"-publish", kilde + "/kilde.json", site, "-tjek"});
    // Fails with exit code 1 like a publication, and leaves both the catalog and .katalog
    // untouched.
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_EQ(failing.out, "FEJL: Filen findes ikke: " + kilde + "/Most-1.1.zip\n");
    QFile after(site + "/katalog.json");
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), catalog);
    EXPECT_EQ(QDir(site + "/.katalog").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), generations);
}

} // namespace

namespace {

// Adds the signing options and raw file helpers to the publish fixture.
class SignedPublication : public PublishCommand {
protected:
    // The test PKI's developer identity as command options: key, certificate and chain.
    QStringList signing() const
    {
        const kestu::SigningIdentity developer = TestPki::shared().developer();
        return {"-nøgle", developer.key, "-certifikat", developer.certificate, "-kæde", developer.chain};
    }
    // Gives empty bytes for a missing or unreadable file, so a comparison fails instead of
    // aborting the test.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The ASSERT returns only from this helper.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
};

} // namespace

namespace {

// Yields -1 when there is no integer "serial". Unparseable JSON becomes an empty object, which
// also gives -1.
qint64 serialOf(const QByteArray &catalog)
{
    const QJsonObject root = QJsonDocument::fromJson(catalog).object();
    return root.value("serial").toInteger(-1);
}

} // namespace

TEST_F(SignedPublication, SerialsGrowFromThePublicationTimeAndStatusJudgesSignaturesWithoutARecord)
{
    releaseFile("Most-1.0.zip", "Most", "dk.quorelmedia.most", "1.0");
    writeSource(R"({"publisher":{"name":"Quorel Media"},"apps":[
        {"id":"most","name":"Kestu Most","bundleID":"dk.quorelmedia.most","tagline":"Æbler",
         "releases":[{"file":"Most-1.0.zip"}]}]})");
    // Taken before the run, as a lower bound for the serial.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const RunResult first = run(QStringList{"-publish", kilde + "/kilde.json", site} + signing());
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    const QByteArray oldCatalog = read(site + "/katalog.json"), oldSignature = read(site + "/katalog.json.sig");
    const qint64 firstSerial = serialOf(oldCatalog);
    EXPECT_GE(firstSerial, before) << "never below the publication time";
    // The signature's summary line names the serial and an expiry.
    EXPECT_TRUE(first.output.contains(site + "/katalog.json.sig: løbenummer " + QString::number(firstSerial) + ", udløber "))
        << first.output.toStdString();
    EXPECT_TRUE(oldCatalog.contains("\"expires\": \""));

    // A second publication into the same folder, with "-gyldighed 7", must still raise the serial.
    const RunResult second = run(QStringList{"-publish", kilde + "/kilde.json", site, "-gyldighed", "7"} + signing());
    ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_GT(serialOf(read(site + "/katalog.json")), firstSerial);

    // A fresh folder (a new server, a cleaned one) still goes above what clients saw.
    const QString fresh = scratch.filePath("fresh-site");
    const RunResult elsewhere = run(QStringList{"-publish", kilde + "/kilde.json", fresh} + signing());
    ASSERT_EQ(elsewhere.exitCode, 0) << elsewhere.output.toStdString();
    // With no earlier catalog in the folder, the serial is still at least the first one. This
    // follows from basing serials on the publication time.
    EXPECT_GE(serialOf(read(fresh + "/katalog.json")), firstSerial);

    // Serves site over HTTPS through a test certificate authority that the child trusts via
    // SSL_CERT_FILE.
    TrustedCertificateAuthority authority;
    Nginx nginx(site, authority);
    // The window's record of catalog serials. As written below, each line is a serial, a tab and
    // an address.
    const QString record = scratch.filePath("home/.local/state/dk.quorelmedia.kestulauncher/katalog-serienumre");
    // Runs "-status" against the served site. XDG_STATE_HOME places the record where checked
    // above. Only standard output is kept.
    const auto status = [&] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", scratch.filePath("home"));
        environment.insert("XDG_CACHE_HOME", scratch.filePath("home/.cache"));
        environment.insert("XDG_STATE_HOME", scratch.filePath("home/.local/state"));
        environment.insert("TMPDIR", scratch.filePath("tmp"));
        environment.insert("KESTU_ANCHORS", TestPki::shared().anchors());
        environment.insert("SSL_CERT_FILE", authority.certificateFile());
        // Keeps the loopback request away from any proxy set in the environment.
        environment.insert("no_proxy", "127.0.0.1");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(KESTU_EXECUTABLE, {"-status", nginx.address(), "-sprog", "da"});
        EXPECT_TRUE(process.waitForFinished(60000));
        return RunResult{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    };
    const RunResult accepted = status();
    EXPECT_EQ(accepted.exitCode, 0) << accepted.output.toStdString();
    EXPECT_TRUE(accepted.output.contains("Kestu Most")) << accepted.output.toStdString();
    EXPECT_FALSE(QFile::exists(record)) << "a status run keeps no record of serials";

    // The older, genuinely signed list again: a one-off report has nothing to hold it
    // to, with or without the window's record, and leaves that record as it was. The
    // files are written by hand from here on, so the publication's gzip copy, which nginx
    // would send in the catalog's place, goes.
    ASSERT_TRUE(QFile::remove(site + "/katalog.json.gz"));
    write(site + "/katalog.json", oldCatalog);
    write(site + "/katalog.json.sig", oldSignature);
    EXPECT_EQ(status().exitCode, 0);
    QDir().mkpath(QFileInfo(record).absolutePath());
    // Claims a serial 100 above the old catalog's for this address, so the replayed list is older
    // than the recorded one. The status run still passes and leaves the file byte for byte as
    // written.
    const QByteArray windowRecord = QByteArray::number(firstSerial + 100) + '\t' + nginx.address().toUtf8() + '\n';
    write(record, windowRecord);
    const RunResult replayed = status();
    EXPECT_EQ(replayed.exitCode, 0) << replayed.output.toStdString();
    EXPECT_EQ(read(record), windowRecord);

    // A byte changed after signing.
    QByteArray tampered = oldCatalog;
    // Changes signed bytes without signing again.
    tampered.replace("Kestu Most", "Kestu Mist");
    write(site + "/katalog.json", tampered);
    const RunResult changed = status();
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_EQ(changed.output, "FEJL: Listens signatur holder ikke.\n");

    // Publishing without the key drops the signature; the list is read as unsigned.
    const RunResult unsigned_ = run({"-publish", kilde + "/kilde.json", site});
    ASSERT_EQ(unsigned_.exitCode, 0);
    EXPECT_FALSE(QFile::exists(site + "/katalog.json.sig"));
    EXPECT_EQ(status().exitCode, 0);
}

TEST_F(SignedPublication, TheSameSourceAndSourceDateEpochGiveTheSameCatalog)
{
    releaseFile("Most-1.0.zip", "Most", "dk.quorelmedia.most", "1.0");
    releaseFile("Most-1.1.zip", "Most", "dk.quorelmedia.most", "1.1");
    writeSource(R"({"publisher":{"name":"Quorel Media"},"apps":[
        {"id":"most","name":"Kestu Most","bundleID":"dk.quorelmedia.most","tagline":"Æbler",
         "releases":[{"file":"Most-1.0.zip"},{"file":"Most-1.1.zip","rollout":{"days":7}}]}]})");
    // 2026-01-02T12:00:00Z (already the 3rd in Kiritimati), long before the files were made.
    const QMap<QString, QString> fixed{{"SOURCE_DATE_EPOCH", "1767355200"}, {"TZ", "Pacific/Kiritimati"}};
    // Two separate output folders, to be compared byte for byte.
    const QString first = scratch.filePath("site-a"), second = scratch.filePath("site-b");
    const RunResult a = run(QStringList{"-publish", kilde + "/kilde.json", first} + signing(), {}, fixed);
    ASSERT_EQ(a.exitCode, 0) << a.output.toStdString();
    // Another checkout: the same files, made again a second or more later.
    QThread::sleep(1);
    for (const QString name : {"Most-1.0.zip", "Most-1.1.zip"}) {
        QFile file(kilde + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The catalog must not take its dates from file times.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime));
    }
    // English this time, so the interface language must not reach the catalog either.
    const RunResult b = run(QStringList{"-publish", kilde + "/kilde.json", second, "-sprog", "en"} + signing(), {},
                            fixed);
    ASSERT_EQ(b.exitCode, 0) << b.output.toStdString();

    const QByteArray catalog = read(first + "/katalog.json");
    EXPECT_EQ(read(second + "/katalog.json"), catalog);
    const QJsonObject root = QJsonDocument::fromJson(catalog).object();
    EXPECT_EQ(root.value("updated").toString(), "2026-01-02T12:00:00Z");
    // The serial equals SOURCE_DATE_EPOCH exactly.
    EXPECT_EQ(serialOf(catalog), 1767355200);
    // Thirty days after the fixed time: 1767355200 + 30 × 86400 = 1769947200 seconds.
    EXPECT_EQ(root.value("expires").toString(), "2026-02-01T12:00:00Z");
    const QJsonArray releases = root.value("apps").toArray().at(0).toObject().value("releases").toArray();
    ASSERT_EQ(releases.size(), 2);
    // In UTC (Kiritimati's day would be the 3rd), and not the day the files were made.
    EXPECT_EQ(releases.at(0).toObject().value("date").toString(), "2026-01-02");
    EXPECT_EQ(releases.at(1).toObject().value("date").toString(), "2026-01-02");
    EXPECT_EQ(releases.at(0).toObject().value("rollout").toObject().value("start").toString(), "2026-01-02T12:00:00Z");

    // A value that is no time is refused, not replaced by the clock's.
    const RunResult bad = run({"-publish", kilde + "/kilde.json", scratch.filePath("site-c")}, {},
                              {{"SOURCE_DATE_EPOCH", "i går"}});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.out.startsWith("FEJL: SOURCE_DATE_EPOCH")) << bad.output.toStdString();
    EXPECT_FALSE(QFile::exists(scratch.filePath("site-c")));
}

namespace {

// Sorted listing of every entry below folder, hidden .katalog included, each with its size. Two
// listings differ if any file is added, removed or resized.
QString treeOf(const QString &folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        lines << path.mid(folder.size()) + ' ' + QString::number(QFileInfo(path).size());
    }
    lines.sort();
    return lines.join('\n');
}

} // namespace

TEST_F(SignedPublication, AnEncryptedKeyOpensWithAPassphraseFromAFileOrTheEnvironmentOnly)
{
    const kestu::SigningIdentity developer = TestPki::shared().developer();
    const QString lockedKey = scratch.filePath("låst.key");
    QProcess openssl;
    // openssl encrypts the developer key with a passphrase into låst.key.
    openssl.start("openssl", {"pkey", "-in", developer.key, "-aes256", "-passout", "pass:hemmelig kode", "-out",
                              lockedKey});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    // Confirms the PEM really is in encrypted form before the cases rely on it.
    ASSERT_TRUE(read(lockedKey).contains("ENCRYPTED"));
    const QStringList locked{"-nøgle", lockedKey, "-certifikat", developer.certificate, "-kæde", developer.chain};
    // The file ends in a newline, yet the first run unlocks with it, so the newline is not taken
    // as part of the passphrase.
    write(scratch.filePath("kode"), "hemmelig kode\n");
    write(scratch.filePath("forkert"), "gættet\n");

    releaseFile("Most-1.0.zip", "Most", "dk.quorelmedia.most", "1.0");
    writeSource(R"({"publisher":{"name":"Q"},"apps":[{"id":"most","name":"Kestu Most","bundleID":"dk.quorelmedia.most",
                  "tagline":"x","releases":[{"file":"Most-1.0.zip"}]}]})");
    const RunResult first = run(QStringList{"-publish", kilde + "/kilde.json", site, "-nøglekode",
                                            scratch.filePath("kode")} + locked);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_TRUE(read(site + "/katalog.json.sig").size() > 0);

    // A new release, and every way a run may fail to open the key: the folder stays as it was.
    releaseFile("Most-1.1.zip", "Most", "dk.quorelmedia.most", "1.1");
    writeSource(R"({"publisher":{"name":"Q"},"apps":[{"id":"most","name":"Kestu Most","bundleID":"dk.quorelmedia.most",
                  "tagline":"x","releases":[{"file":"Most-1.0.zip"},{"file":"Most-1.1.zip"}]}]})");
    // Snapshot before the failing runs, which must leave the folder as it is.
    const QString before = treeOf(site);
    const QByteArray catalogBefore = read(site + "/katalog.json");
    struct Case {
        const char *name;
        QStringList arguments;
        QMap<QString, QString> environment;
        QString message;
    };
    const QString lockedMessage = "FEJL: Nøglen i " + lockedKey + " er krypteret. Giv nøglekoden i en fil med "
                                  "-nøglekode <fil> eller i miljøvariablen KESTU_NOEGLEKODE.\n";
    const QString wrongMessage = "FEJL: Nøglekoden åbner ikke nøglen i " + lockedKey + ".\n";
    for (const Case &c : {
             Case{"no pass phrase", {}, {}, lockedMessage},
             Case{"wrong file", {"-nøglekode", scratch.filePath("forkert")}, {}, wrongMessage},
             Case{"wrong variable", {}, {{"KESTU_NOEGLEKODE", "gættet"}}, wrongMessage},
             // The file wins over the variable.
             Case{"wrong file, right variable", {"-nøglekode", scratch.filePath("forkert")},
                  {{"KESTU_NOEGLEKODE", "hemmelig kode"}}, wrongMessage},
             Case{"missing file", {"-nøglekode", scratch.filePath("ingen")}, {}, QString()},
         }) {
        const RunResult r = run(QStringList{"-publish", kilde + "/kilde.json", site} + c.arguments + locked, {},
                                c.environment);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        if (!c.message.isEmpty())
            EXPECT_EQ(r.output, c.message) << c.name;
        else
            EXPECT_TRUE(r.output.startsWith("FEJL: Nøglekoden kan ikke læses: " + scratch.filePath("ingen")))
                << r.output.toStdString();
        // Even the failing runs leave .katalog and every other file exactly as they were.
        EXPECT_EQ(treeOf(site), before) << c.name;
        EXPECT_EQ(read(site + "/katalog.json"), catalogBefore) << c.name;
    }

    // The environment variable alone opens the key.
    const RunResult fromEnvironment = run(QStringList{"-publish", kilde + "/kilde.json", site} + locked, {},
                                          {{"KESTU_NOEGLEKODE", "hemmelig kode"}});
    ASSERT_EQ(fromEnvironment.exitCode, 0) << fromEnvironment.output.toStdString();
    EXPECT_TRUE(read(site + "/katalog.json").contains("most-1.1.zip"));
    // The passphrase never appears in the output.
    EXPECT_FALSE(fromEnvironment.output.contains("hemmelig")) << "never shown";
}
