/*
 * Checks which release an AppEntry offers from a catalog app's releases and which AppStatus it
 * reports. The inputs are an installed copy or none, whether prereleases are wanted, the running
 * system version and an optional release filter. Table cases build the catalog app with appWith
 * and the installed copy with installed, then compare the offered version and the status. Further
 * tests check that statuses and entries compare and hash over every field.
 */
#include "entries/AppEntry.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace kestu;

namespace {

// One catalog release in brace order, so {"2.0", "15"} is version 2.0 with minimum system 15 and
// no build.
struct R {
    QString version;
    std::optional<QString> minimumSystem = std::nullopt;
    std::optional<QString> build = std::nullopt;
};

// Every app gets the id "most" and one bundle identifier, with releases kept in the order listed.
CatalogApp appWith(const QList<R> &releases)
{
    CatalogApp app;
    app.id = "most";
    app.bundleID = "dk.quorelmedia.most";
    for (const R &r : releases) {
        Release release;
        release.version = r.version;
        release.minimumSystem = r.minimumSystem;
        release.build = r.build;
        app.releases.append(release);
    }
    return app;
}

// Uses the same bundle identifier as appWith; the last field is always empty.
std::optional<InstalledApp> installed(const QString &version, std::optional<QString> build = std::nullopt)
{
    return InstalledApp{"/Applications/Most.app", "dk.quorelmedia.most", "Most", version, build, std::nullopt};
}

struct EntryCase {
    const char *name;
    QList<R> releases;
    std::optional<InstalledApp> installed;
    bool includingPrereleases;
    std::optional<QString> release; // version of the offered release
    AppStatus status;
};

class AppEntryStatus : public ::testing::TestWithParam<EntryCase> {};

TEST_P(AppEntryStatus, OffersAReleaseAndAStatus)
{
    const EntryCase &c = GetParam();
    // Every case runs on system 14.6, so a release whose minimum system is 15 cannot run here.
    const AppEntry entry(appWith(c.releases), c.installed, c.includingPrereleases, AppVersion("14.6"));
    EXPECT_EQ(entry.id(), "most");
    // Compares by version only; no offered release maps to nullopt.
    EXPECT_EQ(entry.release ? std::optional<QString>(entry.release->version) : std::nullopt, c.release);
    EXPECT_EQ(entry.status, c.status) << entry.status.caseName().toStdString();
    // isInstalled must match whether an installed copy was passed, whatever the status case.
    EXPECT_EQ(entry.status.isInstalled(), c.installed.has_value());
}

// In availableRunnable, 2.0 needs system 15, above 14.6, so 1.0 is offered. In
// installedNewestNeedsNewerSystem, 2.0 is still offered but the status is upToDate. In newerBuild,
// build 7 against installed 5 on the same version gives updateAvailable.
INSTANTIATE_TEST_SUITE_P(
    Table, AppEntryStatus,
    ::testing::Values(
        EntryCase{"availableRunnable", {{"1.0"}, {"2.0", "15"}}, std::nullopt, false, "1.0", AppStatus::available()},
        EntryCase{"needsNewerSystem", {{"2.0", "15"}}, std::nullopt, false, "2.0", AppStatus::needsNewerSystem("15")},
        EntryCase{"comingSoon", {}, std::nullopt, false, std::nullopt, AppStatus::comingSoon()},
        EntryCase{"onlyPrereleasesUnwanted", {{"1.0-beta"}}, std::nullopt, false, std::nullopt,
                  AppStatus::comingSoon()},
        EntryCase{"onlyPrereleasesWanted", {{"1.0-beta"}}, std::nullopt, true, "1.0-beta", AppStatus::available()},
        EntryCase{"updateAvailable", {{"1.0"}, {"1.1"}}, installed("1.0"), false, "1.1",
                  AppStatus::updateAvailable()},
        EntryCase{"installedNewer", {{"1.1"}}, installed("1.2"), false, "1.1", AppStatus::upToDate()},
        EntryCase{"installedNewestNeedsNewerSystem", {{"2.0", "15"}}, installed("1.0"), false, "2.0",
                  AppStatus::upToDate()},
        EntryCase{"newerBuild", {{"1.0", std::nullopt, "7"}}, installed("1.0", "5"), false, "1.0",
                  AppStatus::updateAvailable()},
        EntryCase{"installedNoReleases", {}, installed("1.0"), false, std::nullopt, AppStatus::upToDate()}),
    [](const auto &info) { return std::string(info.param.name); });

// The status text takes part in equality and hashing: "15" and "15.0" differ, and the two "15"
// values collapse, so the set holds three.
TEST(AppStatus, EqualityCarriesTheText)
{
    EXPECT_EQ(AppStatus::needsNewerSystem("15"), AppStatus::needsNewerSystem("15"));
    EXPECT_NE(AppStatus::needsNewerSystem("15"), AppStatus::needsNewerSystem("15.0"));
    EXPECT_NE(AppStatus::available(), AppStatus::comingSoon());
    const QSet<AppStatus> set{AppStatus::needsNewerSystem("15"), AppStatus::needsNewerSystem("15"),
                              AppStatus::needsNewerSystem("16"), AppStatus::upToDate()};
    EXPECT_EQ(set.size(), 3);
}

// b differs from a only in the installed build, and that alone makes them unequal.
TEST(AppEntry, EqualAndHashedOverAllFields)
{
    const AppEntry a(appWith({{"1.0"}}), installed("1.0"), false, AppVersion("14"));
    const AppEntry b(appWith({{"1.0"}}), installed("1.0"), false, AppVersion("14"));
    const AppEntry c(appWith({{"1.0"}}), installed("1.0", "3"), false, AppVersion("14"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a, 1), qHash(b, 1));
    EXPECT_NE(a, c);
}

} // namespace

