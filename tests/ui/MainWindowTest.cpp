#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kestu_UiPlugin)

namespace {

TEST(MainWindow, LoadsAndRenders)
{
    QQmlApplicationEngine engine;
    engine.load(QUrl("qrc:/qt/qml/Kestu/Ui/Main.qml"));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), "Kestu Vezuzudi");
    const QImage image = window->grabWindow();
    EXPECT_EQ(image.size(), window->size() * window->devicePixelRatio());
}

} // namespace
