#include "platform/NoFollowFolder.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

using namespace kestu;
using namespace kestu::test;

namespace {

class NoFollowFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(outside() + "/inner");
        QFile file(outside() + "/inner/file");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
        QDir().mkpath(root() + "/real");
        ASSERT_TRUE(QFile::link(outside(), root() + "/linked"));
        ASSERT_TRUE(QFile::link(outside() + "/inner/file", root() + "/linkedFile"));
    }
    QString root() const { return scratch.filePath("root"); }
    QString outside() const { return scratch.filePath("outside"); }
    QTemporaryDir scratch;
};

TEST_F(NoFollowFolderTest, ALinkAtAnyLevelIsRefused)
{
    EXPECT_EQ(NoFollowFolder::open(root() + "/linked").error(), ELOOP);
    const auto folder = NoFollowFolder::open(root());
    ASSERT_TRUE(folder.ok());
    EXPECT_TRUE(folder->child("real").ok());
    EXPECT_EQ(folder->child("linked").error(), ELOOP);
    EXPECT_EQ(folder->childOrMake("linked").error(), ELOOP);
    EXPECT_EQ(folder->child("linkedFile").error(), ELOOP);
    for (const QByteArray &name : {QByteArray("real/.."), QByteArray(".."), QByteArray(""), QByteArray("a\0b", 3)})
        EXPECT_EQ(folder->child(name).error(), EINVAL) << name.toStdString();
    EXPECT_EQ(folder->entry("linked")->type, NoFollowFolder::Entry::Type::link);
}

TEST_F(NoFollowFolderTest, RemovingATreeRemovesItsLinksNeverWhatTheyPointAt)
{
    const QStringList before = treeSnapshot(outside());
    QDir().mkpath(root() + "/real/locked/deep");
    ASSERT_TRUE(QFile::link(outside(), root() + "/real/locked/deep/out"));
    ASSERT_TRUE(QFile(root() + "/real/locked").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const auto folder = NoFollowFolder::open(root());
    ASSERT_TRUE(folder.ok());

    for (const QByteArray &name : {QByteArray("real"), QByteArray("linked"), QByteArray("linkedFile")})
        EXPECT_TRUE(folder->removeTree(name)) << name.toStdString();
    EXPECT_TRUE(folder->removeTree("missing"));
    EXPECT_TRUE(folder->entries()->empty());
    EXPECT_EQ(treeSnapshot(outside()), before);
}

} // namespace
