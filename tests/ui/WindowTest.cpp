// The main window driven offscreen against a model on a published catalog: what the
// list area, the bars, the cards, their action areas and menus and the dialog show.
#include "ui/IconImageProvider.h"
#include "ui/IconStore.h"
#include "model/Language.h"
#include "QmlWindow.h"
#include "model/AppListModel.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "model/Udgiver.h"
#include "desktop/Defaults.h"
#include "desktop/NetworkState.h"
#include "platform/PropertyList.h"
#include "support/Eventually.h"
#include "support/NetworkManagerStandIn.h"
#include "support/SessionBus.h"
#include "support/PublishedSite.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QAccessible>

#include <atomic>
#include <memory>

using namespace kestu;
using namespace kestu::test;

namespace {

// The defaults suite every test reads and writes. SetUp and TearDown both remove it, so no sort
// order, layout or folder choice carries over from one test to the next.
const QString suite = QStringLiteral("dk.quorelmedia.kestulauncher.vinduestest");

// Takes the addresses the desktop would be asked to open, instead of opening them.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    // Besides web and mail, the list holds schemes the publisher link must refuse. A refused
    // address that still reached the desktop is then recorded in `taken` instead of being opened
    // for real, and the test can see it.
    static inline const QStringList schemes{"http", "https", "mailto", "file", "javascript", "smb", "ftp"};
    // QDesktopServices calls the handler's method by name, so the slot below has to keep the name
    // "take". While this object lives, each scheme in the list is routed here.
    OpenedAddresses()
    {
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, this, "take");
    }
    // Unregisters every scheme, so a later test or a later object of this class starts from the
    // desktop's own handlers.
    ~OpenedAddresses() override
    {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every address handed to openUrl since construction, in call order and with duplicates kept.
    // PublisherLinkOpensOnlyWebAndMailAddresses relies on that to count a click and a direct call
    // as two entries.
    QList<QUrl> taken;
public slots:
    void take(const QUrl &url) { taken.append(url); }
};

// An installed copy as the scan sees it: a bundle folder with its Info.plist.
void place(const QString &folder, const QString &name, const QString &bundleID, const QString &version)
{
    // The bundle layout the scan reads: <folder>/<name>.app/Contents/Info.plist. For example,
    // place(apps, "Vuzo", …, "1.0") gives apps/Vuzo.app/Contents/Info.plist.
    const QString contents = folder + u'/' + name + QStringLiteral(".app/Contents");
    // mkpath creates every missing parent, so a deep folder such as the kept-versions path in
    // AKeptVersionIsOffered… needs no preparation.
    QDir().mkpath(contents);
    QFile file(contents + QStringLiteral("/Info.plist"));
    // ASSERT_TRUE in a void function only returns from place(). The calling test goes on, with no
    // bundle written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // WriteOnly truncates the file. Calling place() again for the same bundle therefore replaces
    // its version, which the launcher-bar test uses to go from 0.9 to 1.0, and which the focus
    // test uses to put Lomi back after a removal.
    file.write(PropertyList::toXml(QVariantMap{{"CFBundleIdentifier", bundleID},
                                               {"CFBundleName", name},
                                               {"CFBundleShortVersionString", version},
                                               {"CFBundleVersion", "1"}}));
}

// An item by objectName among the visual descendants (delegates of repeaters and
// views have no QObject parent to find them by).
QQuickItem *descendant(QQuickItem *root, const QString &name)
{
    // Null when a card or window could not be found. The search then returns nothing, so a chained
    // descendant() call fails with the caller's own expectation rather than a crash inside the
    // search.
    if (!root)
        return nullptr;
    // Depth-first, in the order of childItems(). The first match wins, so a name used twice
    // returns the one whose branch comes first.
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        // Searches deeper only after this child's own name did not match.
        if (QQuickItem *found = descendant(child, name))
            return found;
    }
    return nullptr;
}

// Fixture for the window tests. The catalog site is built once per suite and shared, while each
// test gets its own defaults, settings, apps folder and icon cache. A test calls open() to make
// the model and the view; anything it changes in the catalog goes through the model's setCatalog,
// so the shared site stays as written. The view is torn down before the model, because the QML
// bindings point at the model.
class Window : public ::testing::Test {
protected:
    // Runs once for all tests of Window and WindowKeys. Every text compared below is Danish
    // because the language is set here.
    static void SetUpTestSuite()
    {
        Language::apply({QStringLiteral("da")});
        // A small family: one to install, two updates, one up to date, one newer than
        // the catalog, one on hold and one without releases.
        s_site = new PublishedSite;
        s_site->addApp("most", "Most", {{"1.0"}});
        s_site->addApp("vuzo", "Vuzo", {{"1.0"}, {"1.1"}});
        s_site->addApp("piko", "Piko", {{"1.0"}});
        // Only tavi gets a website of its own. The menu test expects the others to fall back on
        // the publisher's.
        s_site->addApp("tavi", "Tavi", {{"2.0"}}).website = "https://tavi.example/";
        s_site->addApp("lomi", "Lomi", {{"1.0"}});
        s_site->addApp("plan", "Kestu Plan", {}).onHold = true;
        CatalogApp &ruko = s_site->addApp("ruko", "Ruko", {});
        // Long enough to need more than two lines at the card's width, so
        // CardKeepsItsHeightAndCutsALongTagline can expect it cut.
        ruko.tagline = LocalizedText({{"da", QString("Et meget langt slagord, der bliver ved og ved og ved, "
                                                     "langt ud over to linjer på et kort af almindelig bredde, "
                                                     "så det må skæres af et sted")}});
        s_site->catalog().publisher.name = "Quorel Media";
        s_site->catalog().publisher.website = "https://quorel.example/";
        // Written once. Tests that open the site by its file address all read this file, and the
        // tests that serve it over HTTP or by copying read it too.
        s_site->write();
    }
    static void TearDownTestSuite()
    {
        delete s_site;
        s_site = nullptr;
    }

    // The order matters: Defaults first, then AppSettings, which is built on it. The four
    // installed copies go into a fresh temporary folder for each test, because some tests remove
    // or rewrite them.
    void SetUp() override
    {
        Defaults::removeSuite(suite);
        m_defaults = std::make_unique<Defaults>(suite);
        m_settings = std::make_unique<AppSettings>(*m_defaults);
        place(m_apps.path(), "Vuzo", "dk.quorelmedia.vuzo", "1.0");
        place(m_apps.path(), "Piko", "dk.quorelmedia.piko", "0.5");
        place(m_apps.path(), "Tavi", "dk.quorelmedia.tavi", "2.0");
        place(m_apps.path(), "Lomi", "dk.quorelmedia.lomi", "1.2");
    }
    // The view goes before the model, so no QML binding is left pointing at a destroyed model. The
    // suite is removed again, so nothing this test stored leaks into the next.
    void TearDown() override
    {
        m_view.reset();
        m_model.reset();
        Defaults::removeSuite(suite);
    }

    // The model on `address` (the site unless told) and the root view over it.
    // With `usersOwn`, the apps folder is the user's own setting, as the window has it:
    // the model then keeps versions.
    void open(std::optional<QUrl> address = std::nullopt, bool fetch = true, QSize size = QSize(1180, 1000),
              bool usersOwn = false)
    {
        // With usersOwn, the folder comes from the "programmer" setting and the model is given no
        // folder list (nullopt). Otherwise the temporary folder is passed in directly.
        if (usersOwn)
            m_defaults->setValue("programmer", m_apps.path());
        m_model = std::make_unique<AppModel>(*m_settings, address.value_or(s_site->fileAddress()),
                                             usersOwn ? std::nullopt : std::optional(QStringList{m_apps.path()}), false);
        // With fetch false the model starts with no catalog. Tests about loading and failure, and
        // tests that set their own catalog, rely on that.
        if (fetch) {
            // Blocks until the first check is done. The assertion stops the test with the model's
            // problem text if no catalog came back.
            QCoro::waitFor(m_model->check(true));
            ASSERT_TRUE(m_model->catalog().has_value()) << m_model->problemText().toStdString();
        }
        m_icons = std::make_unique<IconStore>(m_cache.path());
        // The context properties are set before the QmlWindow is created, so RootView's bindings
        // find them at creation. A second open() on the same engine replaces them with the new
        // model and settings.
        m_engine.rootContext()->setContextProperty("appModel", m_model.get());
        m_engine.rootContext()->setContextProperty("appSettings", m_settings.get());
        m_engine.rootContext()->setContextProperty("iconStore", m_icons.get());
        m_view = std::make_unique<QmlWindow>(QStringLiteral(R"(
            Window {
                width: %1
                height: %2
                RootView {
                    anchors.fill: parent
                    model: appModel
                    settings: appSettings
                    icons: iconStore
                }
            })")
                                                 .arg(size.width())
                                                 .arg(size.height())
                                                 .toUtf8(),
                                             &m_engine);
    }

    // Searches the visual tree first, then the window's QObject children. Popups and menus are
    // found only the second way. A miss is recorded as a failed expectation and null is returned.
    QQuickItem *item(const char *name) const
    {
        QQuickItem *found = descendant(m_view->window()->contentItem(), QString::fromLatin1(name));
        if (!found)
            found = m_view->window()->findChild<QQuickItem *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no item " << name;
        return found;
    }
    // Cards are named "card-" plus the app id, for example "card-vuzo".
    QQuickItem *card(const QString &id) const
    {
        QQuickItem *found = descendant(m_view->window()->contentItem(), "card-" + id);
        EXPECT_NE(found, nullptr) << "no card " << id.toStdString();
        return found;
    }
    // An item inside the card of an app.
    QQuickItem *inCard(const QString &id, const char *name) const
    {
        // card() returns null when there is no card, and descendant() returns null for that too. A
        // missing card therefore fails both expectations, not just one.
        auto *found = descendant(card(id), QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no " << name << " in " << id.toStdString();
        return found;
    }
    // Whether the item and every item around it is visible.
    static bool shown(QQuickItem *item) { return item && item->isVisible(); }
    // Null gives an empty string. An expected text then fails on the comparison instead of on a
    // dereference.
    static QString text(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }
    // Handles posted events and queued binding updates only. Tests that need a laid-out frame also
    // call m_view->grab().
    static void settle() { QCoreApplication::processEvents(); }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static PublishedSite *s_site;
    QTemporaryDir m_apps;
    QTemporaryDir m_cache;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<IconStore> m_icons;
    // One engine per test. When a loop calls open() again, the same engine and context are reused.
    QQmlEngine m_engine;
    std::unique_ptr<QmlWindow> m_view;
};

PublishedSite *Window::s_site = nullptr;

// The names of the items in an app's menu, in order.
static QStringList menuItems(QObject *menu)
{
    // Reads the menu's count and calls itemAt for each index, so hidden or unnamed entries are
    // listed too. An entry without a name (a separator) or a null entry gives "-". Tavi's menu,
    // for example, reads about, reveal, website, -, reinstall, -, remove.
    QStringList names;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        names.append(entry && !entry->objectName().isEmpty() ? entry->objectName() : QStringLiteral("-"));
    }
    return names;
}

TEST_F(Window, ShowsTheLoadingPlaceholderWhileCheckingEvenWithAProblem)
{
    // A server that takes the connection and never answers keeps the check running.
    TestServer::bypassProxies();
    // Accepts connections and never writes a byte. The model's request then stays open for as long
    // as the test wants.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    // Keeps each accepted socket, so the test can abort it later and end the request.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held.append(silent.nextPendingConnection()); });
    // fetch is false so that open() does not block on a check that could never finish.
    open(QUrl(QStringLiteral("http://127.0.0.1:%1/kestu/katalog.json").arg(silent.serverPort())), false);
    // The task is kept in a variable and not awaited, so the check goes on running while the
    // window is looked at.
    auto checking = m_model->check(true);
    ASSERT_TRUE(m_model->isChecking());
    // A problem set during the check must not take over the page: the loading placeholder wins.
    m_model->setProblem(QStringLiteral("Ingen forbindelse"));
    settle();

    EXPECT_TRUE(shown(item("loadingState")));
    EXPECT_FALSE(shown(item("failedState")));
    EXPECT_EQ(text(descendant(item("loadingState"), "emptyTitle")), "Henter listen over apps …");
    EXPECT_FALSE(item("refreshButton")->isEnabled());
    // While checking, the refresh button is disabled and shown at 0.4 opacity.
    EXPECT_DOUBLE_EQ(item("refreshButton")->opacity(), 0.4);

    // Waits for the request to arrive before aborting it. Aborting earlier would leave the check
    // hanging.
    ASSERT_TRUE(eventually([&] { return !held.isEmpty(); }));
    for (QTcpSocket *socket : held)
        socket->abort();
    silent.close();
    // An aborted connection ends the check with an error. The failure page and an enabled refresh
    // button follow.
    ASSERT_TRUE(eventually([&] { return !m_model->isChecking(); }, std::chrono::seconds(30)));
    settle();
    EXPECT_TRUE(item("refreshButton")->isEnabled());
    EXPECT_DOUBLE_EQ(item("refreshButton")->opacity(), 1.0);
    EXPECT_FALSE(shown(item("loadingState")));
    EXPECT_TRUE(shown(item("failedState")));
}

