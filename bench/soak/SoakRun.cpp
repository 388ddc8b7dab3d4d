// A week of the launcher in a few minutes: the main window (offscreen) on a model that
// watches a publication served by nginx over HTTPS, which changes before every check.
// 2,000 checks and 200 installs, updates and uninstalls, interleaved (ten checks, then
// one operation). Prints the resident memory and the open descriptors at the start,
// after every 200 operations (checks and changes together) and at the end:
//   operations=<n> rss_kib=<KiB> fds=<n>
// bench/soak/run builds and runs it; it is a bench, not a test.
#include "HeapArenas.h"
#include "WindowApplication.h"
#include "ui/IconImageProvider.h"
#include "ui/IconStore.h"
#include "catalog/Catalog.h"
#include "bundle/Checksum.h"
#include "model/AppListModel.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "desktop/Defaults.h"
#include "support/Nginx.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"
#include "support/TestServer.h"
#include "support/TestTls.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <memory>

using namespace kestu;
using namespace kestu::test;

namespace {

constexpr int appCount = 5;
constexpr int checks = 2000;
constexpr int changes = 200;
constexpr int reportEvery = 200;

QString idOf(int i) { return QStringLiteral("soak%1").arg(i); }

long residentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// The publication: every app at 1.0 and 2.0, of which the catalog offers up to the
// version the driver picks; each check sees another tagline too.
class Publication {
public:
    explicit Publication(const QString &site) : m_site(site)
    {
        QDir().mkpath(site + "/downloads");
        m_catalog.publisher.name = "Quorel Media";
        m_catalog.publisher.website = "https://quorel.example/";
        for (int i = 0; i < appCount; ++i) {
            CatalogApp app;
            app.id = idOf(i);
            app.name = QStringLiteral("Soak %1").arg(i);
            app.bundleID = "dk.quorelmedia." + app.id;
            for (const QString version : {QStringLiteral("1.0"), QStringLiteral("2.0")}) {
                QTemporaryDir content;
                BundleShape shape;
                shape.name = app.name;
                shape.identifier = app.bundleID;
                shape.version = version;
                TestBundle(content.path(), shape).release();
                const QString file = "downloads/" + app.id + "-" + version + ".zip";
                makeZip(content.path(), site + "/" + file);
                Release release;
                release.version = version;
                release.file = file;
                release.size = QFileInfo(site + "/" + file).size();
                release.sha256 = Checksum::sha256(site + "/" + file).value();
                release.date = "2026-12-01";
                app.releases.append(release);
            }
            m_all.append(app);
            m_newest.append(1);
        }
    }

    void offer(int app, int newest) { m_newest[app] = newest; }

    bool write(int round)
    {
        Catalog catalog = m_catalog;
        for (int i = 0; i < appCount; ++i) {
            CatalogApp app = m_all[i];
            app.releases = app.releases.mid(0, m_newest[i] + 1);
            app.tagline = LocalizedText({{"da", QStringLiteral("Runde %1").arg(round)}});
            catalog.apps.append(app);
        }
        // Written aside and renamed, as a publisher does, so that no check reads half.
        QFile out(m_site + "/katalog.json.new");
        if (!out.open(QIODevice::WriteOnly) || out.write(catalog.encoded()) < 0)
            return false;
        out.close();
        return ::rename(QFile::encodeName(out.fileName()).constData(),
                        QFile::encodeName(m_site + "/katalog.json").constData()) == 0;
    }

private:
    QString m_site;
    Catalog m_catalog;
    QList<CatalogApp> m_all;
    QList<int> m_newest;
};

void waitUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // As the window's module starts.
    HeapArenas::limitToCores();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qputenv(name, scratch.filePath(name).toLocal8Bit());
    QApplication application(argc, argv);
    TestServer::bypassProxies();
    TrustedCertificateAuthority authority;
    const ScopedAnchors anchors(TestPki::shared().anchors());

