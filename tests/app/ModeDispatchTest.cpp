/*
 * Checks that ModeDispatch::decide turns a whole argument list into a mode plus up to two
 * operands, using one parameterized test over a table of cases. Each row gives a test name, the
 * arguments and the complete expected ModeDispatch, compared with EXPECT_EQ. Together the rows set
 * the precedence: publish or status first, then snapshots, then the UI self-test. A flag whose
 * operands are missing falls back to the window mode.
 */
#include "modes/ModeDispatch.h"

#include <gtest/gtest.h>

using namespace kestu;
using Mode = ModeDispatch::Mode;

namespace {

// One table row. name becomes the generated test's suffix through the lambda at the end of the
// instantiation, so each name must be unique and usable as a gtest name.
struct DispatchCase {
    const char *name;
    QStringList arguments;
    ModeDispatch expected;
};

// The fixture holds no state; each row runs on its own.
class ModeDispatchRules : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(ModeDispatchRules, ChoosesTheMode)
{
    EXPECT_EQ(ModeDispatch::decide(GetParam().arguments), GetParam().expected);
}

// Element 0 is scanned like any other argument: the programPathCounts row, whose only argument is
// "-status", gives headless.
const QString exe = "/Applications/Kestu Vezuzudi.app/Contents/MacOS/Kestulauncher";

// In the selfTest rows the second field is the operand two places after the flag and the third the
// one right after it. For example, "-selftest-ui site/katalog.json apps" gives "apps" and
// "site/katalog.json". Flags match only in exact case and spelling. An operand is taken whatever
// it looks like, even another flag, and only the first "-selftest-ui" or "-snapshots" counts.
INSTANTIATE_TEST_SUITE_P(
    Table, ModeDispatchRules,
    ::testing::Values(
        DispatchCase{"noArguments", {exe}, {Mode::window, {}, {}}},
        DispatchCase{"empty", {}, {Mode::window, {}, {}}},
        DispatchCase{"publish", {exe, "-publish", "kilde.json", "site"}, {Mode::headless, {}, {}}},
        DispatchCase{"status", {exe, "-status"}, {Mode::headless, {}, {}}},
        DispatchCase{"statusAndPublish", {exe, "-status", "x", "-publish"}, {Mode::headless, {}, {}}},
        DispatchCase{"publishBeatsSnapshots", {exe, "-snapshots", "out", "-publish"}, {Mode::headless, {}, {}}},
        DispatchCase{"programPathCounts", {"-status"}, {Mode::headless, {}, {}}},
        DispatchCase{"exactCase", {exe, "-Status", "--status", "-status=1", "status"}, {Mode::window, {}, {}}},
        DispatchCase{"snapshots", {exe, "-snapshots", "out", "-light"}, {Mode::snapshots, "out", {}}},
        DispatchCase{"finalSnapshots", {exe, "-snapshots"}, {Mode::window, {}, {}}},
        DispatchCase{"firstSnapshotsCounts", {exe, "-snapshots", "-snapshots", "b"}, {Mode::snapshots, "-snapshots", {}}},
        DispatchCase{"snapshotsBeatsSelfTest", {exe, "-snapshots", "out", "-selftest-ui", "k.json", "d"},
                     {Mode::snapshots, "out", {}}},
        DispatchCase{"selfTest", {exe, "-selftest-ui", "site/katalog.json", "apps"},
                     {Mode::selfTest, "apps", "site/katalog.json"}},
        DispatchCase{"selfTestOneOperand", {exe, "-selftest-ui", "site/katalog.json"}, {Mode::window, {}, {}}},
        DispatchCase{"selfTestOperandsAnything", {exe, "-selftest-ui", "-x", "-y", "-z"}, {Mode::selfTest, "-y", "-x"}},
        DispatchCase{"finalSnapshotsThenSelfTest", {exe, "-selftest-ui", "k", "d", "-snapshots"},
                     {Mode::selfTest, "d", "k"}},
        DispatchCase{"firstSelfTestOnly", {exe, "-selftest-ui", "k", "-selftest-ui"}, {Mode::selfTest, "-selftest-ui", "k"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
