/*
 * Checks the free functions visible, count, admits, rawValue, filterFrom and title against a fixed
 * family of seven catalog entries, and checks that VisibleListIndex gives the same order as
 * visible for each case. Each AppCase goes through entryFor, which builds a catalog app and, for
 * the update and up-to-date statuses, an installed copy. It then expects the entry to work out the
 * requested status by itself. The table test feeds every filter, search, sort and language case
 * both to visible and to one shared index, which keeps its state from case to case.
 */
#include "model/Language.h"
#include "model/VisibleList.h"
#include "model/VisibleListIndex.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

// The system version every entry is judged against; the needsNewerSystem case asks for "99.0",
// which is above it.
const AppVersion system("14.0");

struct AppCase {
    QString id;
    QString name;
    QMap<QString, QString> tagline;
    AppStatus::Kind status;
    std::optional<QString> date; // of the offered release; none: undated
    // False leaves the app with no release at all, as for the comingSoon app "fremtid".
    bool hasRelease = true;
};

// A catalog app and, where the status needs one, an installed copy, so that the
// entry's own rules arrive at the status.
AppEntry entryFor(const AppCase &c)
{
    CatalogApp app;
    app.id = c.id;
    app.name = c.name;
    // The installed copy built below reuses this bundle ID.
    app.bundleID = "dk.quorelmedia." + c.id;
    app.tagline = LocalizedText(c.tagline);
    if (c.hasRelease) {
        Release release;
        release.version = "2.0";
        release.date = c.date;
        release.file = c.id + ".zip";
        // Only this status gets a minimum system; every other release has none, so it fits the
        // system.
        if (c.status == AppStatus::Kind::needsNewerSystem)
            release.minimumSystem = "99.0";
        app.releases.append(release);
    }
    std::optional<InstalledApp> installed;
    // The installed copy is "2.0" for upToDate, the same version as the release, and "1.0" for
    // updateAvailable. Any other status gets no installed copy.
    if (c.status == AppStatus::Kind::updateAvailable || c.status == AppStatus::Kind::upToDate)
        installed = InstalledApp{"/Programmer/" + c.name + ".app", app.bundleID, c.name,
                                 c.status == AppStatus::Kind::upToDate ? "2.0" : "1.0", std::nullopt, std::nullopt};
    AppEntry entry(app, installed, false, system);
    // EXPECT rather than ASSERT, so a case whose rules land on another status is reported with its
    // id and the family is still built.
    EXPECT_EQ(entry.status.kind(), c.status) << c.id.toStdString();
    return entry;
}

// The family in its catalog order.
const QList<AppEntry> &family()
{
    using K = AppStatus::Kind;
    // Built once and shared by every test, so the index made below and the direct calls see the
    // same entries.
    static const QList<AppEntry> entries = [] {
        QList<AppEntry> list;
        // The dates mix a plain day, a day with a time, none, and text that is no date. The newest
        // case shows the three undated ones last, in catalog order: fremtid, bog, aarhus.
        for (const AppCase &c : QList<AppCase>{
                 {"noter", "Noter", {{"da", "Skriv ting ned"}, {"en", "Write things down"}}, K::updateAvailable, "2024-05-01"},
                 {"maaler", "Måler", {{"da", "Mål afstande"}, {"en", "Measure distances"}}, K::available, "2024-05-01T09:00:00Z"},
                 {"arkiv", "arkiv", {{"da", "Gem alt"}, {"en", "Keep everything"}}, K::upToDate, "2023-01-10"},
                 {"fremtid", "Fremtid", {{"da", "Snart"}, {"en", "Soon"}}, K::comingSoon, std::nullopt, false},
                 {"tung", "Tung", {{"da", "Kræver meget"}, {"en", "Demanding"}}, K::needsNewerSystem, "2025-02-01"},
                 {"bog", "Bog", {{"da", "Bøger fra Straßburg"}, {"en", "Books"}}, K::available, std::nullopt},
                 {"aarhus", "Aarhus", {{"da", "Byen"}, {"en", "The city"}}, K::available, "not a date"},
             })
            list.append(entryFor(c));
        return list;
    }();
    return entries;
}

QStringList ids(const QList<AppEntry> &entries)
{
    QStringList result;
    for (const AppEntry &entry : entries)
        result.append(entry.id());
    return result;
}