TEST_F(Window, FailurePlaceholderOffersRetryWithAndWithoutDetail)
{
    // The file does not exist, so the first check would fail. With fetch false, no check is run at
    // all, and the failure page shows before any problem text is set.
    open(QUrl::fromLocalFile(m_cache.filePath("nothing.json")), false);
    QQuickItem *failed = item("failedState");
    ASSERT_TRUE(shown(failed));
    auto *detail = descendant(failed, "emptyDetail");
    auto *retry = descendant(failed, "emptyAction");
    EXPECT_EQ(text(descendant(failed, "emptyTitle")), "Listen over apps kunne ikke hentes");
    // With no problem text, the detail line is hidden and the retry button is shown.
    EXPECT_FALSE(shown(detail));
    EXPECT_TRUE(shown(retry));
    EXPECT_EQ(text(retry), "Prøv igen");

    m_model->setProblem(QStringLiteral("Serveren svarede med fejl 404."));
    settle();
    EXPECT_TRUE(shown(detail));
    EXPECT_EQ(text(detail), "Serveren svarede med fejl 404.");
    EXPECT_TRUE(shown(retry));

    // "Prøv igen" checks again: the file is still missing, so the problem is the reading.
    QMetaObject::invokeMethod(retry, "clicked");
    ASSERT_TRUE(eventually([&] { return !m_model->isChecking(); }));
    EXPECT_NE(m_model->problemText(), "Serveren svarede med fejl 404.");
}

TEST_F(Window, EmptyListTitlesFollowSearchAndFilter)
{
    open();
    QQuickItem *empty = item("emptyList");
    auto *title = descendant(empty, "emptyTitle");
    auto *symbol = descendant(empty, "emptySymbol");
    EXPECT_FALSE(shown(empty));
    // With the full catalog, the grid shows and the empty page does not.
    EXPECT_TRUE(shown(item("appGrid")));

    struct Case {
        Filter filter;
        QString search;
        QString title;
        QString symbol;
    };
    // The title quotes the search verbatim, spaces included, as the first case shows. The third
    // case finds nothing because vuzo is installed, and the search runs only within the
    // not-installed filter.
    const QList<Case> cases{
        {Filter::all, " zz ", "Ingen apps passer på “ zz ”", "magnifyingglass"},
        {Filter::updates, "zz", "Ingen apps passer på “zz”", "magnifyingglass"},
        {Filter::notInstalled, "Vuzo", "Ingen apps passer på “Vuzo”", "magnifyingglass"},
    };
    for (const Case &c : cases) {
        m_model->setFilter(c.filter);
        m_model->setSearch(c.search);
        settle();
        EXPECT_TRUE(shown(empty)) << c.title.toStdString();
        EXPECT_FALSE(shown(item("appGrid")));
        EXPECT_EQ(text(title), c.title);
        EXPECT_EQ(symbol->property("name").toString(), c.symbol);
    }

    // Only up-to-date apps: the updates tab has nothing to show.
    m_model->setSearch({});
    Catalog current = *m_model->catalog();
    // Without vuzo and piko, no app in the catalog has an update. The updates tab is then empty
    // for its own reason, and shows the checkmark title.
    current.apps.removeIf([](const CatalogApp &app) { return app.id == "vuzo" || app.id == "piko"; });
    m_model->setCatalog(current);
    m_model->setFilter(Filter::updates);
    settle();
    EXPECT_TRUE(shown(empty));
    EXPECT_EQ(text(title), "Alt er opdateret");
    EXPECT_EQ(symbol->property("name").toString(), "checkmark.circle");
}

TEST_F(Window, SearchBoxClearButtonOnlyWithText)
{
    open();
    // Empty search: the placeholder is shown and there is no clear button.
    EXPECT_FALSE(shown(item("clearSearch")));
    EXPECT_TRUE(shown(item("searchPlaceholder")));
    m_model->setSearch("Vu");
    settle();
    EXPECT_TRUE(shown(item("clearSearch")));
    EXPECT_EQ(text(item("searchField")), "Vu");
    // The button's clicked signal empties the model's search at once. The field and the button
    // follow after the next event pass.
    QMetaObject::invokeMethod(item("clearSearch"), "clicked");
    EXPECT_EQ(m_model->search(), "");
    settle();
    EXPECT_FALSE(shown(item("clearSearch")));
}

TEST_F(Window, UpdateAllOnlyForMoreThanOneIdleUpdate)
{
    open();
    // Two idle updates, vuzo and piko, give the count in the label.
    QQuickItem *button = item("updateAll");
    EXPECT_TRUE(shown(button));
    EXPECT_EQ(text(button), "Opdater alle (2)");

    // A download makes piko busy. That leaves one idle update, so the button hides.
    m_model->setActivity("piko", Activity::downloading(0.3));
    settle();
    EXPECT_FALSE(shown(button));
    // A failed activity counts as idle again, so the button returns.
    m_model->setActivity("piko", Activity::failed("Afbrudt."));
    settle();
    EXPECT_TRUE(shown(button));
    // Verifying counts as busy, like downloading.
    m_model->setActivity("vuzo", Activity::verifying());
    settle();
    EXPECT_FALSE(shown(button));
    // None idle at all: both busy.
    m_model->setActivity("piko", Activity::downloading(0.5));
    settle();
    EXPECT_FALSE(shown(button));
    // Both idle again: back, with the count.
    m_model->setActivity("piko", std::nullopt);
    m_model->setActivity("vuzo", std::nullopt);
    settle();
    EXPECT_TRUE(shown(button));
    EXPECT_EQ(text(button), "Opdater alle (2)");
}

TEST_F(Window, UpdatesTabCountOnAccentCapsuleWhicheverTabIsChosen)
{
    open();
    for (Filter chosen : {Filter::all, Filter::installed, Filter::updates}) {
        // Tabs are named "filterTab" plus the filter's number: all is 0, installed is 1, updates
        // is 2.
        QMetaObject::invokeMethod(item(QStringLiteral("filterTab%1").arg(int(chosen)).toLatin1()), "clicked");
        EXPECT_EQ(m_model->filter(), chosen);
        settle();
        auto *count = descendant(item("filterTab2"), "tabCount");
        // Whatever tab is chosen, the updates count "2" stays on a filled capsule with white text.
        EXPECT_EQ(count->property("text").toString(), "2");
        EXPECT_EQ(count->property("textColor").value<QColor>(), QColor("white"));
        EXPECT_NE(count->property("color").value<QColor>().alpha(), 0);
        auto *other = descendant(item("filterTab1"), "tabCount");
        // The installed tab's capsule has a transparent fill. Its count is 4: vuzo, piko, tavi and
        // lomi.
        EXPECT_EQ(other->property("color").value<QColor>().alpha(), 0);
        EXPECT_EQ(other->property("text").toString(), "4");
    }
    // All seven apps, releases or not.
    EXPECT_EQ(descendant(item("filterTab0"), "tabCount")->property("text").toString(), "7");
}

TEST_F(Window, SortMenuOnlyInTheGrid)
{
    open();
    EXPECT_TRUE(shown(item("sortMenu")));
    EXPECT_EQ(text(item("sortTitle")), "Familiens rækkefølge");
    // The menu's choices live in the QObject tree, not the visual one, so they are found with
    // findChild.
    auto *choices = item("sortMenu")->findChild<QObject *>("sortChoices");
    ASSERT_NE(choices, nullptr);
    // "sort2" is the newest-first choice. Triggering it writes the setting, and the title and the
    // check marks follow.
    QMetaObject::invokeMethod(choices->findChild<QObject *>("sort2"), "triggered");
    EXPECT_EQ(m_settings->sort(), SortOrder::newest);
    settle();
    EXPECT_EQ(text(item("sortTitle")), "Nyeste først");
    EXPECT_TRUE(choices->findChild<QObject *>("sort2")->property("checked").toBool());
    EXPECT_FALSE(choices->findChild<QObject *>("sort0")->property("checked").toBool());

    // The table has its own column headers for ordering, so the sort menu is hidden in this
    // layout.
    QMetaObject::invokeMethod(item("tableButton"), "clicked");
    EXPECT_EQ(m_settings->layout(), Layout::table);
    settle();
    EXPECT_FALSE(shown(item("sortMenu")));
    EXPECT_FALSE(shown(item("appGrid")));
    QMetaObject::invokeMethod(item("gridButton"), "clicked");
    settle();
    EXPECT_TRUE(shown(item("sortMenu")));
    EXPECT_TRUE(shown(item("appGrid")));
}

// The items of the list, by objectName prefix ("card-" or "row-").
QList<QPointer<QQuickItem>> listItems(QQuickItem *root, const QString &prefix)
{
    // Collects every descendant whose name starts with the prefix. Matches are searched beneath as
    // well, so an item nested inside another match would also be counted. QPointer turns null once
    // an item is destroyed.
    QList<QPointer<QQuickItem>> found;
    if (!root)
        return found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName().startsWith(prefix))
            found.append(child);
        // QPointer equality compares the pointers, so a card that was destroyed and made again
        // fails the comparison at the next check even if it has the same name.
        found += listItems(child, prefix);
    }
    return found;
}

TEST_F(Window, ANewOrderKeepsTheCardsAndTheTableRows)
{
    open();
    // Seven cards, one per app. The window is 1000 pixels high, enough to show the whole family.
    const auto before = listItems(m_view->window()->contentItem(), "card-");
    ASSERT_EQ(before.size(), 7);
    const QPointF first = card("most")->position();
    m_settings->setSort(SortOrder::name);
    settle();
    // Reading the card's name confirms that the new order reached the cards.
    EXPECT_EQ(text(inCard("lomi", "cardName")), "Lomi");
    const auto after = listItems(m_view->window()->contentItem(), "card-");
    EXPECT_EQ(after, before) << "the cards were made again";
    // Sorted by name, plan's name comes first alphabetically, so its card takes the first
    // position, which most held in catalog order.
    EXPECT_EQ(card("plan")->position(), first) << "Kestu Plan sorts first by name";

    m_settings->setLayout(Layout::table);
    settle();
    const auto rows = listItems(m_view->window()->contentItem(), "row-");
    ASSERT_EQ(rows.size(), 7);
    // A header click sorts the table by that column. The rows must be the same objects afterwards.
    QMetaObject::invokeMethod(item("header3"), "clicked");
    settle();
    EXPECT_EQ(listItems(m_view->window()->contentItem(), "row-"), rows);
}

// A keystroke in the search field must not make a screenful of items anew: the items in
// sight take the apps of the new list, and only the ones past its end go.
TEST_F(Window, ASearchRebindsTheCardsAndTheTableRowsInSight)
{
    open();
    // Each pass checks one layout: the view's object name and the name of the text field that
    // shows an app's name.
    for (const auto &[layout, viewName, nameField] :
         {std::tuple{Layout::grid, "cards", "cardName"}, {Layout::table, "tableScroller", "nameText"}}) {
        m_settings->setLayout(layout);
        settle();
        // grab() renders a frame. Until then the view may not have laid out or made its delegates.
        m_view->grab(); // a frame lays the view out
        QQuickItem *view = item(viewName);
        ASSERT_NE(view, nullptr) << viewName;
        // itemAtIndex returns the delegate made for a model row, or null when the row has no
        // delegate.
        const auto at = [view](int row) {
            QQuickItem *found = nullptr;
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, found), Q_ARG(int, row));
            return QPointer<QQuickItem>(found);
        };
        const QPointer<QQuickItem> first = at(0);
        ASSERT_NE(first, nullptr) << viewName;
        // The first row is not lomi in catalog order. After the search it must change to lomi,
        // which shows that it was rebound.
        ASSERT_NE(first->objectName().mid(first->objectName().indexOf('-') + 1), "lomi");

        m_model->setSearch("Lomi");
        settle();
        m_view->grab();
        EXPECT_EQ(view->property("count").toInt(), 1) << viewName;
        // The same pointer at row 0 means the delegate was reused for the filtered list, not
        // destroyed and made anew.
        EXPECT_EQ(at(0), first) << viewName << ": the item in sight was made anew";
        const auto *name = first->findChild<QQuickItem *>(nameField);
        ASSERT_NE(name, nullptr) << nameField;
        EXPECT_EQ(name->property("text").toString(), "Lomi") << "the item shows its new app";

        m_model->setSearch({});
        settle();
        m_view->grab();
        EXPECT_EQ(view->property("count").toInt(), 7) << viewName;
        EXPECT_EQ(at(0), first) << viewName;
        // The pointer is unchanged, and the name field is the same object found above. Its text
        // changing away from "Lomi" shows that it took back its original app.
        EXPECT_NE(name->property("text").toString(), "Lomi") << "the first row has its app back";
    }
}

