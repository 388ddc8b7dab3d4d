/*
 * Keeps one set of entries together with the parts of the visible-list work that a keystroke does
 * not change. The tab counts are worked out when the entries are set. The folded search keys and
 * the sort order are built the first time they are needed and remembered by language, and by sort
 * and language. setEntries drops both caches, so the next visible() rebuilds them. visible() walks
 * the cached order and keeps the positions that pass both the tab and the folded name or tagline.
 */
#include "VisibleListIndex.h"

namespace kestu {

void VisibleListIndex::setEntries(QList<AppEntry> entries)
{
    m_entries = std::move(entries);
    for (const Filter filter : {Filter::all, Filter::installed, Filter::updates, Filter::notInstalled})
        m_counts[int(filter)] = kestu::count(m_entries, filter);
    m_foldedFor.reset();
    m_sortedBy.reset();
}

QList<qsizetype> VisibleListIndex::visible(Filter filter, const QString &search, SortOrder sort,
                                           const QString &language)
{
    const QString query = searchQuery(search, language);
    // Only a real search needs the folded keys, so an empty query never pays for folding, even in
    // a new language.
    if (!query.isEmpty())
        fold(language);
    this->sort(sort, language);

    QList<qsizetype> shown;
    shown.reserve(m_order.size());
    for (const qsizetype position : std::as_const(m_order)) {
        if (!admits(filter, m_entries.at(position)))
            continue;
        if (!query.isEmpty() && !m_names.at(position).contains(query) && !m_taglines.at(position).contains(query))
            continue;
        shown.append(position);
    }
    return shown;
}

void VisibleListIndex::fold(const QString &language)
{
    if (m_foldedFor == language)
        return;
    m_names.clear();
    m_taglines.clear();
    m_names.reserve(m_entries.size());
    m_taglines.reserve(m_entries.size());
    for (const AppEntry &entry : std::as_const(m_entries)) {
        m_names.append(searchKey(entry.app.name, language));
        m_taglines.append(searchKey(entry.app.tagline.text(language), language));
    }
    m_foldedFor = language;
}

void VisibleListIndex::sort(SortOrder sort, const QString &language)
{
    const std::pair<SortOrder, QString> key{sort, language};
    if (m_sortedBy == key)
        return;
    m_order = sortedPositions(m_entries, sort, language);
    m_sortedBy = key;
}

} // namespace kestu
