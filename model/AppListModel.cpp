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

const QList<int> activityRoles = {AppListModel::ActivityKindRole, AppListModel::ProgressRole,
                                  AppListModel::FailureRole, AppListModel::IsBusyRole,
                                  AppListModel::CanContinueRole, AppListModel::CanRetryRole};

// The installed copy is the catalog's release, neither older nor newer.
bool isReinstallable(const AppEntry &entry)
{
    if (entry.status.kind() != AppStatus::Kind::upToDate || !entry.installed || !entry.release)
        return false;
    if (entry.installed->isOlder(*entry.release))
        return false;
    return AppVersion(entry.installed->version) == AppVersion(entry.release->version);
}

} // namespace

AppListModel::AppListModel(AppModel &model) : QAbstractListModel(&model), m_model(model)
{
    connect(&model, &AppModel::catalogChanged, this, &AppListModel::entriesChanged);
    connect(&model, &AppModel::installedChanged, this, &AppListModel::entriesChanged);
    connect(&model, &AppModel::filterChanged, this, &AppListModel::refresh);
    connect(&model, &AppModel::searchChanged, this, &AppListModel::refresh);
    connect(&model.settings(), &AppSettings::sortChanged, this, &AppListModel::refresh);
    connect(&model, &AppModel::activityChanged, this, &AppListModel::activityChanged);
    refresh();
}

int AppListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AppListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return value(m_rows.at(index.row()), role);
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
    };
}

QVariant AppListModel::value(const AppEntry &entry, int role) const
{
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
        return !activity || activity->canRetry();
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
    return m_counts[int(filter)];
}

int AppListModel::indexOf(const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id() == id)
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
    m_indexCurrent = false;
    refresh();
}

void AppListModel::refresh()
{
    if (!m_indexCurrent || m_indexAsker != int(m_model.shownTo())) {
        m_indexAsker = int(m_model.shownTo());
        m_index.setEntries(m_model.entries());
        m_indexCurrent = true;
        m_rowsCurrent = false;
    }
    const QList<AppEntry> &all = m_index.entries();
    QList<AppEntry> fresh;
    for (const qsizetype position :
         m_index.visible(m_model.filter(), m_model.search(), m_model.settings().sort(), Language::current()))
        fresh.append(all.at(position));

    QHash<QString, qsizetype> freshRow;
    freshRow.reserve(fresh.size());
    for (qsizetype i = 0; i < fresh.size(); ++i)
        freshRow.insert(fresh.at(i).id(), i);
    QSet<QString> oldIds;
    oldIds.reserve(m_rows.size());
    for (const AppEntry &entry : std::as_const(m_rows))
        oldIds.insert(entry.id());

    // The runs of rows that go and that come.
    QList<std::pair<qsizetype, qsizetype>> gone, come;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (freshRow.contains(m_rows.at(i).id()))
            continue;
        if (!gone.isEmpty() && gone.last().second == i)
            ++gone.last().second;
        else
            gone.append({i, i + 1});
    }
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        if (oldIds.contains(fresh.at(i).id()))
            continue;
        if (!come.isEmpty() && come.last().second == i)
            ++come.last().second;
        else
            come.append({i, i + 1});
    }

    if (oldIds.size() != m_rows.size() || freshRow.size() != fresh.size() || gone.size() + come.size() > maxRuns) {
        // Ids repeated, or too much at once for one change at a time.
        beginResetModel();
        m_rows = fresh;
        endResetModel();
    } else {
        for (auto run = gone.crbegin(); run != gone.crend(); ++run) {
            beginRemoveRows({}, int(run->first), int(run->second - 1));
            m_rows.remove(run->first, run->second - run->first);
            endRemoveRows();
        }
        reorder(fresh);
        for (const auto &[first, end] : std::as_const(come)) {
            beginInsertRows({}, int(first), int(end - 1));
            QList<AppEntry> grown;
            grown.reserve(m_rows.size() + (end - first));
            grown.append(m_rows.constBegin(), m_rows.constBegin() + first);
            grown.append(fresh.constBegin() + first, fresh.constBegin() + end);
            grown.append(m_rows.constBegin() + first, m_rows.constEnd());
            m_rows = std::move(grown);
            endInsertRows();
        }
        // A keystroke leaves the entries as they were: nothing to compare.
        if (!m_rowsCurrent) {
            qsizetype changedFrom = -1;
            for (qsizetype i = 0; i <= m_rows.size(); ++i) {
                const bool differs = i < m_rows.size() && !(m_rows.at(i) == fresh.at(i));
                if (differs) {
                    m_rows[i] = fresh.at(i);
                    if (changedFrom < 0)
                        changedFrom = i;
                } else if (changedFrom >= 0) {
                    emit dataChanged(index(int(changedFrom)), index(int(i - 1)));
                    changedFrom = -1;
                }
            }
        }
    }
    m_rowsCurrent = true;

    int counts[4];
    for (Filter filter : {Filter::all, Filter::installed, Filter::updates, Filter::notInstalled})
        counts[int(filter)] = m_index.count(filter);
    if (!std::equal(std::begin(counts), std::end(counts), std::begin(m_counts))) {
        std::copy(std::begin(counts), std::end(counts), std::begin(m_counts));
        emit countsChanged();
    }
}

void AppListModel::reorder(const QList<AppEntry> &fresh)
{
    QHash<QString, qsizetype> place;
    place.reserve(fresh.size());
    for (qsizetype i = 0; i < fresh.size(); ++i)
        place.insert(fresh.at(i).id(), i);
    // Where each kept row goes among the kept rows.
    QList<qsizetype> rank(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        rank[i] = place.value(m_rows.at(i).id());
    if (std::is_sorted(rank.begin(), rank.end()))
        return;
    QList<qsizetype> order(m_rows.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(), [&rank](qsizetype a, qsizetype b) { return rank[a] < rank[b]; });
    QList<qsizetype> newRow(m_rows.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        newRow[order[i]] = i;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<AppEntry> moved;
    moved.reserve(m_rows.size());
    for (const qsizetype from : std::as_const(order))
        moved.append(m_rows.at(from));
    m_rows = std::move(moved);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(int(newRow[old.row()]), old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace kestu