TEST_F(Window, OnlyTheCardsAndRowsInSightAreMade)
{
    // No check: the catalog of 400 apps set below is the only one the model knows.
    open(std::nullopt, false);
    Catalog catalog = s_site->catalog();
    const CatalogApp model = catalog.apps.first();
    catalog.apps.clear();
    for (int i = 0; i < 400; ++i) {
        CatalogApp app = model;
        app.id = QStringLiteral("app%1").arg(i);
        app.name = QStringLiteral("App %1").arg(i);
        // Each copy gets its own id and bundle id, so no two entries collide in the model.
        app.bundleID = "dk.quorelmedia." + app.id;
        catalog.apps.append(app);
    }
    m_model->setCatalog(catalog);
    for (const auto &[layout, prefix] : {std::pair{Layout::grid, "card-"}, {Layout::table, "row-"}}) {
        m_settings->setLayout(layout);
        settle();
        m_view->grab(); // a frame lays the view out
        const auto made = listItems(m_view->window()->contentItem(), prefix);
        // Only the delegates in view are made: more than 3 of 400, fewer than 60. A view that made
        // every row would fail the upper bound.
        EXPECT_GT(made.size(), 3) << prefix;
        EXPECT_LT(made.size(), 60) << prefix;
    }
}

TEST_F(Window, InstallFolderAndPublisherLinkNeedAWebsiteThatParses)
{
    open();
    EXPECT_TRUE(shown(item("installFolder")));
    EXPECT_EQ(text(item("publisherLink")), "Quorel Media");
    // Two websites, one missing and one that does not parse. Each must hide the install-folder
    // link.
    for (const std::optional<QString> &website : {std::optional<QString>(), std::optional<QString>("http://[nope")}) {
        Catalog changed = *m_model->catalog();
        changed.publisher.website = website;
        m_model->setCatalog(changed);
        settle();
        EXPECT_FALSE(shown(item("installFolder")));
    }
}

TEST_F(Window, BottomBarSaysWhenTheListIsOld)
{
    open();
    // After a good check, the bar shows when the list was checked, with no offline notice.
    EXPECT_FALSE(shown(item("offline")));
    EXPECT_TRUE(shown(item("checkedLine")));
    // A problem with a catalog already in hand switches the bar to the offline notice.
    m_model->setProblem(QStringLiteral("Ingen forbindelse"));
    settle();
    EXPECT_TRUE(shown(item("offline")));
    EXPECT_FALSE(shown(item("checkedLine")));
}

TEST_F(Window, ActionAreaFollowsTheActivity)
{
    open();
    m_model->setActivity("most", Activity::downloading(0.425));
    settle();
    QQuickItem *downloading = inCard("most", "downloading");
    EXPECT_TRUE(shown(downloading));
    EXPECT_FALSE(shown(inCard("most", "statusButtons")));
    // 0.425 is rounded in the title: 42.5 gives 43 %.
    EXPECT_EQ(text(descendant(downloading, "progressTitle")), "Henter … 43 %");
    auto *cancel = descendant(downloading, "cancel");
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_DOUBLE_EQ(cancel->opacity(), 1.0);

    // A progress of zero still shows the downloading state with "0 %".
    m_model->setActivity("most", Activity::downloading(0));
    settle();
    EXPECT_EQ(text(descendant(downloading, "progressTitle")), "Henter … 0 %");

    m_model->setActivity("most", Activity::verifying());
    settle();
    QQuickItem *verifying = inCard("most", "verifying");
    EXPECT_TRUE(shown(verifying));
    EXPECT_EQ(text(descendant(verifying, "progressTitle")), "Kontrollerer og installerer …");
    auto *hidden = descendant(verifying, "cancel");
    // While verifying, the cancel button stays in the layout but is disabled and fully
    // transparent.
    EXPECT_FALSE(hidden->isEnabled());
    EXPECT_DOUBLE_EQ(hidden->opacity(), 0.0);

    m_model->setActivity("most", Activity::failed("Appen er ikke signeret. Den er ikke installeret."));
    settle();
    EXPECT_TRUE(shown(inCard("most", "failed")));
    EXPECT_TRUE(shown(inCard("most", "failureSymbol")));
    EXPECT_EQ(text(inCard("most", "failureMessage")), "Appen er ikke signeret. Den er ikke installeret.");
    EXPECT_TRUE(shown(inCard("most", "retry")));
    // most has a release, so retry is enabled.
    EXPECT_TRUE(inCard("most", "retry")->isEnabled());

    // Clearing the activity brings back the button for the app's status: not installed, so
    // install.
    m_model->setActivity("most", std::nullopt);
    settle();
    EXPECT_TRUE(shown(inCard("most", "install")));
    EXPECT_EQ(text(inCard("most", "install")), "Installér");
}

TEST_F(Window, StatusButtonsByStatus)
{
    open();
    EXPECT_TRUE(shown(inCard("vuzo", "update")));
    EXPECT_TRUE(shown(inCard("vuzo", "openBesideUpdate")));
    // An app with an update has no install button at all. descendant() finds nothing.
    EXPECT_EQ(descendant(card("vuzo"), "install"), nullptr);
    EXPECT_TRUE(shown(inCard("tavi", "open")));
    // plan is on hold and ruko has no releases. The two give different labels on a disabled
    // button, and ruko's facts say it is not published.
    EXPECT_EQ(text(inCard("plan", "comingSoon")), "Kan snart hentes");
    EXPECT_FALSE(inCard("plan", "comingSoon")->isEnabled());
    EXPECT_EQ(text(inCard("ruko", "comingSoon")), "Kommer snart");
    EXPECT_EQ(text(inCard("ruko", "cardFacts")), "Ikke udgivet endnu");
    // A failure without a release to retry.
    m_model->setActivity("ruko", Activity::failed("Afbrudt."));
    settle();
    EXPECT_TRUE(shown(inCard("ruko", "retry")));
    // With no release to fetch, retry is shown but disabled.
    EXPECT_FALSE(inCard("ruko", "retry")->isEnabled());
}

TEST_F(Window, AppMenuItemsByCondition)
{
    open();
    struct Case {
        QString id;
        bool reveal, website, reinstall, remove;
    };
    // Tavi: installed at the catalog's version, with a web site of its own. Lomi:
    // newer than the catalog. Most: not installed; the publisher's site stands in.
    const QList<Case> cases{
        {"tavi", true, true, true, true},
        {"lomi", true, true, false, true},
        {"most", false, true, false, false},
    };
    for (const Case &c : cases) {
        // The menu button carries these flags as properties, before any menu is made.
        auto *menu = inCard(c.id, "appMenu");
        EXPECT_EQ(menu->property("canReveal").toBool(), c.reveal) << c.id.toStdString();
        EXPECT_EQ(menu->property("hasWebsite").toBool(), c.website) << c.id.toStdString();
        EXPECT_EQ(menu->property("canReinstall").toBool(), c.reinstall) << c.id.toStdString();
        EXPECT_EQ(menu->property("canRemove").toBool(), c.remove) << c.id.toStdString();
    }
    // The menu is made when it first opens.
    auto *button = inCard("tavi", "appMenu");
    // The menu property stays null until the first click creates the menu.
    EXPECT_EQ(button->property("menu").value<QObject *>(), nullptr);
    QMetaObject::invokeMethod(button, "clicked");
    auto *menu = button->property("menu").value<QObject *>();
    ASSERT_NE(menu, nullptr);
    auto *remove = menu->findChild<QObject *>("remove");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->property("text").toString(), "Fjern Tavi …");
    // Triggering remove only asks: the model gets an uninstall question and nothing is deleted.
    QMetaObject::invokeMethod(remove, "triggered");
    ASSERT_TRUE(m_model->question().has_value());
    EXPECT_EQ(m_model->question()->kind(), Question::Kind::uninstall);
}

TEST_F(Window, AnUpdateSkippedFromItsMenuIsSaidOnTheCardAndCanBeTakenBack)
{
    open();
    // The updates count is taken before the skip, to compare against after it and after taking it
    // back.
    const int updates = m_model->count(Filter::updates);
    auto *button = inCard("vuzo", "appMenu");
    QMetaObject::invokeMethod(button, "clicked");
    auto *menu = button->property("menu").value<QObject *>();
    ASSERT_NE(menu, nullptr);
    auto *skip = qobject_cast<QQuickItem *>(menu->findChild<QObject *>("skipVersion"));
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(menuItems(menu).contains("skipVersion"));
    EXPECT_FALSE(menuItems(menu).contains("showUpdateAgain"));
    QMetaObject::invokeMethod(skip, "triggered");
    settle();

    // A skipped update removes the update button. Open and "show update again" take its place.
    EXPECT_EQ(descendant(card("vuzo"), "update"), nullptr);
    EXPECT_TRUE(shown(inCard("vuzo", "open")));
    EXPECT_TRUE(shown(inCard("vuzo", "showUpdateAgain")));
    EXPECT_EQ(inCard("vuzo", "statusBadge")->property("status").toString(), "updateSkipped");
    // The skipped version leaves the updates count: 2 becomes 1.
    EXPECT_EQ(m_model->count(Filter::updates), updates - 1);
    // To be looked at: the card of a skipped update.
    EXPECT_TRUE(m_view->grab().save(QStringLiteral(KESTU_GALLERY_OUTPUT "/window-skipped.png")));

    // Taking the skip back restores the update button and the count.
    QMetaObject::invokeMethod(inCard("vuzo", "showUpdateAgain"), "clicked");
    settle();
    EXPECT_TRUE(shown(inCard("vuzo", "update")));
    EXPECT_EQ(m_model->count(Filter::updates), updates);
}

// A skipped update asks nothing: its badge is neutral, not the green of "newest".
TEST_F(Window, ASkippedUpdateWearsTheNeutralColour)
{
    open();
    // The skip is made through the model directly, without the menu.
    m_model->skipVersion("vuzo");
    settle();
    for (const char *appearance : {"dark", "light"}) {
        // evaluate() runs in the view's QML context, so it can set the Colors appearance and read
        // the colours it picks.
        m_view->evaluate(QString("Colors.appearance = '%1'").arg(appearance));
        QQuickItem *badge = inCard("vuzo", "statusBadge");
        ASSERT_EQ(badge->property("status").toString(), "updateSkipped");
        const QColor dot = descendant(badge, "dot")->property("color").value<QColor>();
        EXPECT_NE(dot, m_view->evaluate("Colors.installed").value<QColor>()) << appearance;
        // The skipped badge's dot takes the secondary text colour, in both appearances.
        EXPECT_EQ(dot, m_view->evaluate("Colors.secondaryText").value<QColor>()) << appearance;
        // Up to date keeps its green.
        EXPECT_EQ(descendant(inCard("tavi", "statusBadge"), "dot")->property("color").value<QColor>(),
                  m_view->evaluate("Colors.installed").value<QColor>());
    }
}

TEST_F(Window, CardKeepsItsHeightAndCutsALongTagline)
{
    open();
    auto *ruko = card("ruko");
    ASSERT_NE(ruko, nullptr);
    // Cards have a fixed height of 216, however long the tagline is.
    EXPECT_DOUBLE_EQ(ruko->height(), 216);
    auto *tagline = inCard("ruko", "cardTagline");
    // lineCount together with truncated: at most two lines, with the rest elided.
    EXPECT_LE(tagline->property("lineCount").toInt(), 2);
    EXPECT_TRUE(tagline->property("truncated").toBool());
    // No picture yet: the lettered placeholder without the family word.
    auto *letter = descendant(card("plan"), "letter");
    ASSERT_NE(letter, nullptr);
    EXPECT_TRUE(shown(letter));
    // plan has no icon in the fresh icon cache, so its placeholder letter shows. The letter comes
    // from the name with its family word left out: P, not the name's first letter.
    EXPECT_EQ(text(letter), "P");
}

