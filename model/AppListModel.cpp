/*
 * Presents the apps of an AppModel to views as a flat list model. The entries live in m_index, and
 * m_rows holds one position into m_index.entries() per row. refresh asks the index which positions
 * are visible under the current filter, search, sort and language. It then moves, inserts, removes
 * or rebinds rows with the matching model signals, so views keep their items. takeEntries reloads
 * the entries, carrying rows over by id, when the catalog, the installed apps or shownTo change.
 * Activity changes touch only the activity roles of one row, and per-filter counts are cached and
 * announced when they change.
 */
#include "AppListModel.h"

#include "AppModel.h"
#include "AppSettings.h"
#include "Language.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace kestu {

namespace {

// These roles depend on an app's activity, and activityChanged refreshes only these for the app's
// row.
const QList<int> activityRoles = {AppListModel::ActivityKindRole, AppListModel::ProgressRole,
                                  AppListModel::FailureRole, AppListModel::IsBusyRole,
                                  AppListModel::CanContinueRole, AppListModel::CanRetryRole,
                                  AppListModel::CanDismissRole};

// The installed copy is the catalog's release, neither older nor newer.
bool isReinstallable(const AppEntry &entry)
{
    // Reinstalling needs an up-to-date app with both an installed copy and a catalog release.
    if (entry.status.kind() != AppStatus::Kind::upToDate || !entry.installed || !entry.release)
        return false;
    if (entry.installed->isOlder(*entry.release))
        return false;
    // Only equal versions qualify: an installed copy newer than the release is up to date yet not
    // reinstallable.
    return AppVersion(entry.installed->version) == AppVersion(entry.release->version);
}

} // namespace

AppListModel::AppListModel(AppModel &model) : QAbstractListModel(&model), m_model(model)
{
    // Catalog and installed changes go through entriesChanged, which marks the entries stale so
    // they are read again.
    connect(&model, &AppModel::catalogChanged, this, &AppListModel::entriesChanged);
    connect(&model, &AppModel::installedChanged, this, &AppListModel::entriesChanged);
    // A new search or filter asks for another list: its rows are rebound where they stand.
    connect(&model, &AppModel::filterChanged, this, [this] { refresh(Rows::rebound); });
    connect(&model, &AppModel::searchChanged, this, [this] { refresh(Rows::rebound); });
    // A new sort moves the existing rows to their new places, so views keep each app's item.
    connect(&model.settings(), &AppSettings::sortChanged, this, [this] { refresh(Rows::follow); });
    connect(&model, &AppModel::activityChanged, this, &AppListModel::activityChanged);
    // This fills the rows before any view asks for them.
    refresh(Rows::follow);
}

int AppListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AppListModel::data(const QModelIndex &index, int role) const
{
    // Child indexes and indexes out of range yield an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return value(entryAt(index.row()), role);
}

QHash<int, QByteArray> AppListModel::roleNames() const
{
    return {
        {AppIdRole, "appId"},
        {NameRole, "name"},
        {TaglineRole, "tagline"},
        {EntryRole, "entry"},
        {IconRole, "icon"},
        {StatusRole, "status"},
        {StatusCaseRole, "statusCase"},
        {MinimumSystemRole, "minimumSystem"},
        {OnHoldRole, "onHold"},
        {IsInstalledRole, "isInstalled"},
        {InstalledVersionRole, "installedVersion"},
        {OfferedVersionRole, "offeredVersion"},
        {ReleaseDateRole, "releaseDate"},
        {ReleaseSizeRole, "releaseSize"},
        {ArchitecturesRole, "architectures"},
        {ActivityKindRole, "activityKind"},
        {ProgressRole, "progress"},
        {FailureRole, "failure"},
        {IsBusyRole, "isBusy"},
        {CanRevealRole, "canReveal"},
        {HasWebsiteRole, "hasWebsite"},
        {CanReinstallRole, "canReinstall"},
        {CanRemoveRole, "canRemove"},
        {CanContinueRole, "canContinue"},
        {CanRetryRole, "canRetry"},
        {KeptVersionRole, "keptVersion"},
        {CanDismissRole, "canDismiss"},
    };
}

