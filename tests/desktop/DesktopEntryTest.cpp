/*
 * Tests a desktop-entry writer and reader. DesktopEntry collects keys, optionally with a locale,
 * in named groups; text() turns them into bytes with the format's escapes, or refuses the whole
 * entry with a DesktopEntryError. parse() and read() turn bytes or a file back into values by
 * group. execValue quotes a program and its arguments for Exec. The helpers writtenValue,
 * execArguments and validationProblems read a written line back and check a whole file. Tables of
 * cases cover escaping, refusals, quoting and parsing.
 */
#include "desktop/DesktopEntry.h"
#include "support/DesktopEntryChecks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kestu;
using namespace kestu::test;

namespace {

// Trace: leading and trailing spaces become \s, a tab \t, a backslash \\, a newline \n and a
// carriage return \r. List items are joined with ';' plus a trailing ';', and a ';' inside an item
// becomes \;. Groups are separated by a blank line.
TEST(DesktopEntryTest, WritesGroupsInOrderWithTheFormatsEscapes)
{
    DesktopEntry entry;
    entry.set("Type", "Application");
    entry.set("Name", " Noter\tog\\mere ");
    entry.set("Comment", "Første linje\nanden\r");
    entry.set("Comment", "da", "Hurtige noter");
    entry.setList("Categories", {"Office", "X-Semi;Colon"});
    // setGroup chooses the group for the set calls that follow it; the next call switches back to
    // the main group.
    entry.setGroup("Desktop Action ny");
    entry.set("Name", "Ny note");
    entry.setGroup(DesktopEntry::mainGroup);
    // Setting an existing key again replaces its value but keeps its first position in the output.
    entry.set("Name", " Noter\tog\\mere "); // set again: keeps its place
    const auto text = entry.text();
    ASSERT_TRUE(text) << text.error().message().toStdString();
    EXPECT_EQ(*text, QByteArray("[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=\\sNoter\\tog\\\\mere\\s\n"
                                "Comment=Første linje\\nanden\\r\n"
                                "Comment[da]=Hurtige noter\n"
                                "Categories=Office;X-Semi\\;Colon;\n"
                                "\n"
                                "[Desktop Action ny]\n"
                                "Name=Ny note\n"));

    // Read back, every value is what was set.
    const auto read = DesktopEntry::parse(*text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value("Name"), " Noter\tog\\mere ");
    EXPECT_EQ(read->value("Comment"), "Første linje\nanden\r");
    EXPECT_EQ(read->value("Comment", "da"), "Hurtige noter");
    // value takes a key, a locale (empty here) and a group; without a group it reads the main
    // group.
    EXPECT_EQ(read->value("Name", {}, "Desktop Action ny"), "Ny note");
    EXPECT_FALSE(read->value("Exec"));
}

struct RefusedCase {
    const char *name;
    std::function<void(DesktopEntry &)> fill;
    DesktopEntryError::Kind kind;
};

class DesktopEntryRefusals : public ::testing::TestWithParam<RefusedCase> {};

// Nothing a key position cannot carry gets written, and nothing is written at all then.
TEST_P(DesktopEntryRefusals, RefusesTheWholeEntry)
{
    DesktopEntry entry;
    entry.set("Type", "Application");
    // fill adds one offending item after a valid Type key. The kind of the error, not just its
    // presence, must match the row.
    GetParam().fill(entry);
    const auto text = entry.text();
    ASSERT_FALSE(text) << text->toStdString();
    EXPECT_EQ(text.error().kind(), GetParam().kind) << text.error().name();
    EXPECT_FALSE(text.error().message().isEmpty());
}

// Group names are checked under the key rule, so the bracket and newline group cases report
// unusableKey. Values refuse every control character that has no escape, as well as C1 controls
// and lone surrogates. A value one character over maxValueLength reports tooLong.
INSTANTIATE_TEST_SUITE_P(
    Table, DesktopEntryRefusals,
    ::testing::Values(
        RefusedCase{"equalsInKey", [](DesktopEntry &e) { e.set("Name=x", "y"); }, DesktopEntryError::Kind::unusableKey},
        RefusedCase{"bracketInKey", [](DesktopEntry &e) { e.set("Name[da", "y"); }, DesktopEntryError::Kind::unusableKey},
        RefusedCase{"spaceInKey", [](DesktopEntry &e) { e.set("Na me", "y"); }, DesktopEntryError::Kind::unusableKey},
        RefusedCase{"newlineInKey", [](DesktopEntry &e) { e.set("Name\nExec", "y"); },
                    DesktopEntryError::Kind::unusableKey},
        RefusedCase{"nonAsciiKey", [](DesktopEntry &e) { e.set("Nävn", "y"); }, DesktopEntryError::Kind::unusableKey},
        RefusedCase{"emptyKey", [](DesktopEntry &e) { e.set("", "y"); }, DesktopEntryError::Kind::unusableKey},
        RefusedCase{"bracketInLocale", [](DesktopEntry &e) { e.set("Name", "da]=x[", "y"); },
                    DesktopEntryError::Kind::unusableLocale},
        RefusedCase{"equalsInLocale", [](DesktopEntry &e) { e.set("Name", "da=", "y"); },
                    DesktopEntryError::Kind::unusableLocale},
        RefusedCase{"digitsInLanguage", [](DesktopEntry &e) { e.set("Name", "d1", "y"); },
                    DesktopEntryError::Kind::unusableLocale},
        RefusedCase{"bracketInGroup", [](DesktopEntry &e) { e.setGroup("Desktop Action ]x["); e.set("Name", "y"); },
                    DesktopEntryError::Kind::unusableKey},
        RefusedCase{"newlineInGroup", [](DesktopEntry &e) { e.setGroup("A\nB"); }, DesktopEntryError::Kind::unusableKey},
        RefusedCase{"nulInValue", [](DesktopEntry &e) { e.set("Name", QString("a") + QChar(0) + "b"); },
                    DesktopEntryError::Kind::unusableValue},
        RefusedCase{"bellInValue", [](DesktopEntry &e) { e.set("Name", "a\ab"); },
                    DesktopEntryError::Kind::unusableValue},
        RefusedCase{"escapeInValue", [](DesktopEntry &e) { e.set("Name", "a\x1b[31mb"); },
                    DesktopEntryError::Kind::unusableValue},
        RefusedCase{"deleteInValue", [](DesktopEntry &e) { e.set("Name", "a\x7f"); },
                    DesktopEntryError::Kind::unusableValue},
        RefusedCase{"c1ControlInValue", [](DesktopEntry &e) { e.set("Name", QString("a") + QChar(0x85)); },
                    DesktopEntryError::Kind::unusableValue},
        RefusedCase{"loneSurrogate", [](DesktopEntry &e) { e.set("Name", QString("a") + QChar(0xD800)); },
                    DesktopEntryError::Kind::unusableValue},
        RefusedCase{"controlInListItem", [](DesktopEntry &e) { e.setList("Categories", {"Office", "a\x01"}); },
                    DesktopEntryError::Kind::unusableValue},
        RefusedCase{"tooLong",
                    [](DesktopEntry &e) { e.set("Name", QString(DesktopEntry::maxValueLength + 1, u'x')); },
                    DesktopEntryError::Kind::tooLong}),
    [](const auto &info) { return std::string(info.param.name); });

struct ExecCase {
    const char *name;
    QString program;
    QStringList arguments;
    // This is what execValue returns; text() then applies the string escapes, which double each
    // backslash again.
    QString value; // before the string escapes
};

class DesktopEntryExec : public ::testing::TestWithParam<ExecCase> {};

// The quoting gives the exact value, and the reference reading of the written line
// (string escapes, quotes, "%%") gives back the program and its arguments.
TEST_P(DesktopEntryExec, QuotesSoThatTheArgumentsReadBack)
{
    const ExecCase &c = GetParam();
    const QString value = DesktopEntry::execValue(c.program, c.arguments);
    EXPECT_EQ(value, c.value);
    DesktopEntry entry;
    entry.set("Exec", value);
    const auto text = entry.text();
    ASSERT_TRUE(text);
    // The written line is read back with the string escapes, the quoting and the "%%" rules, and
    // must give exactly the program followed by its arguments.
    const auto written = writtenValue(*text, "Exec");
    ASSERT_TRUE(written);
    EXPECT_EQ(execArguments(*written), QStringList{c.program} + c.arguments) << written->toStdString();
}

// The program is always in double quotes. An argument is quoted only when it is empty or holds a
// space, a quote or a reserved character. Inside quotes, '"', '$', '`' and '\' get a backslash, so
// `$HOME` becomes `\$HOME`. Every '%' is doubled, quoted or not. Non-ASCII text passes through
// unquoted.
INSTANTIATE_TEST_SUITE_P(
    Table, DesktopEntryExec,
    ::testing::Values(
        ExecCase{"plain", "/opt/k/run", {}, R"("/opt/k/run")"},
        ExecCase{"spaces", "/a/Kestu Noter.app/Contents/MacOS/Kestu Noter", {},
                 R"("/a/Kestu Noter.app/Contents/MacOS/Kestu Noter")"},
        ExecCase{"shellCharacters", "/a/\"x\" $HOME `id` \\b", {}, R"("/a/\"x\" \$HOME \`id\` \\b")"},
        ExecCase{"percent", "/a/100%u", {"50%", "-flag"}, R"("/a/100%%u" 50%% -flag)"},
        ExecCase{"singleQuote", "/a/it's", {"it's"}, R"("/a/it's" "it's")"},
        ExecCase{"nonAscii", "/hjem/Æble/Grøn ål/日本", {"ø"}, R"("/hjem/Æble/Grøn ål/日本" ø)"},
        ExecCase{"emptyArgument", "/a/b", {""}, R"("/a/b" "")"},
        ExecCase{"reservedInArgument", "/a/b", {"a;b", "x|y", "~", "#"}, R"("/a/b" "a;b" "x|y" "~" "#")"},
        ExecCase{"shellScript", "/bin/sh", {"-c", "exec \"$0\"", "/a/100%"},
                 R"("/bin/sh" -c "exec \"\$0\"" /a/100%%)"}),
    [](const auto &info) { return std::string(info.param.name); });

struct ParseCase {
    const char *name;
    QByteArray bytes;
    // nullopt means parse must refuse the bytes.
    std::optional<QString> exec; // nothing: not an entry
};

class DesktopEntryParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DesktopEntryParse, ReadsTheMainGroup)
{
    const auto entry = DesktopEntry::parse(GetParam().bytes);
    if (!GetParam().exec) {
        EXPECT_FALSE(entry);
        return;
    }
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("Exec"), GetParam().exec);
}

// Comments and blank lines are skipped, and spaces around '=' and at the end of a value are
// trimmed. The main group must be the first group, a key before any group fails, bytes that are
// not UTF-8 fail, and a later duplicate key wins.
INSTANTIATE_TEST_SUITE_P(
    Table, DesktopEntryParse,
    ::testing::Values(
        ParseCase{"plain", "[Desktop Entry]\nExec=x\n", QString("x")},
        ParseCase{"commentsAndSpaces", "# mine\n\n[Desktop Entry]\n# c\nExec = a b \n", QString("a b")},
        ParseCase{"escapes", "[Desktop Entry]\nExec=\\sa\\\\b\\n\n", QString(" a\\b\n")},
        ParseCase{"otherGroupsKeepTheirOwn", "[Desktop Entry]\nExec=x\n[Desktop Action y]\nExec=y\n", QString("x")},
        ParseCase{"lastWins", "[Desktop Entry]\nExec=x\nExec=y\n", QString("y")},
        ParseCase{"anotherGroupFirst", "[Other]\nExec=x\n[Desktop Entry]\nExec=y\n", std::nullopt},
        ParseCase{"keyBeforeAnyGroup", "Exec=x\n[Desktop Entry]\n", std::nullopt},
        ParseCase{"notUtf8", "[Desktop Entry]\nExec=\xff\xfe\n", std::nullopt},
        ParseCase{"empty", "", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DesktopEntryTest, ReadsOnlySmallRegularFilesWithoutFollowingLinks)
{
    QTemporaryDir dir;
    const QString entry = dir.filePath("a.desktop");
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nX-Kestu-Bundle=/a/B.app\n");
    file.close();
    EXPECT_EQ(DesktopEntry::read(entry)->value("X-Kestu-Bundle"), "/a/B.app");

    ASSERT_TRUE(QFile::link(entry, dir.filePath("link.desktop")));
    // read does not follow symbolic links, so the link fails even though its target reads fine.
    EXPECT_FALSE(DesktopEntry::read(dir.filePath("link.desktop"))) << "a link is not followed";

    // A FIFO would block a reader that opened it plainly.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.desktop")).constData(), 0600), 0);
    // read refuses anything that is not a regular file. A FIFO would otherwise block until a
    // writer appeared.
    EXPECT_FALSE(DesktopEntry::read(dir.filePath("fifo.desktop")));

    QFile big(dir.filePath("big.desktop"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The file holds maxFileSize bytes of 'x' plus its header and newline, so it is strictly over
    // the limit and read refuses it.
    big.write("[Desktop Entry]\nName=" + QByteArray(DesktopEntry::maxFileSize, 'x') + "\n");
    big.close();
    EXPECT_FALSE(DesktopEntry::read(big.fileName()));
    // A missing file gives an empty result, not an error thrown.
    EXPECT_FALSE(DesktopEntry::read(dir.filePath("missing.desktop")));
}

// A whole entry as this writer makes it passes the desktop's own validator.
TEST(DesktopEntryTest, AWrittenEntryPassesTheValidator)
{
    DesktopEntry entry;
    entry.set("Type", "Application");
    // The values mix quotes, '%', '$', a backslash, a tab, a ';' and edge spaces. These exercise
    // both the Exec quoting and the string escapes under the validator.
    entry.set("Name", " Kestu \"Noter\" 100% $HOME\\ ");
    entry.set("Comment", "Hurtige noter; også\tmed tab");
    entry.set("Comment", "da", "Hurtige noter");
    entry.set("Comment", "en", "Quick notes");
    entry.set("Exec", DesktopEntry::execValue("/a/Kestu \"Noter\" 100% $HOME\\/run", {"--flag", "a b"}));
    entry.set("Icon", "dk.quorelmedia.noter");
    entry.setList("Categories", {"Office", "Finance"});
    entry.set("X-Kestu-Bundle", "/a/Kestu \"Noter\" 100% $HOME\\");
    const auto text = entry.text();
    ASSERT_TRUE(text);
    QTemporaryDir dir;
    QFile file(dir.filePath("dk.quorelmedia.noter.desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*text);
    file.close();
    // An empty string means the validator reported nothing; on failure the written text is printed
    // alongside.
    EXPECT_EQ(validationProblems(file.fileName()), QString()) << text->toStdString();
}

} // namespace