TEST_F(Window, ConfirmationDialogForBothQuestions)
{
    open();
    // The dialog is a popup, found among the window's QObject children.
    QObject *dialog = m_view->window()->findChild<QObject *>("confirmation");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->property("visible").toBool());
    m_model->askToUninstall("tavi");
    settle();
    EXPECT_TRUE(dialog->property("visible").toBool());
    // The dialog's text and buttons are searched under its contentItem.
    const auto find = [&](const char *name) {
        return descendant(dialog->property("contentItem").value<QQuickItem *>(), QString::fromLatin1(name));
    };
    EXPECT_EQ(text(find("questionTitle")), "Vil du fjerne Tavi?");
    EXPECT_EQ(text(find("questionMessage")),
              "Appen lægges i papirkurven. Dine egne filer og indstillinger bliver liggende.");
    EXPECT_EQ(text(find("questionConfirm")), "Læg i papirkurven");
    EXPECT_EQ(text(find("questionCancel")), "Annuller");
    // Cancel clears the question at once. The dialog hides after the event pass, and Tavi.app is
    // left in place.
    QMetaObject::invokeMethod(find("questionCancel"), "clicked");
    EXPECT_FALSE(m_model->question().has_value());
    settle();
    EXPECT_FALSE(dialog->property("visible").toBool());
    EXPECT_TRUE(QDir(m_apps.filePath("Tavi.app")).exists());

    // The question is set directly. No running vuzo is needed for the dialog's texts.
    m_model->setQuestion(Question(Question::Kind::quitToUpdate, *m_model->entry("vuzo")));
    settle();
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(text(find("questionTitle")), "Vuzo er åben");
    EXPECT_EQ(text(find("questionConfirm")), "Luk og opdater");
    EXPECT_EQ(text(find("questionCancel")), "Ikke nu");
}

// A kept earlier copy of Tavi: the menu, the detail sheet and the settings offer it, and
// going back asks first.
TEST_F(Window, AKeptVersionIsOfferedFromTheMenuTheDetailsAndTheSettings)
{
    // The old values are saved so they can be restored at the end. qgetenv gives a null array for
    // an unset variable, and the restore below uses that to unset it again.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_DATA_HOME", m_cache.filePath("data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", m_cache.filePath("cache").toLocal8Bit());
    // The path the model is expected to read kept versions from: the data folder, the launcher's
    // folder, then "Tidligere", the bundle id and the version.
    place(m_cache.filePath("data/dk.quorelmedia.kestulauncher/Tidligere/dk.quorelmedia.tavi/1.0"), "Tavi",
          "dk.quorelmedia.tavi", "1.0");
    // usersOwn is true: the apps folder comes from the setting, and the model then keeps versions,
    // as open() describes.
    open(std::nullopt, true, QSize(1180, 1000), true);
    // A rescan after open() makes the model see the kept copy placed under the redirected data
    // folder.
    m_model->rescan();
    settle();

    // tavi has a kept 1.0 and vuzo has none. Only tavi's menu may offer going back.
    for (const auto &[id, offered] : {std::pair{"tavi", true}, std::pair{"vuzo", false}}) {
        auto *button = inCard(id, "appMenu");
        QMetaObject::invokeMethod(button, "clicked");
        auto *menu = button->property("menu").value<QObject *>();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menuItems(menu).contains("goBack"), offered) << id;
        if (offered) {
            auto *goBack = qobject_cast<QQuickItem *>(menu->findChild<QObject *>("goBack"));
            ASSERT_NE(goBack, nullptr);
            EXPECT_EQ(text(goBack), "Gå tilbage til version 1.0");
            QMetaObject::invokeMethod(goBack, "triggered");
        }
        // Each menu is closed before the next is opened, so one menu never stands over another's
        // button.
        QMetaObject::invokeMethod(menu, "close");
    }
    // Triggering goBack on tavi only asks. The question's kind is checked below.
    ASSERT_TRUE(m_model->question().has_value());
    EXPECT_EQ(m_model->question()->kind(), Question::Kind::goBack);
    settle();
    QObject *dialog = m_view->window()->findChild<QObject *>("confirmation");
    const auto find = [&](const char *name) {
        return descendant(dialog->property("contentItem").value<QQuickItem *>(), QString::fromLatin1(name));
    };
    EXPECT_EQ(text(find("questionTitle")), "Gå tilbage til version 1.0 af Tavi?");
    // The message names both versions: the kept 1.0 and the installed 2.0, which will be kept and
    // skipped in turn.
    EXPECT_EQ(text(find("questionMessage")), "Den gemte version 1.0 kommer i stedet for version 2.0. Version 2.0 "
                                             "gemmes, så du kan gå frem igen, og springes over ved opdateringer.");
    EXPECT_EQ(text(find("questionConfirm")), "Gå tilbage");
    EXPECT_EQ(text(find("questionCancel")), "Annullér");
    QMetaObject::invokeMethod(find("questionCancel"), "clicked");
    EXPECT_FALSE(m_model->question().has_value());

    m_model->setDetail("tavi");
    settle();
    EXPECT_TRUE(shown(item("goBackButton")));
    EXPECT_EQ(text(item("goBackButton")), "Gå tilbage til version 1.0");
    // With a kept version too, the footer's actions still end 22 in from the sheet's side.
    auto *actions = item("footerActions");
    auto *footer = item("closeButton")->parentItem();
    // The footer's action row is 240 wide, and its right edge lies within half a pixel of the
    // footer's right edge.
    EXPECT_EQ(actions->width(), 240);
    EXPECT_NEAR(actions->mapToItem(footer, QPointF(actions->width(), 0)).x(), footer->width(), 0.5);
    m_model->setDetail("");

    m_model->setShowsSettings(true);
    settle();
    auto *keeps = item("switch-keepsPrevious");
    ASSERT_NE(keeps, nullptr);
    EXPECT_TRUE(keeps->property("checked").toBool());
    // The kept versions' size is measured only once the sheet shows, so the title is empty at
    // first. qWaitFor polls until it has text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item("keptRow")->property("title").toString().isEmpty(); }))
        << "measured when the sheet shows";
    EXPECT_TRUE(item("keptRow")->property("title").toString().startsWith("Tidligere versioner fylder "));
    QMetaObject::invokeMethod(item("clearKeptButton"), "clicked");
    ASSERT_TRUE(m_model->question().has_value()) << "asked first";
    EXPECT_EQ(m_model->question()->kind(), Question::Kind::clearKept);
    // Confirming clears the kept versions. The row then hides, and tavi no longer has a kept
    // version.
    m_model->confirmQuestion();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(item("keptRow")); }));
    EXPECT_FALSE(m_model->keptVersion("tavi").has_value());

    // Puts both variables back as they were: unset if they were unset before, otherwise the old
    // value.
    for (const auto &[name, value] : {std::pair{"XDG_DATA_HOME", dataHome}, std::pair{"XDG_CACHE_HOME", cacheHome}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

TEST_F(Window, CardClickAndMenuOpenTheDetailSheet)
{
    open();
    auto *button = inCard("vuzo", "appMenu");
    QMetaObject::invokeMethod(button, "clicked");
    auto *about = button->property("menu").value<QObject *>()->findChild<QObject *>("about");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->property("text").toString(), "Om Vuzo");
    // Triggering "about" sets the model's detail to the app id, and the sheet opens from that.
    QMetaObject::invokeMethod(about, "triggered");
    EXPECT_EQ(m_model->detail(), "vuzo");
    settle();
    QObject *sheet = m_view->window()->findChild<QObject *>("detailSheet");
    EXPECT_TRUE(sheet->property("visible").toBool());
    m_model->setDetail({});
    settle();
    EXPECT_FALSE(sheet->property("visible").toBool());
    // Closed by the user (Escape, a click beside it): the sheet writes back no detail.
    m_model->setDetail("vuzo");
    settle();
    ASSERT_TRUE(sheet->property("visible").toBool());
    // Closing the sheet itself, not through the model, must write an empty detail back to the
    // model. eventually waits for that.
    QMetaObject::invokeMethod(sheet, "close");
    EXPECT_TRUE(eventually([&] { return m_model->detail().isEmpty(); }));

    // A click on the card away from its controls.
    auto *tavi = card("tavi");
    ASSERT_NE(tavi, nullptr);
    // 110 pixels down the middle of the card, away from its buttons, so the click lands on the
    // card itself.
    const QPoint inside = tavi->mapToScene(QPointF(tavi->width() / 2, 110)).toPoint();
    QTest::mouseClick(m_view->window(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(m_model->detail(), "tavi");
    m_model->setDetail({});

    // The settings button only sets a flag on the model.
    QMetaObject::invokeMethod(item("settingsButton"), "clicked");
    EXPECT_TRUE(m_model->showsSettings());
}

TEST_F(Window, LauncherBarOnlyForItsOwnUpdate)
{
    open();
    // No own bundle and no launcher entry in the catalog: no bar.
    EXPECT_FALSE(shown(item("launcherBar")));

    QTemporaryDir own;
    // The launcher's own copy at 0.9, so 1.0 in the catalog is an update for it.
    place(own.path(), "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "0.9");
    m_model->setOwnBundle(own.filePath("Kestu Vezuzudi.app"));
    Catalog withLauncher = *m_model->catalog();
    CatalogApp launcher;
    launcher.id = "kestulauncher";
    launcher.name = "Kestu Vezuzudi";
    launcher.bundleID = "dk.quorelmedia.kestulauncher";
    Release release;
    release.version = "1.0";
    release.file = "downloads/kestulauncher-1.0.zip";
    // A digest of the right length. The activity is set by hand below, so nothing is downloaded or
    // checked against it.
    release.sha256 = QString(64, u'a');
    release.size = 1000;
    launcher.releases.append(release);
    // The launcher entry goes in the catalog's own field, not the app list, so it does not become
    // a card.
    withLauncher.vezuzudi = launcher;
    m_model->setCatalog(withLauncher);
    settle();
    EXPECT_TRUE(shown(item("launcherBar")));
    EXPECT_EQ(text(item("launcherTitle")), "Kestu Vezuzudi 1.0 er klar.");
    EXPECT_TRUE(shown(item("launcherButton")));
    EXPECT_EQ(text(item("launcherButton")), "Opdater og genstart");
    EXPECT_FALSE(shown(item("launcherSpinner")));
    EXPECT_FALSE(shown(item("launcherFailure")));

    // The launcher's activity uses its catalog id. While downloading, a spinner replaces the
    // button.
    m_model->setActivity("kestulauncher", Activity::downloading(0.2));
    settle();
    EXPECT_TRUE(shown(item("launcherSpinner")));
    EXPECT_FALSE(shown(item("launcherButton")));

    // After a failure, the button returns and the failure text is shown beside it.
    m_model->setActivity("kestulauncher", Activity::failed("Afbrudt."));
    settle();
    EXPECT_FALSE(shown(item("launcherSpinner")));
    EXPECT_TRUE(shown(item("launcherButton")));
    EXPECT_TRUE(shown(item("launcherFailure")));
    EXPECT_EQ(text(item("launcherFailure")), "Afbrudt.");

    // Up to date: no bar.
    place(own.path(), "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "1.0");
    // The same catalog is set again after the plist is rewritten at 1.0. The bar is then expected
    // gone.
    m_model->setCatalog(withLauncher);
    settle();
    EXPECT_FALSE(shown(item("launcherBar")));
}

TEST_F(Window, AppMenuHidesWhatDoesNotApply)
{
    open();
    auto *button = inCard("most", "appMenu");
    QMetaObject::invokeMethod(button, "clicked");
    auto *menu = button->property("menu").value<QObject *>();
    // Waits for the menu to finish opening before its items are read.
    ASSERT_TRUE(eventually([&] { return menu->property("opened").toBool(); }));
    // Only what applies is in the menu: Most is not installed and has no update.
    EXPECT_EQ(menuItems(menu), (QStringList{"about", "website"}));
    for (const char *name : {"about", "website"})
        EXPECT_TRUE(qobject_cast<QQuickItem *>(menu->findChild<QObject *>(name))->isVisible()) << name;
    // To be looked at: the open menu.
    EXPECT_TRUE(m_view->grab().save(QStringLiteral(KESTU_GALLERY_OUTPUT "/window-menu.png")));
}

// ---- the dialog, the keyboard and the small pieces ----

class WindowKeys : public Window {
protected:
    // The view's window, where keys and mouse clicks are sent.
    QQuickWindow *window() const { return m_view->window(); }
    QObject *popup(const char *name) const
    {
        // Popups are not in the visual tree of contentItem, so they are looked up as QObject
        // children.
        QObject *found = window()->findChild<QObject *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no popup " << name;
        return found;
    }
    static QQuickItem *contentOf(QObject *popup) { return popup->property("contentItem").value<QQuickItem *>(); }
    bool waitOpened(QObject *popup) const
    {
        // Popups open with a transition, so "opened" can come after "visible". This waits up to
        // qWaitFor's default time.
        return QTest::qWaitFor([&] { return popup->property("opened").toBool(); });
    }
    void click(QQuickItem *target)
    {
        ASSERT_NE(target, nullptr);
        // Clicks at the target's centre, mapped into scene coordinates.
        QTest::mouseClick(window(), Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        settle();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window(), key, modifiers);
        settle();
    }
    // The item's full rectangle in scene coordinates, so items under different parents can be
    // compared.
    static QRectF sceneRect(QQuickItem *item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    // The focus mark of the control with focus: its own, or that of the box around it
    // (a text field's).
    QQuickItem *ringOf(QQuickItem *focused) const
    {
        // Walks up from the focused item. At each level it looks for a focusRing among the direct
        // children. It stops after the first ancestor that is itself a Tab stop, so a ring
        // belonging to an enclosing control is not taken.
        for (QQuickItem *around = focused; around; around = around->parentItem()) {
            for (QQuickItem *child : around->childItems()) {
                if (child->objectName() == "focusRing")
                    return child;
            }
            if (around->activeFocusOnTab() && around != focused)
                break;
        }
        return nullptr;
    }
};

TEST_F(WindowKeys, ConfirmationDialogSitsOnAPanelOverTheDimmedWindow)
{
    open();
    for (const char *appearance : {"dark", "light"}) {
        // The appearance is switched before the question, so the panel and the dim are drawn in
        // that appearance.
        m_view->evaluate(QString("Colors.appearance = '%1'").arg(appearance));
        m_model->askToUninstall("tavi");
        QObject *dialog = popup("confirmation");
        ASSERT_TRUE(waitOpened(dialog));
        auto *panel = dialog->property("background").value<QQuickItem *>();
        ASSERT_NE(panel, nullptr);
        // The panel must be taller than 100 and must hold the title, the message and both buttons.
        const QRectF plate = sceneRect(panel);
        EXPECT_GT(plate.height(), 100) << appearance;
        for (const char *name : {"questionTitle", "questionMessage", "questionCancel", "questionConfirm"}) {
            auto *piece = descendant(contentOf(dialog), name);
            ASSERT_NE(piece, nullptr) << name;
            EXPECT_TRUE(plate.contains(sceneRect(piece))) << name << " outside the panel, " << appearance;
        }
        // The panel is drawn in the window's colour, the rest of the window dimmed.
        const QImage picture = m_view->grab();
        const QColor windowColour = m_view->evaluate("Colors.window").value<QColor>();
        // 12 pixels in from the panel's corner, inside the rounded edge, the pixel must have the
        // window's colour.
        EXPECT_EQ(picture.pixelColor(plate.topLeft().toPoint() + QPoint(12, 12)), windowColour) << appearance;
        const QColor grid = m_view->evaluate("Colors.grid").value<QColor>();
        // A point at the window's right edge, halfway down, lies outside the panel. Dimmed, it
        // must be darker than the grid colour.
        const QColor corner = picture.pixelColor(window()->width() - 4, window()->height() / 2);
        EXPECT_LT(corner.lightness(), grid.lightness()) << "not dimmed, " << appearance;
        // Removing destroys: the cancel button is the default, with the focus.
        auto *cancel = descendant(contentOf(dialog), "questionCancel");
        // An uninstall question gives the focus to cancel, so a stray Return does not remove
        // anything.
        EXPECT_TRUE(cancel->hasActiveFocus()) << appearance;
        m_model->dismissQuestion();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    }
}

// Escape is the cancel button. Return presses the default button: the primary one, but
// the cancel button where the primary one destroys something (Tab reaches it).
TEST_F(WindowKeys, EscapeCancelsAndReturnPressesTheDefaultButton)
{
    // Confirmed removals go to a trash of the test's own.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Removals that are confirmed go to a trash under this temporary data folder.
    qputenv("XDG_DATA_HOME", m_cache.filePath("data").toLocal8Bit());
    struct Case {
        Question::Kind kind;
        QString id;
        Qt::Key key;
        // Tab first, to the button after the default one.
        bool tab;
        bool confirms;
    };
    // Traced: Escape always cancels. Return on an uninstall presses cancel, the default, so tavi
    // and lomi stay. On quitToUpdate, Return confirms and an activity starts. After Tab, which
    // moves past the default to the remove button, Return and Enter remove. The removals come
    // last, after every case that needs those bundles.
    const QList<Case> cases{
        {Question::Kind::uninstall, "tavi", Qt::Key_Escape, false, false},
        {Question::Kind::quitToUpdate, "vuzo", Qt::Key_Escape, false, false},
        {Question::Kind::uninstall, "tavi", Qt::Key_Return, false, false},
        {Question::Kind::uninstall, "lomi", Qt::Key_Enter, false, false},
        {Question::Kind::quitToUpdate, "vuzo", Qt::Key_Return, false, true},
        {Question::Kind::uninstall, "tavi", Qt::Key_Return, true, true},
        {Question::Kind::uninstall, "lomi", Qt::Key_Enter, true, true},
    };
    open();
    for (const Case &c : cases) {
        // A label for failure messages: the id, the key's code and whether Tab came first.
        const std::string name = c.id.toStdString() + " " + std::to_string(int(c.key)) + (c.tab ? " after Tab" : "");
        m_model->setQuestion(Question(c.kind, *m_model->entry(c.id)));
        QObject *dialog = popup("confirmation");
        ASSERT_TRUE(waitOpened(dialog));
        const bool destroys = c.kind == Question::Kind::uninstall;
        // The default button has the focus when the dialog opens: cancel for an uninstall, confirm
        // otherwise.
        EXPECT_TRUE(descendant(contentOf(dialog), destroys ? "questionCancel" : "questionConfirm")->hasActiveFocus())
            << name;
        if (c.tab)
            press(Qt::Key_Tab);
        press(c.key);
        EXPECT_FALSE(m_model->question().has_value()) << name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); })) << name;
        // A confirmed uninstall moves the bundle away, and a cancelled one leaves it.
        if (destroys) {
            const QString bundle = m_apps.filePath(c.id == "tavi" ? "Tavi.app" : "Lomi.app");
            EXPECT_EQ(QDir(bundle).exists(), !c.confirms) << name;
        } else {
            // A confirmed quitToUpdate starts an activity for the app, which is cancelled before
            // the next case.
            EXPECT_EQ(m_model->activity(c.id).has_value(), c.confirms) << name;
            m_model->cancel(c.id);
        }
    }
    // Restores the data folder variable as it was, unset included.
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
}

// "Opdater" in the details of an open app asks first: the question, over the sheet,
// takes Escape and Tab; the sheet stays.
TEST_F(WindowKeys, QuestionOverTheDetailSheetTakesTheKeys)
{
    open();
    m_model->setDetail("vuzo");
    QObject *sheet = popup("detailSheet");
    ASSERT_TRUE(waitOpened(sheet));
    // A question over the open detail sheet. The sheet keeps its own popup.
    m_model->setQuestion(Question(Question::Kind::quitToUpdate, *m_model->entry("vuzo")));
    QObject *dialog = popup("confirmation");
    ASSERT_TRUE(waitOpened(dialog));
    // Three Tabs must all stay within the dialog and never reach the sheet behind it.
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Tab);
        EXPECT_TRUE(contentOf(dialog)->isAncestorOf(window()->activeFocusItem())) << i;
    }
    press(Qt::Key_Escape);
    EXPECT_FALSE(m_model->question().has_value());
    // Escape answers only the question. The detail stays, and so does the sheet.
    EXPECT_EQ(m_model->detail(), "vuzo");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_TRUE(sheet->property("visible").toBool());
    // Back in the sheet, Escape closes it.
    press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_model->detail().isEmpty(); }));
}

