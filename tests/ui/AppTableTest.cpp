/*
 * Tests how the app table orders, labels and lays out its columns. The first tests call
 * AppTableOrder directly on a five-entry sample: `ordered()` for each sortable column and
 * direction, `cellText()` where an entry has nothing to show, and `shownColumns()`,
 * `columnWidth()` and `columnX()` across row widths. The fixture tests then show the QML
 * `AppTable` over the fixture's `testModel`. They click headers, read the order back through
 * `table.order`, and check cell colours, row clicks, the scroll bar and header-to-row alignment in
 * both interface languages. The last test switches languages with `Language::apply` and sets
 * Danish again when it ends.
 */
#include "ui/AppTableOrder.h"
#include "ui/EntryText.h"
#include "ViewFixture.h"
#include "ui/TestEntries.h"
#include "model/Language.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Imports the statically linked QML plugins, so that `AppTable` and the model types can be found
// when the fixture loads its QML snippets.
Q_IMPORT_QML_PLUGIN(Kestu_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Kestu_UiPlugin)

using namespace kestu;
using namespace kestu::test;

namespace {

// Starts from a `vuzoEntry` with the given offers and installed version, then replaces the id and
// name. Each sample entry can then have its own short id and a name whose letter case differs.
AppEntry named(const QString &id, const QString &name, const QList<Offer> &offers,
               std::optional<QString> installed = std::nullopt)
{
    AppEntry entry = vuzoEntry(offers, installed);
    entry.app.id = id;
    entry.app.name = name;
    return entry;
}

// Reduces entries to their ids in order, so a whole ordering can be compared with a single
// `EXPECT_EQ`.
QStringList ids(const QList<AppEntry> &entries)
{
    QStringList list;
    for (const AppEntry &entry : entries)
        list.append(entry.id());
    return list;
}

// One ordering case: `title` is printed when the case fails, `column` is an AppTableOrder column
// (`none` means no sort), and `expected` is the ids in the order `ordered()` must return.
struct OrderCase {
    const char *title;
    int column;
    bool ascending;
    QStringList expected;
};

class TableOrderTest : public ::testing::TestWithParam<OrderCase> {};

// a: 1.9, b: 1.10, c: no release, d: 1.10 (same as b), e: installed 2.0 of release 2.0
const QList<AppEntry> sample = {
    named("a", "alfa", {{"1.9", std::nullopt, "2026-01-05", 500}}),
    named("b", "Beta", {{"1.10", std::nullopt, "2026-03-01", 2000}}),
    named("c", "Coma", {}),
    named("d", "delta", {{"1.10", std::nullopt, std::nullopt, 2000}}),
    named("e", "Echo", {{"2.0", std::nullopt, "2025-12-24", 100}}, "2.0"),
};

// Entries with equal keys keep their list order when ascending, and a descending order is the
// ascending result reversed in full. With the latest version, ascending gives c (no release), a
// (1.9), b, d (both 1.10, in list order), e (2.0). Descending is exactly e, d, b, a, c, so d now
// comes before b.
TEST_P(TableOrderTest, SortsStablyAndReversesWhole)
{
    const OrderCase &c = GetParam();
    EXPECT_EQ(ids(AppTableOrder::ordered(sample, c.column, c.ascending)), c.expected) << c.title;
}

// The names are alfa, Beta, Coma, delta, Echo, so only a comparison that ignores case gives a to
// e; a case-sensitive one would put Beta, Coma and Echo before alfa. For the release day, c and d
// have none and come first, then e, a and b by date. For size, c counts as 0, then 100, 500, 2000
// and 2000, with b before d. For installed, only e has a version, so a to d tie at 0 and the list
// order stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableOrderTest,
    ::testing::Values(
        OrderCase{"no column keeps the list", AppTableOrder::none, true, {"a", "b", "c", "d", "e"}},
        OrderCase{"names ignore case", AppTableOrder::app, true, {"a", "b", "c", "d", "e"}},
        OrderCase{"names descending", AppTableOrder::app, false, {"e", "d", "c", "b", "a"}},
        OrderCase{"1.9 before 1.10, no release first", AppTableOrder::latest, true, {"c", "a", "b", "d", "e"}},
        OrderCase{"equal keys reversed when descending", AppTableOrder::latest, false, {"e", "d", "b", "a", "c"}},
        OrderCase{"missing day earliest", AppTableOrder::released, true, {"c", "d", "e", "a", "b"}},
        OrderCase{"not installed counts 0", AppTableOrder::installed, true, {"a", "b", "c", "d", "e"}},
        OrderCase{"size, none as 0", AppTableOrder::size, true, {"c", "e", "a", "b", "d"}},
        OrderCase{"status rank", AppTableOrder::status, true, {"e", "a", "b", "d", "c"}}));

