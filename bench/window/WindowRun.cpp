// The main window over a status fixture (bench/status/make-fixture.py with --icons):
// the real RootView, offscreen, in one layout. Prints what a user waits for, each from
// the cause to the rendered frame in hand, as wall time and as the main thread's CPU
// time, then the process's peak memory. bench/compare runs it at 6 and at 5,000 apps.
//
// Usage: window_run FOLDER grid|table
// With KESTU_WINDOW_RUN_EACH set, each keystroke's figures go to standard error.
#include "ui/IconImageProvider.h"
#include "ui/IconStore.h"
#include "catalog/Catalog.h"
#include "model/AppListModel.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "desktop/Defaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace kestu;

namespace {

const QString suite = QStringLiteral("dk.quorelmedia.kestulauncher.windowrun");

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Cost {
    double wall = 0;
    double cpu = 0;
};

// From `cause` to the frame that shows its result.
Cost toFrame(QQuickWindow &window, const std::function<void()> &cause)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadMilliseconds();
    cause();
    const QImage frame = window.grabWindow();
    Cost cost{double(wall.nsecsElapsed()) / 1e6, threadMilliseconds() - cpu};
    if (frame.isNull())
        std::fprintf(stderr, "no frame\n");
    return cost;
}

void print(const char *name, const Cost &cost)
{
    std::printf("%s_ms=%.2f %s_cpu_ms=%.2f\n", name, cost.wall, name, cost.cpu);
}

