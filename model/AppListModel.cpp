#include "AppListModel.h"

#include "AppModel.h"
#include "AppSettings.h"
#include "Language.h"

#include <QSet>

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
    connect(&model, &AppModel::catalogChanged, this, &AppListModel::refresh);
    connect(&model, &AppModel::installedChanged, this, &AppListModel::refresh);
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

void AppListModel::refresh()
{
    const QList<AppEntry> all = m_model.entries();
    int counts[4];
    for (Filter filter : {Filter::all, Filter::installed, Filter::updates, Filter::notInstalled})
        counts[int(filter)] = kestu::count(all, filter);
    const QList<AppEntry> fresh =
        visible(all, m_model.filter(), m_model.search(), m_model.settings().sort(), Language::current());

    QSet<QString> oldIds, newIds;
    for (const AppEntry &entry : std::as_const(m_rows))
        oldIds.insert(entry.id());
    for (const AppEntry &entry : fresh)
        newIds.insert(entry.id());
    QStringList oldKept, newKept;
    for (const AppEntry &entry : std::as_const(m_rows)) {
        if (newIds.contains(entry.id()))
            oldKept.append(entry.id());
    }
    for (const AppEntry &entry : fresh) {
        if (oldIds.contains(entry.id()))
            newKept.append(entry.id());
    }

    if (oldKept != newKept || oldIds.size() != m_rows.size() || newIds.size() != fresh.size()) {
        // Reordered (or ids repeated): the views build the list again.
        beginResetModel();
        m_rows = fresh;
        endResetModel();
    } else {
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (newIds.contains(m_rows.at(i).id()))
                continue;
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
        for (int i = 0; i < fresh.size(); ++i) {
            if (oldIds.contains(fresh.at(i).id()))
                continue;
            beginInsertRows({}, i, i);
            m_rows.insert(i, fresh.at(i));
            endInsertRows();
        }
        for (int i = 0; i < fresh.size(); ++i) {
            if (m_rows.at(i) == fresh.at(i))
                continue;
            m_rows[i] = fresh.at(i);
            emit dataChanged(index(i), index(i));
        }
    }

    if (!std::equal(std::begin(counts), std::end(counts), std::begin(m_counts))) {
        std::copy(std::begin(counts), std::end(counts), std::begin(m_counts));
        emit countsChanged();
    }
}

} // namespace kestu
