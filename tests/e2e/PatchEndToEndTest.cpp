// The built program publishes two versions with a patch between them, and its
// self-test updates the older one by that patch from nginx; nginx's own log says
// which bytes went out.
#include "support/Eventually.h"
#include "support/Nginx.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace kestu::test;

namespace {

class PatchEndToEnd : public ::testing::Test {
protected:
    QProcessEnvironment environment() const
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
        return environment;
    }

    QString run(const QStringList &arguments, int expected = 0)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(KESTU_EXECUTABLE, arguments);
        EXPECT_TRUE(process.waitForFinished(300000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), expected) << output.toStdString()
                                                << process.readAllStandardError().toStdString();
        return output;
    }

    // A release of Foto: two megabytes of pictures that stay, and a text that changes.
    void releaseFile(const QString &version)
    {
        QByteArray pictures(2 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(pictures.data()), pictures.size() / 4);
        QTemporaryDir content;
        BundleShape shape;
        shape.name = "Foto";
        shape.identifier = "dk.quorelmedia.foto";
        shape.version = version;
        shape.files = {{"Contents/Resources/billeder.bin", pictures},
                       {"Contents/Resources/nyt.txt", "Version " + version.toUtf8() + "\n"}};
        TestBundle bundle(content.path(), shape);
        bundle.release();
        makeZip(content.path(), source() + "/Foto-" + version + ".zip");
    }

    // Publishes Foto in these versions, the last the newest, and runs the self-test on the
    // catalog as a local file; its output.
    QString selfTestOver(const QStringList &versions)
    {
        QDir().mkpath(source());
        QStringList releases;
        for (const QString &version : versions) {
            releaseFile(version);
            releases.append(QString(R"({"file":"Foto-%1.zip"})").arg(version));
        }
        QFile document(source() + "/kilde.json");
        EXPECT_TRUE(document.open(QIODevice::WriteOnly));
        document.write(QString(R"({"publisher":{"name":"Quorel Media"},"apps":[{"id":"foto","name":"Kestu Foto",)"
                               R"("bundleID":"dk.quorelmedia.foto","tagline":"Billeder","releases":[%1]}]})")
                           .arg(releases.join(','))
                           .toUtf8());
        document.close();
        run({"-publish", source() + "/kilde.json", site()});
        return run({"-selftest-ui", site() + "/katalog.json", scratch.filePath("Programmer"), "-sprog", "da"});
    }

    QString source() const { return scratch.filePath("kilde"); }
    QString site() const { return scratch.filePath("site"); }

    TrustedCertificateAuthority authority;
    QTemporaryDir scratch;
};

TEST_F(PatchEndToEnd, PublishesAPatchAndUpdatesByItFetchingOnlyThePatch)
{
    QDir().mkpath(source());
    releaseFile("1.0");
    releaseFile("1.1");
    QFile document(source() + "/kilde.json");
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.write(R"({"publisher":{"name":"Quorel Media"},"apps":[{"id":"foto","name":"Kestu Foto",)"
                   R"("bundleID":"dk.quorelmedia.foto","tagline":"Billeder",)"
                   R"("releases":[{"file":"Foto-1.0.zip"},{"file":"Foto-1.1.zip"}]}]})");
    document.close();

    const QString published = run({"-publish", source() + "/kilde.json", site()});
    // The patch lines go to standard error; the catalog lists the patch.
    QFile catalog(site() + "/katalog.json");
    ASSERT_TRUE(catalog.open(QIODevice::ReadOnly));
    EXPECT_TRUE(catalog.readAll().contains("foto-1.0-til-1.1.delta")) << published.toStdString();
    const QString patch = site() + "/downloads/foto-1.0-til-1.1.delta";
    const qint64 full = QFileInfo(site() + "/downloads/foto-1.1.zip").size();
    ASSERT_TRUE(QFileInfo::exists(patch));

    Nginx nginx(site(), authority);
    const QString output = run({"-selftest-ui", nginx.address(), scratch.filePath("Programmer"), "-sprog", "da"});
    EXPECT_TRUE(output.contains("OK    Kestu Foto 1.0 → 1.1 opdateret med rettelse")) << output.toStdString();
    EXPECT_TRUE(output.endsWith("Alt bestået.\n")) << output.toStdString();

    // What nginx sent for the patch: all of it, once, and a sliver of the release.
    // nginx logs an answer once it is sent, which may lag the program's exit a little.
    const QString patchPath = "/kestu/downloads/foto-1.0-til-1.1.delta";
    QList<Nginx::Answer> answers;
    eventually([&] {
        answers = nginx.answers();
        return std::any_of(answers.begin(), answers.end(), [&](const auto &a) { return a.path == patchPath; });
    });
    qint64 patchBytes = 0;
    int patchRequests = 0;
    for (const Nginx::Answer &answer : answers) {
        if (answer.path == patchPath) {
            ++patchRequests;
            EXPECT_EQ(answer.status, 200);
            patchBytes += answer.bodyBytesSent;
        }
    }
    EXPECT_EQ(patchRequests, 1);
    EXPECT_EQ(patchBytes, QFileInfo(patch).size());
    EXPECT_LT(patchBytes * 100, full) << "under 1 % of the release file";
}

// The newest release's patch from a pre-release: the self-test installs no pre-release
// with pre-releases off, so it takes a patch from a full release when there is one, and
// otherwise says why it tries none.
TEST_F(PatchEndToEnd, ASelfTestNeverStartsAPatchFromAPreReleaseItWouldNotInstall)
{
    const QString output = selfTestOver({"0.9", "1.0-beta1", "1.0"});
    EXPECT_TRUE(output.contains("OK    Kestu Foto 0.9 → 1.0 opdateret med rettelse")) << output.toStdString();
    EXPECT_TRUE(output.endsWith("Alt bestået.\n")) << output.toStdString();
}

TEST_F(PatchEndToEnd, ASelfTestWhosePatchesAllStartFromAPreReleaseSaysWhyItTriesNone)
{
    const QString output = selfTestOver({"1.0-beta1", "1.0"});
    EXPECT_TRUE(output.contains(
        "OK    Kestu Foto 1.0-beta1 → 1.0: rettelsen prøves ikke, for 1.0-beta1 er en forhåndsudgivelse\n"))
        << output.toStdString();
    EXPECT_TRUE(output.endsWith("Alt bestået.\n")) << output.toStdString();
}

} // namespace
