#pragma once

#include "VisibleList.h"
#include "entries/AppEntry.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kestu {

// The visible list's rules over one set of entries, with what a keystroke does not
// change worked out once: the folded names and taglines per language, the sort order
// and the tab counts. The same result as visible(), in positions into entries().
class VisibleListIndex {
public:
    void setEntries(QList<AppEntry> entries);
    const QList<AppEntry> &entries() const { return m_entries; }

    // The positions of the entries to show, in their order.
    QList<qsizetype> visible(Filter filter, const QString &search, SortOrder sort, const QString &language);
    int count(Filter filter) const { return m_counts[int(filter)]; }
    // Works out the search keys of a language ahead of the first search, which would
    // otherwise pay for all of them; nothing when they are there.
    void fold(const QString &language);

private:
    void sort(SortOrder sort, const QString &language);

    QList<AppEntry> m_entries;
    std::array<int, 4> m_counts{};
    std::optional<QString> m_foldedFor;
    QList<QString> m_names;
    QList<QString> m_taglines;
    std::optional<std::pair<SortOrder, QString>> m_sortedBy;
    QList<qsizetype> m_order;
};

} // namespace kestu
