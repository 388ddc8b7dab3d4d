// The main window's first frame on a catalog like the demo's, against a bare Qt Quick
// window with one rectangle; both offscreen, each with a fresh QML engine, from making
// the engine to the rendered frame in hand. Goal: at most 1.5 times the bare window.
#include "ui/IconImageProvider.h"
#include "ui/IconStore.h"
#include "model/AppListModel.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "desktop/Defaults.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

using namespace kestu;

namespace {

const QString suite = QStringLiteral("dk.quorelmedia.kestulauncher.benchmark");

// Six apps as in the demo: two updates, two up to date, one to install, one coming soon.
Catalog demoCatalog()
{
    Catalog catalog;
    catalog.publisher.name = "Quorel Media";
    catalog.publisher.website = "https://quorel.example/";
    const QList<std::pair<QString, QString>> apps{{"noter", "Hurtige noter"},   {"foto", "Billeder i orden"},
                                                  {"kalender", "Dage og aftaler"}, {"tegn", "Tegn og mal"},
                                                  {"lyd", "Optag og lyt"},        {"vejr", "Vejret lige nu"}};
    for (const auto &[id, tagline] : apps) {
        CatalogApp app;
        app.id = id;
        app.name = "Kestu " + id.left(1).toUpper() + id.mid(1);
        app.bundleID = "dk.quorelmedia." + id;
        app.tagline = LocalizedText({{"da", tagline}});
        if (id != "tegn") {
            Release release;
            release.version = "1.1";
            release.file = "downloads/" + id + "-1.1.dmg";
            release.size = 1500000;
            release.sha256 = QString(64, u'a');
            release.date = "2026-01-15";
            app.releases.append(release);
        }
        catalog.apps.append(app);
    }
    return catalog;
}

void place(const QString &folder, const QString &name, const QString &bundleID, const QString &version)
{
    const QString contents = folder + u'/' + name + ".app/Contents";
    QDir().mkpath(contents);
    QFile info(contents + "/Info.plist");
    info.open(QIODevice::WriteOnly);
    info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>" + bundleID.toUtf8() + "</string>"
               "<key>CFBundleShortVersionString</key><string>" + version.toUtf8() + "</string>"
               "<key>CFBundleVersion</key><string>1</string></dict></plist>");
}

// Makes the view from QML text, shows it and takes its first frame: in a fresh engine
// each time (cold: the modules' types are loaded too), or in one engine kept between
// windows (warm: only the window's own items are made).
void firstFrame(benchmark::State &state, const QByteArray &qml, const QVariantMap &properties, IconStore *icons,
                bool warm)
{
    std::unique_ptr<QQmlEngine> kept;
    const auto makeEngine = [&] {
        auto engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        if (icons)
            engine->addImageProvider(IconStore::providerName, new IconImageProvider(*icons));
        return engine;
    };
    if (warm)
        kept = makeEngine();
    for (auto _ : state) {
        std::unique_ptr<QQmlEngine> fresh = warm ? nullptr : makeEngine();
        QQmlEngine &engine = warm ? *kept : *fresh;
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/bench/View.qml")));
        QQuickWindow window;
        window.resize(1180, 780);
        std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        if (!item) {
            state.SkipWithError(component.errorString().toUtf8().constData());
            return;
        }
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1180, 780));
        window.show();
        const QImage frame = window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_BareWindow(benchmark::State &state)
{
    firstFrame(state, "import QtQuick\nRectangle { color: \"#1e1e1e\" }", {}, nullptr, state.range(0));
}
BENCHMARK(BM_BareWindow)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MainWindow(benchmark::State &state)
{
    QTemporaryDir scratch;
    place(scratch.path(), "Kestu Noter", "dk.quorelmedia.noter", "1.0");
    place(scratch.path(), "Kestu Foto", "dk.quorelmedia.foto", "1.0");
    place(scratch.path(), "Kestu Lyd", "dk.quorelmedia.lyd", "1.1");
    place(scratch.path(), "Kestu Kalender", "dk.quorelmedia.kalender", "1.1");
    Defaults::removeSuite(suite);
    Defaults defaults(suite);
    AppSettings settings(defaults);
    AppModel model(settings, QUrl::fromLocalFile(scratch.filePath("katalog.json")), QStringList{scratch.path()},
                   false);
    model.setCatalog(demoCatalog());
    model.rescan();
    IconStore icons(scratch.filePath("Ikoner"));
    firstFrame(state, "import QtQuick\nimport Kestu.Ui\nRootView {}",
               {{"model", QVariant::fromValue(&model)},
                {"settings", QVariant::fromValue(&settings)},
                {"icons", QVariant::fromValue(&icons)}},
               &icons, state.range(0));
    Defaults::removeSuite(suite);
}
BENCHMARK(BM_MainWindow)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
