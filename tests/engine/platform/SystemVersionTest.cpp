/*
 * Checks that SystemVersion::fromKernelRelease reduces a kernel release string to exactly three
 * numbers and that the running system's version has three numbers and is not a prerelease.
 */
#include "platform/SystemVersion.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

struct KernelCase {
    QString release;
    QString version;
};

class KernelRelease : public ::testing::TestWithParam<KernelCase> {};

TEST_P(KernelRelease, GivesMajorMinorPatch)
{
    EXPECT_EQ(SystemVersion::fromKernelRelease(GetParam().release), GetParam().version);
}

// Parts past the third and any text after a dash are dropped, missing parts become 0, leading
// zeros go, and an empty string gives 0.0.0.
INSTANTIATE_TEST_SUITE_P(Table, KernelRelease,
                         ::testing::Values(KernelCase{"6.1.0-28-amd64", "6.1.0"}, KernelCase{"5.15.167.4-microsoft", "5.15.167"},
                                           KernelCase{"6.8", "6.8.0"}, KernelCase{"4", "4.0.0"},
                                           KernelCase{"", "0.0.0"}, KernelCase{"06.01.002", "6.1.2"}));

TEST(SystemVersion, CurrentHasThreeComponents)
{
    EXPECT_EQ(SystemVersion::current().numbers().size(), 3);
    EXPECT_FALSE(SystemVersion::current().isPrerelease());
}

} // namespace
