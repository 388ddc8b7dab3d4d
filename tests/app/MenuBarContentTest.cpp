#include "MenuBarContent.h"
#include "ui/LauncherIcon.h"
#include "ui/ViewFixture.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

using namespace kestu;
using namespace kestu::test;

namespace {

using Item = MenuBarContent::Item;

class MenuBarContentTest : public ViewFixture {};

TEST_F(MenuBarContentTest, UpdatesFirstAndBusyOnesDisabled)
{
    MenuBarContent content(model(), settings(), [] {});
    EXPECT_TRUE(content.showsBadge());
    const QList<Item> expected = {{"Opdater Delta til 1.2", true}, {"", true}, {"Søg efter opdateringer", true},
                                  {"", true}, {"Åbn Kestu Vezuzudi", true}, {"Afslut Kestu Vezuzudi", true}};
    EXPECT_EQ(content.items(), expected);

    // Downloading: the item stays but cannot be chosen again.
    model().install(QStringLiteral("delta"));
    ASSERT_TRUE(model().activity(QStringLiteral("delta")).has_value());
    EXPECT_FALSE(content.items().first().enabled);
    model().cancel(QStringLiteral("delta"));
    EXPECT_TRUE(content.items().first().enabled);
}

TEST_F(MenuBarContentTest, WithoutUpdatesTheLineSaysSo)
{
    AppModel empty(settings(), QUrl::fromLocalFile(s_apps->path() + "/none.json"), QStringList{s_apps->path()}, false);
    MenuBarContent content(empty, settings(), [] {});
    EXPECT_FALSE(content.showsBadge());
    ASSERT_FALSE(content.items().isEmpty());
    EXPECT_EQ(content.items().first(), (Item{"Alle apps er opdateret", false}));
}

// The tray shows the launcher's own icon; while there are updates a red dot sits at
// its top right, where the icon itself has a white tile.
TEST_F(MenuBarContentTest, TheIconIsTheLaunchersOwnWithABadgeForUpdates)
{
    MenuBarContent withUpdates(model(), settings(), [] {});
    const QImage badged = withUpdates.picture();
    ASSERT_FALSE(badged.isNull());
    const QColor dot = badged.pixelColor(badged.width() * 0.74, badged.height() * 0.26);
    EXPECT_GT(dot.red(), 200);
    EXPECT_LT(dot.green(), 100);

    AppModel empty(settings(), QUrl::fromLocalFile(s_apps->path() + "/none.json"), QStringList{s_apps->path()}, false);
    MenuBarContent without(empty, settings(), [] {});
    EXPECT_EQ(without.picture(), LauncherIcon::image(badged.width()));
    const QColor tile = without.picture().pixelColor(badged.width() * 0.74, badged.height() * 0.26);
    EXPECT_GT(tile.green(), 200) << "the white tile";
}

TEST_F(MenuBarContentTest, OpenCallsBackAndThereIsNoTrayOffscreen)
{
    int opened = 0;
    MenuBarContent content(model(), settings(), [&] { ++opened; });
    for (QAction *action : content.menu()->actions()) {
        if (action->text() == "Åbn Kestu Vezuzudi")
            action->trigger();
    }
    EXPECT_EQ(opened, 1);
    // No tray offscreen: the icon is not shown whatever the setting says.
    EXPECT_FALSE(content.isShown());
}

// A tray that comes after the launcher (the desktop's panel starts later at login) gets
// the icon, and one that goes away takes it, each said once.
TEST_F(MenuBarContentTest, TheIconFollowsATrayThatComesAndGoes)
{
    settings().setStaysInMenuBar(true);
    bool tray = false;
    MenuBarContent content(model(), settings(), [] {}, [&] { return tray; });
    QList<bool> said;
    QObject::connect(&content, &MenuBarContent::trayAvailableChanged, [&](bool available) { said.append(available); });
    EXPECT_FALSE(content.isTrayAvailable());
    EXPECT_FALSE(content.isShown());
    tray = true;
    content.checkTray();
    content.checkTray();
    EXPECT_TRUE(content.isTrayAvailable());
    EXPECT_TRUE(content.isShown());
    // The setting still decides.
    settings().setStaysInMenuBar(false);
    EXPECT_FALSE(content.isShown());
    settings().setStaysInMenuBar(true);
    tray = false;
    content.checkTray();
    EXPECT_FALSE(content.isTrayAvailable());
    EXPECT_FALSE(content.isShown());
    EXPECT_EQ(said, (QList<bool>{true, false}));
}

// What the tray host reports of a click: the left one opens the window; the menu is the
// icon's context menu, which the host shows where it belongs (a StatusNotifierItem's
// host over D-Bus, an X11 tray beside the icon). The launcher pops up nothing itself:
// under Wayland it cannot know where the pointer is.
TEST_F(MenuBarContentTest, ALeftClickOpensTheWindowAndTheMenuIsTheHostsContextMenu)
{
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        int opens;
    };
    int opened = 0;
    MenuBarContent content(model(), settings(), [&] { ++opened; }, [] { return true; });
    auto *icon = content.findChild<QSystemTrayIcon *>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->contextMenu(), content.menu());
    for (const Case &c : {Case{QSystemTrayIcon::Trigger, 1}, Case{QSystemTrayIcon::DoubleClick, 0},
                          Case{QSystemTrayIcon::MiddleClick, 0}, Case{QSystemTrayIcon::Context, 0}}) {
        opened = 0;
        emit icon->activated(c.reason);
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, c.opens) << "reason " << int(c.reason);
        EXPECT_FALSE(content.menu()->isVisible()) << "reason " << int(c.reason);
    }
}

} // namespace
