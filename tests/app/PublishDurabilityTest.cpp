// The order in which a signed publication reaches the disk, read from the system calls
// of the publish command (strace): every file the new catalog names, and both files of
// the new pair, are written and flushed, and their folders synced, before the one
// rename that switches the pair; that rename is synced before success is reported.
#include "publish/CatalogSwitch.h"
#include "support/SystemCallTrace.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace kestu;
using namespace kestu::test;

namespace {

class PublishDurability : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SystemCallTrace::available())
            GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
        TestPki::shared(); // made in the process's temporary folder, before the test's own
        for (const char *folder : {"kilde", "tmp", "home"})
            QDir().mkpath(scratch.filePath(folder));
    }

    QTemporaryDir scratch;
    const QString kilde = scratch.filePath("kilde");
    const QString site = scratch.filePath("site");

    void releaseFile(const QString &fileName, const QString &name, const QString &version)
    {
        const QString content = scratch.filePath("inhold/" + fileName);
        TestBundle(content, {.name = name, .identifier = "dk.quorelmedia." + name.toLower(), .version = version})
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

    QStringList arguments(const QString &source) const
    {
        const SigningIdentity developer = TestPki::shared().developer();
        return {"-sprog", "da", "-publish", kilde + '/' + source, site, "-nøgle", developer.key, "-certifikat",
                developer.certificate, "-kæde", developer.chain};
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", scratch.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", scratch.filePath("home/.config"));
        environment.insert("TMPDIR", scratch.filePath("tmp"));
        environment.insert("KESTU_ANCHORS", TestPki::shared().anchors());
        return environment;
    }
};

TEST_F(PublishDurability, NamedFilesAndTheNewPairAreOnTheDiskBeforeTheOneSwitchAndTheSwitchBeforeSuccess)
{
    releaseFile("Most-1.0.zip", "Most", "1.0");
    releaseFile("Most-1.1.dmg", "Most", "1.1");
    releaseFile("Saft-1.0.zip", "Saft", "1.0");
    QImage artwork(300, 300, QImage::Format_RGB32);
    artwork.fill(Qt::darkCyan);
    ASSERT_TRUE(artwork.save(kilde + "/saft.png"));
    const QByteArray most = R"({"id":"most","name":"Kestu Most","bundleID":"dk.quorelmedia.most","tagline":"x",)";
    writeSource("gammel.json", most + R"("releases":[{"file":"Most-1.0.zip"}]})");
    writeSource("ny.json", most + R"("releases":[{"file":"Most-1.0.zip"},{"file":"Most-1.1.dmg"}]},
        {"id":"saft","name":"Kestu Saft","bundleID":"dk.quorelmedia.saft","tagline":"x","icon":"saft.png",
         "releases":[{"file":"Saft-1.0.zip"}]})");

    // The publication before, then the traced one that replaces it.
    QProcess earlier;
    earlier.setProcessEnvironment(environment());
    earlier.start(KESTU_EXECUTABLE, arguments("gammel.json"));
    ASSERT_TRUE(earlier.waitForFinished(120000));
    ASSERT_EQ(earlier.exitCode(), 0) << earlier.readAll().toStdString();
    const SystemCallTrace trace =
        SystemCallTrace::run(KESTU_EXECUTABLE, arguments("ny.json"), scratch.filePath("trace"), environment());
    ASSERT_EQ(trace.exitCode, 0) << trace.output.toStdString();

    const QString generations = site + '/' + CatalogSwitch::generationsFolder;
    const QString current = QFile::symLinkTarget(generations + '/' + CatalogSwitch::currentLink);
    ASSERT_FALSE(current.isEmpty());

    // One rename switches the pair, and no other rename touches either name.
    const auto switches = [&](const SystemCall &c) {
        return c.renames() && c.text.contains('"' + QString(CatalogSwitch::currentLink) + '"');
    };
    const qsizetype switched = trace.first(switches);
    ASSERT_GE(switched, 0) << "no rename switched the pair";
    EXPECT_EQ(trace.first(switches, switched + 1), -1) << "switched twice";
    EXPECT_EQ(trace.first([](const SystemCall &c) { return c.renames() && c.text.contains("katalog.json"); }), -1)
        << "a public name was renamed over";

    // Both files of the new pair: written, flushed, and their folder synced, before it.
    qsizetype pairFlushed = -1;
    for (const char *name : {"katalog.json", "katalog.json.sig"}) {
        const QString path = current + '/' + name;
        const qsizetype written =
            trace.last([&](const SystemCall &c) { return c.writesData() && c.paths.value(0) == path; }, 0, switched);
        ASSERT_GE(written, 0) << path.toStdString() << " was not seen being written";
        const qsizetype flushed = trace.first(
            [&](const SystemCall &c) { return c.flushes() && c.paths.value(0) == path; }, written + 1, switched);
        ASSERT_GE(flushed, 0) << path.toStdString() << " was not flushed before the switch";
        pairFlushed = std::max(pairFlushed, flushed);
    }
    EXPECT_GE(trace.first([&](const SystemCall &c) { return c.flushesFolder(current); }, pairFlushed + 1, switched), 0)
        << "the new generation's folder was not synced before the switch";
    const qsizetype made = trace.first([&](const SystemCall &c) {
        return c.name.startsWith("mkdir") && c.paths.value(0) == generations
            && c.text.contains('"' + QFileInfo(current).fileName() + '"');
    });
    ASSERT_GE(made, 0);
    EXPECT_GE(trace.first([&](const SystemCall &c) { return c.flushesFolder(generations); }, made + 1, switched), 0)
        << "the new generation's name was not synced before the switch";

    // Every file the new catalog adds: its data flushed before it gets its name, and the
    // folder holding that name synced before the switch.
    for (const QString file : {"downloads/most-1.1.dmg", "downloads/saft-1.0.zip", "icons/saft.png"}) {
        const QString path = site + '/' + file, folder = QFileInfo(path).path();
        const qsizetype named = trace.first([&](const SystemCall &c) {
            // An icon is renamed over its name inside its open folder.
            return (c.renames() || c.name == "linkat")
                   && (c.text.contains('"' + path + '"') || c.text.contains('"' + QFileInfo(path).fileName() + '"'));
        });
        ASSERT_GE(named, 0) << path.toStdString() << " was not seen getting its name";
        EXPECT_GE(trace.last([&](const SystemCall &c) { return c.flushes() && c.paths.value(0).startsWith(folder + '/'); },
                             0, named),
                  0)
            << path.toStdString() << " was named before its data was flushed";
        EXPECT_GE(trace.first([&](const SystemCall &c) { return c.flushesFolder(folder); }, named + 1, switched), 0)
            << folder.toStdString() << " was not synced between " << file.toStdString() << " and the switch";
    }

    // The switch itself on the disk before success is reported; nothing of the new pair
    // written after it.
    const qsizetype synced = trace.first([&](const SystemCall &c) { return c.flushesFolder(generations); }, switched + 1);
    ASSERT_GE(synced, 0) << "the switch was not synced";
    EXPECT_GT(trace.reported(), synced) << "success reported before the switch was on the disk";
    EXPECT_EQ(trace.first([&](const SystemCall &c) { return c.writesData() && c.paths.value(0).startsWith(current + '/'); },
                          switched + 1),
              -1);
}

} // namespace
