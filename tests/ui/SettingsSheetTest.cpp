/*
 * Drives the settings sheet as a live QML view through ViewFixture: each test opens the sheet,
 * finds controls by object name, fires their signals or keys, and then checks the settings object,
 * the model and the stored defaults. The fixture swaps the language relauncher for a counter, so a
 * language change can be checked without a restart. It also clears the stored "sprog" key before
 * and after each test, so every case starts from the automatic choice. Some tests rebuild settings
 * and model from an administrator's file, fill the kept-versions store, or serve a
 * NetworkManagerStandIn on a private session bus to drive metered state.
 */
#include "model/Language.h"
#include "ViewFixture.h"
#include "desktop/LoginItem.h"
#include "install/KeptVersions.h"
#include "model/KeptCopies.h"
#include "ui/WindowState.h"
#include "desktop/NetworkState.h"
#include "support/NetworkManagerStandIn.h"
#include "support/SessionBus.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QTest>

using namespace kestu;
using namespace kestu::test;

namespace {

class SettingsSheetView : public ViewFixture {
protected:
    // The relauncher is replaced before any test can pick a language, so a choice only bumps
    // m_relaunches; removing "sprog" makes the language choice open on its automatic entry.
    void SetUp() override
    {
        ViewFixture::SetUp();
        Language::setRelauncher([this](Language::Restart) { ++m_relaunches; });
        Defaults::standard().remove("sprog");
    }
    void TearDown() override
    {
        // An empty function replaces the lambda, which captures this, before the fixture is
        // destroyed; the key is removed again so a value written by one test does not reach the
        // next.
        Language::setRelauncher({});
        Defaults::standard().remove("sprog");
        ViewFixture::TearDown();
    }

    // Shows the sheet, tells the model to show settings and waits for the QML host to report
    // opened. EXPECT is used, not ASSERT, because gtest's ASSERT macros need a void function; a
    // timeout is recorded and the window is still returned.
    QmlWindow &sheet()
    {
        QmlWindow &window = show(settingsSheet());
        model().setShowsSettings(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.evaluate("host.opened").toBool(); }));
        return window;
    }

    // ASSERT is allowed here because the function returns void, but a failure only returns from
    // click; the calling test carries on.
    void click(const char *name)
    {
        auto *control = item(name);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible()) << name;
        // The sheet scrolls: the control may lie out of view, so its action is called.
        QMetaObject::invokeMethod(control, "clicked");
    }

    // Counts relaunch requests since SetUp: 0 is expected for an unchanged or merely shown choice,
    // 1 after picking a new language.
    int m_relaunches = 0;
};

// The header shows the launcher's own icon, drawn from its SVG at twice its size.
TEST_F(SettingsSheetView, TheHeaderShowsTheLaunchersOwnIcon)
{
    sheet();
    auto *icon = item("launcherIcon");
    ASSERT_NE(icon, nullptr);
    // Sizes are read only after the image reports Ready, so the SVG has loaded first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return icon->property("status").toInt() == 1; })) << "Image.Ready";
    EXPECT_EQ(icon->property("source").toUrl(), QUrl("qrc:/kestu/appicon/dk.quorelmedia.kestulauncher.svg"));
    EXPECT_EQ(icon->width(), 52);
    EXPECT_EQ(icon->property("sourceSize").toSize(), QSize(104, 104));
}

// setting is the property name on the settings object and the suffix of the control's object name
// "switch-<setting>"; key is the name under which the defaults store it.
struct SwitchCase {
    const char *setting;
    const char *key;
};

