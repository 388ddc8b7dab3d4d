#include "catalog/CatalogApp.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

struct R {
    QString version;
    std::optional<QString> minimumSystem = std::nullopt;
    std::optional<bool> prerelease = std::nullopt;
};

CatalogApp appWith(const QList<R> &releases)
{
    CatalogApp app;
    app.id = "a";
    for (const R &r : releases) {
        Release release;
        release.version = r.version;
        release.minimumSystem = r.minimumSystem;
        release.prerelease = r.prerelease;
        release.file = r.version + ".dmg"; // tells equal versions apart
        app.releases.append(release);
    }
    return app;
}

struct SelectionCase {
    const char *name;
    QList<R> releases;
    bool includingPrereleases;
    QString system;
    std::optional<QString> newest; // file of the expected release
    std::optional<QString> latest;
};

class ReleaseSelection : public ::testing::TestWithParam<SelectionCase> {};

std::optional<QString> fileOf(const std::optional<Release> &r)
{
    return r ? std::optional<QString>(r->file) : std::nullopt;
}

TEST_P(ReleaseSelection, NewestAndLatest)
{
    const SelectionCase &c = GetParam();
    const CatalogApp app = appWith(c.releases);
    EXPECT_EQ(fileOf(app.newest(c.includingPrereleases)), c.newest);
    EXPECT_EQ(fileOf(app.latest(c.includingPrereleases, AppVersion(c.system))), c.latest);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReleaseSelection,
    ::testing::Values(
        SelectionCase{"withoutPrereleases", {{"1.0"}, {"1.1-beta"}, {"1.0.5"}}, false, "14.0.0", "1.0.5.dmg",
                      "1.0.5.dmg"},
        SelectionCase{"withPrereleases", {{"1.0"}, {"1.1-beta"}, {"1.0.5"}}, true, "14.0.0", "1.1-beta.dmg",
                      "1.1-beta.dmg"},
        SelectionCase{"explicitMarkWins", {{"2.0", std::nullopt, true}, {"2.0-rc1", std::nullopt, false}, {"1.0"}},
                      false, "14.0.0", "2.0-rc1.dmg", "2.0-rc1.dmg"},
        SelectionCase{"firstOfEqualWins", {{"1.0"}, {"1.0.0"}}, false, "14.0.0", "1.0.dmg", "1.0.dmg"},
        SelectionCase{"newestNeedsNewerSystem", {{"2.0", "15"}, {"1.9"}}, false, "14.6.1", "2.0.dmg", "1.9.dmg"},
        SelectionCase{"noReleases", {}, true, "14.0.0", std::nullopt, std::nullopt},
        SelectionCase{"onlyPrereleases", {{"1.0-beta"}, {"0.9", std::nullopt, true}}, false, "14.0.0", std::nullopt,
                      std::nullopt},
        SelectionCase{"emptyMinimumIsMet", {{"1.0", ""}}, false, "0.0.0", "1.0.dmg", "1.0.dmg"},
        SelectionCase{"minimumMetByEqualAndHigher", {{"3.0", "14.2"}, {"2.0", "13"}}, false, "14.1.9", "3.0.dmg",
                      "2.0.dmg"},
        SelectionCase{"nothingRuns", {{"3.0", "99"}}, false, "14.0.0", "3.0.dmg", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

struct RunsCase {
    std::optional<QString> minimum;
    QString system;
    bool runs;
};

class ReleaseRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(ReleaseRuns, ComparesWithTheMinimum)
{
    Release r;
    r.minimumSystem = GetParam().minimum;
    EXPECT_EQ(r.runs(AppVersion(GetParam().system)), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Table, ReleaseRuns,
                         ::testing::Values(RunsCase{std::nullopt, "1.0.0", true}, RunsCase{"13", "13.0.0", true},
                                           RunsCase{"13", "13.6", true}, RunsCase{"14.2", "14.1.9", false},
                                           RunsCase{"", "0.0.0", true}, RunsCase{"15.0", "6.1.0", false}));

} // namespace