TEST_F(WindowKeys, DialogSaysWhenTheAppToRemoveIsOpen)
{
    open();
    // A program inside Tavi.app, written from ignoresTerminate(), so there is a running process
    // for the app.
    const QString program = m_apps.filePath("Tavi.app/Contents/MacOS/Tavi");
    QDir().mkpath(QFileInfo(program).path());
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(ignoresTerminate());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    QProcess running;
    running.start(program, {});
    ASSERT_TRUE(running.waitForStarted());
    // The test waits for a file named ready- plus the process id in the temporary folder before
    // asking. The check for an open app runs only after it shows up.
    const QString ready = QDir::tempPath() + "/ready-" + QString::number(running.processId());
    ASSERT_TRUE(eventually([&] { return QFile::exists(ready); }, std::chrono::seconds(10)));

    QObject *dialog = popup("confirmation");
    // First with the program running, then after killing it and removing its ready file.
    for (const bool runs : {true, false}) {
        if (!runs) {
            running.kill();
            running.waitForFinished();
            QFile::remove(ready);
        }
        m_model->askToUninstall("tavi");
        ASSERT_TRUE(waitOpened(dialog));
        // Cancel keeps the focus whether or not the app is running.
        EXPECT_TRUE(descendant(contentOf(dialog), "questionCancel")->hasActiveFocus()) << "the default, open or not";
        EXPECT_EQ(text(descendant(contentOf(dialog), "questionMessage")),
                  runs ? "Tavi er åben lige nu. Luk den først, ellers kan den ikke lægges i papirkurven."
                       : "Appen lægges i papirkurven. Dine egne filer og indstillinger bliver liggende.");
        // Escape answers the question without removing, so both passes leave Tavi.app in place.
        press(Qt::Key_Escape);
        ASSERT_FALSE(m_model->question().has_value());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    }
}

TEST_F(WindowKeys, TabStaysInsideAnOpenSheetOrDialog)
{
    struct Case {
        const char *popup;
        std::function<void(AppModel &)> show;
    };
    // One case for each kind of popup: the settings sheet, the detail sheet and the dialog. Each
    // opens through the model.
    const QList<Case> cases{
        {"settingsSheet", [](AppModel &m) { m.setShowsSettings(true); }},
        {"detailSheet", [](AppModel &m) { m.setDetail("vuzo"); }},
        {"confirmation", [](AppModel &m) { m.askToUninstall("tavi"); }},
    };
    open();
    // Marked in both appearances.
    for (const char *appearance : {"dark", "light"})
    for (const Case &c : cases) {
        m_view->evaluate(QString("Colors.appearance = '%1'").arg(appearance));
        // Focus starts on a control of the window behind.
        click(item("searchField"));
        c.show(*m_model);
        QObject *sheet = popup(c.popup);
        ASSERT_TRUE(waitOpened(sheet)) << c.popup;
        QQuickItem *inside = contentOf(sheet);
        QList<QQuickItem *> visited;
        for (int i = 0; i < 30; ++i) {
            // Every seventh press goes back with Shift+Backtab: indexes 6, 13, 20 and 27, four of
            // the thirty. Focus that leaves the popup in either direction fails.
            press(i % 7 == 6 ? Qt::Key_Backtab : Qt::Key_Tab, i % 7 == 6 ? Qt::ShiftModifier : Qt::NoModifier);
            QQuickItem *focused = window()->activeFocusItem();
            ASSERT_NE(focused, nullptr) << c.popup;
            EXPECT_TRUE(inside->isAncestorOf(focused))
                << c.popup << ": Tab " << i << " reached " << focused->metaObject()->className() << " "
                << focused->objectName().toStdString();
            // Each distinct control reached is counted once.
            if (!visited.contains(focused))
                visited.append(focused);
            // Marked there too.
            QQuickItem *ring = ringOf(focused);
            EXPECT_TRUE(ring && ring->isVisible()) << c.popup << ": no focus mark on " << focused->metaObject()->className()
                                                   << " " << focused->objectName().toStdString();
        }
        // At least two controls are reached. Fewer than 25 distinct ones over 30 presses means the
        // focus wrapped around inside the popup.
        EXPECT_GE(visited.size(), 2) << c.popup;
        // Round and round: 30 presses over fewer controls came back to the first.
        EXPECT_LT(visited.size(), 25) << c.popup;
        // The dialog is closed through the model and the sheets with Escape. The loop then waits
        // for each to hide before the next case.
        if (QString(c.popup) == "confirmation")
            m_model->dismissQuestion();
        else
            press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); })) << c.popup;
    }
}

// What happened: Ctrl+, then Tab four times and Space switched the filter behind the
// settings.
TEST_F(WindowKeys, SpaceInTheSettingsNeverReachesTheWindowBehind)
{
    open();
    const Filter before = m_model->filter();
    m_model->setShowsSettings(true);
    QObject *sheet = popup("settingsSheet");
    ASSERT_TRUE(waitOpened(sheet));
    // Four Tabs and then Space in the settings. The filter must be unchanged, and the focus must
    // still be in the sheet.
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Tab);
    press(Qt::Key_Space);
    EXPECT_EQ(m_model->filter(), before);
    EXPECT_TRUE(contentOf(sheet)->isAncestorOf(window()->activeFocusItem()));
}

