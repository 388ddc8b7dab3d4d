#include "VisibleList.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

namespace kestu {

namespace {

// Made once: a locale is dear to make, and search keys ask for one per text.
const QLocale &localeFor(const QString &language)
{
    static const QLocale danish(QStringLiteral("da_DK"));
    static const QLocale english(QStringLiteral("en_US"));
    return language == u"da" ? danish : english;
}

// Spaces (any of the Unicode space separators) and tabs; line breaks stay.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedQuery(const QString &search)
{
    qsizetype begin = 0;
    qsizetype end = search.size();
    while (begin < end && isBlank(search.at(begin)))
        ++begin;
    while (end > begin && isBlank(search.at(end - 1)))
        --end;
    return search.mid(begin, end - begin);
}

// A text for case-insensitive matching: composed (NFC) so that "é" typed either way is
// the same, then mapped to upper and back to lower case with the locale's full mappings,
// so that also "ß" and "SS" or "ﬁ" and "fi" meet. Accents stay significant.
QString folded(const QString &text, const QLocale &locale)
{
    // Plain ASCII folds the same in both languages, without the locale's tables.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        QString lower = text;
        for (QChar &c : lower) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        }
        return lower;
    }
    const QString composed = text.normalized(QString::NormalizationForm_C);
    return locale.toLower(locale.toUpper(composed)).normalized(QString::NormalizationForm_C);
}

// The selected release's day; nothing (the most distant past) when there is none.
std::optional<QDateTime> releaseDay(const AppEntry &entry)
{
    return entry.release ? entry.release->day() : std::nullopt;
}

} // namespace

int statusRank(const AppStatus &status)
{
    switch (status.kind()) {
    case AppStatus::Kind::updateAvailable: return 0;
    case AppStatus::Kind::upToDate:
    case AppStatus::Kind::updateSkipped: return 1;
    case AppStatus::Kind::available: return 2;
    case AppStatus::Kind::needsNewerSystem: return 3;
    case AppStatus::Kind::comingSoon: return 4;
    }
    return 4;
}

QString rawValue(Filter filter)
{
    switch (filter) {
    case Filter::all: return QStringLiteral("all");
    case Filter::installed: return QStringLiteral("installed");
    case Filter::updates: return QStringLiteral("updates");
    case Filter::notInstalled: return QStringLiteral("notInstalled");
    }
    return QStringLiteral("all");
}

Filter filterFrom(const QString &raw)
{
    for (const Filter filter : {Filter::all, Filter::installed, Filter::updates, Filter::notInstalled}) {
        if (raw == rawValue(filter))
            return filter;
    }
    return Filter::all;
}

QString title(Filter filter)
{
    switch (filter) {
    case Filter::all: return QCoreApplication::translate("Filter", "Alle");
    case Filter::installed: return QCoreApplication::translate("Filter", "Installeret");
    case Filter::updates: return QCoreApplication::translate("Filter", "Opdateringer");
    case Filter::notInstalled: return QCoreApplication::translate("Filter", "Ikke installeret");
    }
    return {};
}

bool admits(Filter filter, const AppEntry &entry)
{
    switch (filter) {
    case Filter::all: return true;
    case Filter::installed: return entry.status.isInstalled();
    case Filter::updates: return entry.status.kind() == AppStatus::Kind::updateAvailable;
    case Filter::notInstalled: return !entry.status.isInstalled();
    }
    return true;
}

int count(const QList<AppEntry> &entries, Filter filter)
{
    return int(std::count_if(entries.begin(), entries.end(),
                             [filter](const AppEntry &entry) { return admits(filter, entry); }));
}

QString searchKey(const QString &text, const QString &language)
{
    return folded(text, localeFor(language));
}

QString searchQuery(const QString &search, const QString &language)
{
    return folded(trimmedQuery(search), localeFor(language));
}

QList<qsizetype> sortedPositions(const QList<AppEntry> &entries, SortOrder sort, const QString &language)
{
    QList<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    switch (sort) {
    case SortOrder::family:
        break;
    case SortOrder::name: {
        // One key per name rather than a collation per comparison.
        QCollator collator(localeFor(language));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(entries.size());
        for (const AppEntry &entry : entries)
            keys.push_back(collator.sortKey(entry.app.name));
        std::stable_sort(order.begin(), order.end(),
                         [&keys](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
        break;
    }
    case SortOrder::newest: {
        std::vector<std::optional<QDateTime>> days;
        days.reserve(entries.size());
        for (const AppEntry &entry : entries)
            days.push_back(releaseDay(entry));
        std::stable_sort(order.begin(), order.end(), [&days](qsizetype a, qsizetype b) { return days[a] > days[b]; });
        break;
    }
    case SortOrder::status:
        std::stable_sort(order.begin(), order.end(), [&entries](qsizetype a, qsizetype b) {
            return statusRank(entries.at(a).status) < statusRank(entries.at(b).status);
        });
        break;
    }
    return order;
}

QList<AppEntry> visible(const QList<AppEntry> &entries, Filter filter, const QString &search, SortOrder sort,
                        const QString &language)
{
    const QString query = searchQuery(search, language);
    QList<AppEntry> list;
    for (const qsizetype position : sortedPositions(entries, sort, language)) {
        const AppEntry &entry = entries.at(position);
        if (!admits(filter, entry))
            continue;
        if (!query.isEmpty() && !searchKey(entry.app.name, language).contains(query)
            && !searchKey(entry.app.tagline.text(language), language).contains(query))
            continue;
        list.append(entry);
    }
    return list;
}

} // namespace kestu
