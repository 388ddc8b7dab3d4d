#include "Snapshots.h"

#include "ui/IconImageProvider.h"
#include "ui/IconStore.h"
#include "SelfTest.h"
#include "TerminationSignals.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogStore.h"
#include "bundle/InstallError.h"
#include "model/AppListModel.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "desktop/Defaults.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QUuid>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kestu::Snapshots {

namespace {

constexpr int settleMilliseconds = 400;

void printLine(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Turns the event loop until the moment passes.
void settle(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(1, deadline.remainingTime())));
}

// A bundle with only an Info.plist, enough for the scan to find the app at `version`
// (its first release's when none is given).
void place(const Catalog &catalog, const QString &folder, const QString &id, const std::optional<QString> &version)
{
    const auto app = std::find_if(catalog.apps.begin(), catalog.apps.end(),
                                  [&](const CatalogApp &candidate) { return candidate.id == id; });
    if (app == catalog.apps.end())
        return;
    const std::optional<Release> first = app->releases.isEmpty() ? std::nullopt : std::optional(app->releases.first());
    const QString shown = version.value_or(first ? first->version : QStringLiteral("1.0"));
    const QString build = first && first->build ? *first->build : QStringLiteral("1");
    const QString contents = folder + u'/' + app->name + QStringLiteral(".app/Contents");
    QDir().mkpath(contents);
    const QVariantMap info{
        {QStringLiteral("CFBundleIdentifier"), app->bundleID},
        {QStringLiteral("CFBundleName"), app->name},
        {QStringLiteral("CFBundleShortVersionString"), shown},
        {QStringLiteral("CFBundleVersion"), build},
    };
    QFile file(contents + QStringLiteral("/Info.plist"));
    if (file.open(QIODevice::WriteOnly))
        file.write(PropertyList::toXml(info));
}

struct Shot {
    QString name;
    QSize size;
    QByteArray view;
};

const QByteArray mainView = R"(
import QtQuick
import Kestu.Ui
RootView {
    required property string appearance
    Component.onCompleted: Colors.appearance = appearance
}
)";

// A sheet's content on the sheet's backdrop.
QByteArray sheetView(const QByteArray &content, const QByteArray &bindings)
{
    return R"(
import QtQuick
import Kestu.Model
import Kestu.Ui
Rectangle {
    id: sheet
    required property string appearance
    required property AppModel model
    required property AppSettings settings
    required property IconStore icons
    color: Colors.window
    Component.onCompleted: Colors.appearance = appearance
    )" + content + R"( {
        anchors.fill: parent
        )" + bindings + R"(
    }
})";
}

class Renderer {
public:
    Renderer(AppModel &model, AppSettings &settings, IconStore &icons, QString appearance)
        : m_model(model), m_settings(settings), m_icons(icons), m_appearance(std::move(appearance))
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine.addImageProvider(IconStore::providerName, new IconImageProvider(icons));
    }

    // Draws the view at its size after the settle time; false when no picture came.
    bool render(const Shot &shot, const QString &file)
    {
        QQmlComponent component(&m_engine);
        component.setData(shot.view, QUrl(QStringLiteral("qrc:/snapshots/") + shot.name + QStringLiteral(".qml")));
        QQuickWindow window;
        window.setFlag(Qt::FramelessWindowHint);
        window.resize(shot.size);
        const QVariantMap properties{
            {QStringLiteral("appearance"), m_appearance},
            {QStringLiteral("model"), QVariant::fromValue(&m_model)},
            {QStringLiteral("settings"), QVariant::fromValue(&m_settings)},
            {QStringLiteral("icons"), QVariant::fromValue(&m_icons)},
        };
        std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        if (!item) {
            std::fprintf(stderr, "%s\n", component.errorString().toUtf8().constData());
            return false;
        }
        item->setParentItem(window.contentItem());
        item->setSize(shot.size);
        window.show();
        settle(settleMilliseconds);
        const QImage image = window.grabWindow();
        if (image.isNull())
            return false;
        image.save(file, "PNG");
        printLine(file);
        root.reset();
        return true;
    }

private:
    AppModel &m_model;
    AppSettings &m_settings;
    IconStore &m_icons;
    QString m_appearance;
    QQmlEngine m_engine;
};

} // namespace

void prepare()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

