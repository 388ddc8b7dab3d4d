/*
 * Tests ExclusiveCopy::copy, which copies a file to a new path and refuses to overwrite. A file of
 * several megabytes and an empty file both arrive byte for byte. An existing target is left
 * untouched, and the error gives the EEXIST reason. Each failure names the path at fault and
 * leaves no file behind.
 */
#include "publish/ExclusiveCopy.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

using namespace kestu;

namespace {

QByteArray copiedContent(const QString &path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened, so it cannot tell a missing file from
    // an empty one; the empty-file test checks existence separately.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeSource(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT in a void helper only returns from the helper, so the calling test goes on after a
    // failed write.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class ExclusiveCopyTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    // Members are initialised in declaration order, so scratch exists before filePath is called
    // here.
    QString from = scratch.filePath("kilde.dmg");

    QStringList entries(const QString &folder) const
    {
        // Hidden entries are included so that a leftover dot-file, such as a partial copy, would
        // show up in the listing.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(ExclusiveCopyTest, CopiesEveryByteUnderTheNewName)
{
    // Larger than one piece, and not a multiple of it.
    QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
    // i*31 % 251 repeats only every 251 bytes, so pieces at different offsets hold different bytes
    // and a misplaced piece changes the content.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 % 251);
    writeSource(from, bytes);
    QDir().mkpath(scratch.filePath("downloads"));

    const auto copied = ExclusiveCopy::copy(from, scratch.filePath("downloads/foo-1.0.dmg"));
    ASSERT_TRUE(copied.ok()) << copied.error().message().toStdString();
    EXPECT_EQ(copiedContent(scratch.filePath("downloads/foo-1.0.dmg")), bytes);
    EXPECT_EQ(entries(scratch.filePath("downloads")), QStringList{"foo-1.0.dmg"});
}

TEST_F(ExclusiveCopyTest, AnEmptyFileIsCopiedToo)
{
    writeSource(from, {});
    ASSERT_TRUE(ExclusiveCopy::copy(from, scratch.filePath("tom.zip")).ok());
    EXPECT_TRUE(QFile::exists(scratch.filePath("tom.zip")));
    EXPECT_EQ(QFileInfo(scratch.filePath("tom.zip")).size(), 0);
}

TEST_F(ExclusiveCopyTest, NeverReplacesAnExistingFile)
{
    writeSource(from, "new");
    QDir().mkpath(scratch.filePath("downloads"));
    writeSource(scratch.filePath("downloads/foo-1.0.dmg"), "old");

    const auto copied = ExclusiveCopy::copy(from, scratch.filePath("downloads/foo-1.0.dmg"));
    ASSERT_FALSE(copied.ok());
    // The reason is the system's text for EEXIST, the error an exclusive create gives for an
    // existing file.
    EXPECT_EQ(copied.error().reason(), QString::fromLocal8Bit(std::strerror(EEXIST)));
    EXPECT_EQ(copiedContent(scratch.filePath("downloads/foo-1.0.dmg")), "old");
    EXPECT_EQ(entries(scratch.filePath("downloads")), QStringList{"foo-1.0.dmg"});
}

TEST_F(ExclusiveCopyTest, FailuresNameThePathAndLeaveNothing)
{
    const auto noSource = ExclusiveCopy::copy(scratch.filePath("ingen.dmg"), scratch.filePath("x.dmg"));
    ASSERT_FALSE(noSource.ok());
    EXPECT_EQ(noSource.error().path(), scratch.filePath("ingen.dmg"));

    writeSource(from, "bytes");
    const auto noFolder = ExclusiveCopy::copy(from, scratch.filePath("mangler/x.dmg"));
    ASSERT_FALSE(noFolder.ok());
    EXPECT_EQ(noFolder.error().path(), scratch.filePath("mangler/x.dmg"));
    // Only the source remains: neither x.dmg nor the folder mangler was created by the failed
    // copies.
    EXPECT_EQ(entries(scratch.path()), QStringList{"kilde.dmg"});
}

} // namespace