// Lets the engine finish what it does after a frame (icons, deferred deletes).
void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_run FOLDER grid|table\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool table = QByteArray(argv[2]) == "table";

    QFile file(folder + QStringLiteral("/katalog.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no katalog.json in %s\n", argv[1]);
        return 1;
    }
    auto catalog = Catalog::decode(file.readAll());
    file.close();
    if (!catalog) {
        std::fprintf(stderr, "%s\n", catalog.error().message().toUtf8().constData());
        return 1;
    }

    Defaults::removeSuite(suite);
    Defaults defaults(suite);
    AppSettings settings(defaults);
    settings.setLayout(table ? Layout::table : Layout::grid);
    const QUrl address = QUrl::fromLocalFile(file.fileName());
    AppModel model(settings, address, QStringList{folder + QStringLiteral("/home/Applications")}, false);
    model.setCatalog(std::move(*catalog));
    model.rescan();
    QQuickWindow window;
    window.resize(1180, 780);
    IconStore icons(folder + QStringLiteral("/Ikoner"));
    // What the start pays for the icons on the main thread: where each picture is, no decoding.
    print("icons_load", toFrame(window, [&] { icons.load(model.catalog(), address, model.installed()); }));
    model.apps()->setIconSource([&icons](const QString &id) { return icons.source(id); });
    QObject::connect(&icons, &IconStore::imagesChanged, model.apps(), &AppListModel::iconsChanged);
    std::printf("apps=%lld\n", qlonglong(model.apps()->rowCount()));

    // The first frame: a fresh engine, the view made, shown and drawn; with where its
    // time went (types loaded and compiled, items made, layout and drawing).
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> root;
    Cost compiled, made;
    QElapsedTimer phase;
    const auto lap = [&](Cost &into) {
        into = {double(phase.nsecsElapsed()) / 1e6, threadMilliseconds()};
    };
    Cost started;
    const Cost first = toFrame(window, [&] {
        phase.start();
        lap(started);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->addImageProvider(IconStore::providerName, new IconImageProvider(icons));
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Kestu.Ui\nRootView {}", QUrl(QStringLiteral("qrc:/bench/View.qml")));
        lap(compiled);
        root.reset(component.createWithInitialProperties({{"model", QVariant::fromValue(&model)},
                                                          {"settings", QVariant::fromValue(&settings)},
                                                          {"icons", QVariant::fromValue(&icons)}}));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        if (!item) {
            std::fprintf(stderr, "%s\n", component.errorString().toUtf8().constData());
            std::exit(1);
        }
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1180, 780));
        lap(made);
        window.show();
    });
    print("first_frame", first);
    print("first_frame_types", {compiled.wall - started.wall, compiled.cpu - started.cpu});
    print("first_frame_items", {made.wall - compiled.wall, made.cpu - compiled.cpu});
    print("first_frame_drawn", {first.wall - made.wall, first.cpu - (made.cpu - started.cpu)});
    // How many items the frame took, made or not shown.
    const std::function<int(QQuickItem *)> countItems = [&](QQuickItem *item) {
        int count = 1;
        for (QQuickItem *child : item->childItems())
            count += countItems(child);
        return count;
    };
    std::printf("first_frame_item_count=%d\n", countItems(window.contentItem()));
    window.requestActivate();
    QTest::qWaitForWindowActive(&window);
    settle(300);

    // Keystrokes in the search field: typed, then taken back; the slowest counts.
    auto *field = root->findChild<QQuickItem *>(QStringLiteral("searchField"));
    if (!field) {
        std::fprintf(stderr, "no search field\n");
        return 1;
    }
    field->forceActiveFocus();
    Cost slowest, total;
    int strokes = 0;
    const auto stroke = [&](Qt::Key key, char text) {
        double typed = 0;
        const Cost cost = toFrame(window, [&] {
            const double before = threadMilliseconds();
            QTest::keyClick(&window, key, Qt::NoModifier);
            typed = threadMilliseconds() - before;
        });
        if (qEnvironmentVariableIsSet("KESTU_WINDOW_RUN_EACH"))
            std::fprintf(stderr, "stroke %c: %.2f ms, main thread %.2f ms (%.2f ms to the list), %lld rows\n",
                         text ? text : '<', cost.wall, cost.cpu, typed, qlonglong(model.apps()->rowCount()));
        slowest.wall = std::max(slowest.wall, cost.wall);
        slowest.cpu = std::max(slowest.cpu, cost.cpu);
        total.wall += cost.wall;
        total.cpu += cost.cpu;
        ++strokes;
    };
    // KESTU_WINDOW_RUN_REPEAT types the filtering strokes more often, for a profiler.
    const int repeats = std::max(1, qEnvironmentVariableIntValue("KESTU_WINDOW_RUN_REPEAT"));
    for (int round = 0; round < repeats; ++round) {
        for (const auto &[key, text] : {std::pair{Qt::Key_1, '1'}, {Qt::Key_2, '2'}, {Qt::Key_3, '3'}})
            stroke(key, text);
        for (int i = 0; i < 3; ++i)
            stroke(Qt::Key_Backspace, 0);
    }
    for (const auto &[key, text] : {std::pair{Qt::Key_A, 'a'}, {Qt::Key_P, 'p'}})
        stroke(key, text);
    for (int i = 0; i < 2; ++i)
        stroke(Qt::Key_Backspace, 0);
    print("keystroke_slowest", slowest);
    print("keystroke_mean", {total.wall / strokes, total.cpu / strokes});
    std::printf("keystroke_search_left=\"%s\"\n", model.search().toUtf8().constData());
    settle(100);

    print("filter_tab", toFrame(window, [&] { model.setFilter(Filter::installed); }));
    settle(100);
    print("filter_tab_back", toFrame(window, [&] { model.setFilter(Filter::all); }));
    settle(100);
    print("sort", toFrame(window, [&] { settings.setSort(SortOrder::name); }));
    settle(100);

    // One page down in whatever scrolls the list.
    auto *scroller = root->findChild<QQuickItem *>(table ? QStringLiteral("tableScroller") : QStringLiteral("cards"));
    if (scroller) {
        print("scroll_page", toFrame(window, [&] {
                  scroller->setProperty("contentY", scroller->property("contentY").toReal() + scroller->height());
              }));
    }
    settle(100);

    print("layout_switch", toFrame(window, [&] { settings.setLayout(table ? Layout::grid : Layout::table); }));
    settle(300);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_kib=%ld\n", usage.ru_maxrss);
    root.reset();
    engine.reset();
    Defaults::removeSuite(suite);
    return 0;
}