TEST_F(WindowKeys, KeyboardFocusIsMarkedOnEveryControlInBothAppearances)
{
    open();
    for (const char *appearance : {"dark", "light"}) {
        m_view->evaluate(QString("Colors.appearance = '%1'").arg(appearance));
        // The window colour, read in the chosen appearance, to compare against the ring's edge.
        const QColor background = m_view->evaluate("Colors.window").value<QColor>();
        QList<QQuickItem *> visited;
        // Tabs until a control comes round a second time. 80 presses is an upper bound.
        for (int i = 0; i < 80; ++i) {
            press(Qt::Key_Tab);
            QQuickItem *focused = window()->activeFocusItem();
            ASSERT_NE(focused, nullptr);
            if (visited.contains(focused))
                break;
            visited.append(focused);
            QQuickItem *ring = ringOf(focused);
            ASSERT_NE(ring, nullptr) << "no focus mark on " << focused->metaObject()->className() << " "
                                     << focused->objectName().toStdString();
            EXPECT_TRUE(ring->isVisible()) << focused->objectName().toStdString() << ", " << appearance;
            // The ring's border is at least 2 wide, more than half opaque and not the window
            // colour.
            EXPECT_GE(ring->property("border").value<QObject *>()->property("width").toReal(), 2);
            const QColor edge = ring->property("border").value<QObject *>()->property("color").value<QColor>();
            EXPECT_GT(edge.alphaF(), 0.5);
            EXPECT_NE(edge.rgb(), background.rgb());
            // Only the control with focus is marked.
            int shown = 0;
            // Counts visible rings in the whole visual tree. Exactly one, on the focused control,
            // may show.
            std::function<void(QQuickItem *)> count = [&](QQuickItem *under) {
                for (QQuickItem *child : under->childItems()) {
                    shown += child->objectName() == "focusRing" && child->isVisible() ? 1 : 0;
                    count(child);
                }
            };
            count(window()->contentItem());
            EXPECT_EQ(shown, 1) << focused->objectName().toStdString();
        }
        // The top bar, the tabs, the sort menu, the search field and every card's controls.
        EXPECT_GE(visited.size(), 15) << appearance;
    }
}

// Return presses the button that has the keyboard's focus, as Space does, on any desktop;
// in the settings a focused button keeps Return from "Færdig", which takes it otherwise.
TEST_F(WindowKeys, ReturnPressesTheFocusedButton)
{
    open();
    // The filter tab "Opdateringer", reached with Tab.
    QQuickItem *updates = item("filterTab2");
    // Up to 20 Tabs to reach the updates tab. The assertion below stops the test if it was not
    // reached.
    for (int i = 0; i < 20 && !updates->hasActiveFocus(); ++i)
        press(Qt::Key_Tab);
    ASSERT_TRUE(updates->hasActiveFocus());
    // Each key starts from the all filter, so the change to updates must come from that key press.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        m_model->setFilter(Filter::all);
        press(key);
        EXPECT_EQ(m_model->filter(), Filter::updates) << int(key);
    }

    m_model->setShowsSettings(true);
    QObject *sheet = popup("settingsSheet");
    ASSERT_TRUE(waitOpened(sheet));
    // No button has focus: Return is "Færdig".
    press(Qt::Key_Return);
    EXPECT_FALSE(m_model->showsSettings());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
    m_model->setShowsSettings(true);
    ASSERT_TRUE(waitOpened(sheet));
    // The appearance buttons are named "appearance-" plus the value's number.
    QQuickItem *dark = descendant(contentOf(sheet), "appearance-" + QString::number(int(Appearance::dark)));
    ASSERT_NE(dark, nullptr);
    for (int i = 0; i < 30 && !dark->hasActiveFocus(); ++i)
        press(Qt::Key_Tab);
    ASSERT_TRUE(dark->hasActiveFocus());
    // Return on a focused button presses it: the appearance becomes dark and the sheet stays open.
    press(Qt::Key_Return);
    EXPECT_EQ(m_settings->appearance(), Appearance::dark);
    EXPECT_TRUE(m_model->showsSettings()) << "Return on a button closed the sheet";
    press(Qt::Key_Escape);
}

// About's three links are reached with Tab, marked in both appearances, and open their
// pages with Return.
TEST_F(WindowKeys, AboutLinksTakeTheKeyboard)
{
    // Created before the window, so the link's address is recorded instead of opened.
    OpenedAddresses opened;
    // The about window is made from its own QML file on the test's engine, apart from the main
    // view.
    QQmlComponent component(&m_engine, QUrl("qrc:/qt/qml/Kestu/Ui/AboutWindow.qml"));
    std::unique_ptr<QQuickWindow> about(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_NE(about, nullptr) << component.errorString().toStdString();
    about->show();
    about->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about.get()));
    for (const char *appearance : {"dark", "light"}) {
        // This window has no QmlWindow to evaluate with, so the appearance is set through an
        // expression in the engine's root context.
        QQmlExpression(m_engine.rootContext(), nullptr, QString("Colors.appearance = '%1'").arg(appearance)).evaluate();
        // Each Tab moves to the next link: creditLink0, then 1, then 2. Each must show a visible
        // ring.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(about.get(), Qt::Key_Tab);
            settle();
            QQuickItem *link = descendant(about->contentItem(), "creditLink" + QString::number(i));
            ASSERT_NE(link, nullptr);
            EXPECT_TRUE(link->hasActiveFocus()) << i << ", " << appearance;
            QQuickItem *ring = ringOf(link);
            EXPECT_TRUE(ring && ring->isVisible()) << i << ", " << appearance;
        }
    }
    // After the loop, creditLink2 has the focus. Return on it opens exactly one address, the
    // privacy page.
    QTest::keyClick(about.get(), Qt::Key_Return);
    settle();
    ASSERT_EQ(opened.taken.size(), 1);
    EXPECT_EQ(opened.taken.first(), Udgiver::privacy());
}

TEST_F(WindowKeys, EscapeInTheSearchFieldClearsIt)
{
    open();
    click(item("searchField"));
    // Keys are typed without Shift, so the search reads "vu" in lower case.
    for (const Qt::Key key : {Qt::Key_V, Qt::Key_U})
        QTest::keyClick(window(), key);
    settle();
    EXPECT_EQ(m_model->search(), "vu");
    // Escape empties the search and the field, and the focus stays in the field.
    press(Qt::Key_Escape);
    EXPECT_EQ(m_model->search(), "");
    EXPECT_EQ(text(item("searchField")), "");
    EXPECT_TRUE(item("searchField")->hasActiveFocus());
}

TEST_F(WindowKeys, TooltipsSitOnAPlateBesideTheirControl)
{
    open();
    for (const char *appearance : {"dark", "light"}) {
        m_view->evaluate(QString("Colors.appearance = '%1'").arg(appearance));
        // The tooltip fill in this appearance, compared with a pixel of the drawn plate.
        const QColor fill = m_view->evaluate("Colors.tipFill").value<QColor>();
        for (const char *name : {"gridButton", "tableButton", "refreshButton", "settingsButton"}) {
            QQuickItem *control = item(name);
            ASSERT_NE(control, nullptr);
            QObject *tip = control->findChild<QObject *>("helpTip");
            ASSERT_NE(tip, nullptr) << name;
            QTest::mouseMove(window(), control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint());
            // Hovering opens the tip after a delay. The wait is up to five seconds.
            ASSERT_TRUE(QTest::qWaitFor([&] { return tip->property("opened").toBool(); }, 5000)) << name;
            auto *plate = tip->property("background").value<QQuickItem *>();
            auto *words = tip->property("contentItem").value<QQuickItem *>();
            ASSERT_NE(plate, nullptr);
            ASSERT_NE(words, nullptr);
            const QRectF plateRect = sceneRect(plate);
            EXPECT_TRUE(plateRect.contains(sceneRect(words))) << name << ", " << appearance;
            // The text gets at least its implicit width, so it is not squeezed or cut.
            EXPECT_GE(words->width(), words->property("implicitWidth").toReal()) << name;
            // Beside the controls, never over them.
            for (const char *other : {"gridButton", "tableButton", "refreshButton", "settingsButton"})
                EXPECT_FALSE(plateRect.intersects(sceneRect(item(other)))) << name << " over " << other;
            EXPECT_TRUE(sceneRect(window()->contentItem()).contains(plateRect)) << name;
            const QImage picture = m_view->grab();
            // 4 pixels in from the plate's left edge, halfway down, is the tip's fill.
            EXPECT_EQ(picture.pixelColor(QPoint(plateRect.left() + 4, plateRect.center().y())), fill)
                << name << ", " << appearance;
            // Moves the pointer to an empty spot low in the window, so the tip closes before the
            // next control.
            QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() - 200));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !tip->property("visible").toBool(); })) << name;
        }
    }
}