namespace {

// Releases from 1.1 on are being phased in and have not come to this installation.
struct PhasedCase {
    const char *name;
    QList<R> releases;
    std::optional<InstalledApp> installed;
    std::optional<QString> release;
    AppStatus status;
};

class PhasedEntry : public ::testing::TestWithParam<PhasedCase> {};

TEST_P(PhasedEntry, PhasingHoldsBackUpdatesOnlyAndNeverBelowTheInstalledCopy)
{
    const PhasedCase &c = GetParam();
    // Passes only versions below 1.1, so 1.1 and later count as not yet here.
    const ReleaseFilter notYetHere = [](const Release &r) { return AppVersion(r.version) < AppVersion("1.1"); };
    const AppEntry entry(appWith(c.releases), c.installed, false, AppVersion("14.6"), notYetHere);
    EXPECT_EQ(entry.release ? std::optional<QString>(entry.release->version) : std::nullopt, c.release);
    EXPECT_EQ(entry.status, c.status) << entry.status.caseName().toStdString();
}

// With nothing installed the filter has no effect and the newest is offered. With 1.0 installed,
// 1.1 is held back and 1.0 offered as upToDate. With 1.1 installed, the offer never drops below
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, PhasedEntry,
    ::testing::Values(
        PhasedCase{"firstReleasePhased", {{"1.1"}}, std::nullopt, "1.1", AppStatus::available()},
        PhasedCase{"notInstalledGetsTheNewest", {{"1.0"}, {"1.2"}}, std::nullopt, "1.2", AppStatus::available()},
        PhasedCase{"updateHeldBack", {{"1.0"}, {"1.1"}}, installed("1.0"), "1.0", AppStatus::upToDate()},
        PhasedCase{"installedPhasedReleaseIsTheLatest", {{"1.0"}, {"1.1"}}, installed("1.1"), "1.1",
                   AppStatus::upToDate()},
        PhasedCase{"aNewerPhasedOneStaysBack", {{"1.0"}, {"1.1"}, {"1.2"}}, installed("1.1"), "1.1",
                   AppStatus::upToDate()}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
