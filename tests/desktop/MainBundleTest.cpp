// Whether the launcher may swap its own bundle: never one under /usr, where the
// system's package manager keeps what it owns, nor one the user cannot write.
#include "desktop/MainBundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace kestu;

namespace {

TEST(MainBundle, APackagesBundleIsNeverReplacedByTheLauncher)
{
    QTemporaryDir scratch;
    const QString own = scratch.filePath("Programmer/Kestu Vezuzudi.app");
    ASSERT_TRUE(QDir().mkpath(own + "/Contents/MacOS"));
    EXPECT_TRUE(MainBundle::isReplaceableByUser(own)) << "a copy of the user's own, as a tarball gives it";

    EXPECT_FALSE(MainBundle::isReplaceableByUser("/usr/lib/kestu-vezuzudi/Kestu Vezuzudi.app"));
    EXPECT_FALSE(MainBundle::isReplaceableByUser("/usr/local/lib/kestu-vezuzudi/Kestu Vezuzudi.app"));
    EXPECT_FALSE(MainBundle::isReplaceableByUser("/usr/lib/../lib/kestu-vezuzudi/Kestu Vezuzudi.app"));
    // A link into /usr does not make it the user's.
    ASSERT_TRUE(QFile::link("/usr/share", scratch.filePath("linked")));
    EXPECT_FALSE(MainBundle::isReplaceableByUser(scratch.filePath("linked")));
}

TEST(MainBundle, ABundleTheUserCannotWriteIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    QTemporaryDir scratch;
    const QString folder = scratch.filePath("opt");
    ASSERT_TRUE(QDir().mkpath(folder + "/Kestu Vezuzudi.app/Contents"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(MainBundle::isReplaceableByUser(folder + "/Kestu Vezuzudi.app")) << "the folder holding it";
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(folder + "/Kestu Vezuzudi.app", QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(MainBundle::isReplaceableByUser(folder + "/Kestu Vezuzudi.app")) << "the bundle";
    QFile::setPermissions(folder + "/Kestu Vezuzudi.app", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(MainBundle::isReplaceableByUser(folder + "/Kestu Vezuzudi.app"));
}

} // namespace
