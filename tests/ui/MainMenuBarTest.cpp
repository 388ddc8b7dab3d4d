#include "ViewFixture.h"

#include <QKeySequence>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

using namespace kestu;
using namespace kestu::test;

namespace {

class MainMenuBarTest : public ViewFixture {};

TEST_F(MainMenuBarTest, CommandsAndShortcuts)
{
    AppModel empty(settings(), QUrl::fromLocalFile(s_apps->path() + "/none.json"), QStringList{s_apps->path()}, false);
    m_engine->rootContext()->setContextProperty("emptyModel", &empty);
    QmlWindow &window = show("property bool withUpdates: true\n"
                             "menuBar: MainMenuBar { id: bar; model: withUpdates ? testModel : emptyModel }");
    auto action = [&](int menu, int index, const char *property) {
        return window.evaluate(QString("bar.menus[%1].actionAt(%2).%3").arg(menu).arg(index).arg(property));
    };
    // Kestu Vezuzudi: About, Settings (Ctrl+,), Quit; Arkiv: check (Ctrl+R), update all (Ctrl+U).
    EXPECT_EQ(action(0, 0, "text").toString(), "Om Kestu Vezuzudi");
    EXPECT_EQ(action(0, 2, "shortcut").toString(), "Ctrl+,");
    EXPECT_EQ(action(1, 0, "shortcut").toString(), "Ctrl+R");
    EXPECT_EQ(action(1, 1, "shortcut").toString(), "Ctrl+U");
    EXPECT_TRUE(action(1, 1, "enabled").toBool());

    window.evaluate("withUpdates = false");
    EXPECT_FALSE(action(1, 1, "enabled").toBool());

    window.evaluate("bar.menus[0].actionAt(2).trigger()");
    EXPECT_TRUE(empty.showsSettings());
    // Before the model it shows goes.
    m_window.reset();
}

// Each command shows its shortcut beside it, as the desktop writes it.
TEST_F(MainMenuBarTest, CommandsShowTheirShortcuts)
{
    QmlWindow &window = show("menuBar: MainMenuBar { id: bar; model: testModel }");
    struct Case {
        int menu;
        int index;
        const char *shortcut;
    };
    // Quit is the platform's own key: Ctrl+Q on the desktops, none offscreen.
    const QByteArray quit = QKeySequence(QKeySequence::Quit).toString(QKeySequence::NativeText).toUtf8();
    for (const Case &c : {Case{0, 0, ""}, Case{0, 2, "Ctrl+,"}, Case{0, 4, quit.constData()}, Case{1, 0, "Ctrl+R"},
                          Case{1, 1, "Ctrl+U"}, Case{1, 3, "Ctrl+W"}}) {
        window.evaluate(QString("bar.menus[%1].open()").arg(c.menu));
        QCoreApplication::processEvents();
        auto *command = window.evaluate(QString("bar.menus[%1].itemAt(%2)").arg(c.menu).arg(c.index)).value<QQuickItem *>();
        ASSERT_NE(command, nullptr) << c.menu << " " << c.index;
        QQuickItem *keys = findUnder(command, "shortcutText");
        ASSERT_NE(keys, nullptr) << c.menu << " " << c.index;
        EXPECT_EQ(keys->property("text").toString(), c.shortcut) << c.menu << " " << c.index;
        // Beside the command's title, inside the menu.
        EXPECT_LE(keys->property("implicitWidth").toReal(), command->width());
        window.evaluate(QString("bar.menus[%1].close()").arg(c.menu));
        QCoreApplication::processEvents();
    }
    m_window.reset();
}

// A menu opened by its Alt key has its first command marked, and Return chooses it; a
// menu closed with Escape opens again with one click on its title.
TEST_F(MainMenuBarTest, TheKeyboardAndTheMouseAgreeOnTheMenus)
{
    // Return on the focused command, as the root view has it.
    QmlWindow &window = show("menuBar: MainMenuBar { id: bar; model: testModel }\nReturnPressesButtons {}");
    QQuickWindow *shown = window.window();
    auto *arkiv = window.evaluate("bar.menus[1]").value<QObject *>();
    ASSERT_NE(arkiv, nullptr);
    QTest::keyClick(shown, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arkiv->property("opened").toBool(); }, 3000)) << "Alt+A opened nothing";
    EXPECT_EQ(arkiv->property("currentIndex").toInt(), 0);
    QSignalSpy checking(&model(), &AppModel::isCheckingChanged);
    QTest::keyClick(shown, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !checking.isEmpty(); }, 3000)) << "Return chose nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !arkiv->property("visible").toBool(); }, 3000));

    auto *title = window.evaluate("bar.itemAt(1)").value<QQuickItem *>();
    ASSERT_NE(title, nullptr);
    const QPoint centre = title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(shown, Qt::LeftButton, {}, centre);
        ASSERT_TRUE(QTest::qWaitFor([&] { return arkiv->property("opened").toBool(); }, 3000))
            << "a click on the title opened nothing, round " << round;
        QTest::keyClick(shown, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !arkiv->property("visible").toBool(); }, 3000));
    }
    m_window.reset();
}

} // namespace
