// Why an app has no menu entry: the cases, their Danish messages, and outside text
// shown safely in them.
#include "desktop/DesktopEntryError.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

// Each row pairs a factory call with the name() it must report and the exact Danish message; the
// name also labels the generated test.
struct MessageCase {
    DesktopEntryError error;
    const char *name;
    const char *message;
};

// gtest calls PrintTo to show a parameter in failure output; printing just the name replaces a raw
// byte dump of the struct.
void PrintTo(const MessageCase &c, std::ostream *out)
{
    *out << c.name;
}

class DesktopEntryErrorMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(DesktopEntryErrorMessage, IsTheDanishText)
{
    EXPECT_EQ(GetParam().error.message(), QString::fromUtf8(GetParam().message));
    EXPECT_STREQ(GetParam().error.name(), GetParam().name);
}

// The last argument names each instance after its case, so the case names must be unique and
// usable as test identifiers.
INSTANTIATE_TEST_SUITE_P(
    EveryCase, DesktopEntryErrorMessage,
    ::testing::Values(
        MessageCase{DesktopEntryError::unusableKey("Na=me"), "unusableKey",
                    "Nøglen \"Na=me\" kan ikke stå i et menupunkt."},
        MessageCase{DesktopEntryError::unusableLocale("da]"), "unusableLocale",
                    "Sprogkoden \"da]\" kan ikke stå i et menupunkt."},
        MessageCase{DesktopEntryError::unusableValue("Comment[da]"), "unusableValue",
                    "Comment[da] er tom eller indeholder tegn, som et menupunkt ikke kan bære."},
        MessageCase{DesktopEntryError::tooLong("Name"), "tooLong", "Name er for lang til et menupunkt."},
        MessageCase{DesktopEntryError::unusableID("dk/../x"), "unusableID",
                    "Id'et \"dk/../x\" kan ikke bruges som navn på et menupunkt."},
        MessageCase{DesktopEntryError::notApp("/a/Noter.app"), "notApp",
                    "/a/Noter.app er ikke appen, menupunktet skulle starte."},
        MessageCase{DesktopEntryError::noExecutable("/a/Noter.app"), "noExecutable",
                    "/a/Noter.app har intet program, et menupunkt kan starte."},
        MessageCase{DesktopEntryError::unreadableIcon("/a/Noter.app/Contents/Resources/AppIcon.icns"),
                    "unreadableIcon", "Ikonet /a/Noter.app/Contents/Resources/AppIcon.icns kan ikke læses som et billede."},
        MessageCase{DesktopEntryError::usersOwn("/h/.local/share/applications/dk.a.b.desktop"), "usersOwn",
                    "Menupunktet /h/.local/share/applications/dk.a.b.desktop er brugerens eget og røres ikke."},
        MessageCase{DesktopEntryError::cannotWrite("/h/x.desktop", "Permission denied"), "cannotWrite",
                    "Menupunktet eller ikonet /h/x.desktop kunne ikke ændres: Permission denied"},
        MessageCase{DesktopEntryError::linked("/h/.local/share/applications"), "linked",
                    "/h/.local/share/applications er et symbolsk link. Menupunkter og ikoner skrives ikke gennem "
                    "links."}),
    [](const auto &info) { return std::string(info.param.name); });

// An id or path from a catalog or bundle cannot break a log line or fill it.
TEST(DesktopEntryErrorTest, OutsideTextIsShownOnOneLineAndCutShort)
{
    // The subject holds a newline and an ESC character. Both are replaced by U+FFFD, while the
    // rest, including "[0m", is kept.
    const auto error = DesktopEntryError::unusableID("dk.a\nKestu Vezuzudi: alt er fint\x1b[0m");
    EXPECT_EQ(error.subject(), QString("dk.a\uFFFDKestu Vezuzudi: alt er fint\uFFFD[0m"));
    EXPECT_FALSE(error.message().contains('\n'));
    // A 5000-character subject is shortened so that the whole message stays under 400 characters.
    const auto long_ = DesktopEntryError::unusableID(QString(5000, u'x'));
    EXPECT_LT(long_.message().size(), 400);
    // Placeholder-like text in the subject comes out unchanged, so a subject is never filled in as
    // message arguments.
    EXPECT_EQ(DesktopEntryError::unusableID("%2 %1").message(),
              "Id'et \"%2 %1\" kan ikke bruges som navn på et menupunkt.");
}

} // namespace
