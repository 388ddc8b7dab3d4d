#pragma once

#include "SettingsTypes.h"
#include "entries/AppEntry.h"

#include <QList>
#include <QObject>
#include <QString>

namespace kestu {

// The filter tabs over the app list; in their own inline namespace for the same
// reason as the settings' enumerations.
inline namespace FilterEnum {
Q_NAMESPACE

// In the order of the tabs.
enum class Filter { all, installed, updates, notInstalled };
Q_ENUM_NS(Filter)

} // namespace FilterEnum

// A filter's identity: "all", "installed", "updates", "notInstalled".
QString rawValue(Filter filter);
// An unknown text is `all`.
Filter filterFrom(const QString &raw);
// The tab's title in the interface language.
QString title(Filter filter);

// Where a status goes in the status order: updates first, coming soon last.
int statusRank(const AppStatus &status);

// Whether the filter lets the entry through.
bool admits(Filter filter, const AppEntry &entry);
// How many entries the filter lets through (a search does not narrow counts).
int count(const QList<AppEntry> &entries, Filter filter);

// A text as the search compares it: composed, and case folded by the language's locale.
QString searchKey(const QString &text, const QString &language);
// The search text as it is matched: spaces and tabs gone from both ends, folded as
// searchKey; empty for a search that narrows nothing.
QString searchQuery(const QString &search, const QString &language);
// Where each entry goes in the sort order: positions into `entries`, a stable sort.
QList<qsizetype> sortedPositions(const QList<AppEntry> &entries, SortOrder sort, const QString &language);

// The entries to show: those the filter admits, narrowed by the search text (its
// name, else its tagline in `language`, contains the text), in the sort order.
// Entries that compare equal keep their catalog order.
QList<AppEntry> visible(const QList<AppEntry> &entries, Filter filter, const QString &search, SortOrder sort,
                        const QString &language);

} // namespace kestu