struct VisibleCase {
    const char *name;
    Filter filter;
    QString search;
    SortOrder sort;
    QString language;
    QStringList expected;
};

// The tests take their parameters from the Table instantiation below.
class VisibleList : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(VisibleList, FiltersSearchesAndSorts)
{
    const VisibleCase &c = GetParam();
    EXPECT_EQ(ids(visible(family(), c.filter, c.search, c.sort, c.language)), c.expected);
    // The index the list model keeps says the same, whatever it was asked before.
    static VisibleListIndex index = [] {
        // Made once, for all cases together, so each case queries an index that earlier cases have
        // already used with other filters, searches and sorts.
        VisibleListIndex made;
        made.setEntries(family());
        return made;
    }();
    // The index answers with positions into its own entries, which are mapped back to ids here to
    // compare with the expected list.
    QStringList shown;
    for (const qsizetype position : index.visible(c.filter, c.search, c.sort, c.language))
        shown.append(index.entries().at(position).id());
    EXPECT_EQ(shown, c.expected);
}

// The family's order as built above, expected whenever nothing narrows the list and the sort is
// family.
const QStringList catalogOrder{"noter", "maaler", "arkiv", "fremtid", "tung", "bog", "aarhus"};

// Worked cases: "ar" matches arkiv and aarhus by name and fremtid by its Danish tagline "Snart".
// Danish name order puts aarhus last, as "aa" sorts as å, while English puts it first. Status
// order gives the update (noter), then up to date (arkiv), then the available apps in catalog
// order, then tung, then fremtid. The last lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Table, VisibleList,
    ::testing::Values(
        // Family order is the catalog's, after filtering and searching.
        VisibleCase{"familyAll", Filter::all, "", SortOrder::family, "da", catalogOrder},
        VisibleCase{"onlySpacesIsNoSearch", Filter::all, "  \t \u00A0", SortOrder::family, "da", catalogOrder},
        VisibleCase{"installed", Filter::installed, "", SortOrder::family, "da", {"noter", "arkiv"}},
        VisibleCase{"updates", Filter::updates, "", SortOrder::family, "da", {"noter"}},
        VisibleCase{"notInstalled", Filter::notInstalled, "", SortOrder::family, "da",
                    {"maaler", "fremtid", "tung", "bog", "aarhus"}},
        VisibleCase{"filterThenSearch", Filter::installed, "måler", SortOrder::family, "da", {}},
        // Searching.
        VisibleCase{"nameIgnoresCase", Filter::all, "NOTER", SortOrder::family, "da", {"noter"}},
        VisibleCase{"spacesAndTabsTrimmed", Filter::all, " \tnoter\t ", SortOrder::family, "da", {"noter"}},
        VisibleCase{"lineBreaksAreNotTrimmed", Filter::all, "noter\n", SortOrder::family, "da", {}},
        VisibleCase{"nameOrTagline", Filter::all, "ar", SortOrder::family, "da", {"arkiv", "fremtid", "aarhus"}},
        VisibleCase{"danishLetters", Filter::all, "MÅL", SortOrder::family, "da", {"maaler"}},
        VisibleCase{"decomposedLetters", Filter::all, "ma\u030Aler", SortOrder::family, "da", {"maaler"}},
        VisibleCase{"accentsCount", Filter::all, "maler", SortOrder::family, "da", {}},
        VisibleCase{"taglineInTheLanguage", Filter::all, "afstande", SortOrder::family, "da", {"maaler"}},
        VisibleCase{"taglineOfAnotherLanguage", Filter::all, "afstande", SortOrder::family, "en", {}},
        VisibleCase{"englishTagline", Filter::all, "DISTANCES", SortOrder::family, "en", {"maaler"}},
        VisibleCase{"englishTaglineInDanish", Filter::all, "distances", SortOrder::family, "da", {}},
        VisibleCase{"fullCaseFolding", Filter::all, "STRASSBURG", SortOrder::family, "da", {"bog"}},
        VisibleCase{"searchThenSort", Filter::all, "er", SortOrder::name, "da", {"bog", "maaler", "noter", "tung"}},
        // Sorting.
        VisibleCase{"nameDanish", Filter::all, "", SortOrder::name, "da",
                    {"arkiv", "bog", "fremtid", "maaler", "noter", "tung", "aarhus"}},
        VisibleCase{"nameEnglish", Filter::all, "", SortOrder::name, "en",
                    {"aarhus", "arkiv", "bog", "fremtid", "maaler", "noter", "tung"}},
        VisibleCase{"newest", Filter::all, "", SortOrder::newest, "da",
                    {"tung", "noter", "maaler", "arkiv", "fremtid", "bog", "aarhus"}},
        VisibleCase{"newestNotInstalled", Filter::notInstalled, "", SortOrder::newest, "da",
                    {"tung", "maaler", "fremtid", "bog", "aarhus"}},
        VisibleCase{"status", Filter::all, "", SortOrder::status, "da",
                    {"noter", "arkiv", "maaler", "bog", "aarhus", "tung", "fremtid"}}),
    [](const auto &info) { return std::string(info.param.name); });