TEST_F(SettingsSheetView, SwitchesWriteTheirSettingsAndStayIndependent)
{
    QmlWindow &window = sheet();
    EXPECT_EQ(window.evaluate("host.width").toInt(), 500);
    EXPECT_EQ(window.evaluate("host.height").toInt(), 700);
    const SwitchCase cases[] = {
        {"checksAutomatically", "tjekAutomatisk"}, {"installsAutomatically", "installerAutomatisk"},
        {"notifies", "givBesked"}, {"includesPrereleases", "betaversioner"}, {"staysInMenuBar", "menulinje"},
    };
    // Each case reads the current value first, so the check holds whatever the starting defaults
    // are; after the loop every switch has been flipped once.
    for (const SwitchCase &c : cases) {
        auto *control = item(QString("switch-") + c.setting);
        ASSERT_NE(control, nullptr) << c.setting;
        const bool before = settings().property(c.setting).toBool();
        EXPECT_EQ(control->property("checked").toBool(), before) << c.setting;
        // toggle() only changes checked; the toggled signal, which the sheet handles to write the
        // setting, is invoked by hand, as a user's click would emit it.
        QMetaObject::invokeMethod(control, "toggle");
        QMetaObject::invokeMethod(control, "toggled");
        // Three places must agree after the flip: the settings object, the key in the defaults
        // store and the switch's own checked state.
        EXPECT_EQ(settings().property(c.setting).toBool(), !before) << c.setting;
        EXPECT_EQ(m_defaults->boolean(c.key), !before) << c.key;
        EXPECT_EQ(control->property("checked").toBool(), !before) << c.setting;
    }
    // Checks off: the other update switches still work.
    EXPECT_FALSE(settings().checksAutomatically());
    // Each switch was flipped once, so checking is now off; the switches that depend on it must
    // still be enabled.
    for (const char *other : {"switch-installsAutomatically", "switch-notifies", "switch-includesPrereleases"})
        EXPECT_TRUE(item(other)->isEnabled()) << other;
}

TEST_F(SettingsSheetView, RefusedLoginItemShowsOff)
{
    // The autostart folder is a file: registering fails.
    const QString autostart = Defaults::configFolder() + "/autostart";
    // Any earlier autostart folder is removed and the config folder made, so that a plain empty
    // file can take the autostart path.
    QDir(autostart).removeRecursively();
    QDir().mkpath(Defaults::configFolder());
    QFile blocker(autostart);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    sheet();
    auto *control = item("switch-startsAtLogin");
    ASSERT_NE(control, nullptr);
    // The switch starts off; after the failed registration both the setting and the checked state
    // must fall back to off rather than show on.
    EXPECT_FALSE(control->property("checked").toBool());
    QMetaObject::invokeMethod(control, "toggle");
    QMetaObject::invokeMethod(control, "toggled");
    EXPECT_FALSE(settings().startsAtLogin());
    EXPECT_FALSE(control->property("checked").toBool());
    // The blocking file is removed so later tests can register normally.
    QFile::remove(autostart);
}

TEST_F(SettingsSheetView, LanguageWritesOnlyWhenChanged)
{
    sheet();
    auto *choice = item("languageChoice");
    ASSERT_NE(choice, nullptr);
    // "auto" is the value at index 0, so activating index 0 below is the same choice.
    EXPECT_EQ(choice->property("currentValue").toString(), "auto");

    // The same choice: nothing stored, no restart.
    QMetaObject::invokeMethod(choice, "activated", Q_ARG(int, 0));
    EXPECT_EQ(m_relaunches, 0);
    EXPECT_FALSE(Defaults::standard().string("sprog").has_value());

    // currentIndex is set first because activated only carries the index; index 2 holds "en", as
    // the stored value below shows.
    choice->setProperty("currentIndex", 2);
    QMetaObject::invokeMethod(choice, "activated", Q_ARG(int, 2));
    EXPECT_EQ(m_relaunches, 1);
    EXPECT_EQ(Defaults::standard().string("sprog"), "en");
    // Flushed: a fresh reader of the file sees it.
    EXPECT_TRUE(QFile::exists(Defaults::standard().fileName()));
    // A separate QSettings reading the INI file shows the value reached disk, not only the
    // in-memory store.
    QSettings file(Defaults::standard().fileName(), QSettings::IniFormat);
    EXPECT_EQ(file.value("sprog").toString(), "en");
}

TEST_F(SettingsSheetView, LanguageShowsTheSavedChoiceWhenTheSheetOpens)
{
    // A nullptr saved value means the key is removed, which must show the automatic entry.
    const struct {
        const char *saved;
        const char *shown;
    } cases[] = {{"da", "Dansk"}, {"en", "English"}, {nullptr, "Følg systemet"}};
    for (const auto &c : cases) {
        if (c.saved)
            Defaults::standard().setValue("sprog", QString::fromLatin1(c.saved));
        else
            Defaults::standard().remove("sprog");
        // The sheet is shown in each round, so every case checks the choice read as it opens;
        // m_relaunches staying 0 shows that showing a stored choice counts as no change.
        sheet();
        auto *choice = item("languageChoice");
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->property("displayText").toString(), QString::fromUtf8(c.shown)) << c.shown;
        EXPECT_EQ(m_relaunches, 0);
    }
}

