// The screenshot mode run as the program, with no display: the eight pictures at their
// sizes, their names in both appearances, the clean-up, and the error without a catalog.
#include "modes/SnapshotRoles.h"
#include "support/UsersOwnData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace kestu;

struct Outcome {
    int exitCode = -1;
    QStringList lines;
};

class Snapshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        QDir().mkpath(m_scratch.filePath("tmp"));
        QDir().mkpath(m_scratch.filePath("config"));
        // The demonstration roles: four installed apps, two busy ones.
        QByteArray apps;
        for (const char *id : {"lyd", "noter", "kalender", "foto", "vejr", "tegn"}) {
            if (!apps.isEmpty())
                apps += ',';
            apps += QByteArray(R"({"id":")") + id + R"(","name":"Kestu )" + id + R"(","bundleID":"dk.test.)" + id
                    + R"(","tagline":"Om )" + id + R"(","releases":[{"version":"1.2","file":"downloads/)" + id
                    + R"(.zip","sha256":"00","size":1000,"date":"2026-01-15"}]})";
        }
        QFile catalog(m_scratch.filePath("katalog.json"));
        ASSERT_TRUE(catalog.open(QIODevice::WriteOnly));
        catalog.write(R"({"format":1,"publisher":{"name":"Quorel","website":"https://quorel.example/"},"apps":[)" + apps
                      + "]}");
    }

    Outcome run(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("HOME", m_scratch.path());
        environment.insert("TMPDIR", m_scratch.filePath("tmp"));
        environment.insert("XDG_CONFIG_HOME", m_scratch.filePath("config"));
        environment.insert("XDG_CACHE_HOME", m_scratch.filePath("cache"));
        environment.insert("XDG_STATE_HOME", m_scratch.filePath("state"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProgram(KESTU_EXECUTABLE);
        process.setArguments(arguments);
        process.start();
        EXPECT_TRUE(process.waitForFinished(60000));
        Outcome result{process.exitCode(), {}};
        for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                result.lines.append(QString::fromUtf8(line));
        return result;
    }

    QString output() const { return m_scratch.filePath("billeder/ud"); }

    QTemporaryDir m_scratch;
};

TEST_F(Snapshots, WritesTheEightPicturesInOrderWithoutADisplay)
{
    struct Shot {
        const char *name;
        QSize size;
    };
    const QList<Shot> shots{{"1-gitter", {1180, 780}},        {"2-henter", {1180, 780}},
                            {"3-afvist", {1180, 780}},        {"4-tabel", {1180, 780}},
                            {"5-opdateringer", {1180, 780}},  {"6-om-appen", {520, 600}},
                            {"7-indstillinger", {500, 700}},  {"8-ingen-liste", {1180, 780}}};
    for (const QString suffix : {"", "-lys"}) {
        QStringList arguments{"-snapshots", output(), "-katalog", m_scratch.filePath("katalog.json")};
        if (!suffix.isEmpty())
            arguments.append("-light");
        const Outcome result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.lines.join('\n').toStdString();
        ASSERT_EQ(result.lines.size(), shots.size()) << result.lines.join('\n').toStdString();
        for (qsizetype i = 0; i < shots.size(); ++i) {
            const QString file = output() + u'/' + shots[i].name + suffix + ".png";
            EXPECT_EQ(result.lines[i], file);
            const QImage picture(file);
            EXPECT_EQ(picture.size(), shots[i].size) << file.toStdString();
        }
        // The list area's background tells the appearance.
        const QImage grid(output() + "/8-ingen-liste" + suffix + ".png");
        EXPECT_EQ(grid.pixelColor(600, 200), QColor(suffix.isEmpty() ? "#1e1e1e" : "#ececec"));
    }
    EXPECT_EQ(QDir(output()).entryList(QDir::Files).size(), 16);
    // Nothing left behind: no work folder, no settings suite.
    EXPECT_TRUE(QDir(m_scratch.filePath("tmp")).entryList({"kestulauncher-billeder-*"}, QDir::AllEntries).isEmpty());
    EXPECT_FALSE(QFile::exists(m_scratch.filePath("config/dk.quorelmedia.kestulauncher.billeder.ini")));
}

TEST_F(Snapshots, LeaveTheUsersCacheAndKeptVersionsAsTheyWere)
{
    const kestu::test::UsersOwnData users(m_scratch.filePath("cache"), m_scratch.filePath(".local/share"));
    const QStringList before = users.print();
    const Outcome result = run({"-snapshots", output(), "-katalog", m_scratch.filePath("katalog.json")});
    EXPECT_EQ(result.exitCode, 0) << result.lines.join('\n').toStdString();
    EXPECT_EQ(users.print(), before);
}

TEST_F(Snapshots, WithoutACatalogSaysSoAndFails)
{
    for (const QStringList &extra : {QStringList{}, QStringList{"-katalog", m_scratch.filePath("ingen.json")}}) {
        const Outcome result = run(QStringList{"-snapshots", output()} + extra);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.lines, QStringList{"FEJL: -katalog <katalog.json> mangler eller kan ikke læses"});
        EXPECT_FALSE(QFile::exists(output() + "/1-gitter.png"));
    }
}

// The pictures' busy apps: only what an install or an update could reach, never an app
// that is coming soon (only a pre-release), held back or in need of a newer system.
TEST(SnapshotRoles, BusyAppsAreInstallableOrUpdatable)
{
    struct App {
        const char *id;
        const char *release;
        bool prerelease = false;
        const char *installed = nullptr;
        bool onHold = false;
        const char *minimumSystem = nullptr;
    };
    struct Case {
        const char *title;
        QList<App> apps;
        QStringList busy;
    };
    const QList<Case> cases{
        {"not installed first, then updates",
         {{"lyd", "1.0", false, "1.0"}, {"noter", "1.1", false, "0.3"}, {"tegn", "0.9-beta", true},
          {"vejr", "1.2"}},
         {"vejr", "noter"}},
        {"coming soon, held back and too new are passed over",
         {{"tegn", "0.9-beta", true}, {"kalender", "1.0", false, nullptr, true}, {"foto", "2.1", false, nullptr, false, "99.0"},
          {"vejr", "1.2"}, {"lyd", "1.0"}, {"noter", "1.0"}},
         {"vejr", "lyd"}},
        {"nothing to install or update", {{"tegn", "0.9-beta", true}, {"lyd", "1.0", false, "1.0"}}, {}},
    };
    for (const Case &c : cases) {
        QList<AppEntry> entries;
        for (const App &a : c.apps) {
            CatalogApp app;
            app.id = a.id;
            app.name = a.id;
            app.bundleID = QString("dk.test.") + a.id;
            app.onHold = a.onHold ? std::optional(true) : std::nullopt;
            Release release;
            release.version = a.release;
            release.prerelease = a.prerelease ? std::optional(true) : std::nullopt;
            if (a.minimumSystem)
                release.minimumSystem = QString(a.minimumSystem);
            app.releases.append(release);
            std::optional<InstalledApp> installed;
            if (a.installed)
                installed = InstalledApp{"/Programmer/x.app", app.bundleID, app.name, a.installed, std::nullopt, std::nullopt};
            entries.append(AppEntry(app, installed, false, AppVersion("14.6")));
        }
        EXPECT_EQ(kestu::Snapshots::Roles::busy(entries), c.busy) << c.title;
    }
}

} // namespace