QVariant AppListModel::value(const AppEntry &entry, int role) const
{
    // The activity is looked up once per call and shared by the activity roles below.
    const auto activity = m_model.activity(entry.id());
    switch (Role(role)) {
    case AppIdRole:
        return entry.id();
    case NameRole:
        return entry.app.name;
    case TaglineRole:
        return entry.app.tagline.text(Language::current());
    case EntryRole:
        return QVariant::fromValue(entry);
    case IconRole:
        // Without an icon source every icon is an empty URL; setIconSource later announces the
        // real ones.
        return m_iconSource ? m_iconSource(entry.id()) : QUrl();
    case StatusRole:
        return int(entry.status.kind());
    case StatusCaseRole:
        return entry.status.caseName();
    case MinimumSystemRole:
        return entry.status.minimumSystem();
    case OnHoldRole:
        return entry.app.isOnHold();
    case IsInstalledRole:
        return entry.status.isInstalled();
    case InstalledVersionRole:
        return entry.installed ? entry.installed->version : QString();
    case OfferedVersionRole:
        return entry.release ? entry.release->version : QString();
    case ReleaseDateRole: {
        // No release, or a release without a day, gives a null value rather than a date.
        const auto day = entry.release ? entry.release->day() : std::nullopt;
        return day ? QVariant(*day) : QVariant();
    }
    case ReleaseSizeRole:
        return entry.release ? entry.release->size : qint64(0);
    case ArchitecturesRole:
        return entry.release ? entry.release->architectures.value_or(QStringList()) : QStringList();
    case ActivityKindRole:
        return activity ? int(activity->kind()) : idle;
    case ProgressRole:
        return activity && activity->kind() == Activity::Kind::downloading ? activity->fraction() : 0.0;
    case FailureRole:
        return activity && activity->isFailed() ? activity->message() : QString();
    case IsBusyRole:
        return activity && !activity->isFailed();
    case CanRevealRole:
    case CanRemoveRole:
        return entry.installed.has_value();
    case HasWebsiteRole:
        return entry.app.website.has_value() || (m_model.catalog() && m_model.catalog()->publisher.website);
    case CanReinstallRole:
        return isReinstallable(entry);
    case CanContinueRole:
        return m_model.canContinue(entry.id());
    case CanRetryRole:
        // Retrying is allowed when nothing is running, or for a failure that names something to
        // run again.
        return !activity || activity->canRetry();
    case CanDismissRole:
        // A failure can be dismissed unless its retry is an install; a failed install stays until
        // it is retried.
        return activity && activity->isFailed() && activity->retry() != Activity::Retry::install;
    case KeptVersionRole:
        return m_model.keptVersion(entry.id()).value_or(QString());
    }
    return {};
}

QVariantMap AppListModel::row(const AppEntry &entry) const
{
    QVariantMap map;
    const auto names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        map.insert(QString::fromLatin1(it.value()), value(entry, it.key()));
    return map;
}

int AppListModel::count(Filter filter) const
{
    // The counts are cached by refresh; no counting happens here.
    return m_counts[int(filter)];
}

int AppListModel::indexOf(const QString &id) const
{
    // This is a linear scan by id over the shown rows; it gives -1 when the app is filtered out or
    // unknown.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (entryAt(i).id() == id)
            return i;
    }
    return -1;
}

void AppListModel::setIconSource(std::function<QUrl(const QString &)> source)
{
    m_iconSource = std::move(source);
    iconsChanged();
}

void AppListModel::iconsChanged()
{
    // With no rows, index(-1) would be invalid, so nothing is emitted.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {IconRole});
}

void AppListModel::activityChanged(const QString &id)
{
    const int row = indexOf(id);
    if (row >= 0)
        emit dataChanged(index(row), index(row), activityRoles);
}

void AppListModel::entriesChanged()
{
    // Clearing the flag makes the next refresh call takeEntries even when shownTo has not changed.
    m_indexCurrent = false;
    refresh(Rows::follow);
}

