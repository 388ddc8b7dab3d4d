// The Exec values of desktop entries, as the entry writer makes them: the program always
// quoted, arguments only when they need it; the escapes of string values after that.
#include "desktop/ExecLine.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

struct ExecCase {
    const char *name;
    QString program;
    QStringList arguments;
    QString exec;
};

class ExecLineCases : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecLineCases, QuotesWhatNeedsIt)
{
    EXPECT_EQ(ExecLine::of(GetParam().program, GetParam().arguments).toStdString(), GetParam().exec.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExecLineCases,
    ::testing::Values(ExecCase{"programAlone", "/opt/k/Kestulauncher", {}, R"("/opt/k/Kestulauncher")"},
                      ExecCase{"plainArguments", "/k", {"-loginLaunch", "YES", "a=b/c.d"}, R"("/k" -loginLaunch YES a=b/c.d)"},
                      ExecCase{"spaceInAnArgument", "/k", {"-katalog", "/a b/katalog.json"},
                               R"("/k" -katalog "/a b/katalog.json")"},
                      ExecCase{"emptyArgument", "/k", {""}, R"("/k" "")"},
                      // A doubled "%" is a plain "%" whether quoted or not.
                      ExecCase{"fieldCodeInAnArgument", "/k", {"%u"}, R"("/k" %%u)"},
                      ExecCase{"reservedInAnArgument", "/k", {"$HOME;x"}, R"("/k" "\\$HOME;x")"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ExecLine, OnlyTheEscapedControlCharactersCanBeWritten)
{
    EXPECT_TRUE(ExecLine::isWritable("/a/b c/æøå\n\t\r"));
    EXPECT_FALSE(ExecLine::isWritable(QString("/a") + QChar(0x1b)));
    EXPECT_FALSE(ExecLine::isWritable(QString("/a") + QChar(0x7f)));
    EXPECT_FALSE(ExecLine::isWritable(QString("/a") + QChar(0)));
    EXPECT_EQ(ExecLine::escaped("a\\b\nc\td\re"), R"(a\\b\nc\td\re)");
}

} // namespace