// An entry with no offer and nothing installed shows an en dash in each of the four value columns.
TEST(TableCells, DashesWhereThereIsNothing)
{
    const AppEntry none = named("c", "Coma", {});
    for (auto column : {AppTableOrder::installed, AppTableOrder::latest, AppTableOrder::released, AppTableOrder::size})
        EXPECT_EQ(AppTableOrder::cellText(none, column), "–") << column;
    // With an offer and an installed version, the installed and latest columns show the plain
    // versions. The size column uses `EntryText::sizeText`, so the table shows sizes the same way
    // as the other views.
    const AppEntry some = named("a", "alfa", {{"1.9", std::nullopt, "2026-01-05", 1500000}}, "1.8");
    EXPECT_EQ(AppTableOrder::cellText(some, AppTableOrder::installed), "1.8");
    EXPECT_EQ(AppTableOrder::cellText(some, AppTableOrder::latest), "1.9");
    EXPECT_EQ(AppTableOrder::cellText(some, AppTableOrder::size), EntryText::sizeText(1500000));
}

// Below the width where every column fits, the least needed columns give way so that
// the app column keeps its minimum: the day first, then the size, then the installed
// version. Row widths are the table's less 42 (the card and its border).
TEST(TableColumns, TheLeastNeededGiveWayBelowTheAppsMinimum)
{
    using C = AppTableOrder::Column;
    // A row width and the columns expected at that width, left to right.
    struct Case {
        qreal rowWidth;
        QList<C> shown;
    };
    // Going down the widths, the columns drop in order: at 1138 all six fit, 958 loses the day,
    // 867 loses the size as well, 818 loses the installed version too, and 300 keeps only the app
    // and status columns.
    const QList<Case> cases{
        {1138, {C::app, C::status, C::installed, C::latest, C::released, C::size}},
        {958, {C::app, C::status, C::installed, C::latest, C::size}},
        {867, {C::app, C::status, C::installed, C::latest}},
        {818, {C::app, C::status, C::latest}},
        {300, {C::app, C::status}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AppTableOrder::shownColumns(c.rowWidth), c.shown) << c.rowWidth;
        // The app minimum is checked only above 800; at 300 even the remaining columns do not fit.
        if (c.rowWidth > 800) {
            EXPECT_GE(AppTableOrder::columnWidth(AppTableOrder::app, c.rowWidth), AppTableOrder::appMinimum)
                << c.rowWidth;
        }
        // Left to right, 12 apart, the last 12 before the action area.
        qreal end = AppTableOrder::padding - AppTableOrder::spacing;
        // `end` starts at padding less spacing, so the first column must begin at the padding.
        // After that, each column must begin one spacing after the previous column's right edge.
        for (const C column : c.shown) {
            if (c.rowWidth < 800)
                break; // no room even for the status: only what is shown is told
            EXPECT_DOUBLE_EQ(AppTableOrder::columnX(column, c.rowWidth), end + AppTableOrder::spacing)
                << c.rowWidth << " " << column;
            // Moves `end` to this column's right edge, which the next column's start is measured
            // from.
            end = AppTableOrder::columnX(column, c.rowWidth) + AppTableOrder::columnWidth(column, c.rowWidth);
        }
        // The last right edge must lie exactly one spacing before the action area. The action area
        // is followed by another spacing, the menu and the padding, so together the shown columns
        // use up the whole row.
        if (c.rowWidth > 800) {
            EXPECT_DOUBLE_EQ(end, c.rowWidth - AppTableOrder::padding - AppTableOrder::menuWidth
                                      - AppTableOrder::spacing - AppTableOrder::actionWidth - AppTableOrder::spacing);
        }
        // The day column has zero width at 818 whatever case is being run.
        EXPECT_EQ(AppTableOrder::columnWidth(AppTableOrder::released, 818), 0);
    }
}