void AppListModel::refresh(Rows rows)
{
    QList<bool> changed;
    // Entries are read again when they were marked stale, or when shownTo differs from the value
    // they were read for.
    if (!m_indexCurrent || m_indexAsker != int(m_model.shownTo())) {
        changed = takeEntries();
        // The search keys are made once the list shows, not at the first keystroke.
        if (!m_foldQueued) {
            // The flag keeps at most one fold queued, however many refreshes run before the event
            // loop does.
            m_foldQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_foldQueued = false;
                    m_index.fold(Language::current());
                },
                Qt::QueuedConnection);
        }
    }
    // fresh holds entry positions in display order: the list the rows must end up matching.
    const QList<qsizetype> fresh =
        m_index.visible(m_model.filter(), m_model.search(), m_model.settings().sort(), Language::current());

    // Which row each entry gets, and which were shown: by position, no text compared.
    const qsizetype total = m_index.entries().size();
    // For example, m_rows [5,2,7,9] and fresh [2,9,4] give freshRow 0 for 2, 1 for 9 and 2 for 4,
    // and -1 for 5 and 7.
    std::vector<qsizetype> freshRow(size_t(total), -1);
    for (qsizetype i = 0; i < fresh.size(); ++i)
        freshRow[size_t(fresh.at(i))] = i;
    std::vector<bool> shown(size_t(total), false);
    for (const qsizetype position : std::as_const(m_rows))
        shown[size_t(position)] = true;

    // The runs of rows that go and that come.
    QList<std::pair<qsizetype, qsizetype>> gone, come;
    // These runs are half-open [first, end) in current row numbers; the example gives gone (0,1)
    // and (2,3).
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (freshRow[size_t(m_rows.at(i))] >= 0)
            continue;
        if (!gone.isEmpty() && gone.last().second == i)
            ++gone.last().second;
        else
            gone.append({i, i + 1});
    }
    // These runs are in final row numbers; the example gives come (2,3), for position 4.
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        if (shown[size_t(fresh.at(i))])
            continue;
        if (!come.isEmpty() && come.last().second == i)
            ++come.last().second;
        else
            come.append({i, i + 1});
    }

    // Rebinding avoids a long series of remove, move and insert signals; maxRuns caps how many
    // runs are worth sending one by one.
    if (rows == Rows::rebound || gone.size() + come.size() > maxRuns) {
        // The rows stay and take their new apps, and only the tail comes or goes: the
        // views rebind the items they have instead of making new ones.
        const qsizetype common = std::min(m_rows.size(), fresh.size());
        // first starts past the end and last at -1, so when no row differs no dataChanged is sent.
        qsizetype first = common, last = -1;
        for (qsizetype i = 0; i < common; ++i) {
            // A row differs when it now shows another app, or when takeEntries marked its app as
            // changed.
            if (m_rows.at(i) != fresh.at(i) || (!changed.isEmpty() && changed.at(i))) {
                first = std::min(first, i);
                last = i;
            }
        }
        // The tail goes before the copy, so the rows are removed while they still show their old
        // apps.
        if (fresh.size() < m_rows.size()) {
            beginRemoveRows({}, int(fresh.size()), int(m_rows.size() - 1));
            m_rows.resize(fresh.size());
            endRemoveRows();
        }
        std::copy(fresh.begin(), fresh.begin() + common, m_rows.begin());
        if (last >= 0)
            emit dataChanged(index(int(first)), index(int(last)));
        // The whole list is assigned inside the insert; its first rows equal the copy just made.
        if (fresh.size() > m_rows.size()) {
            beginInsertRows({}, int(m_rows.size()), int(fresh.size() - 1));
            m_rows = fresh;
            endInsertRows();
        }
    } else {
        // Runs are removed from the last to the first so the row numbers of earlier runs stay
        // valid: row 2 goes before row 0.
        for (auto run = gone.crbegin(); run != gone.crend(); ++run) {
            beginRemoveRows({}, int(run->first), int(run->second - 1));
            m_rows.remove(run->first, run->second - run->first);
            if (!changed.isEmpty())
                changed.remove(run->first, run->second - run->first);
            endRemoveRows();
        }
        if (!changed.isEmpty()) {
            // The changed marks travel with their rows.
            std::vector<bool> marked(size_t(total), false);
            for (qsizetype i = 0; i < m_rows.size(); ++i)
                marked[size_t(m_rows.at(i))] = changed.at(i);
            // After the removals every row left is in fresh, so reorder can rank each of them.
            reorder(fresh);
            for (qsizetype i = 0; i < m_rows.size(); ++i)
                changed[i] = marked[size_t(m_rows.at(i))];
        } else {
            reorder(fresh);
        }
        // Runs go in ascending order: each run's first is its final row number, and the rows
        // before it are already in place.
        for (const auto &[first, end] : std::as_const(come)) {
            beginInsertRows({}, int(first), int(end - 1));
            // The zeros are placeholders, overwritten at once by the copy from fresh.
            m_rows.insert(first, end - first, 0);
            std::copy(fresh.begin() + first, fresh.begin() + end, m_rows.begin() + first);
            if (!changed.isEmpty())
                changed.insert(first, end - first, false);
            endInsertRows();
        }
        qsizetype changedFrom = -1;
        // Running to changed.size() inclusive closes a run that reaches the last row; each run of
        // marked rows becomes one dataChanged.
        for (qsizetype i = 0; i <= changed.size(); ++i) {
            if (i < changed.size() && changed.at(i)) {
                if (changedFrom < 0)
                    changedFrom = i;
            } else if (changedFrom >= 0) {
                emit dataChanged(index(int(changedFrom)), index(int(i - 1)));
                changedFrom = -1;
            }
        }
    }

    // There is one slot per filter and the loop fills all four; countsChanged is sent only when
    // some count differs.
    int counts[4];
    for (Filter filter : {Filter::all, Filter::installed, Filter::updates, Filter::notInstalled})
        counts[int(filter)] = m_index.count(filter);
    if (!std::equal(std::begin(counts), std::end(counts), std::begin(m_counts))) {
        std::copy(std::begin(counts), std::end(counts), std::begin(m_counts));
        emit countsChanged();
    }
}

