// The built program's self-test against nginx serving a publication over HTTPS, and
// against the same publication as a local file.
#include "support/Nginx.h"
#include "support/PublishedSite.h"
#include "support/TestPki.h"
#include "support/TestTls.h"
#include "support/UsersOwnData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <openssl/pem.h>

#include <unistd.h>

using namespace kestu::test;

namespace {

// status is the program's exit code and output its standard output; standard error is not kept.
struct Outcome {
    int status;
    QString output;
};

class SelfTestEndToEnd : public ::testing::Test {
protected:
    // The catalog lists three apps: one with a single padded release, one with two releases and
    // one with none.
    void SetUp() override
    {
        // A release of some megabytes, so that its download reports progress on the way.
        FixtureRelease large{"1.0"};
        large.padding = 4 * 1024 * 1024;
        site.addApp("most", "Most", {large});
        site.addApp("pære", "Kestu Pære", {{"2.0"}, {"2.1"}});
        site.addApp("snart", "Snart", {});
        site.write();
    }

    // Home, the XDG folders and temporary files all point into scratch, so the run leaves the
    // user's own folders alone; SSL_CERT_FILE and KESTU_ANCHORS make it trust the test authority,
    // and no_proxy keeps loopback traffic away from any proxy.
    Outcome selfTest(const QString &address)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", scratch.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
        environment.insert("XDG_CACHE_HOME", scratch.filePath("cache"));
        environment.insert("XDG_STATE_HOME", scratch.filePath("state"));
        environment.insert("XDG_DATA_HOME", scratch.filePath("data"));
        environment.insert("TMPDIR", scratch.path());
        environment.insert("SSL_CERT_FILE", authority.certificateFile());
        environment.insert("KESTU_ANCHORS", TestPki::shared().anchors());
        environment.insert("no_proxy", "127.0.0.1,localhost");
        environment.insert("NO_PROXY", "127.0.0.1,localhost");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(KESTU_EXECUTABLE, {"-selftest-ui", address, scratch.filePath("Programmer"), "-sprog", "da"});
        // Waits up to five minutes; the exit code is read even if the wait ran out.
        EXPECT_TRUE(process.waitForFinished(300000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    }

    TrustedCertificateAuthority authority;
    PublishedSite site;
    QTemporaryDir scratch;
};

TEST_F(SelfTestEndToEnd, PassesOverHttpsFromNginx)
{
    // Serves the published folder over HTTPS with a certificate from the test authority.
    Nginx nginx(site.folder(), authority);
    const Outcome outcome = selfTest(nginx.address());
    EXPECT_EQ(outcome.status, 0) << outcome.output.toStdString();
    EXPECT_TRUE(outcome.output.endsWith("Alt bestået.\n")) << outcome.output.toStdString();
    EXPECT_TRUE(outcome.output.contains("OK    listen hentet: 3 apps\n"));
    EXPECT_TRUE(outcome.output.contains("OK    hentningen meldte fremdrift undervejs ("));
    EXPECT_TRUE(outcome.output.contains("OK    filen var væk fra serveren, listen hentet igen: "));
    EXPECT_FALSE(outcome.output.contains("FEJL"));
}

TEST_F(SelfTestEndToEnd, PassesFromALocalCatalogWithoutTheNetworkChecks)
{
    // A local catalog path gives no network checks, so the progress and vanished-file lines must
    // not appear.
    const Outcome outcome = selfTest(site.folder() + "/katalog.json");
    EXPECT_EQ(outcome.status, 0) << outcome.output.toStdString();
    EXPECT_TRUE(outcome.output.endsWith("Alt bestået.\n"));
    EXPECT_FALSE(outcome.output.contains("fremdrift"));
    EXPECT_FALSE(outcome.output.contains("væk fra serveren"));
    EXPECT_TRUE(outcome.output.contains("OK    2 apps kan installeres, 0 ligger allerede i mappen\n"));
    EXPECT_TRUE(outcome.output.contains("OK    Opdater alle: 2 af 2 hentet på én gang og opdateret\n"));
    EXPECT_TRUE(outcome.output.contains("OK    forkert kontrolsum: afvist, og intet lagt i mappen\n"));
}

TEST_F(SelfTestEndToEnd, AnotherTeamsReleaseFails)
{
    // The added app's release must be reported as a failure, making the exit status 1 rather than
    // 0.
    site.addApp("fremmed", "Fremmed", {{"1.0", {}, "1", true}});
    site.write();
    const Outcome outcome = selfTest(site.folder() + "/katalog.json");
    EXPECT_EQ(outcome.status, 1) << outcome.output.toStdString();
    EXPECT_TRUE(outcome.output.contains(
        "FEJL  Fremmed 1.0: installeret, signaturen hel — Appen er ikke signeret af QuorelApps og notariseret. "
        "Den er ikke installeret.\n"))
        << outcome.output.toStdString();
    // The closing summary line ends with the failure count.
    EXPECT_TRUE(outcome.output.endsWith(" fejl.\n"));
}

// The self-test installs into its own folder only: the user's kept versions, partial
// downloads, catalog cache, validators and serials are as they were, and none of its
// updates kept a copy of its fakes.
TEST_F(SelfTestEndToEnd, LeavesTheUsersCacheAndKeptVersionsAsTheyWere)
{
    // Snapshots the user's cache and data folders so that the run can be shown to leave them
    // unchanged.
    const UsersOwnData users(scratch.filePath("cache"), scratch.filePath("data"));
    const QStringList before = users.print();
    Nginx nginx(site.folder(), authority);
    const Outcome outcome = selfTest(nginx.address());
    EXPECT_EQ(outcome.status, 0) << outcome.output.toStdString();
    EXPECT_EQ(users.print(), before);
    // TMPDIR is the scratch root, so any leftover kestulauncher-model-* entry from the self-test's
    // own cache would appear there.
    EXPECT_TRUE(QDir(scratch.path()).entryList({"kestulauncher-model-*"}, QDir::AllEntries | QDir::Hidden).isEmpty())
        << "its own cache goes with it";
}

TEST_F(SelfTestEndToEnd, UnusableAddress)
{
    // An ftp address is refused before any check runs: exit status 2 and exactly one line of
    // output.
    const Outcome outcome = selfTest("ftp://quorel.example/k.json");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.output, "FEJL: adressen kan ikke bruges\n");
}

} // namespace