    Publication publication(scratch.filePath("site"));
    if (!publication.write(0))
        return 1;
    Nginx nginx(scratch.filePath("site"), authority);
    const QString apps = scratch.filePath("Applications");
    QDir().mkpath(apps);

    // As WindowApplication::run makes them, with the catalog served here.
    Defaults defaults(QStringLiteral("dk.quorelmedia.kestulauncher.soak"));
    AppSettings settings(defaults);
    settings.setChecksAutomatically(false);
    AppModel model(settings, QUrl(nginx.address()), QStringList{apps}, true);
    model.setOwnBundle(std::nullopt);
    IconStore icons(scratch.filePath("icons"));
    auto loadIcons = [&] { icons.load(model.catalog(), model.store().address(), model.installed()); };
    QObject::connect(&model, &AppModel::iconsNeedLoading, &icons, loadIcons);
    loadIcons();
    model.apps()->setIconSource([&icons](const QString &id) { return icons.source(id); });
    QObject::connect(&icons, &IconStore::imagesChanged, model.apps(), &AppListModel::iconsChanged);
    QQmlApplicationEngine engine;
    engine.addImageProvider(IconStore::providerName, new IconImageProvider(icons));
    engine.setInitialProperties({
        {QStringLiteral("model"), QVariant::fromValue(&model)},
        {QStringLiteral("settings"), QVariant::fromValue(&settings)},
        {QStringLiteral("icons"), QVariant::fromValue(&icons)},
    });
    engine.load(WindowApplication::mainWindow());
    if (engine.rootObjects().isEmpty())
        return 1;
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first()))
        window->show();

    int operations = 0;
    int failures = 0;
    auto report = [&] {
        std::printf("operations=%d rss_kib=%ld fds=%lld\n", operations, residentKib(),
                    qlonglong(openDescriptors()));
        std::fflush(stdout);
    };
    auto check = [&](int round) {
        if (!publication.write(round)) {
            std::fprintf(stderr, "check %d: the catalog could not be written\n", round);
            ++failures;
        }
        // A check asked for while another runs (the window's first activation starts one)
        // returns at once; this one counts only once none runs.
        waitUntil([&] { return !model.isChecking(); });
        QCoro::waitFor(model.check(true));
        waitUntil([&] { return !model.isChecking(); });
        if (model.problem()) {
            std::fprintf(stderr, "check %d: %s\n", round, qPrintable(model.problemText()));
            ++failures;
        }
        if (++operations % reportEvery == 0)
            report();
    };
    check(0);
    operations = 0;
    report();

    // Each app goes round: installed at 1.0, updated to 2.0, moved to the trash.
    QList<int> stage(appCount, 0);
    for (int change = 0; change < changes; ++change) {
        const int app = change % appCount;
        const QString id = idOf(app);
        // The checks before an update bring it.
        if (stage[app] == 1)
            publication.offer(app, 1);
        for (int i = 0; i < checks / changes; ++i)
            check(change * (checks / changes) + i + 1);
        if (stage[app] == 2) {
            model.uninstall(id);
            publication.offer(app, 0);
        }
        else
            model.install(id);
        waitUntil([&] { return !model.hasTask(id); });
        const auto entry = model.entry(id);
        const bool installed = entry && entry->installed;
        if (installed != (stage[app] != 2) || model.activity(id)) {
            const auto activity = model.activity(id);
            std::fprintf(stderr, "change %d (%s, stage %d): installed %d, %s\n", change, qPrintable(id), stage[app],
                         int(installed), activity ? qPrintable(activity->message()) : "no message");
            ++failures;
        }
        stage[app] = (stage[app] + 1) % 3;
        if (++operations % reportEvery == 0)
            report();
    }
    if (operations % reportEvery != 0)
        report();
    if (failures)
        std::fprintf(stderr, "%d checks or operations failed\n", failures);
    return failures ? 1 : 0;
}