class AppTableView : public ViewFixture {
protected:
    // Shows the table with id `table`, so that the scripts passed to `evaluate` can read
    // `table.order`. The model and icons are the fixture's `testModel` and `testIcons`.
    QmlWindow &table()
    {
        return show("AppTable { id: table; objectName: 'table'; anchors.fill: parent; "
                    "model: testModel; icons: testIcons }");
    }

    // Reads the view's current order back one index at a time through `table.order.appId`. These
    // are the fixture model's ids (`alfa`…`echo`), not the sample's.
    QStringList shownIds(QmlWindow &window)
    {
        return window.evaluate("(function(){ var l = []; for (var i = 0; i < table.order.count; ++i) "
                               "l.push(table.order.appId(i)); return l })()")
            .toStringList();
    }

    // Clicks the centre of the header whose objectName is `header<column>`, mapped to window
    // coordinates. It then processes events so that the new order is applied before the caller
    // reads it. A failed ASSERT here returns only from this helper.
    void clickHeader(QmlWindow &window, int column)
    {
        auto *cell = item("header" + QString::number(column));
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(window.window(), Qt::LeftButton, {},
                          cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint());
        QCoreApplication::processEvents();
    }

    // Counts only the visible chevron items, so an unsorted table gives 0 and a sorted one gives
    // 1.
    int chevrons()
    {
        int shown = 0;
        for (auto *chevron : items("chevron"))
            shown += chevron->isVisible() ? 1 : 0;
        return shown;
    }
};

TEST_F(AppTableView, HeaderClicksSortAndTurnAround)
{
    QmlWindow &window = table();
    // The list's own order (the family order) and no chevron.
    EXPECT_EQ(shownIds(window), (QStringList{"alfa", "beta", "coma", "delta", "echo"}));
    EXPECT_EQ(chevrons(), 0);

    // The first click on a header sorts ascending and shows one chevron.
    clickHeader(window, AppTableOrder::latest);
    EXPECT_EQ(shownIds(window), (QStringList{"coma", "delta", "alfa", "beta", "echo"}));
    EXPECT_EQ(chevrons(), 1);
    EXPECT_TRUE(window.evaluate("table.order.ascending").toBool());

    // A second click on the same header turns the order around: the result is the ascending list
    // reversed.
    clickHeader(window, AppTableOrder::latest);
    EXPECT_EQ(shownIds(window), (QStringList{"echo", "beta", "alfa", "delta", "coma"}));
    EXPECT_FALSE(window.evaluate("table.order.ascending").toBool());

    // Clicking another header starts that column ascending again, whatever direction the previous
    // column had.
    clickHeader(window, AppTableOrder::app);
    EXPECT_EQ(shownIds(window), (QStringList{"alfa", "beta", "coma", "delta", "echo"}));
    EXPECT_TRUE(window.evaluate("table.order.ascending").toBool());
    EXPECT_EQ(window.evaluate("table.order.column").toInt(), int(AppTableOrder::app));
}

TEST_F(AppTableView, CellsDashesStrongUpdateAndRowHeight)
{
    QmlWindow &window = table();
    // Finds the row named `row-<id>` and then its `cell<column>`. The lambda returns a value, so
    // it uses EXPECT where an ASSERT could not return.
    auto cell = [&](const char *row, int column) {
        auto *line = item(row);
        EXPECT_NE(line, nullptr);
        return line ? findUnder(line, "cell" + QString::number(column)) : nullptr;
    };
    QColor secondary = window.evaluate("Colors.secondary").value<QColor>();
    QColor accent = window.evaluate("Colors.accent").value<QColor>();
    // coma has no release, so its latest, day and size cells show a dash in the secondary colour.
    for (int column : {AppTableOrder::latest, AppTableOrder::released, AppTableOrder::size}) {
        auto *text = cell("row-coma", column);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("text").toString(), "–");
        EXPECT_EQ(text->property("color").value<QColor>(), secondary);
    }
    // delta's latest version (1.2, beside its installed 1.0) is drawn in the accent colour and
    // DemiBold.
    auto *latest = cell("row-delta", AppTableOrder::latest);
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->property("text").toString(), "1.2");
    EXPECT_EQ(latest->property("color").value<QColor>(), accent);
    EXPECT_EQ(latest->property("font").value<QFont>().weight(), QFont::DemiBold);
    EXPECT_EQ(cell("row-delta", AppTableOrder::installed)->property("text").toString(), "1.0");
    // Every row in the table is 60 high.
    for (auto *row : items("tableRow"))
        EXPECT_EQ(row->height(), 60);
}