TEST_F(WindowKeys, ButtonsInATableRowDoOnlyTheirOwnThing)
{
    // Tavi with a program that leaves a mark when it is opened.
    const QString opened = m_cache.filePath("tavi-opened");
    // Rewrites Tavi's plist with an executable name, so opening Tavi runs the script below.
    QFile info(m_apps.filePath("Tavi.app/Contents/Info.plist"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(PropertyList::toXml(QVariantMap{{"CFBundleIdentifier", "dk.quorelmedia.tavi"},
                                               {"CFBundleName", "Tavi"},
                                               {"CFBundleExecutable", "Tavi"},
                                               {"CFBundleShortVersionString", "2.0"},
                                               {"CFBundleVersion", "1"}}));
    info.close();
    QDir().mkpath(m_apps.filePath("Tavi.app/Contents/MacOS"));
    QFile program(m_apps.filePath("Tavi.app/Contents/MacOS/Tavi"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The script creates the mark file when run, so a click on open can be seen from the file.
    program.write("#!/bin/sh\ntouch '" + opened.toLocal8Bit() + "'\n");
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);

    // The table is chosen before open(), so the view first shows rows.
    m_settings->setLayout(Layout::table);
    open();
    struct Case {
        const char *row;
        const char *button;
        std::function<bool()> done;
    };
    // Each case names a row, a button in it, and a check that the button did its own thing: an
    // update started, the mark file appeared, or the row's menu is visible.
    const QList<Case> cases{
        {"row-vuzo", "update", [&] { return m_model->activity("vuzo").has_value(); }},
        {"row-tavi", "open", [&] { return eventually([&] { return QFile::exists(opened); }); }},
        {"row-vuzo", "appMenu",
         [&] {
             auto *menu = descendant(item("row-vuzo"), "appMenu")->property("menu").value<QObject *>();
             return menu && menu->property("visible").toBool();
         }},
    };
    for (const Case &c : cases) {
        QQuickItem *row = item(c.row);
        ASSERT_NE(row, nullptr) << c.row;
        QQuickItem *button = descendant(row, c.button);
        ASSERT_NE(button, nullptr) << c.row << " " << c.button;
        click(button);
        EXPECT_TRUE(c.done()) << c.button;
        // None of these buttons may also open the details, as a click on the row itself does.
        EXPECT_EQ(m_model->detail(), "") << c.button << " also opened the details";
        // Escape closes a menu that is still open, and the detail is cleared before the next case.
        press(Qt::Key_Escape);
        m_model->setDetail({});
    }
    // The rest of the row still opens them.
    QQuickItem *name = descendant(item("row-tavi"), "nameText");
    // A click on the row's name text, away from its buttons, opens the details.
    click(name);
    EXPECT_EQ(m_model->detail(), "tavi");
}

TEST_F(WindowKeys, BottomBarFollowsTheLastCheckAndItsProblem)
{
    const QString address = m_cache.filePath("katalog.json");
    open(QUrl::fromLocalFile(address), false);
    // The bar's text: the offline line when the notice is shown, else the checked line, else
    // empty.
    const auto line = [&] {
        return shown(item("offline")) ? text(item("offlineLine")) : shown(item("checkedLine")) ? text(item("checkedLine")) : QString();
    };
    // Clicks a button that starts a check and waits for the check to end.
    const auto checkBy = [&](QQuickItem *button) {
        click(button);
        ASSERT_TRUE(eventually([&] { return !m_model->isChecking(); }));
        settle();
    };
    // The first check fails: under the failure page the bar says so, not "not checked".
    QCoro::waitFor(m_model->check(true));
    settle();
    ASSERT_TRUE(shown(item("failedState")));
    EXPECT_TRUE(shown(item("offline")));
    EXPECT_EQ(line(), "Listen over apps kunne ikke hentes.");

    // "Prøv igen" succeeds: the bar has the new check.
    ASSERT_TRUE(QFile::copy(s_site->fileAddress().toLocalFile(), address));
    checkBy(descendant(item("failedState"), "emptyAction"));
    ASSERT_TRUE(m_model->catalog().has_value()) << m_model->problemText().toStdString();
    EXPECT_FALSE(shown(item("offline")));
    EXPECT_EQ(line(), "Tjekket lige nu");

    // A failed refresh keeps the list and says what went wrong and when the list was fetched.
    ASSERT_TRUE(QFile::remove(address));
    checkBy(item("refreshButton"));
    EXPECT_TRUE(shown(item("offline")));
    EXPECT_EQ(line(), m_model->problemText() + " Viser listen hentet " + AppModel::dayString(m_model->lastChecked())
                          + ".");

    // And a good one again clears it.
    ASSERT_TRUE(QFile::copy(s_site->fileAddress().toLocalFile(), address));
    checkBy(item("refreshButton"));
    EXPECT_FALSE(shown(item("offline")));
    EXPECT_EQ(line(), "Tjekket lige nu");
}

// Without a connection nothing has failed: the bar and the empty page say the network
// is away, with no warning; when it is back, the check that failed runs by itself.
TEST_F(WindowKeys, WithoutANetworkTheBarSaysSoWithoutAFailure)
{
    // Skipped without dbus-daemon: the network state comes from a session bus of the test's own.
    if (!SessionBus::isInstalled())
        GTEST_SKIP() << "dbus-daemon is not installed";
    SessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    NetworkManagerStandIn manager(bus.address());
    ASSERT_TRUE(manager.serve());
    // A named connection to that bus, closed by name at the end.
    NetworkState network(QDBusConnection::connectToBus(bus.address(), "window-network"));
    // Waits until the network state reads online before the test turns it off.
    ASSERT_TRUE(eventually([&] { return network.reach() == NetworkState::Reach::online; }));

    const QString address = m_cache.filePath("katalog.json");
    open(QUrl::fromLocalFile(address), false);
    m_model->setNetwork(&network);
    const auto line = [&] {
        return shown(item("offline")) ? text(item("offlineLine")) : shown(item("checkedLine")) ? text(item("checkedLine")) : QString();
    };
    // Going offline is seen by the model. The check that follows fails for want of a network.
    manager.setOnline(false);
    ASSERT_TRUE(eventually([&] { return m_model->isOffline(); }));
    QCoro::waitFor(m_model->check(true));
    settle();
    QQuickItem *failed = item("failedState");
    ASSERT_TRUE(shown(failed));
    EXPECT_EQ(text(descendant(failed, "emptyTitle")), "Ingen forbindelse til nettet");
    // No offline notice: the missing network is not reported as a failure.
    EXPECT_FALSE(shown(item("offline"))) << "no warning";
    EXPECT_EQ(line(), "Ingen forbindelse til nettet – der søges, så snart den er tilbage");

    ASSERT_TRUE(QFile::copy(s_site->fileAddress().toLocalFile(), address));
    // Going back online must start the check on its own. The file is copied in first, so that
    // check succeeds.
    manager.setOnline(true);
    ASSERT_TRUE(eventually([&] { return m_model->catalog().has_value() && !m_model->isChecking(); }));
    settle();
    EXPECT_FALSE(shown(failed));
    EXPECT_EQ(line(), "Tjekket lige nu");
    // The model lets go of the network state before the bus connection is closed.
    m_model->setNetwork(nullptr);
    QDBusConnection::disconnectFromBus("window-network");
}

// A web page answered in place of the list is said as such, never as a lost connection:
// without a list the failure page's headline agrees with its detail, and with one the bar
// says what happened and when the list on show was fetched.
TEST_F(WindowKeys, APageInPlaceOfTheListIsSaidAsSuch)
{
    TestServer::bypassProxies();
    QFile good(s_site->fileAddress().toLocalFile());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray list = good.readAll();
    const QByteArray page = "<!DOCTYPE html><html><body>Vi er snart tilbage</body></html>";
    // Atomic because the handler runs on the server's thread while the test flips the flag.
    std::atomic<bool> answersWithPage = true;
    TestServer server;
    // One path, answered with the HTML page or the real list, depending on the flag.
    server.on("/kestu/katalog.json", [&](const httplib::Request &, httplib::Response &response) {
        const bool html = answersWithPage;
        response.set_content((html ? page : list).toStdString(), html ? "text/html" : "application/json");
    });
    server.start();
    open(server.url("/kestu/katalog.json"), false);
    const auto line = [&] {
        return shown(item("offline")) ? text(item("offlineLine")) : shown(item("checkedLine")) ? text(item("checkedLine")) : QString();
    };
    const auto check = [&] {
        QCoro::waitFor(m_model->check(true));
        settle();
    };

    // HTML without a list: the failure page says the list could not be used, and its detail says
    // it could not be read.
    check();
    QQuickItem *failed = item("failedState");
    ASSERT_TRUE(shown(failed));
    EXPECT_EQ(text(descendant(failed, "emptyTitle")), "Listen over apps kunne ikke bruges");
    EXPECT_EQ(text(descendant(failed, "emptyDetail")), "Listen over apps kunne ikke læses.");
    EXPECT_EQ(line(), "Listen over apps kunne ikke bruges.");

    // A good answer first, so that the next bad one has a list to keep.
    answersWithPage = false;
    check();
    ASSERT_TRUE(m_model->catalog().has_value()) << m_model->problemText().toStdString();
    // HTML again with a list in hand: the bar reports the reading problem and the day the shown
    // list was fetched.
    answersWithPage = true;
    check();
    EXPECT_TRUE(shown(item("offline")));
    EXPECT_EQ(line(), "Listen over apps kunne ikke læses. Viser listen hentet "
                          + AppModel::dayString(m_model->lastChecked()) + ".");
}

TEST_F(WindowKeys, PublisherLinkOpensOnlyWebAndMailAddresses)
{
    struct Case {
        QString address;
        bool opens;
    };
    // Only http, https and mailto are followed. The scheme check ignores case, so "FILE" is
    // refused too, and relative and bare paths are refused as well.
    const QList<Case> cases{
        {"https://quorel.example/", true},
        {"http://quorel.example/om", true},
        {"mailto:hej@quorel.example", true},
        {"file:///etc/passwd", false},
        {"FILE:///tmp", false},
        {"javascript:alert(1)", false},
        {"smb://127.0.0.1/deling", false},
        {"ftp://127.0.0.1/x", false},
        {"udgiver/om.html", false},
        {"/etc/passwd", false},
    };
    open();
    // Registered after open(), so nothing the window did while opening is recorded.
    OpenedAddresses opened;
    for (const Case &c : cases) {
        Catalog changed = *m_model->catalog();
        changed.publisher.website = c.address;
        m_model->setCatalog(changed);
        settle();
        opened.taken.clear();
        QQuickItem *link = item("publisherLink");
        // Shown only when it may be followed; a click where it would be does nothing.
        EXPECT_EQ(shown(link), c.opens) << c.address.toStdString();
        // Clicks where the link is, even when it is hidden. A hidden link must not react.
        QTest::mouseClick(window(), Qt::LeftButton, {},
                          link->mapToScene(QPointF(link->width() / 2, link->height() / 2)).toPoint());
        settle();
        // The first child of contentItem is taken to be the RootView. Its decisions object is
        // called directly, bypassing the link.
        QMetaObject::invokeMethod(m_view->window()->contentItem()->childItems().first()->property("decisions").value<QObject *>(),
                                  "openPublisherWebsite");
        // An allowed address is recorded twice, once from the click and once from the direct call.
        // A refused one is recorded by neither.
        if (c.opens)
            EXPECT_EQ(opened.taken, (QList<QUrl>{QUrl(c.address), QUrl(c.address)})) << c.address.toStdString();
        else
            EXPECT_TRUE(opened.taken.isEmpty()) << c.address.toStdString();
    }
}

// ---- the window at its smallest ----

// The card or row that holds `item`, or nothing.
QQuickItem *listEntryOf(QQuickItem *item)
{
    // Walks up the parents to the first item named "card-…" or "row-…". Items outside the list
    // give null.
    for (QQuickItem *around = item; around; around = around->parentItem()) {
        const QString name = around->objectName();
        if (name.startsWith("card-") || name.startsWith("row-"))
            return around;
    }
    return nullptr;
}

// Each layout paired with the name of its scrolling view.
const QList<std::tuple<Layout, const char *>> bothLayouts{{Layout::grid, "cards"}, {Layout::table, "tableScroller"}};

// Scrolled, the list ends at the filter bar: a click on the search field goes to the
// field, never to a card scrolled up under it.
TEST_F(WindowKeys, AScrolledListStaysBelowTheBars)
{
    for (const auto &[layout, viewName] : bothLayouts) {
        m_settings->setLayout(layout);
        // The smallest window size used in these tests.
        open(std::nullopt, true, QSize(909, 560));
        m_view->grab();
        QQuickItem *view = item(viewName);
        ASSERT_NE(view, nullptr);
        // Scrolling by 150 moves the first entries up toward the bars.
        view->setProperty("contentY", 150);
        settle();
        const QImage picture = m_view->grab();
        QQuickItem *field = item("searchField");
        const QRectF bar = sceneRect(item("filterBar"));
        // The filter bar is drawn in its own colour where the cards would be.
        const QColor barColour = picture.pixelColor(QPoint(bar.left() + 30, bar.bottom() - 3));
        EXPECT_EQ(barColour, picture.pixelColor(QPoint(bar.left() + 30, bar.top() + 3))) << viewName;
        click(field);
        EXPECT_EQ(m_model->detail(), "") << viewName << ": the click went to a card";
        EXPECT_TRUE(field->hasActiveFocus()) << viewName;
        m_model->setDetail({});
        // The view goes before the next open() replaces the model it binds to.
        m_view.reset();
    }
}

// Tab reaches every app of the list, also those below the fold, and the list scrolls
// to show the card or row that has the focus.
TEST_F(WindowKeys, TabReachesEveryAppAndTheListShowsIt)
{
    for (const auto &[layout, viewName] : bothLayouts) {
        m_settings->setLayout(layout);
        open(std::nullopt, true, QSize(909, 560));
        m_view->grab();
        QQuickItem *view = item(viewName);
        ASSERT_NE(view, nullptr);
        click(item("searchField"));
        QStringList reached;
        // Up to 120 Tabs, stopping as soon as all seven apps have had the focus.
        for (int i = 0; i < 120 && reached.size() < 7; ++i) {
            press(Qt::Key_Tab);
            // A frame after each Tab lets the list scroll to the focused entry before it is
            // measured.
            m_view->grab();
            QQuickItem *entry = listEntryOf(window()->activeFocusItem());
            if (!entry)
                continue;
            // The id after the prefix's dash, for example "most" from "card-most".
            const QString id = entry->objectName().mid(entry->objectName().indexOf('-') + 1);
            if (!reached.contains(id))
                reached.append(id);
            // Shown whole, inside the list.
            const QRectF shownRect = sceneRect(view);
            const QRectF focusRect = sceneRect(window()->activeFocusItem());
            EXPECT_TRUE(shownRect.contains(focusRect))
                << viewName << ": " << id.toStdString() << " has the focus out of sight at " << focusRect.y();
        }
        EXPECT_EQ(reached.size(), 7) << viewName << ": reached " << reached.join(", ").toStdString();
        m_view.reset();
    }
}

// After an action by keyboard the focus stays with the app: on its new first button,
// not nowhere (where the next Tab starts at the top of the window).
TEST_F(WindowKeys, TheFocusStaysWithTheAppAfterAnAction)
{
    // Saved and redirected: the removal below goes to a trash under the temporary folder.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_cache.filePath("data").toLocal8Bit());
    struct Step {
        const char *what;
        std::function<void(AppModel &)> act;
        const char *focused;
    };
    // Each step changes most's activity. The focus must move to the button that replaces the one
    // it was on.
    const QList<Step> steps{
        {"install starts", [](AppModel &m) { m.setActivity("most", Activity::downloading(0.1)); }, "cancel"},
        {"it fails", [](AppModel &m) { m.setActivity("most", Activity::failed("Afbrudt.")); }, "retry"},
        {"it is dismissed", [](AppModel &m) { m.setActivity("most", std::nullopt); }, "install"},
    };
    for (const auto &[layout, viewName] : bothLayouts) {
        m_settings->setLayout(layout);
        open();
        const QString prefix = layout == Layout::grid ? "card-" : "row-";
        QQuickItem *install = descendant(item(qPrintable(prefix + "most")), "install");
        ASSERT_NE(install, nullptr);
        // Focus given as if by Tab, so the control shows its focus mark.
        install->forceActiveFocus(Qt::TabFocusReason);
        settle();
        for (const Step &step : steps) {
            step.act(*m_model);
            settle();
            // Two event passes: the button swap and the focus move may come in separate passes.
            settle();
            QQuickItem *focused = window()->activeFocusItem();
            ASSERT_NE(focused, nullptr) << step.what;
            EXPECT_EQ(focused->objectName(), step.focused) << viewName << ", " << step.what;
            QQuickItem *entry = listEntryOf(focused);
            EXPECT_TRUE(entry && entry->objectName() == prefix + "most") << viewName << ", " << step.what;
            // visualFocus: the new button shows the mark, not just holds the focus.
            EXPECT_TRUE(focused->property("visualFocus").toBool()) << viewName << ", " << step.what;
        }

        // A question asked from the app's menu and answered by keyboard: back on the
        // app's button, for an answer that changes the app (the removal, by Tab to its
        // button: Return alone is the cancel button of a question that removes) too.
        for (const auto &[tab, key] : {std::pair{false, Qt::Key_Escape}, std::pair{false, Qt::Key_Return},
                                       std::pair{true, Qt::Key_Return}}) {
            QQuickItem *menuButton = descendant(item(qPrintable(prefix + "lomi")), "appMenu");
            ASSERT_NE(menuButton, nullptr);
            menuButton->forceActiveFocus(Qt::TabFocusReason);
            m_model->askToUninstall("lomi");
            QObject *dialog = popup("confirmation");
            ASSERT_TRUE(waitOpened(dialog));
            if (tab)
                press(Qt::Key_Tab);
            press(key);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
            settle();
            // The bundle is gone only after the Tab and Return removal.
            EXPECT_EQ(QDir(m_apps.filePath("Lomi.app")).exists(), !tab) << viewName << ", " << int(key);
            QQuickItem *focused = window()->activeFocusItem();
            QQuickItem *entry = listEntryOf(focused);
            EXPECT_TRUE(entry && entry->objectName() == prefix + "lomi")
                << viewName << ", " << int(key) << (tab ? " after Tab" : "") << ": focus on "
                << (focused ? focused->objectName().toStdString() : std::string("nothing"));
        }
        // Puts lomi back for the next layout's pass.
        place(m_apps.path(), "Lomi", "dk.quorelmedia.lomi", "1.2");
        m_view.reset();
    }
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
}

// A screen reader hears each card and row as a group named by the app and its status,
// and reads the facts, the table's cells with their column, the bottom bar and the
// progress of a download.
TEST_F(WindowKeys, AScreenReaderHearsEachAppAsANamedGroupWithItsFacts)
{
    // The accessible interface Qt makes for an item, or null for no item.
    const auto accessible = [](QQuickItem *item) {
        return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    };
    // The status title the window uses, computed in QML, so the expected name follows the same
    // text.
    const auto status = [&](const char *id) {
        return m_view->evaluate(QString("Texts.statusTitle(appModel.entryValue('%1'))").arg(id)).toString();
    };
    for (const auto &[layout, viewName] : bothLayouts) {
        m_settings->setLayout(layout);
        open();
        m_model->setActivity("most", Activity::downloading(0.425));
        settle();
        const QString prefix = layout == Layout::grid ? "card-" : "row-";
        for (const char *id : {"vuzo", "tavi"}) {
            QAccessibleInterface *group = accessible(item(qPrintable(prefix + id)));
            ASSERT_NE(group, nullptr) << id;
            EXPECT_EQ(group->role(), QAccessible::Grouping) << viewName << " " << id;
            const QString name = m_model->entry(id)->app.name;
            // A card or row is a group named "<name>, <status>".
            EXPECT_EQ(group->text(QAccessible::Name), name + ", " + status(id)) << viewName;
        }
        if (layout == Layout::grid) {
            QQuickItem *facts = inCard("vuzo", "cardFacts");
            QAccessibleInterface *read = accessible(facts);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->role(), QAccessible::StaticText);
            EXPECT_EQ(read->text(QAccessible::Name), text(facts));
            EXPECT_FALSE(text(facts).isEmpty());
        } else {
            QQuickItem *row = item("row-vuzo");
            // Row cells are read with their column: installed 1.0 and newest 1.1 for vuzo.
            const QList<std::pair<const char *, QString>> cells{{"cell2", "Installeret: 1.0"},
                                                                 {"cell3", "Nyeste: 1.1"}};
            for (const auto &[cell, heard] : cells) {
                QAccessibleInterface *read = accessible(descendant(row, cell));
                ASSERT_NE(read, nullptr) << cell;
                EXPECT_EQ(read->role(), QAccessible::StaticText) << cell;
                EXPECT_EQ(read->text(QAccessible::Name), heard);
            }
        }
        QAccessibleInterface *checked = accessible(item("checkedLine"));
        ASSERT_NE(checked, nullptr);
        EXPECT_EQ(checked->role(), QAccessible::StaticText);
        EXPECT_EQ(checked->text(QAccessible::Name), text(item("checkedLine")));
        EXPECT_FALSE(text(item("checkedLine")).isEmpty());

        QAccessibleInterface *progress = accessible(descendant(item(qPrintable(prefix + "most")), "progressLine"));
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->role(), QAccessible::ProgressBar) << viewName;
        // Its name carries the value (Qt Quick gives a progress bar no value interface).
        EXPECT_EQ(progress->text(QAccessible::Name), layout == Layout::grid ? "Henter … 43 %" : "Henter 43 %");
        // The view goes before the next pass's open() replaces the model.
        m_view.reset();
    }
}

// Every text of every state fits its space at the window's smallest width, in both
// languages: nothing cut but names, taglines and failures, whose whole text the
// details and tooltips carry.
TEST_F(WindowKeys, EveryTextFitsAtTheSmallestWidthInBothLanguages)
{
    struct Case {
        const char *language;
        int width;
        Layout layout;
    };
    // Danish at 909 and English at 860, in both layouts.
    const QList<Case> cases{{"da", 909, Layout::grid}, {"da", 909, Layout::table},
                            {"en", 860, Layout::grid}, {"en", 860, Layout::table}};
    // The texts that may be cut, since their whole text is found in the details or tooltips.
    const QStringList mayBeCut{"cardTagline", "rowTagline", "failureMessage", "nameText", "cardName"};
    const auto cutTexts = [&](QQuickItem *root) {
        QStringList cut;
        std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            // Only plain Text items are measured, and only when visible. An invisible branch is
            // skipped with all its children.
            if (qstrcmp(item->metaObject()->className(), "QQuickText") == 0 && !mayBeCut.contains(item->objectName())) {
                const QRectF place = sceneRect(item);
                // Cut by its own elision, or running out of the window.
                if (item->property("truncated").toBool() || place.right() > window()->width() + 0.5 || place.left() < -0.5)
                    cut.append(text(item));
            }
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(root);
        return cut;
    };
    for (const Case &c : cases) {
        Language::apply({c.language});
        m_settings->setLayout(c.layout);
        // Tall enough to show every app: only the width cuts texts.
        open(std::nullopt, true, QSize(c.width, 1500));
        // Every state is shown at once: skipped, downloading, verifying, failed with a release,
        // and failed without one.
        m_model->skipVersion("vuzo");
        m_model->setActivity("most", Activity::downloading(0.123));
        m_model->setActivity("piko", Activity::verifying());
        m_model->setActivity("lomi", Activity::failed("Afbrudt."));
        m_model->setActivity("ruko", Activity::failed("Afbrudt."));
        settle();
        m_view->grab();
        EXPECT_EQ(cutTexts(window()->contentItem()), QStringList{}) << c.language << " " << c.width;
        // The details of six apps in different states, each measured inside the sheet.
        for (const char *id : {"vuzo", "most", "piko", "lomi", "tavi", "plan"}) {
            m_model->setDetail(id);
            QObject *sheet = popup("detailSheet");
            ASSERT_TRUE(waitOpened(sheet));
            m_view->grab();
            EXPECT_EQ(cutTexts(contentOf(sheet)), QStringList{}) << c.language << ", details of " << id;
            m_model->setDetail({});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
        }
        // Both go before the next case, which changes the language and reopens.
        m_view.reset();
        m_model.reset();
    }
    // Back to Danish, which the suite's other tests expect.
    Language::apply({"da"});
}

// The smaller things of the window at its smallest.
TEST_F(WindowKeys, TheTitleStartsAtTheBarsEdge)
{
    open(std::nullopt, true, QSize(909, 560));
    // No room kept for another platform's window buttons.
    EXPECT_LE(sceneRect(item("windowTitle")).left(), 20);
}

TEST_F(WindowKeys, TheDetailSheetGrowsWithTheWindowUpToALimit)
{
    struct Case {
        int windowHeight;
        int sheetHeight;
    };
    // The sheet grows with the window but stops at 900: windows of 1000 and 1400 both give 900.
    for (const Case &c : {Case{560, 540}, Case{780, 700}, Case{1000, 900}, Case{1400, 900}}) {
        open(std::nullopt, true, QSize(1180, c.windowHeight));
        m_model->setDetail("vuzo");
        QObject *sheet = popup("detailSheet");
        ASSERT_TRUE(waitOpened(sheet));
        EXPECT_EQ(sheet->property("height").toInt(), c.sheetHeight) << c.windowHeight;
        m_model->setDetail({});
        m_view.reset();
    }
}

// A header's tooltip sits above it: below, it would hide the first row.
TEST_F(WindowKeys, TheTablesTooltipsLeaveTheFirstRowFree)
{
    // The table is chosen before open(), so the headers are shown.
    m_settings->setLayout(Layout::table);
    open(std::nullopt, true, QSize(909, 560));
    m_view->grab();
    QQuickItem *header = item("header3");
    ASSERT_NE(header, nullptr);
    QObject *tip = header->findChild<QObject *>("helpTip");
    ASSERT_NE(tip, nullptr);
    // The pointer is placed 10 pixels into the header, halfway down.
    QTest::mouseMove(window(), header->mapToScene(QPointF(10, header->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->property("opened").toBool(); }, 5000));
    const QRectF plate = sceneRect(tip->property("background").value<QQuickItem *>());
    // row-most is the first row in catalog order.
    QQuickItem *firstRow = item("row-most");
    ASSERT_NE(firstRow, nullptr);
    EXPECT_FALSE(plate.intersects(sceneRect(firstRow))) << "over the first row";
    EXPECT_FALSE(plate.intersects(sceneRect(header)));
}

// A failure whose text is all there is not repeated by a tooltip; the table's, shown
// only as a symbol, has one.
TEST_F(WindowKeys, AFailureShownWholeHasNoTooltip)
{
    for (const Layout layout : {Layout::grid, Layout::table}) {
        m_settings->setLayout(layout);
        open();
        m_model->setActivity("most", Activity::failed("Afbrudt."));
        settle();
        QQuickItem *entry = item(layout == Layout::grid ? "card-most" : "row-most");
        // The card shows the failure text itself. The table shows only a symbol, whose tooltip
        // carries the text.
        QQuickItem *target = layout == Layout::grid ? descendant(entry, "failureMessage") : descendant(entry, "failureSymbol");
        ASSERT_NE(target, nullptr);
        // The pointer is placed 3 pixels into the target.
        QTest::mouseMove(window(), target->mapToScene(QPointF(3, target->height() / 2)).toPoint());
        settle();
        // 900 ms gives a tooltip time to appear if one would.
        QTest::qWait(900);
        bool tipShown = false;
        // A target may have more than one such tip. Any of them visible counts as shown.
        for (QObject *tip : target->findChildren<QObject *>("failureTip"))
            tipShown = tipShown || tip->property("visible").toBool();
        EXPECT_EQ(tipShown, layout == Layout::table) << int(layout);
        // The pointer moves to the top-left corner, away from the list, before the view goes.
        QTest::mouseMove(window(), QPoint(5, 5));
        m_view.reset();
    }
}

} // namespace

