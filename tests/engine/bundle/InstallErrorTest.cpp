// The installation errors: their payloads and their Danish messages.
#include "bundle/InstallError.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

// One table row: an error, the name its name() must return (also used as the test's name), and its
// expected message written as UTF-8.
struct MessageCase {
    InstallError error;
    const char *name;
    const char *message;
};

// gtest calls this to print a parameter in failure output; printing only the name keeps that
// output readable instead of a dump of the struct's bytes.
void PrintTo(const MessageCase &c, std::ostream *out)
{
    *out << c.name;
}

class InstallErrorMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(InstallErrorMessage, IsTheDanishText)
{
    const MessageCase &c = GetParam();
    // The expected text is decoded as UTF-8 because æ, ø and å take two bytes there; decoding it
    // as Latin-1 would never match.
    EXPECT_EQ(c.error.message(), QString::fromUtf8(c.message));
    EXPECT_STREQ(c.error.name(), c.name);
}

// Ten rows, one for each factory called here; the lambda names each instantiation after its row,
// e.g. EveryCase/InstallErrorMessage.IsTheDanishText/cannotOpen.
INSTANTIATE_TEST_SUITE_P(
    EveryCase, InstallErrorMessage,
    ::testing::Values(
        MessageCase{InstallError::cannotOpen(QStringLiteral("Foo-1.0.dmg")), "cannotOpen",
                    "Den hentede fil kunne ikke åbnes."},
        MessageCase{InstallError::wrongApp(QStringLiteral("dk.quorelmedia.other")), "wrongApp",
                    "Filen indeholder en anden app, end listen siger (dk.quorelmedia.other)."},
        MessageCase{InstallError::wrongVersion(QStringLiteral("1.2"), QStringLiteral("1.3")), "wrongVersion",
                    "Filen indeholder version 1.2, ikke 1.3."},
        MessageCase{InstallError::damaged(QStringLiteral("file modified: Contents/MacOS/Foo")), "damaged",
                    "Appen er ændret efter signeringen. Den er ikke installeret."},
        MessageCase{InstallError::cannotWrite(QStringLiteral("/home/anna/Applications")), "cannotWrite",
                    "Der kan ikke skrives i /home/anna/Applications."},
        MessageCase{InstallError::checksum(), "checksum",
                    "Den hentede fil er ikke den, listen beskriver. Prøv igen."},
        MessageCase{InstallError::noApp(), "noApp", "Der var ingen app i den hentede fil."},
        MessageCase{InstallError::notSigned(), "notSigned", "Appen er ikke signeret. Den er ikke installeret."},
        MessageCase{InstallError::wrongPublisher(), "wrongPublisher",
                    "Appen er ikke signeret af QuorelApps og notariseret. Den er ikke installeret."},
        MessageCase{InstallError::linkedTarget(QStringLiteral("/home/anna/Applications/Foto.app")), "linkedTarget",
                    "/home/anna/Applications/Foto.app er et symbolsk link, ikke appen selv. Det følges og fjernes "
                    "ikke, så appen er ikke installeret; flyt linket væk for at installere den."}),
    [](const auto &info) { return std::string(info.param.name); });

// If the message were built with chained QString::arg calls, the first call would insert "%2",
// which the second would then replace; the expected text keeps both markers exactly as they were
// passed in.
TEST(InstallError, InsertedValuesAreNotReadAsPlaceholders)
{
    EXPECT_EQ(InstallError::wrongVersion(QStringLiteral("%2"), QStringLiteral("%1")).message(),
              QStringLiteral("Filen indeholder version %2, ikke %1."));
}

TEST(InstallError, CarriesItsPayloads)
{
    // Each accessor returns the value given to the factory that made the error, and found() and
    // expected() keep their argument order.
    const auto version = InstallError::wrongVersion(QStringLiteral("1.2"), QStringLiteral("1.3"));
    EXPECT_EQ(version.kind(), InstallError::Kind::wrongVersion);
    EXPECT_EQ(version.found(), QStringLiteral("1.2"));
    EXPECT_EQ(version.expected(), QStringLiteral("1.3"));
    EXPECT_EQ(InstallError::cannotOpen(QStringLiteral("a.zip")).fileName(), QStringLiteral("a.zip"));
    EXPECT_EQ(InstallError::wrongApp(QStringLiteral("x.y")).bundleID(), QStringLiteral("x.y"));
    EXPECT_EQ(InstallError::damaged(QStringLiteral("why")).detail(), QStringLiteral("why"));
    EXPECT_EQ(InstallError::cannotWrite(QStringLiteral("/p")).path(), QStringLiteral("/p"));
    // A payload belongs to its own case only.
    EXPECT_TRUE(InstallError::damaged(QStringLiteral("why")).path().isEmpty());
    EXPECT_TRUE(InstallError::cannotOpen(QStringLiteral("a.zip")).detail().isEmpty());
}

// Errors are equal only when both kind and payload match: the same path under cannotOpen and
// cannotWrite differs, and wrongVersion with found and expected swapped differs too.
TEST(InstallError, EqualityComparesCaseAndPayload)
{
    EXPECT_EQ(InstallError::damaged(QStringLiteral("a")), InstallError::damaged(QStringLiteral("a")));
    EXPECT_NE(InstallError::damaged(QStringLiteral("a")), InstallError::damaged(QStringLiteral("b")));
    EXPECT_NE(InstallError::cannotOpen(QStringLiteral("a")), InstallError::cannotWrite(QStringLiteral("a")));
    EXPECT_NE(InstallError::wrongVersion(QStringLiteral("1"), QStringLiteral("2")),
              InstallError::wrongVersion(QStringLiteral("2"), QStringLiteral("1")));
    EXPECT_EQ(InstallError::notSigned(), InstallError::notSigned());
    EXPECT_NE(InstallError::notSigned(), InstallError::wrongPublisher());
}

} // namespace
