#pragma once

#include "VisibleList.h"
#include "VisibleListIndex.h"
#include "entries/AppEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <functional>

namespace kestu {

class AppModel;

// The visible list (filter, search, sort) as rows for the views, one per app, with
// everything a card, a table row and the app menu show. Rows change one by one when
// an app's activity or entry changes; a new order moves the rows (a layout change that
// keeps the views' items), and rows come and go in runs. The counts of the filter tabs
// are properties.
class AppListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app model makes its list.")
    Q_PROPERTY(int allCount READ allCount NOTIFY countsChanged)
    Q_PROPERTY(int installedCount READ installedCount NOTIFY countsChanged)
    Q_PROPERTY(int updatesCount READ updatesCount NOTIFY countsChanged)
    Q_PROPERTY(int notInstalledCount READ notInstalledCount NOTIFY countsChanged)

public:
    enum Role {
        AppIdRole = Qt::UserRole + 1,
        NameRole,
        TaglineRole,
        EntryRole,
        IconRole,
        StatusRole,
        StatusCaseRole,
        MinimumSystemRole,
        OnHoldRole,
        IsInstalledRole,
        InstalledVersionRole,
        OfferedVersionRole,
        ReleaseDateRole,
        ReleaseSizeRole,
        ArchitecturesRole,
        ActivityKindRole,
        ProgressRole,
        FailureRole,
        IsBusyRole,
        CanRevealRole,
        HasWebsiteRole,
        CanReinstallRole,
        CanRemoveRole,
        CanContinueRole,
        CanRetryRole,
        KeptVersionRole, // the version the user can go back to; empty for none
        CanDismissRole, // a failure that was no install: its message can be put away
    };
    Q_ENUM(Role)

    // No activity, as the activity role gives it.
    static constexpr int idle = -1;

    explicit AppListModel(AppModel &model);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // One role of an entry, as the rows give it; also for entries that are not shown.
    QVariant value(const AppEntry &entry, int role) const;
    // Every role of an entry under its role name.
    QVariantMap row(const AppEntry &entry) const;

    int allCount() const { return m_counts[0]; }
    int installedCount() const { return m_counts[1]; }
    int updatesCount() const { return m_counts[2]; }
    int notInstalledCount() const { return m_counts[3]; }
    // More runs of rows coming or going at once than this, and the rows are rebound
    // where they stand instead of each run coming or going by itself.
    static constexpr int maxRuns = 4096;
    Q_INVOKABLE int count(kestu::Filter filter) const;
    // The row of an app, -1 when it is not shown.
    Q_INVOKABLE int indexOf(const QString &id) const;
    // The entry of a row shown.
    const AppEntry &entryAt(int row) const { return m_index.entries().at(m_rows.at(row)); }
    // Every entry of the model, shown or not, as of the list's last refresh: what a view
    // reads on each change without joining the catalog again.
    const QList<AppEntry> &allEntries() const { return m_index.entries(); }

    // Where the pictures come from (the icon store), and a call when they changed.
    void setIconSource(std::function<QUrl(const QString &)> source);
    void iconsChanged();

signals:
    void countsChanged();

private:
    // How rows meet a new list: each app's row follows it (rows move, come and go by
    // runs, the views' items stay with their apps), or the rows are rebound where they
    // stand and only the tail comes or goes (the views make no new items). A new search
    // or filter is another list, where an item's app does not matter and a keystroke
    // must not make a screenful of items anew.
    enum class Rows { follow, rebound };
    // Reads the visible list again and changes, inserts or removes only what differs.
    void refresh(Rows rows);
    void entriesChanged();
    void activityChanged(const QString &id);
    // Takes the entries anew: the rows follow their apps to their new places, and those
    // whose app is gone are taken away. Returns the rows whose entry changed.
    QList<bool> takeEntries();
    // Puts the rows, the same apps as `fresh`, into its order, keeping the views' items.
    void reorder(const QList<qsizetype> &fresh);

    AppModel &m_model;
    VisibleListIndex m_index;
    bool m_indexCurrent = false;
    int m_indexAsker = -1; // whom the index's entries were joined for
    bool m_foldQueued = false;
    // Positions into the index's entries, in the order shown.
    QList<qsizetype> m_rows;
    int m_counts[4] = {0, 0, 0, 0};
    std::function<QUrl(const QString &)> m_iconSource;
};

} // namespace kestu