#include "WindowTest.moc"

// The arrow keys go along the items that apply only, and Return fires only those: on an
// app that is not installed, the hidden "Installér igen" and "Fjern" are out of reach.
// Each opening shows what applies then.
TEST_F(WindowKeys, TheArrowKeysNeverStopOnAHiddenMenuItem)
{
    open();
    auto *button = inCard("most", "appMenu");
    QMetaObject::invokeMethod(button, "clicked");
    auto *menu = button->property("menu").value<QObject *>();
    ASSERT_TRUE(waitOpened(menu));
    // As many steps as there are items, hidden ones counted, and one more.
    for (int i = 0; i < 13; ++i)
        press(Qt::Key_Down);
    EXPECT_EQ(window()->activeFocusItem() ? window()->activeFocusItem()->objectName() : QString(), "website");
    // Up from website reaches about. Return then opens the details, and nothing else happens.
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_FALSE(m_model->activity("most").has_value()) << "no install started";
    EXPECT_FALSE(m_model->question().has_value());
    EXPECT_EQ(m_model->detail(), "most") << "the first item, details";
    m_model->setDetail({});

    // Tavi, installed at the catalog's version, can be installed again and removed.
    auto *other = inCard("tavi", "appMenu");
    QMetaObject::invokeMethod(other, "clicked");
    auto *taviMenu = other->property("menu").value<QObject *>();
    ASSERT_TRUE(waitOpened(taviMenu));
    // Installed and up to date, tavi's menu has all seven entries, the two separators included.
    EXPECT_EQ(menuItems(taviMenu), (QStringList{"about", "reveal", "website", "-", "reinstall", "-", "remove"}));
}