TEST_F(SettingsSheetView, AppearanceSegmentsAndDoneAndVersion)
{
    QmlWindow &window = sheet();
    EXPECT_EQ(item("versionText")->property("text").toString(), "Kestu Vezuzudi 0.1");
    // Segment 1 gives dark, stored under "udseende"; segment 2 gives light.
    click("appearance-1");
    EXPECT_EQ(settings().appearance(), Appearance::dark);
    EXPECT_EQ(m_defaults->string("udseende"), "dark");
    click("appearance-2");
    EXPECT_EQ(settings().appearance(), Appearance::light);

    // Return is "Færdig".
    QTest::keyClick(window.window(), Qt::Key_Return);
    // The model flag is read at once, while host.opened is polled, since it may follow later.
    EXPECT_FALSE(model().showsSettings());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.evaluate("host.opened").toBool(); }));
}

// A focused switch takes Return as no choice: the sheet's default button, "Færdig",
// closes it, as in a dialog, and no setting changes (Tab, Tab, Return once wiped the
// kept versions).
TEST_F(SettingsSheetView, ReturnOnAFocusedSwitchPressesDoneAndChangesNothing)
{
    for (const char *name : {"switch-notifies", "switch-keepsPrevious"}) {
        // The sheet's QML gets ReturnPressesButtons added and is shown anew for each switch name,
        // so one round's closing does not carry into the next.
        QmlWindow &window = show(settingsSheet() + "\nReturnPressesButtons {}");
        model().setShowsSettings(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.evaluate("host.opened").toBool(); }));
        // Both values are recorded before the key press, so any change by Return shows up for
        // either switch.
        const bool notifies = settings().notifies();
        const bool keeps = settings().keepsPrevious();
        auto *control = item(name);
        ASSERT_NE(control, nullptr);
        // TabFocusReason gives the switch focus as if reached by Tab.
        control->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasActiveFocus()) << name;
        QTest::keyClick(window.window(), Qt::Key_Return);
        EXPECT_EQ(settings().notifies(), notifies) << name;
        EXPECT_EQ(settings().keepsPrevious(), keeps) << name;
        EXPECT_FALSE(model().showsSettings()) << name;
    }
}

// Switching "Behold den tidligere version" off, or "Ryd", removes what is kept only
// after the user says yes, to a question that says what goes, how much room it frees
// and that going back ends; the cancel button is its default. With nothing kept, the
// switch turns off at once.
TEST_F(SettingsSheetView, KeptVersionsGoOnlyAfterTheUserSaysSo)
{
    // ASSERT_NO_FATAL_FAILURE stops the test if the helper hit a fatal assertion.
    ASSERT_NO_FATAL_FAILURE(reopenAsUsersOwn());
    const QString cache = QDir::tempPath() + "/kept-copy";
    // Installs a fresh Delta 0.9 in the cache folder and keeps it in the standard kept-versions
    // root, where keep returning 0 is checked as success; refresh makes the model see it. ASSERTs
    // inside this lambda only return from it.
    auto keepOne = [&] {
        QDir(cache).removeRecursively();
        const QString copy = installOldCopy(cache, "Delta", "dk.quorelmedia.delta", "0.9");
        ASSERT_EQ(KeptVersions(KeptVersions::standardRoot()).keep(copy, "dk.quorelmedia.delta", "0.9", "Delta.app"), 0);
        model().kept().refresh();
        ASSERT_TRUE(model().hasKept());
        ASSERT_EQ(model().keptVersion("delta"), "0.9");
    };
    // act is the object name to trigger, asks the expected question kind and keepsAfter the
    // keepsPrevious value after confirming: clearing keeps it on, the switch turns it off.
    struct Case {
        const char *act;
        Question::Kind asks;
        bool keepsAfter;
    };
    const Case cases[] = {{"clearKeptButton", Question::Kind::clearKept, true},
                          {"switch-keepsPrevious", Question::Kind::stopKeeping, false}};
    // WindowState bound to the model supplies the question's message and whether it destroys data.
    WindowState state;
    state.setModel(&model());
    for (const Case &c : cases) {
        // Every case starts with keeping on and one copy kept, since the first case removes its
        // copy on confirm.
        settings().setKeepsPrevious(true);
        keepOne();
        sheet();
        // The size text is awaited because the question's message includes how much room is freed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model().keptSizeText().isEmpty(); })) << "measured as it shows";
        auto act = [&] {
            auto *control = item(c.act);
            ASSERT_NE(control, nullptr);
            // Switches go through toggle and toggled, buttons through click, which invokes
            // clicked.
            if (QString(c.act).startsWith("switch-")) {
                QMetaObject::invokeMethod(control, "toggle");
                QMetaObject::invokeMethod(control, "toggled");
            } else {
                click(c.act);
            }
        };
        // Each case first refuses and then confirms, so the second act must ask again about the
        // same kept copy.
        for (const bool confirms : {false, true}) {
            act();
            ASSERT_TRUE(model().question().has_value()) << c.act;
            EXPECT_EQ(model().question()->kind(), c.asks) << c.act;
            // While the question is open nothing is removed and keeping stays on.
            EXPECT_TRUE(model().hasKept()) << c.act << ": nothing goes before the answer";
            EXPECT_TRUE(settings().keepsPrevious()) << c.act;
            EXPECT_TRUE(state.questionDestroys()) << c.act;
            const QString message = state.questionMessage();
            EXPECT_TRUE(message.startsWith("Delta 0.9 slettes, og der bliver ")) << message.toStdString();
            EXPECT_TRUE(message.contains(" ledigt.")) << message.toStdString();
            EXPECT_TRUE(message.contains("ikke gå tilbage til dem med »Gå tilbage«")) << message.toStdString();
            if (!confirms) {
                model().dismissQuestion();
                EXPECT_TRUE(model().hasKept()) << c.act;
                EXPECT_TRUE(item("switch-keepsPrevious")->property("checked").toBool()) << "the switch stays on";
                continue;
            }
            model().confirmQuestion();
            // Removal after confirming is polled rather than checked at once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !model().hasKept(); })) << c.act;
            EXPECT_EQ(settings().keepsPrevious(), c.keepsAfter) << c.act;
            EXPECT_EQ(item("switch-keepsPrevious")->property("checked").toBool(), c.keepsAfter) << c.act;
        }
    }
    // Nothing kept (the last case turned keeping off): on, and off again at once, without
    // a question.
    ASSERT_FALSE(settings().keepsPrevious());
    for (const bool on : {true, false}) {
        auto *control = item("switch-keepsPrevious");
        QMetaObject::invokeMethod(control, "toggle");
        QMetaObject::invokeMethod(control, "toggled");
        EXPECT_FALSE(model().question().has_value());
        EXPECT_EQ(settings().keepsPrevious(), on);
    }
    // The cache folder holding the installed copy is removed so later runs start empty.
    QDir(cache).removeRecursively();
}

