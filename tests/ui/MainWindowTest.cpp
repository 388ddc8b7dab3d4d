#include "ui/IconStore.h"
#include "model/AppListModel.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "desktop/Defaults.h"
#include "support/PublishedSite.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kestu_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Kestu_UiPlugin)

using namespace kestu;
using namespace kestu::test;

namespace {

TEST(MainWindow, ShowsTheModelsAppsAndRenders)
{
    PublishedSite site;
    site.addApp("most", "Most", {{"1.0"}});
    site.addApp("vuzo", "Vuzo", {{"2.0"}});
    site.write();
    QTemporaryDir apps;
    Defaults::removeSuite("dk.quorelmedia.kestulauncher.windowtest");
    Defaults defaults("dk.quorelmedia.kestulauncher.windowtest");
    AppSettings settings(defaults);
    AppModel model(settings, site.fileAddress(), QStringList{apps.path()}, false);
    QCoro::waitFor(model.check(true));
    ASSERT_EQ(model.entries().size(), 2) << model.problemText().toStdString();
    IconStore icons(apps.filePath("icons"));

    QQmlApplicationEngine engine;
    engine.setInitialProperties({{"model", QVariant::fromValue(&model)},
                                 {"settings", QVariant::fromValue(&settings)},
                                 {"icons", QVariant::fromValue(&icons)}});
    engine.load(QUrl("qrc:/qt/qml/Kestu/Ui/Main.qml"));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), "Kestu Vezuzudi");
    auto *list = window->findChild<QQuickItem *>("cards");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("count").toInt(), 2);
    const QImage image = window->grabWindow();
    EXPECT_EQ(image.size(), window->size() * window->devicePixelRatio());
    // The appearance setting switches the colours at once.
    settings.setAppearance(Appearance::light);
    EXPECT_EQ(window->color(), QColor("#ececec"));
    settings.setAppearance(Appearance::dark);
    EXPECT_EQ(window->color(), QColor("#1e1e1e"));
    EXPECT_EQ(window->grabWindow().pixelColor(window->width() - 3, window->height() / 2), QColor("#1e1e1e"));
    settings.setAppearance(Appearance::system);
    Defaults::removeSuite("dk.quorelmedia.kestulauncher.windowtest");
}

} // namespace
