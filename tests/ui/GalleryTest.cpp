// Renders every piece of the style in both appearances into PNG files beside the test
// (gallery-light.png, gallery-dark.png), to be looked at; checks what a picture shows.
#include "ui/IconImageProvider.h"
#include "ui/IconStore.h"
#include "model/Language.h"
#include "TestEntries.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace kestu;
using namespace kestu::test;

namespace {

TEST(StyleGallery, RendersInBothAppearances)
{
    Language::apply({QStringLiteral("da")});
    QTemporaryDir cache;
    IconStore store(cache.path());
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor("#e0a030"));
    picture.save(cache.filePath("picture.png"));
    Catalog catalog;
    CatalogApp app;
    app.id = "picture";
    catalog.apps.append(app);
    store.load(catalog, QUrl("https://127.0.0.1/katalog.json"), {});

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(IconStore::providerName, new IconImageProvider(store));
    engine.rootContext()->setContextProperty("iconStore", &store);
    engine.rootContext()->setContextProperty(
        "entries", QVariantList{QVariant::fromValue(vuzoEntry({{"1.0"}})), QVariant::fromValue(vuzoEntry({}, {}, true)),
                                QVariant::fromValue(vuzoEntry({{"1.0"}}, "1.0")), QVariant::fromValue(vuzoEntry({{"1.1"}}, "1.0")),
                                QVariant::fromValue(vuzoEntry({{"2.0", "15"}}))});
    QQmlComponent component(&engine, QUrl::fromLocalFile(KESTU_GALLERY_QML));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    window->show();
    // The pictures are read off the main thread; the gallery shows them once they came.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto items = window->contentItem()->findChildren<QQuickItem *>();
        return std::none_of(items.begin(), items.end(), [](const QQuickItem *item) {
            return item->inherits("QQuickImage") && item->property("status").toInt() == 2; // Image.Loading
        });
    }));

    const auto setAppearance = [&](const QString &appearance) {
        QQmlExpression(engine.contextForObject(window.get()), window.get(),
                       QStringLiteral("Colors.appearance = '%1'").arg(appearance))
            .evaluate();
    };
    for (const QString appearance : {"light", "dark"}) {
        setAppearance(appearance);
        const QImage image = window->grabWindow();
        ASSERT_EQ(image.size(), QSize(760, 560) * window->devicePixelRatio());
        EXPECT_EQ(image.pixelColor(2, 2), QColor(appearance == u"dark" ? "#1e1e1e" : "#ececec"));
        const QString file = QStringLiteral(KESTU_GALLERY_OUTPUT "/gallery-%1.png").arg(appearance);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }
    setAppearance(QStringLiteral("system"));
}

} // namespace