TEST_F(SettingsSheetView, PublisherAddressCanBeSelected)
{
    sheet();
    auto *address = item("publisherAddress");
    ASSERT_NE(address, nullptr);
    EXPECT_TRUE(address->property("selectByMouse").toBool());
    EXPECT_TRUE(address->property("readOnly").toBool());
    // selectAll reaches selectedText only for a read-only field that still allows selection, which
    // the two checks above confirm.
    QMetaObject::invokeMethod(address, "selectAll");
    EXPECT_TRUE(address->property("selectedText").toString().endsWith("support@quorelmedia.dk"));
}

// The administrator's file sets and locks the catalog address and automatic installs:
// the sheet shows the address, and the switch disabled at the administrator's value with
// a note, whatever the user had chosen; the other switches stay the user's.
TEST_F(SettingsSheetView, WhatTheAdministratorLockedIsShownDisabledWithANote)
{
    // The temporary folder is used as the system config folder for the administrator's file.
    QTemporaryDir system;
    const QByteArray saved = qgetenv("XDG_CONFIG_DIRS");
    // XDG_CONFIG_DIRS is where QSettings on Linux looks for system-wide files, so pointing it at
    // the temporary folder makes the new Defaults read the file written below.
    qputenv("XDG_CONFIG_DIRS", system.path().toLocal8Bit());
    {
        // The inner block closes the QFile on exit, so the contents are on disk before anything
        // reads them.
        QFile file(system.filePath(suite + ".ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nkatalog=https://intern.example/kestu/katalog.json\ninstallerAutomatisk=false\n"
                   "laaste=katalog,installerAutomatisk\n");
    }
    // The user's own value is true and synced, so a switch showing off proves the administrator's
    // value wins.
    m_defaults->setValue("installerAutomatisk", true);
    m_defaults->synchronize();
    // The settings as the next start reads them.
    m_model.reset();
    m_settings.reset();
    m_defaults = std::make_unique<Defaults>(suite);
    m_settings = std::make_unique<AppSettings>(*m_defaults);
    m_model = std::make_unique<AppModel>(*m_settings, s_site->fileAddress(), QStringList{s_apps->path()}, false);
    // The QML context still points at the destroyed objects until both properties are set again.
    m_engine->rootContext()->setContextProperty("testModel", m_model.get());
    m_engine->rootContext()->setContextProperty("testSettings", m_settings.get());
    // The variable is restored once the new objects are built, so other tests see the original
    // system folders.
    qputenv("XDG_CONFIG_DIRS", saved);

    QmlWindow &window = sheet();
    // The picture folder is made first, so the screenshot can be saved.
    QDir().mkpath(KESTU_PICTURES);
    window.grab().save(QStringLiteral(KESTU_PICTURES "/settings-locked.png"));
    auto *installs = item("switch-installsAutomatically");
    ASSERT_NE(installs, nullptr);
    EXPECT_FALSE(installs->isEnabled());
    EXPECT_FALSE(installs->property("checked").toBool()) << "the administrator's value, not the user's";
    const QString note = AppSettings::lockedNote();
    // The note lives in the switch's row, two parents up; exactly one settingNote is expected
    // there.
    QQuickItem *installsRow = installs->parentItem()->parentItem();
    const auto notes = itemsUnder(installsRow, "settingNote");
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.first()->isVisible());
    EXPECT_EQ(notes.first()->property("text").toString(), note);

    auto *address = item("lockedAddressRow");
    ASSERT_NE(address, nullptr);
    EXPECT_TRUE(address->isVisible());
    EXPECT_EQ(address->property("detail").toString(), "https://intern.example/kestu/katalog.json");
    EXPECT_EQ(address->property("note").toString(), note);

    // A switch the administrator left alone is the user's, without a note.
    auto *notifies = item("switch-notifies");
    ASSERT_NE(notifies, nullptr);
    EXPECT_TRUE(notifies->isEnabled());
    // A row the administrator left alone has the same layout: one note, hidden.
    const auto otherNotes = itemsUnder(notifies->parentItem()->parentItem(), "settingNote");
    ASSERT_EQ(otherNotes.size(), 1);
    EXPECT_FALSE(otherNotes.first()->isVisible());

    // Flipped anyway (as assistive technology could): it goes back.
    QMetaObject::invokeMethod(installs, "toggle");
    QMetaObject::invokeMethod(installs, "toggled");
    EXPECT_FALSE(settings().installsAutomatically());
    EXPECT_FALSE(installs->property("checked").toBool());
}