QList<bool> AppListModel::takeEntries()
{
    QList<AppEntry> entries = m_model.entries();
    // This records which shownTo these entries were read for, so refresh knows when they go stale.
    m_indexAsker = int(m_model.shownTo());
    m_indexCurrent = true;
    QHash<QString, qsizetype> position;
    position.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        position.insert(entries.at(i).id(), i);

    // Where each row's app is among the new entries; -1 when it left the catalog.
    const QList<AppEntry> &previous = m_index.entries();
    // A hash smaller than the list means two entries share an id.
    bool repeated = position.size() != entries.size();
    QSet<qsizetype> taken;
    QList<qsizetype> kept;
    kept.reserve(m_rows.size());
    for (const qsizetype old : std::as_const(m_rows)) {
        // previous still holds the old entries, so each row's old id can be looked up.
        const auto found = position.constFind(previous.at(old).id());
        // Two rows finding the same new position also count as a repeat.
        if (found != position.constEnd() && taken.contains(*found))
            repeated = true;
        kept.append(found == position.constEnd() ? -1 : *found);
        if (found != position.constEnd())
            taken.insert(*found);
    }
    if (repeated) {
        // Ids repeated: rows cannot be told apart, the views start again.
        beginResetModel();
        m_index.setEntries(std::move(entries));
        m_rows.clear();
        endResetModel();
        return {};
    }
    // The rows whose app left go first, while the others still read as before.
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        if (kept.at(i) >= 0)
            continue;
        // The scan extends back over the whole run of departed rows so one signal removes it, and
        // i then jumps to the run's start.
        qsizetype first = i;
        while (first > 0 && kept.at(first - 1) < 0)
            --first;
        beginRemoveRows({}, int(first), int(i));
        kept.remove(first, i - first + 1);
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }
    QList<bool> changed;
    changed.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        changed.append(!(previous.at(m_rows.at(i)) == entries.at(kept.at(i))));
    m_index.setEntries(std::move(entries));
    // From here on, m_rows holds positions into the new entries.
    m_rows = std::move(kept);
    return changed;
}

void AppListModel::reorder(const QList<qsizetype> &fresh)
{
    // place maps an entry position to its row in fresh.
    std::vector<qsizetype> place(size_t(m_index.entries().size()), 0);
    for (qsizetype i = 0; i < fresh.size(); ++i)
        place[size_t(fresh.at(i))] = i;
    // Where each kept row goes among the kept rows.
    QList<qsizetype> rank(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        rank[i] = place[size_t(m_rows.at(i))];
    // When the rows are already in order, no layout signals are sent.
    if (std::is_sorted(rank.begin(), rank.end()))
        return;
    QList<qsizetype> order(m_rows.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // The ranks are distinct, since each row shows its own position, so the order is fully
    // determined.
    std::sort(order.begin(), order.end(), [&rank](qsizetype a, qsizetype b) { return rank[a] < rank[b]; });
    QList<qsizetype> newRow(m_rows.size());
    // newRow inverts order: for m_rows [7,2] and fresh [2,7], rank is [1,0], order [1,0] and
    // newRow [1,0], so row 0 moves to row 1.
    for (qsizetype i = 0; i < order.size(); ++i)
        newRow[order[i]] = i;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<qsizetype> moved;
    moved.reserve(m_rows.size());
    for (const qsizetype from : std::as_const(order))
        moved.append(m_rows.at(from));
    m_rows = std::move(moved);
    // Persistent indexes still carry their old row numbers, so each one moves to the newRow of
    // that row.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(int(newRow[old.row()]), old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace kestu
