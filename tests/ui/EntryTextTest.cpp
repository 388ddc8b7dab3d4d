// The texts every view shows for an entry: status, versions, facts and file sizes, in
// both interface languages.
#include "ui/EntryText.h"
#include "model/Language.h"
#include "TestEntries.h"

#include <gtest/gtest.h>

using namespace kestu;
using namespace kestu::test;

namespace {

// The tests speak Danish unless they switch; each switch is undone.
class InLanguage {
public:
    // Switches the interface language for as long as this object lives.
    explicit InLanguage(const QString &language) { Language::apply({language}); }
    // Sets Danish again at scope end, even when an assertion in that scope failed.
    ~InLanguage() { Language::apply({QStringLiteral("da")}); }
};

// What the model makes of an update the user skipped or went back from.
AppEntry skipped(AppEntry entry)
{
    // Works on a copy, so the original entry is not changed.
    entry.status = AppStatus::updateSkipped();
    return entry;
}

// `name` also becomes the gtest name of each case, as the instantiation's last argument shows. The
// remaining fields are the three texts expected for `entry`.
struct TextCase {
    const char *name;
    AppEntry entry;
    QString statusTitle;
    QString versionLine;
    QString factsLine;
};

class EntryTexts : public ::testing::TestWithParam<TextCase> {
protected:
    // Sets Danish once before any case in the suite runs.
    static void SetUpTestSuite() { Language::apply({QStringLiteral("da")}); }
};

TEST_P(EntryTexts, InDanish)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(EntryText::statusTitle(c.entry), c.statusTitle);
    EXPECT_EQ(EntryText::versionLine(c.entry), c.versionLine);
    EXPECT_EQ(EntryText::factsLine(c.entry), c.factsLine);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntryTexts,
    ::testing::Values(
        TextCase{"available", vuzoEntry({{"2.0", {}, "2024-03-05", 12'345'678}}), "Kan installeres", "2.0",
                 "Version 2.0 · 5. mar. 2024 · 12,3 MB"},
        TextCase{"comingSoonOnHold", vuzoEntry({}, {}, true), "Kan snart hentes", "–", "Ikke udgivet endnu"},
        TextCase{"comingSoonNotOnHold", vuzoEntry({}, {}, false), "Kommer snart", "–", "Ikke udgivet endnu"},
        TextCase{"comingSoonHoldAbsent", vuzoEntry({}), "Kommer snart", "–", "Ikke udgivet endnu"},
        // Only a beta: where to turn betas on, unless the app is held back anyway.
        TextCase{"comingSoonOnlyABeta", vuzoEntry({{"2.0-beta1", {}, "2026-01-10", 1'000'000}}), "Kommer snart", "–",
                 "Beta findes: slå betaversioner til i Indstillinger"},
        TextCase{"comingSoonOnHoldWithABeta", vuzoEntry({{"2.0-beta1"}}, {}, true), "Kan snart hentes", "–",
                 "Ikke udgivet endnu"},
        TextCase{"upToDateWithoutRelease", vuzoEntry({}, "1.0"), "Installeret", "1.0", "Version 1.0"},
        TextCase{"upToDateWithRelease", vuzoEntry({{"1.3", {}, "2025-11-20T08:00:00Z", 480}}, "1.3"),
                 "Installeret · nyeste version", "1.3", "Version 1.3 · 20. nov. 2025 · 0,5 kB"},
        // No facts of a release the catalog does not list, and none of another's.
        TextCase{"installedNewerThanRelease", vuzoEntry({{"1.1", {}, {}, 2'000'000}}, "1.2"),
                 "Installeret · nyeste version", "1.2", "Version 1.2"},
        TextCase{"goneBackToAnOlderRelease",
                 skipped(vuzoEntry({{"1.0", {}, "2026-01-10", 1'200'000}, {"1.1", {}, "2026-01-15", 1'500'000}}, "1.0")),
                 "Version 1.1 springes over", "1.0", "Version 1.0 · 10. jan. 2026 · 1,2 MB"},
        TextCase{"updateAvailable", vuzoEntry({{"1.3", {}, "2025-01-02", 1'234'567'890}}, "1.2"), "Opdatering klar",
                 "1.2 → 1.3", "Version 1.2 → 1.3 · 2. jan. 2025 · 1,23 GB"},
        TextCase{"needsNewerSystem", vuzoEntry({{"3.0", "15.1", {}, 999'500}}), "Kræver Linux 15.1", "3.0",
                 "Version 3.0 · – · 1 MB"}),
    [](const auto &info) { return std::string(info.param.name); });

// The same texts in English use "Jan 2, 2025" for dates, a point as decimal separator, and English
// titles.
TEST(EntryTextsInEnglish, FollowTheInterfaceLanguage)
{
    const InLanguage english(QStringLiteral("en"));
    const AppEntry update = vuzoEntry({{"1.3", {}, "2025-01-02", 12'345'678}}, "1.2");
    EXPECT_EQ(EntryText::statusTitle(update), "Update ready");
    EXPECT_EQ(EntryText::factsLine(update), "Version 1.2 → 1.3 · Jan 2, 2025 · 12.3 MB");
    EXPECT_EQ(EntryText::statusTitle(vuzoEntry({{"3.0", "15"}})), "Requires Linux 15");
    EXPECT_EQ(EntryText::factsLine(vuzoEntry({})), "Not released yet");
    EXPECT_EQ(EntryText::factsLine(vuzoEntry({{"2.0-beta1"}})),
              "A beta exists: turn on betas in Settings");
}

struct SizeCase {
    qint64 bytes;
    const char *danish;
    const char *english;
};

class SizeTexts : public ::testing::TestWithParam<SizeCase> {};

// Each size is checked in Danish inside its own scope, so that Danish is set again before English
// is switched on.
TEST_P(SizeTexts, DecimalUnitsWithTheLanguagesSeparator)
{
    const SizeCase &c = GetParam();
    {
        const InLanguage danish(QStringLiteral("da"));
        EXPECT_EQ(EntryText::sizeText(c.bytes), QString::fromUtf8(c.danish));
    }
    const InLanguage english(QStringLiteral("en"));
    EXPECT_EQ(EntryText::sizeText(c.bytes), QString::fromUtf8(c.english));
}

// Units step by 1000, not 1024. Below 10 of a unit there is one decimal (two for GB), and a
// trailing zero is dropped. GB is the largest unit, so 2.5 trillion bytes shows as 2500 with each
// language's thousands separator.
INSTANTIATE_TEST_SUITE_P(Table, SizeTexts,
                         ::testing::Values(SizeCase{0, "0 kB", "0 kB"},                  //
                                           SizeCase{1, "1 kB", "1 kB"},                  // never "0 kB" for a file
                                           SizeCase{1'500, "1,5 kB", "1.5 kB"},          // one decimal below 10 kB
                                           SizeCase{1'789, "1,8 kB", "1.8 kB"},          // a small patch
                                           SizeCase{9'960, "10 kB", "10 kB"},            // no "10,0"
                                           SizeCase{10'400, "10 kB", "10 kB"},           //
                                           SizeCase{999'499, "999 kB", "999 kB"},        //
                                           SizeCase{999'500, "1 MB", "1 MB"},            // 1000 kB is 1 MB
                                           SizeCase{12'345'678, "12,3 MB", "12.3 MB"},   //
                                           SizeCase{2'000'000, "2 MB", "2 MB"},          // no ",0"
                                           SizeCase{999'960'000, "1 GB", "1 GB"},        //
                                           SizeCase{1'234'567'890, "1,23 GB", "1.23 GB"}, //
                                           SizeCase{1'500'000'000, "1,5 GB", "1.5 GB"},   //
                                           SizeCase{2'500'000'000'000, "2.500 GB", "2,500 GB"}));

} // namespace