TEST_F(AppTableView, ClickingARowOpensItsDetails)
{
    QmlWindow &window = table();
    auto *row = item("row-beta");
    ASSERT_NE(row, nullptr);
    auto *name = findUnder(row, "nameText");
    ASSERT_NE(name, nullptr);
    // The click lands 5 units inside the name text of beta's row, and must set the model's detail
    // to beta.
    QTest::mouseClick(window.window(), Qt::LeftButton, {}, name->mapToScene(QPointF(5, 5)).toPoint());
    EXPECT_EQ(model().detail(), "beta");
}

TEST_F(AppTableView, ANewTableStartsUnsorted)
{
    {
        QmlWindow &window = table();
        clickHeader(window, AppTableOrder::size);
        EXPECT_EQ(window.evaluate("table.order.column").toInt(), int(AppTableOrder::size));
    }
    // The table shown next starts with no sort column and no chevron, so the order chosen in the
    // first table does not carry over.
    QmlWindow &again = table();
    EXPECT_EQ(again.evaluate("table.order.column").toInt(), AppTableOrder::none);
    EXPECT_EQ(chevrons(), 0);
}

// The grid's slim bar, and only while the rows do not all fit.
TEST_F(AppTableView, ScrollBarIsTheListsAndOnlyWhenNeeded)
{
    struct Case {
        int height;
        bool shown;
    };
    // At 780 high all rows fit, so the bar stays hidden; at 260 high they do not, so it shows.
    for (const Case &c : {Case{780, false}, Case{260, true}}) {
        QmlWindow &window = show("AppTable { id: table; objectName: 'table'; anchors.fill: parent; "
                                 "model: testModel; icons: testIcons }",
                                 1180, c.height);
        // Lets the layout settle before visibility and sizes are read.
        QCoreApplication::processEvents();
        auto *bar = item("scrollBar");
        ASSERT_NE(bar, nullptr) << c.height;
        EXPECT_EQ(bar->isVisible(), c.shown) << c.height;
        auto *thumb = findUnder(bar, "scrollThumb");
        ASSERT_NE(thumb, nullptr);
        EXPECT_LE(bar->width(), 8);
        if (c.shown) {
            // A `size` below 1 means the visible part is smaller than the content. The thumb must
            // also be shorter than the track less 2.
            EXPECT_LT(bar->property("size").toReal(), 1.0);
            EXPECT_LT(thumb->height(), bar->height() - 2) << "a full-length thumb";
            // The grid's thumb: the same width and colour.
            EXPECT_EQ(thumb->width(), 6);
            EXPECT_EQ(thumb->property("color").value<QColor>(),
                      window.evaluate("Colors.primary(0.30)").value<QColor>());
        }
        // No other scroll bar anywhere in the table.
        for (auto *other : items("scrollBar"))
            EXPECT_EQ(other, bar);
    }
}