void run(const QString &directory, const QStringList &arguments)
{
    const bool light = arguments.contains(QStringLiteral("-light"));
    const QString suffix = light ? QStringLiteral("-lys") : QString();
    QDir().mkpath(directory);

    // The catalog from "katalog", given on the command line as "-katalog <file>".
    std::optional<Catalog> catalog;
    std::optional<QUrl> address;
    const QString text = Defaults::standard().value(QStringLiteral("katalog")).toString();
    if (!text.isEmpty())
        address = CatalogStore::address(text);
    if (address && address->isLocalFile()) {
        QFile file(address->toLocalFile());
        if (file.open(QIODevice::ReadOnly)) {
            auto decoded = Catalog::decode(file.readAll());
            if (decoded)
                catalog = std::move(*decoded);
        }
    }
    if (!catalog) {
        printLine(QStringLiteral("FEJL: -katalog <katalog.json> mangler eller kan ikke læses"));
        std::exit(1);
    }

    const QString work = QDir::temp().filePath(QStringLiteral("kestulauncher-billeder-")
                                               + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString applications = work + QStringLiteral("/Programmer");
    QDir().mkpath(applications);
    place(*catalog, applications, Roles::installedA, std::nullopt);
    place(*catalog, applications, Roles::installedB, QStringLiteral("0.3"));
    place(*catalog, applications, Roles::installedC, std::nullopt);
    place(*catalog, applications, Roles::installedD, QStringLiteral("1.0"));

    {
        Defaults defaults(suite);
        AppSettings settings(defaults);
        settings.setLayout(Layout::grid);
        settings.setSort(SortOrder::family);

        AppModel model(settings, *address, QStringList{applications}, false);
        model.setCatalog(*catalog);
        model.setLastChecked(model.now().addSecs(-180));
        model.rescan();

        // The icons come from the catalog's files and are cached inside the work folder.
        IconStore icons(work + QStringLiteral("/Ikoner"));
        icons.load(model.catalog(), *address, model.installed());
        model.apps()->setIconSource([&icons](const QString &id) { return icons.source(id); });
        QObject::connect(&icons, &IconStore::imagesChanged, model.apps(), &AppListModel::iconsChanged);
        QDeadlineTimer iconsDeadline(5000);
        while (icons.pending() > 0 && !iconsDeadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

        Renderer renderer(model, settings, icons, light ? QStringLiteral("light") : QStringLiteral("dark"));
        const QSize window(1180, 780);
        const auto shoot = [&](const QString &name, const QSize &size, const QByteArray &view) {
            renderer.render({name, size, view}, QDir(directory).filePath(name + suffix + QStringLiteral(".png")));
        };

        shoot(QStringLiteral("1-gitter"), window, mainView);

        const QStringList busy = Roles::busy(model.entries());
        if (busy.size() > 0)
            model.setActivity(busy[0], Activity::downloading(0.42));
        if (busy.size() > 1)
            model.setActivity(busy[1], Activity::verifying());
        shoot(QStringLiteral("2-henter"), window, mainView);

        if (busy.size() > 0)
            model.setActivity(busy[0], Activity::failed(InstallError::wrongPublisher().message()));
        if (busy.size() > 1)
            model.setActivity(busy[1], std::nullopt);
        shoot(QStringLiteral("3-afvist"), window, mainView);

        if (busy.size() > 0)
            model.setActivity(busy[0], std::nullopt);
        settings.setLayout(Layout::table);
        shoot(QStringLiteral("4-tabel"), window, mainView);

        settings.setLayout(Layout::grid);
        model.setFilter(Filter::updates);
        shoot(QStringLiteral("5-opdateringer"), window, mainView);

        model.setFilter(Filter::all);
        if (model.entry(Roles::installedB)) {
            model.setDetail(Roles::installedB);
            shoot(QStringLiteral("6-om-appen"), QSize(520, 600), sheetView("DetailSheet", "model: sheet.model; icons: sheet.icons"));
            model.setDetail(QString());
        }

        shoot(QStringLiteral("7-indstillinger"), QSize(500, 700), sheetView("SettingsSheet", "model: sheet.model; settings: sheet.settings"));

        model.setCatalog(std::nullopt);
        model.setProblem(CatalogError::server(404).message());
        shoot(QStringLiteral("8-ingen-liste"), window, mainView);
    }

    Defaults::removeSuite(suite);
    QDir(work).removeRecursively();
    std::exit(0);
}

void selfTest(const QString &catalog, const QString &directory)
{
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    const int status = SelfTest::run(catalog, directory, out);
    out.flush();
    std::exit(TerminationSignals::finish(status));
}

} // namespace kestu::Snapshots
