/*
 * Tests the list model that an AppModel hands to its views, against a site of three apps served
 * over HTTPS. Each test starts from serveThree, which publishes the catalog, places an old copy of
 * one app, stalls the download of another halfway and runs a first check. The C++ tests drive
 * filter, search and sort through the model and the settings, and spy on the item-model signals to
 * see whether rows were moved, rebound, trimmed or reset. The QML tests load a small document
 * bound to the same model and read its values back through expressions.
 */
#include "AppModelFixture.h"
#include "model/AppListModel.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Registers the statically linked QML module, so that the import in the bindings document below
// resolves when the component is created.
Q_IMPORT_QML_PLUGIN(Kestu_ModelPlugin)

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace {

// Extends the shared fixture with the three-app site and a helper that reads the visible order of
// the list.
class AppListModelTest : public AppModelTest {
protected:
    // Three apps: "most" installed at 1.0 with 1.1 offered, "vuzo" and "slow" not
    // installed. The file of "slow" is served only halfway and then held open.
    AppModel &serveThree()
    {
        site.addApp("most", "Most", {{"1.0"}, {"1.1"}});
        site.addApp("vuzo", "Vuzo", {{"2.0"}});
        site.addApp("slow", "Slow", {{"1.0", {}, "1", false, {}, 1'000'000}});
        // The copy carries the catalog's own bundle identifier, so the scan ties it to the "most"
        // entry and the model sees 1.0 installed against 1.1 offered.
        installOldCopy(apps(), "Most", site.catalog().apps[0].bundleID, "1.0");
        // The site must be written before the archive of "slow" can be read back from its folder
        // below.
        site.write();
        QFile file(site.folder() + "/downloads/slow-1.0.zip");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Only the first half of the archive is sent while the full length is passed along, so a
        // download of "slow" gets to about one half and then waits; tests that wait for progress
        // above 0.4 rely on this.
        https.stall("/kestu/downloads/slow-1.0.zip", bytes.left(bytes.size() / 2), bytes.size());
        site.serveFrom(https);
        https.start();
        AppModel &m = makeModel(site.address(https));
        // The first check is run to its end, so that all three rows are present when a test
        // starts.
        check();
        return m;
    }

    // Reads the app id of each row in view order, so that tests can compare whole orders at once.
    static QStringList ids(const AppListModel &list)
    {
        QStringList result;
        for (int row = 0; row < list.rowCount(); ++row)
            result.append(list.index(row).data(AppListModel::AppIdRole).toString());
        return result;
    }
};

// With the tester in fatal mode, any break of the item-model contract during any of the steps
// below ends the test.
TEST_F(AppListModelTest, PassesTheItemModelTesterThroughFilterSearchSortAndInstall)
{
    AppModel &m = serveThree();
    AppListModel &list = *m.apps();
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(ids(list), QStringList({"most", "vuzo", "slow"}));

    m.setFilter(Filter::notInstalled);
    EXPECT_EQ(ids(list), QStringList({"vuzo", "slow"}));
    // The surrounding spaces do not keep "vuzo" from matching, and neither other app contains
    // "vu".
    m.setSearch(" vu ");
    EXPECT_EQ(ids(list), QStringList({"vuzo"}));
    m.setSearch("");
    m.setFilter(Filter::all);
    settings->setSort(SortOrder::name);
    EXPECT_EQ(ids(list), QStringList({"most", "slow", "vuzo"}));

    m.install("vuzo");
    ASSERT_TRUE(waitIdle("vuzo"));
    // The row is looked up by id instead of by position, so the check does not depend on where the
    // sort puts "vuzo".
    const QModelIndex vuzo = list.index(ids(list).indexOf("vuzo"));
    EXPECT_EQ(vuzo.data(AppListModel::StatusRole).toInt(), int(AppStatus::Kind::upToDate));
    EXPECT_EQ(vuzo.data(AppListModel::InstalledVersionRole).toString(), "2.0");
    EXPECT_EQ(vuzo.data(AppListModel::ActivityKindRole).toInt(), AppListModel::idle);
    EXPECT_TRUE(vuzo.data(AppListModel::CanRevealRole).toBool());
    EXPECT_TRUE(vuzo.data(AppListModel::CanReinstallRole).toBool());
}

TEST_F(AppListModelTest, ANewOrderMovesTheRowsWithoutStartingAgain)
{
    AppModel &m = serveThree();
    AppListModel &list = *m.apps();
    // A persistent index at row 1 starts on "vuzo"; the spies count resets, layout changes and
    // removals across every step.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy moved(&list, &QAbstractItemModel::layoutChanged);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    const QPersistentModelIndex vuzo = list.index(1);

    settings->setSort(SortOrder::name);
    EXPECT_EQ(ids(list), QStringList({"most", "slow", "vuzo"}));
    EXPECT_EQ(vuzo.row(), 2) << "a held index follows its app";
    settings->setSort(SortOrder::status);
    // "vuzo" and "slow", both not installed, rank equally under the status sort, and the catalog
    // order between them decides.
    EXPECT_EQ(ids(list), QStringList({"most", "vuzo", "slow"})) << "equal ranks keep the catalog's order";
    // All three names contain "o", so this search leaves the list as it is and sends no signal.
    m.setSearch("o");
    EXPECT_EQ(ids(list), QStringList({"most", "vuzo", "slow"}));
    m.setSearch("s");
    EXPECT_EQ(ids(list), QStringList({"most", "slow"}));
    settings->setSort(SortOrder::family);
    m.setSearch("");
    EXPECT_EQ(ids(list), QStringList({"most", "vuzo", "slow"}));
    // Exactly two layout changes are expected, one for the name sort and one for the status sort,
    // so neither the family sort nor any search may emit one; the one removal comes from the
    // search for "s".
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(removed.count(), 1);
}

// A new search is another list: the rows stay where they are and take their new apps,
// only the tail comes or goes, so that the views rebind the items they have.
TEST_F(AppListModelTest, ANewSearchRebindsTheRowsWhereTheyStand)
{
    AppModel &m = serveThree();
    AppListModel &list = *m.apps();
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(&list, &QAbstractItemModel::layoutChanged);
    // dataChanged carries the top-left and bottom-right indexes; rowsRemoved and rowsInserted
    // carry an invalid parent at the top level, then first and last, which the else branch reads.
    // Both give one pair of rows per signal.
    const auto rows = [](const QSignalSpy &spy) {
        QList<std::pair<int, int>> result;
        for (const QList<QVariant> &signal : spy) {
            if (signal.at(0).canConvert<QModelIndex>() && signal.at(0).toModelIndex().isValid())
                result.append({signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row()});
            else
                result.append({signal.at(1).toInt(), signal.at(2).toInt()});
        }
        return result;
    };

    // Worked case: most, vuzo, slow becomes most, slow; row 0 keeps "most" and sends nothing, row
    // 1 turns from "vuzo" to "slow", giving dataChanged for 1 to 1, and the tail row 2 is removed.
    m.setSearch("s");
    EXPECT_EQ(ids(list), QStringList({"most", "slow"}));
    EXPECT_EQ(rows(changed), (QList<std::pair<int, int>>{{1, 1}})) << "the row that kept its app is left alone";
    EXPECT_EQ(rows(removed), (QList<std::pair<int, int>>{{2, 2}}));
    EXPECT_TRUE(inserted.isEmpty());

    changed.clear();
    removed.clear();
    // Back again: row 1 turns from "slow" to "vuzo", and "slow" comes back as a new row 2 with no
    // move signalled.
    m.setSearch("");
    EXPECT_EQ(ids(list), QStringList({"most", "vuzo", "slow"}));
    EXPECT_EQ(rows(changed), (QList<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(rows(inserted), (QList<std::pair<int, int>>{{2, 2}}));
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(list.index(2).data(AppListModel::NameRole).toString(), "Slow") << "a rebound row reads its new app";
}

TEST_F(AppListModelTest, RowsCarryTheEntryAndItsMenu)
{
    AppModel &m = serveThree();
    const AppListModel &list = *m.apps();
    const QModelIndex most = list.index(0);
    EXPECT_EQ(most.data(AppListModel::NameRole).toString(), "Most");
    EXPECT_EQ(most.data(AppListModel::StatusRole).toInt(), int(AppStatus::Kind::updateAvailable));
    EXPECT_EQ(most.data(AppListModel::StatusCaseRole).toString(), "updateAvailable");
    EXPECT_EQ(most.data(AppListModel::InstalledVersionRole).toString(), "1.0");
    EXPECT_EQ(most.data(AppListModel::OfferedVersionRole).toString(), "1.1");
    EXPECT_EQ(most.data(AppListModel::ReleaseDateRole).toDateTime(), QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC));
    EXPECT_GT(most.data(AppListModel::ReleaseSizeRole).toLongLong(), 0);
    // The entry role holds the whole AppEntry by value, so the type is checked before its data is
    // cast and compared with the model's own entry.
    ASSERT_EQ(most.data(AppListModel::EntryRole).metaType(), QMetaType::fromType<AppEntry>());
    EXPECT_EQ(*static_cast<const AppEntry *>(most.data(AppListModel::EntryRole).constData()), *m.entry("most"));
    EXPECT_TRUE(most.data(AppListModel::CanRemoveRole).toBool());
    EXPECT_FALSE(most.data(AppListModel::CanReinstallRole).toBool()) << "an update is not a reinstall";

    const QModelIndex vuzo = list.index(1);
    // "vuzo" is not installed: nothing to reveal or remove, and the installed version reads as an
    // empty string.
    EXPECT_FALSE(vuzo.data(AppListModel::CanRevealRole).toBool());
    EXPECT_FALSE(vuzo.data(AppListModel::CanRemoveRole).toBool());
    EXPECT_EQ(vuzo.data(AppListModel::InstalledVersionRole).toString(), "");
}

TEST_F(AppListModelTest, ActivityChangesOnlyItsOwnRow)
{
    AppModel &m = serveThree();
    AppListModel &list = *m.apps();
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    m.install("slow");
    // Progress above 0.4 can only come from the stalled half download of "slow", which sits at row
    // 2 in catalog order.
    ASSERT_TRUE(eventually([&] { return list.index(2).data(AppListModel::ProgressRole).toDouble() > 0.4; }));
    EXPECT_EQ(list.index(2).data(AppListModel::ActivityKindRole).toInt(), int(Activity::Kind::downloading));
    EXPECT_TRUE(list.index(2).data(AppListModel::IsBusyRole).toBool());
    EXPECT_EQ(reset.count(), 0);
    // Every dataChanged sent while downloading must span row 2 alone; a signal for any other row
    // would fail here.
    for (const QList<QVariant> &signal : changed) {
        EXPECT_EQ(signal.at(0).toModelIndex().row(), 2);
        EXPECT_EQ(signal.at(1).toModelIndex().row(), 2);
    }
    m.cancel("slow");
    // No wait follows the cancel: the row must be idle as soon as cancel returns.
    EXPECT_EQ(list.index(2).data(AppListModel::ActivityKindRole).toInt(), AppListModel::idle);
}

TEST_F(AppListModelTest, ProgressReachesTheModelAtMostAboutTwentyTimesASecond)
{
    AppModel &m = serveThree();
    QList<double> fractions;
    QElapsedTimer clock;
    QObject::connect(&m, &AppModel::activityChanged, [&](const QString &id) {
        const auto a = m.activity(id);
        if (a && a->kind() == Activity::Kind::downloading && a->fraction() > 0)
            fractions.append(a->fraction());
    });
    clock.start();
    m.install("slow");
    // Only downloading reports with a fraction above zero are counted.
    ASSERT_TRUE(eventually([&] { return !fractions.isEmpty() && fractions.last() > 0.4; }));
    // Waits a moment longer, so that reports that came too fast would show.
    QTest::qWait(300);
    const double seconds = clock.elapsed() / 1000.0;
    // Bound of twenty reports per elapsed second plus two spare: after 1.5 s, for example, at most
    // 32 reports pass.
    EXPECT_LE(fractions.size(), 20 * seconds + 2) << fractions.size() << " updates in " << seconds << " s";
    m.cancel("slow");
}

// A model evaluated by QML bindings: the rows and counts a view binds to.
const QByteArray bindings = R"(
import QtQml
import QtQml.Models
import Kestu.Model

QtObject {
    id: root
    required property AppModel model
    readonly property int all: model.apps.allCount
    readonly property int updates: model.apps.updatesCount
    readonly property int notInstalled: model.apps.notInstalledCount
    property Instantiator rows: Instantiator {
        model: root.model.apps
        delegate: QtObject {
            required property string appId
            required property int activityKind
            required property real progress
            readonly property bool downloading: activityKind === Activity.Kind.downloading
        }
    }
    function row(id) {
        for (let i = 0; i < rows.count; ++i)
            if (rows.objectAt(i).appId === id)
                return rows.objectAt(i)
        return null
    }
}
)";

// Holds a QML engine and the object created from the bindings document, with the AppModel set as
// its required property.
class AppListModelQml : public AppListModelTest {
protected:
    QObject *load(AppModel &m)
    {
        // Adds the resource prefix under which the model's QML module is found, so the document's
        // import resolves.
        engine.addImportPath("qrc:/qt/qml");
        QQmlComponent component(&engine);
        component.setData(bindings, QUrl("qrc:/test/Bindings.qml"));
        // The model must be given while the object is created, since the document declares it as a
        // required property.
        root.reset(component.createWithInitialProperties({{"model", QVariant::fromValue(&m)}}));
        EXPECT_NE(root, nullptr) << component.errorString().toStdString();
        return root.get();
    }
    QVariant evaluate(const QString &script)
    {
        // Runs the script with the root object as scope, so names such as rows, all and model
        // resolve to its properties; an error in the script fails the test.
        QQmlExpression expression(engine.contextForObject(root.get()), root.get(), script);
        const QVariant value = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
        return value;
    }
    void TearDown() override
    {
        // The QML object goes first, while the model it binds to still exists; the base TearDown
        // then destroys the model.
        root.reset();
        AppListModelTest::TearDown();
    }

    QQmlEngine engine;
    std::unique_ptr<QObject> root;
};

TEST_F(AppListModelQml, CountsAndRowsFollowTheFilter)
{
    AppModel &m = serveThree();
    ASSERT_NE(load(m), nullptr);
    EXPECT_EQ(evaluate("rows.count").toInt(), 3);
    EXPECT_EQ(evaluate("all").toInt(), 3);
    EXPECT_EQ(evaluate("updates").toInt(), 1);
    EXPECT_EQ(evaluate("notInstalled").toInt(), 2);

    // Setting the filter from QML must reach the C++ model, checked on the next line.
    evaluate("model.filter = VisibleList.Filter.updates");
    EXPECT_EQ(m.filter(), Filter::updates);
    EXPECT_EQ(evaluate("rows.count").toInt(), 1);
    EXPECT_EQ(evaluate("rows.objectAt(0).appId").toString(), "most");
    // A search with no match empties the rows, yet the counts keep counting every app.
    evaluate("model.search = 'nothing like it'");
    EXPECT_EQ(evaluate("rows.count").toInt(), 0);
    EXPECT_EQ(evaluate("updates").toInt(), 1) << "a search does not narrow the counts";

    evaluate("model.search = ''; model.filter = VisibleList.Filter.all");
    m.install("vuzo");
    ASSERT_TRUE(waitIdle("vuzo"));
    // Once "vuzo" is installed only "slow" is left as not installed.
    EXPECT_EQ(evaluate("notInstalled").toInt(), 1);
}

TEST_F(AppListModelQml, RowChangesWhenAnInstallMakesProgress)
{
    AppModel &m = serveThree();
    ASSERT_NE(load(m), nullptr);
    EXPECT_FALSE(evaluate("row('slow').downloading").toBool());
    evaluate("model.install('slow')");
    // Read with no wait: the row shows downloading as soon as the install call returns.
    EXPECT_TRUE(evaluate("row('slow').downloading").toBool());
    ASSERT_TRUE(eventually([&] { return evaluate("row('slow').progress").toDouble() > 0.4; }));
    EXPECT_FALSE(evaluate("row('vuzo').downloading").toBool());
    evaluate("model.cancel('slow')");
    EXPECT_EQ(evaluate("row('slow').activityKind").toInt(), AppListModel::idle);
}

TEST_F(AppListModelQml, QuestionAndDetailAreProperties)
{
    AppModel &m = serveThree();
    ASSERT_NE(load(m), nullptr);
    // With no question asked, the question property is an empty object rather than null.
    EXPECT_EQ(evaluate("Object.keys(model.question).length").toInt(), 0);
    evaluate("model.askToUninstall('most')");
    EXPECT_EQ(evaluate("model.question.kind === Question.Kind.uninstall").toBool(), true);
    EXPECT_EQ(evaluate("model.question.identity").toString(), "fjern-most");
    evaluate("model.dismissQuestion()");
    EXPECT_FALSE(m.question().has_value());

    evaluate("model.detail = 'most'");
    EXPECT_EQ(evaluate("model.detailApp.offeredVersion").toString(), "1.1");
    EXPECT_EQ(evaluate("model.detailApp.status === AppStatus.Kind.updateAvailable").toBool(), true);
    // The model reads time from the fixture's clock, which stays at start, so the last check time
    // equals it exactly.
    EXPECT_EQ(evaluate("model.lastChecked.getTime()").toDouble(), double(start.toMSecsSinceEpoch()));
    evaluate("model.showsSettings = true");
    EXPECT_TRUE(m.showsSettings());
    EXPECT_EQ(evaluate("Settings.SortOrder.newest").toInt(), int(SortOrder::newest));
}

} // namespace