// At the window's smallest width in each language (and a little wider) the header and
// the rows agree on every column, nothing overlaps, the headers' titles fit, and the
// app column shows a name.
TEST_F(AppTableView, AtTheSmallestWidthTheAppKeepsItsNameInBothLanguages)
{
    struct Case {
        const char *language;
        int width;
    };
    // 909 for Danish and 860 for English are the narrowest widths checked; 1000 and 1180 are wider
    // ones.
    for (const Case &c : {Case{"da", 909}, Case{"en", 860}, Case{"da", 1000}, Case{"en", 1180}}) {
        // The language is set before the table is shown, so that its titles are measured in that
        // language.
        Language::apply({c.language});
        QmlWindow &window = show("AppTable { id: table; objectName: 'table'; anchors.fill: parent; "
                                 "model: testModel; icons: testIcons }",
                                 c.width, 560);
        QCoreApplication::processEvents();
        window.grab();
        // Gives an item's rectangle in scene coordinates, so that items under different parents
        // (headers, row cells, actions) can be compared.
        const auto scene = [](QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        QQuickItem *row = item("row-alfa");
        ASSERT_NE(row, nullptr);
        QQuickItem *actions = findUnder(row, "actions");
        ASSERT_NE(actions, nullptr);
        QList<QQuickItem *> headers;
        // Keeps the visible headers among `header0`…`header5`, in column order; at least app,
        // status and one more must remain.
        for (int column = 0; column < 6; ++column) {
            QQuickItem *header = item("header" + QString::number(column));
            ASSERT_NE(header, nullptr);
            if (header->isVisible())
                headers.append(header);
        }
        ASSERT_GE(headers.size(), 3) << c.width;
        EXPECT_GE(headers.first()->width(), AppTableOrder::appMinimum) << c.language << " " << c.width;
        for (qsizetype i = 0; i < headers.size(); ++i) {
            const QRectF cell = scene(headers[i]);
            // Strips the six letters of "header" from the objectName to get the column number.
            const int column = headers[i]->objectName().mid(6).toInt();
            // A title may reach into the gap after its column, never to the next one.
            QQuickItem *title = findUnder(headers[i], "headerTitle");
            // Each column is bounded by the next visible header, or by the row's action area for
            // the last column.
            const qreal next = i + 1 < headers.size() ? scene(headers[i + 1]).left() : scene(actions).left();
            // The title, measured from the cell's left, must end at least 6 before the next
            // column. It may run partly into the 12-wide gap, but not right up to the next column.
            EXPECT_LE(cell.left() + title->property("implicitWidth").toReal(), next - 6)
                << c.language << " " << c.width << ": " << title->property("text").toString().toStdString();
            // The 0.5 allows for rounding when a cell ends exactly one spacing before the next.
            EXPECT_LE(cell.right() + AppTableOrder::spacing, next + 0.5)
                << c.language << " " << c.width << " column " << column;
            // The row's cell sits under its header.
            if (column >= AppTableOrder::installed) {
                QQuickItem *rowCell = findUnder(row, "cell" + QString::number(column));
                ASSERT_NE(rowCell, nullptr);
                EXPECT_TRUE(rowCell->isVisible());
                EXPECT_DOUBLE_EQ(scene(rowCell).left(), cell.left()) << c.width << " column " << column;
                EXPECT_DOUBLE_EQ(scene(rowCell).width(), cell.width()) << c.width << " column " << column;
            }
        }
        // Columns left out are left out of the rows too.
        for (int column = AppTableOrder::installed; column <= AppTableOrder::size; ++column) {
            const bool inHeader = item("header" + QString::number(column))->isVisible();
            EXPECT_EQ(findUnder(row, "cell" + QString::number(column))->isVisible(), inHeader) << column;
        }
        // The badge starts its column, clear of the icon and the name.
        QQuickItem *badge = findUnder(row, "statusBadge");
        QQuickItem *icon = findUnder(row, "icon");
        QQuickItem *name = findUnder(row, "nameText");
        ASSERT_TRUE(badge && name);
        EXPECT_DOUBLE_EQ(scene(badge).left(), scene(headers[1]).left()) << c.width;
        EXPECT_LE(scene(name).right() + AppTableOrder::spacing, scene(badge).left() + 0.5) << c.width;
        if (icon) {
            EXPECT_LE(scene(icon).right(), scene(name).left());
        }
        // The name must be shown whole and at least 100 wide at every checked width.
        EXPECT_FALSE(name->property("truncated").toBool()) << c.width;
        EXPECT_GE(name->width(), 100) << c.width;
        // Saves a picture of each case as `table-<language>-<width>.png` under `KESTU_PICTURES`.
        QDir().mkpath(KESTU_PICTURES);
        window.grab().save(QStringLiteral(KESTU_PICTURES "/table-%1-%2.png").arg(c.language).arg(c.width));
    }
    // Sets Danish again, because the other tests expect Danish texts.
    Language::apply({"da"});
}

} // namespace
