#pragma once

#include "entries/AppEntry.h"
#include "model/AppListModel.h"

#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace kestu {



// The rows of the app table: the visible list, re-ordered by the column whose header
// was clicked. The order is the table's own and is never stored; with no column the
// rows keep the list's order.
class AppTableOrder : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestu::AppListModel *source READ source WRITE setSource NOTIFY sourceChanged)
    // A Column, or -1 for none.
    Q_PROPERTY(int column READ column WRITE setColumn NOTIFY orderChanged)
    Q_PROPERTY(bool ascending READ ascending WRITE setAscending NOTIFY orderChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // In the order of the header cells.
    enum Column { app, status, installed, latest, released, size };
    Q_ENUM(Column)
    static constexpr int none = -1;

    explicit AppTableOrder(QObject *parent = nullptr);

    AppListModel *source() const { return m_source; }
    void setSource(AppListModel *source);
    int column() const { return m_column; }
    void setColumn(int column);
    bool ascending() const { return m_ascending; }
    void setAscending(bool ascending);

    // The header's click: the sorted column turns around, another one sorts ascending.
    Q_INVOKABLE void choose(int column);
    // The header cell's title, upper case as drawn, and its tooltip.
    Q_INVOKABLE static QString title(int column);
    Q_INVOKABLE static QString help(int column);
    // The column's width in the table; 0 for the app column, which takes the rest.
    Q_INVOKABLE static int width(int column);

    // A row's (and the header's) frame: padding at both ends, the gap between cells, and
    // what stands right of the columns: the compact action area and the app menu.
    static constexpr int padding = 16;
    static constexpr int spacing = 12;
    static constexpr int actionWidth = 150;
    static constexpr int menuWidth = 28;
    // The least the app column keeps: its icon and a name that can be read. Below it
    // the least needed columns are left out, so that the app never loses its name.
    static constexpr int appMinimum = 200;
    // The columns a row of this width shows, in their order.
    static QList<Column> shownColumns(qreal rowWidth);
    // Where a column's cell starts in a row of this width and how wide it is; both 0
    // for a column left out. The app column takes what the others leave.
    Q_INVOKABLE static qreal columnX(int column, qreal rowWidth);
    Q_INVOKABLE static qreal columnWidth(int column, qreal rowWidth);
    // The text of a version, day or size cell of an entry; "–" when there is none.
    Q_INVOKABLE static QString cellText(const QVariant &entry, int column);
    static QString cellText(const AppEntry &entry, Column column);
    // The app id of a row, as shown.
    Q_INVOKABLE QString appId(int row) const;

    // The sort key comparison of two entries by a column, ascending.
    static std::weak_ordering compare(Column column, const AppEntry &a, const AppEntry &b);
    // The entries in the table's order: a stable sort by the column, the whole list
    // reversed when descending (so equal keys appear in reverse order too).
    static QList<AppEntry> ordered(const QList<AppEntry> &entries, int column, bool ascending);

signals:
    void sourceChanged();
    void orderChanged();
    void countChanged();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void apply();

    QPointer<AppListModel> m_source;
    int m_column = none;
    bool m_ascending = true;
};

} // namespace kestu