// All four share a date and status, and three names differ only in case. The name sort moves only
// "Alfa" ahead, while newest and status, all ties, keep the input order.
TEST(VisibleListOrder, NamesThatCompareEqualKeepCatalogOrder)
{
    using K = AppStatus::Kind;
    const QList<AppEntry> entries{entryFor({"b1", "beta", {}, K::available, "2024-01-01"}),
                                  entryFor({"a", "Alfa", {}, K::available, "2024-01-01"}),
                                  entryFor({"b2", "Beta", {}, K::available, "2024-01-01"}),
                                  entryFor({"b3", "BETA", {}, K::available, "2024-01-01"})};
    EXPECT_EQ(ids(visible(entries, Filter::all, "", SortOrder::name, "da")), (QStringList{"a", "b1", "b2", "b3"}));
    EXPECT_EQ(ids(visible(entries, Filter::all, "", SortOrder::newest, "da")), (QStringList{"b1", "a", "b2", "b3"}));
    EXPECT_EQ(ids(visible(entries, Filter::all, "", SortOrder::status, "da")), (QStringList{"b1", "a", "b2", "b3"}));
}

// count takes a filter only; the search narrows the visible list but not the number.
TEST(VisibleListCount, CountsWhatEachFilterAdmitsWhateverTheSearch)
{
    EXPECT_EQ(count(family(), Filter::all), 7);
    EXPECT_EQ(count(family(), Filter::installed), 2);
    EXPECT_EQ(count(family(), Filter::updates), 1);
    EXPECT_EQ(count(family(), Filter::notInstalled), 5);
    EXPECT_EQ(count({}, Filter::all), 0);
    // The count takes no search: what the tab shows stays while the list narrows.
    EXPECT_TRUE(visible(family(), Filter::updates, "zzz", SortOrder::family, "da").isEmpty());
    EXPECT_EQ(count(family(), Filter::updates), 1);
    // Every entry is admitted by exactly one of installed and notInstalled.
    for (const AppEntry &entry : family())
        EXPECT_EQ(admits(Filter::installed, entry), !admits(Filter::notInstalled, entry));
}

TEST(VisibleListFilter, RawValuesAndTitles)
{
    const QList<std::pair<Filter, QString>> raw{{Filter::all, "all"},
                                                {Filter::installed, "installed"},
                                                {Filter::updates, "updates"},
                                                {Filter::notInstalled, "notInstalled"}};
    for (const auto &[filter, text] : raw) {
        EXPECT_EQ(rawValue(filter), text);
        EXPECT_EQ(filterFrom(text), filter);
    }
    // filterFrom matches case-sensitively and falls back to all for text it does not know.
    EXPECT_EQ(filterFrom("notinstalled"), Filter::all);

    // title follows the language set through Language::apply.
    Language::apply({"da-DK"});
    EXPECT_EQ(title(Filter::all), "Alle");
    EXPECT_EQ(title(Filter::installed), "Installeret");
    EXPECT_EQ(title(Filter::updates), "Opdateringer");
    EXPECT_EQ(title(Filter::notInstalled), "Ikke installeret");
    Language::apply({"en-US"});
    EXPECT_EQ(title(Filter::all), "All");
    EXPECT_EQ(title(Filter::notInstalled), "Not installed");
    // Restores da-DK, the language this test set first.
    Language::apply({"da-DK"});
}

} // namespace
