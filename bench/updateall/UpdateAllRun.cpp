// "Opdater alle" from the call to the last swap, through the real model and its
// operations, for bench/compare.
//
//   updateall_run make FOLDER
//     writes FOLDER/site (katalog.json and 20 apps at 2.0 of 20 MB each, every other one
//     a disk image, the rest ZIP archives, sealed with a PKI made for the run),
//     FOLDER/old (the same apps at 1.0, installed copies) and FOLDER/anchors.pem.
//   updateall_run run FOLDER CATALOG_URL SCRATCH
//     copies FOLDER/old into SCRATCH/Applications, checks the catalog at CATALOG_URL
//     (SSL_CERT_FILE names its server's certificate), then calls updateAll() and waits
//     until every app is at 2.0. Prints "seconds=<wall> cpu=<user+system seconds>".
#include "HeapArenas.h"
#include "bundle/Checksum.h"
#include "install/InstalledApps.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "desktop/Defaults.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <sys/resource.h>

#include <cstdio>

using namespace kestu;
using namespace kestu::test;

namespace {

constexpr int appCount = 20;
constexpr qsizetype appSize = 20 * 1000 * 1000;

QString idOf(int i) { return QStringLiteral("app%1").arg(i, 2, 10, QLatin1Char('0')); }

BundleShape shapeOf(int i, const QString &version)
{
    BundleShape shape;
    shape.name = QStringLiteral("Kestu App %1").arg(i);
    shape.identifier = QStringLiteral("dk.quorelmedia.") + idOf(i);
    shape.version = version;
    return shape;
}

int make(const QString &folder)
{
    const QString site = folder + "/site";
    QDir().mkpath(site + "/downloads");
    QDir().mkpath(folder + "/old");
    Catalog catalog;
    catalog.publisher.name = "Quorel Media";
    catalog.publisher.website = "https://quorel.example/";
    QRandomGenerator generator(20);
    for (int i = 0; i < appCount; ++i) {
        TestBundle(folder + "/old", shapeOf(i, "1.0")).release();

        QTemporaryDir content;
        BundleShape shape = shapeOf(i, "2.0");
        // Several files, as an app has; random, so that nothing packs smaller.
        for (int piece = 0; piece < 4; ++piece) {
            QByteArray data(appSize / 4, Qt::Uninitialized);
            generator.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
            shape.files.insert(QStringLiteral("Contents/Resources/data-%1.bin").arg(piece), data);
        }
        TestBundle(content.path(), shape).release();
        const bool image = i % 2 == 0;
        const QString file = "downloads/" + idOf(i) + "-2.0" + (image ? ".dmg" : ".zip");
        if (image)
            makeDiskImage(content.path(), site + "/" + file);
        else
            makeZip(content.path(), site + "/" + file);

        CatalogApp app;
        app.id = idOf(i);
        app.name = shape.name;
        app.bundleID = shape.identifier;
        Release release;
        release.version = "2.0";
        release.build = "2";
        release.file = file;
        release.size = QFileInfo(site + "/" + file).size();
        release.sha256 = Checksum::sha256(site + "/" + file).value();
        release.date = "2026-12-01";
        app.releases.append(release);
        catalog.apps.append(app);
    }
    QFile out(site + "/katalog.json");
    if (!out.open(QIODevice::WriteOnly) || out.write(catalog.encoded()) < 0)
        return 1;
    QFile::remove(folder + "/anchors.pem");
    return QFile::copy(TestPki::shared().anchors(), folder + "/anchors.pem") ? 0 : 1;
}

// The process's and its ended children's (the disk images' 7zz) processor time.
double cpuSeconds()
{
    double seconds = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        seconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                   + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return seconds;
}

int run(const QString &folder, const QUrl &catalog, const QString &scratch)
{
    // Everything the model keeps goes into the scratch folder.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qputenv(name, (scratch + "/" + name).toLocal8Bit());
    qputenv("KESTU_ANCHORS", (folder + "/anchors.pem").toLocal8Bit());
    const QString apps = scratch + "/Applications";
    QDir().mkpath(apps);
    if (QProcess::execute("cp", {"-a", folder + "/old/.", apps}) != 0)
        return 1;

    Defaults defaults(QStringLiteral("dk.quorelmedia.kestulauncher.updateall"));
    AppSettings settings(defaults);
    settings.setChecksAutomatically(false);
    AppModel model(settings, catalog, QStringList{apps}, false);
    model.setOwnBundle(std::nullopt);
    model.rescan();
    QCoro::waitFor(model.check(true));
    if (model.updates().size() != appCount) {
        std::fprintf(stderr, "%lld updates offered, not %d: %s\n", qlonglong(model.updates().size()), appCount,
                     qPrintable(model.problemText()));
        return 1;
    }

    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    // The timeline on standard error: when each app's download ends and its install ends.
    QObject::connect(&model, &AppModel::activityChanged, &model, [&](const QString &id) {
        const auto activity = model.activity(id);
        const char *what = !activity ? "done" : activity->kind() == Activity::Kind::verifying ? "downloaded" : nullptr;
        if (what)
            std::fprintf(stderr, "%8.3f %s %s\n", double(timer.nsecsElapsed()) / 1e9, qPrintable(id), what);
    });
    model.updateAll();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        for (int i = 0; i < appCount; ++i) {
            if (model.hasTask(idOf(i)))
                return;
        }
        loop.quit();
    });
    poll.start(5);
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;

    int failures = 0;
    for (int i = 0; i < appCount; ++i) {
        const auto entry = model.entry(idOf(i));
        if (!entry || !entry->installed || entry->installed->version != "2.0") {
            const auto activity = model.activity(idOf(i));
            std::fprintf(stderr, "%s was not updated: %s\n", qPrintable(idOf(i)),
                         activity ? qPrintable(activity->message()) : "");
            ++failures;
        }
    }
    std::printf("seconds=%.4f cpu=%.4f\n", seconds, cpu);
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the window's module starts, whose model this is.
    HeapArenas::limitToCores();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == "make")
        return make(arguments[1]);
    if (arguments.size() == 4 && arguments[0] == "run")
        return run(arguments[1], QUrl(arguments[2]), arguments[3]);
    std::fprintf(stderr, "usage: updateall_run make FOLDER | run FOLDER CATALOG_URL SCRATCH\n");
    return 2;
}