// Without an administrator's file, no address row and no note.
TEST_F(SettingsSheetView, WithoutAPolicyNothingIsLocked)
{
    sheet();
    EXPECT_FALSE(item("lockedAddressRow")->isVisible());
    // Every settingNote on the sheet must be hidden without a policy.
    for (QQuickItem *note : items("settingNote"))
        EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(item("switch-installsAutomatically")->isEnabled());
}

// On a metered connection the row of automatic installs says why they wait, and stops
// saying so once the connection is free.
TEST_F(SettingsSheetView, TheInstallsRowSaysWhyTheyWaitOnAMeteredNetwork)
{
    // The test needs a private D-Bus session, so it is skipped where dbus-daemon is absent.
    if (!SessionBus::isInstalled())
        GTEST_SKIP() << "dbus-daemon is not installed";
    SessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    // The NetworkManagerStandIn starts metered before it serves, so the first state read is
    // metered.
    NetworkManagerStandIn manager(bus.address());
    manager.setMetered(NetworkManagerStandIn::meteredYes);
    ASSERT_TRUE(manager.serve());
    {
        // The inner block ends NetworkState's life before its named connection is closed after the
        // block.
        NetworkState network(QDBusConnection::connectToBus(bus.address(), "sheet-network"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return network.isMetered(); }));
        // Automatic installs are turned on, since the wait reason concerns them.
        settings().setInstallsAutomatically(true);
        model().setNetwork(&network);
        sheet();
        QQuickItem *installsRow = item("switch-installsAutomatically")->parentItem()->parentItem();
        const auto notes = itemsUnder(installsRow, "settingNote");
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes.first()->isVisible());
        EXPECT_EQ(notes.first()->property("text").toString(), model().installsWaitReason());
        EXPECT_FALSE(model().installsWaitReason().isEmpty());
        EXPECT_TRUE(item("switch-installsAutomatically")->isEnabled()) << "the user may still turn it off";

        // The same note item is polled after switching to unmetered, so it must hide in place.
        manager.setMetered(NetworkManagerStandIn::meteredNo);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !notes.first()->isVisible(); }));
        // The network is detached before the block destroys it, so the model is not left pointing
        // at it.
        model().setNetwork(nullptr);
    }
    QDBusConnection::disconnectFromBus("sheet-network");
}

} // namespace
