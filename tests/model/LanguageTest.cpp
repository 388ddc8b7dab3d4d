/*
 * Tests how the interface language is decided from the stored "sprog" default, the "-sprog"
 * argument and a list of preferred languages. The table shows the rules: with nothing stored,
 * choice() is "auto" and apply() takes the first preferred entry whose language is Danish or
 * English, else "en". A stored "da" or "en" wins over the list, and any other stored value, "DA"
 * included, reads as "auto". Each test leaves Danish applied and nothing stored.
 */
#include "model/Language.h"
#include "desktop/Defaults.h"

#include "catalog/CatalogError.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace kestu;

namespace {

// One table row: the value stored under "sprog" (none means the key is removed), the list handed
// to apply(), and the expected choice() and current().
struct LanguageCase {
    const char *name;
    std::optional<QString> stored; // "sprog"
    QStringList preferred;
    QString choice;
    QString language;
};

class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {
protected:
    void TearDown() override
    {
        // Removes the stored value so it cannot carry over into the next case.
        Defaults::standard().remove("sprog");
        // With nothing stored, "da-DK" resolves to "da", so every case starts from Danish.
        Language::apply({"da-DK"});
    }
};

TEST_P(LanguageChoice, DecidesTheInterfaceLanguage)
{
    const LanguageCase &c = GetParam();
    if (c.stored)
        Defaults::standard().setValue("sprog", *c.stored);
    else
        Defaults::standard().remove("sprog");
    // Read before apply(), so it reflects only the stored value and never the preferred list.
    EXPECT_EQ(Language::choice(), c.choice);
    Language::apply(c.preferred);
    EXPECT_EQ(Language::current(), c.language);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LanguageChoice,
    ::testing::Values(LanguageCase{"unsetFirstMatchWins", std::nullopt, {"fr-FR", "en-US", "da-DK"}, "auto", "en"},
                      LanguageCase{"unsetDanishFirst", std::nullopt, {"nb-NO", "da", "en"}, "auto", "da"},
                      LanguageCase{"unsetGermanOnly", std::nullopt, {"de-DE"}, "auto", "en"},
                      LanguageCase{"unsetEmptyList", std::nullopt, {}, "auto", "en"},
                      LanguageCase{"daIgnoresPreferred", "da", {"en-GB"}, "da", "da"},
                      LanguageCase{"en", "en", {"da-DK"}, "en", "en"},
                      LanguageCase{"deReadsAsAuto", "de", {"da-DK"}, "auto", "da"},
                      LanguageCase{"autoStored", "auto", {"en-GB"}, "auto", "en"},
                      LanguageCase{"caseMatters", "DA", {"en"}, "auto", "en"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Language, ArgumentDomainChoosesTheLanguageWithoutStoringIt)
{
    // An argument chooses "en" even though "da-DK" is preferred. Clearing the arguments brings
    // back "auto", which shows nothing was written to the defaults.
    Defaults::setArguments({"Kestulauncher", "-sprog", "en"});
    EXPECT_EQ(Language::choice(), "en");
    Language::apply({"da-DK"});
    EXPECT_EQ(Language::current(), "en");
    Defaults::setArguments({});
    EXPECT_EQ(Language::choice(), "auto");
    Language::apply({"da-DK"});
}

// apply() also installs the translated strings and the default QLocale, so one message is checked
// in both languages.
TEST(Language, EnglishInstallsTheStringTableAndLocale)
{
    Defaults::standard().setValue("sprog", "en");
    Language::apply({});
    EXPECT_EQ(CatalogError::server(500).message(), "The server answered with error 500.");
    EXPECT_EQ(QLocale().language(), QLocale::English);

    Defaults::standard().setValue("sprog", "da");
    Language::apply({});
    EXPECT_EQ(CatalogError::server(500).message(), "Serveren svarede med fejl 500.");
    EXPECT_EQ(QLocale().language(), QLocale::Danish);
    Defaults::standard().remove("sprog");
}

} // namespace
