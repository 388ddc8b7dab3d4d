/*
 * Tests the Udgiver helpers: web addresses chosen by language under one root, the version read
 * from a bundle info map with 0.1 as the fallback, a support mail subject that carries a
 * three-part system version, and the three credit lines, the last of which is built from the three
 * credit links.
 */
#include "model/Udgiver.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace kestu;

namespace {

TEST(Udgiver, AddressesByLanguage)
{
    const QString root = Udgiver::root().toString();
    ASSERT_TRUE(root.startsWith("https://"));
    ASSERT_TRUE(root.endsWith("/"));
    EXPECT_EQ(Udgiver::website("da").toString(), root);
    EXPECT_EQ(Udgiver::privacy("da").toString(), root + "privatliv/");
    EXPECT_EQ(Udgiver::support("da").toString(), root + "kontakt/");
    // Only the exact code da gets the root pages; a region suffix, capital letters or an empty
    // code all get the en pages.
    for (const char *other : {"en", "da_DK", "DA", ""}) {
        EXPECT_EQ(Udgiver::website(other).toString(), root + "en/") << other;
        EXPECT_EQ(Udgiver::privacy(other).toString(), root + "en/privacy/") << other;
        EXPECT_EQ(Udgiver::support(other).toString(), root + "en/contact/") << other;
    }
    EXPECT_EQ(Udgiver::hostText(), Udgiver::root().host());
}

TEST(Udgiver, VersionFallsBackToZeroPointOne)
{
    EXPECT_EQ(Udgiver::version(QVariantMap{{"CFBundleShortVersionString", "1.4"}}), "1.4");
    EXPECT_EQ(Udgiver::version(QVariantMap{}), "0.1");
    // A version that is not text counts as missing and gives 0.1.
    EXPECT_EQ(Udgiver::version(QVariantMap{{"CFBundleShortVersionString", 2}}), "0.1");
    // The test program has no bundle.
    EXPECT_EQ(Udgiver::version(), "0.1");
}

TEST(Udgiver, MailCarriesTheFullSystemVersion)
{
    // The system version is padded to three parts, so 14.5 shows as 14.5.0 while 6.1.0 stays as it
    // is.
    EXPECT_EQ(Udgiver::mailSubject("1.2", AppVersion("14.5")), "Kestu Vezuzudi 1.2 (Linux 14.5.0)");
    EXPECT_EQ(Udgiver::mailSubject("0.1", AppVersion("6.1.0")), "Kestu Vezuzudi 0.1 (Linux 6.1.0)");
    const QUrl mail = Udgiver::supportMail("1.2", AppVersion("14.5.0"));
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), Udgiver::supportAddress());
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), "Kestu Vezuzudi 1.2 (Linux 14.5.0)");
    // In the fully encoded URL, spaces become %20 and the parentheses stay as they are.
    EXPECT_TRUE(mail.toString(QUrl::FullyEncoded).contains("subject=Kestu%20Vezuzudi%201.2%20(Linux%2014.5.0)"));
}

TEST(Udgiver, CreditsAreThreeLines)
{
    const QStringList lines = Udgiver::creditLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Hent Kestu-apps, og hold dem opdateret.");
    EXPECT_EQ(lines[1], "Udgivet af QuorelApps");
    EXPECT_EQ(lines[2], Udgiver::hostText() + "  \u00b7  Support  \u00b7  Privatliv");
    // The last line is the three links, each leading to its own page.
    const QList<Udgiver::CreditLink> links = Udgiver::creditLinks();
    ASSERT_EQ(links.size(), 3);
    // Joining the link titles with the same separator must rebuild the third line exactly.
    EXPECT_EQ((QStringList{links[0].title, links[1].title, links[2].title}.join("  \u00b7  ")), lines[2]);
    EXPECT_EQ(links[0].address, Udgiver::website("da"));
    EXPECT_EQ(links[1].address, Udgiver::support("da"));
    EXPECT_EQ(links[2].address, Udgiver::privacy("da"));
}

} // namespace
