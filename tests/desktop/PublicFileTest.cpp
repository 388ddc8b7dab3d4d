#include "desktop/PublicFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kestu;

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(PublicFileTest, WritesInOneStepReadableByAllWhateverTheUmask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a/b/x.desktop");
    const mode_t previous = ::umask(077);
    const auto first = PublicFile::write(dir.path(), "a/b/x.desktop", "first");
    ASSERT_TRUE(first) << first.error().message().toStdString();
    ::chmod(QFile::encodeName(path).constData(), 0600);
    const auto second = PublicFile::write(dir.path(), "a/b/x.desktop", "second");
    ::umask(previous);
    ASSERT_TRUE(second);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second");
    EXPECT_EQ(modeOf(path), 0644);
    EXPECT_EQ(QDir(dir.filePath("a/b")).entryList(QDir::Files | QDir::Hidden), QStringList{"x.desktop"});
}

TEST(PublicFileTest, AFolderThatCannotBeMadeIsAnError)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("applications"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const auto written = PublicFile::write(dir.path(), "applications/x.desktop", "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind(), DesktopEntryError::Kind::cannotWrite);
    EXPECT_TRUE(written.error().message().contains(dir.filePath("applications")))
        << written.error().message().toStdString();
}

} // namespace
