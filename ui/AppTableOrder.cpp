/*
 * Orders the app table by one header column, and places the table's cells for a given row width.
 * setSource, setColumn, setAscending and choose store the source, m_column and m_ascending and
 * then call apply, which asks the proxy to sort its column 0 or to drop sorting. lessThan fetches
 * both rows' entries from the source and ranks them with compare, so the proxy and ordered give
 * the same order. shownColumns, columnX and columnWidth use only the width constants: they leave
 * columns out until the app column keeps appMinimum, then lay the rest out from the right edge.
 * countChanged follows every row insertion, removal, reset and layout change.
 */
#include "AppTableOrder.h"

#include "EntryText.h"
#include "model/Language.h"
#include "Texts.h"
#include "model/AppModel.h"
#include "model/AppListModel.h"
#include "model/VisibleList.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <optional>

namespace kestu {

namespace {

// An entry with nothing installed compares as version "0".
AppVersion installedVersion(const AppEntry &entry)
{
    return AppVersion(entry.installed ? entry.installed->version : QStringLiteral("0"));
}

AppVersion latestVersion(const AppEntry &entry)
{
    return AppVersion(entry.release ? entry.release->version : QStringLiteral("0"));
}

// No day counts as the earliest.
qint64 releasedKey(const AppEntry &entry)
{
    // An entry with no release, or a release with no day, gets the smallest qint64, so it sorts
    // first when ascending.
    const auto day = entry.release ? entry.release->day() : std::nullopt;
    return day ? day->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Maps the sign of a three-way int result, e.g. -3 to less and 0 to equivalent.
std::weak_ordering ordering(int comparison)
{
    return comparison < 0 ? std::weak_ordering::less
         : comparison > 0 ? std::weak_ordering::greater
                          : std::weak_ordering::equivalent;
}

} // namespace

AppTableOrder::AppTableOrder(QObject *parent) : QSortFilterProxyModel(parent)
{
    // The proxy re-sorts by itself when the source's rows or data change, so the chosen order
    // holds while the catalog updates.
    setDynamicSortFilter(true);
    // These four signals are the count property's notifications; layoutChanged is the one a
    // re-sort sends.
    connect(this, &QAbstractItemModel::rowsInserted, this, &AppTableOrder::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &AppTableOrder::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &AppTableOrder::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &AppTableOrder::countChanged);
}

void AppTableOrder::setSource(AppListModel *source)
{
    if (m_source == source)
        return;
    m_source = source;
    // Set before apply, which reads m_source to decide whether to sort at all.
    setSourceModel(source);
    apply();
    emit sourceChanged();
    emit countChanged();
}

void AppTableOrder::setColumn(int column)
{
    // Any value outside none…size, e.g. 9 or -5, becomes none, so rows keep the list's order.
    if (column < none || column > size)
        column = none;
    if (m_column == column)
        return;
    m_column = column;
    apply();
    emit orderChanged();
}

void AppTableOrder::setAscending(bool ascending)
{
    if (m_ascending == ascending)
        return;
    m_ascending = ascending;
    apply();
    emit orderChanged();
}

void AppTableOrder::choose(int column)
{
    if (column == m_column) {
        setAscending(!m_ascending);
        return;
    }
    // One change, one re-sort.
    m_column = column < app || column > size ? none : column;
    m_ascending = true;
    apply();
    emit orderChanged();
}

// A column outside the enum gets an empty title.
QString AppTableOrder::title(int column)
{
    switch (column) {
    case app: return QCoreApplication::translate("AppTable", "App");
    case status: return QCoreApplication::translate("AppTable", "Tilstand");
    case installed: return QCoreApplication::translate("AppTable", "Installeret");
    case latest: return QCoreApplication::translate("AppTable", "Nyeste");
    case released: return QCoreApplication::translate("AppTable", "Udgivet");
    case size: return QCoreApplication::translate("AppTable", "Størrelse");
    }
    return {};
}

QString AppTableOrder::help(int column)
{
    return QCoreApplication::translate("AppTable", "Sortér efter %1").arg(title(column));
}

// The app column and any unknown value fall to 0.
int AppTableOrder::width(int column)
{
    switch (column) {
    case status: return 210;
    case installed: return 86;
    case latest: return 70;
    case released: return 112;
    case size: return 78;
    default: return 0;
    }
}

QList<AppTableOrder::Column> AppTableOrder::shownColumns(qreal rowWidth)
{
    QList<Column> shown{app, status, installed, latest, released, size};
    const auto appRoom = [&] {
        // The row's fixed parts: both paddings, the action area and the menu, each with its gap.
        qreal room = rowWidth - 2 * padding - spacing - actionWidth - spacing - menuWidth;
        for (const Column column : shown)
            room -= column == app ? 0 : width(column) + spacing;
        return room;
    };
    // The day says least, the version already installed is in the status, the size
    // matters only before a download; the newest version and the status stay.
    for (const Column leftOut : {released, size, installed, latest}) {
        // Recomputed each pass because shown has just lost a column.
        if (appRoom() >= appMinimum)
            break;
        shown.removeOne(leftOut);
    }
    return shown;
}

qreal AppTableOrder::columnX(int column, qreal rowWidth)
{
    const QList<Column> shown = shownColumns(rowWidth);
    if (!shown.contains(Column(column)))
        return 0;
    if (column == app)
        return padding;
    // Laid from the right edge: the menu, the action area, then the columns.
    qreal right = rowWidth - padding - menuWidth - spacing - actionWidth - spacing;
    // Index 0 is always app, which starts at padding, so the walk stops before it.
    for (qsizetype i = shown.size() - 1; i > 0; --i) {
        right -= width(shown[i]);
        if (shown[i] == column)
            return right;
        right -= spacing;
    }
    return 0;
}

qreal AppTableOrder::columnWidth(int column, qreal rowWidth)
{
    const QList<Column> shown = shownColumns(rowWidth);
    if (!shown.contains(Column(column)))
        return 0;
    if (column != app)
        return width(column);
    // The app cell ends one spacing before the first column shown after it. At width 1050 that is
    // status at 228, giving 228 − 12 − 16 = 200, exactly appMinimum.
    const Column next = shown.size() > 1 ? shown[1] : app;
    const qreal end = next == app ? rowWidth - padding - menuWidth - spacing - actionWidth - spacing
                                  : columnX(next, rowWidth) - spacing;
    // Clamped because, after all four columns are dropped, a narrow row can leave less than
    // nothing.
    return std::max<qreal>(0, end - padding);
}

QString AppTableOrder::cellText(const QVariant &entry, int column)
{
    const AppEntry *found = Texts::entryIn(entry);
    // An entry QVariant that Texts::entryIn cannot resolve gives an empty cell.
    return found ? cellText(*found, Column(column)) : QString();
}

QString AppTableOrder::cellText(const AppEntry &entry, Column column)
{
    const QString none = QStringLiteral("–");
    switch (column) {
    case installed: return entry.installed ? entry.installed->version : none;
    case latest: return entry.release ? entry.release->version : none;
    // dayString gets nullopt when the entry has no release.
    case released: return AppModel::dayString(entry.release ? entry.release->day() : std::nullopt);
    case size: return entry.release ? EntryText::sizeText(entry.release->size) : none;
    // The app and status columns have no text here.
    default: return {};
    }
}

QString AppTableOrder::appId(int row) const
{
    // The row is counted in the proxy's order, so it matches the row as drawn.
    return data(index(row, 0), AppListModel::AppIdRole).toString();
}

std::weak_ordering AppTableOrder::compare(Column column, const AppEntry &a, const AppEntry &b)
{
    switch (column) {
    case app: {
        // One collator per language and thread: a sort of thousands of rows compares often.
        thread_local QString language;
        thread_local std::optional<QCollator> collator;
        if (!collator || language != Language::current()) {
            language = Language::current();
            collator.emplace(QLocale(language == u"da" ? QStringLiteral("da_DK") : QStringLiteral("en_US")));
            collator->setCaseSensitivity(Qt::CaseInsensitive);
        }
        return ordering(collator->compare(a.app.name, b.app.name));
    }
    case status: return statusRank(a.status) <=> statusRank(b.status);
    case installed: return installedVersion(a) <=> installedVersion(b);
    case latest: return latestVersion(a) <=> latestVersion(b);
    case released: return releasedKey(a) <=> releasedKey(b);
    // A missing release counts as size 0.
    case size: return (a.release ? a.release->size : 0) <=> (b.release ? b.release->size : 0);
    }
    // Reached only for a value outside the enum, such as none, which makes all rows tie.
    return std::weak_ordering::equivalent;
}

QList<AppEntry> AppTableOrder::ordered(const QList<AppEntry> &entries, int column, bool ascending)
{
    QList<AppEntry> list = entries;
    // An out-of-range column returns the copy in its input order.
    if (column < app || column > size)
        return list;
    // The stable sort keeps input order among ties. Reversing afterwards flips ties too: equal A,
    // B stay A, B ascending and become B, A descending.
    std::stable_sort(list.begin(), list.end(), [column](const AppEntry &a, const AppEntry &b) {
        return compare(Column(column), a, b) < 0;
    });
    if (!ascending)
        std::reverse(list.begin(), list.end());
    return list;
}

bool AppTableOrder::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int l = left.row();
    const int r = right.row();
    // Ties go by the list's order; the proxy's descending sort turns all of it around,
    // the same as a stable sort reversed as a whole.
    const auto order = compare(Column(m_column), m_source->entryAt(l), m_source->entryAt(r));
    // Using the row as the tie-break makes the order total. The proxy's descending sort is then an
    // exact reversal, matching ordered().
    return order < 0 || (order == 0 && l < r);
}

void AppTableOrder::apply()
{
    // Sorting moves the rows (the views keep their items); clearing the proxy's
    // mapping instead would make the views start again.
    if (!m_source || m_column == none) {
        // sort(-1) puts the rows back in the source's order.
        sort(-1);
        return;
    }
    const Qt::SortOrder order = m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    // The proxy knows one column: another key by the same call is no news to it.
    if (sortColumn() == 0 && sortOrder() == order)
        sort(-1);
    sort(0, order);
}

} // namespace kestu
