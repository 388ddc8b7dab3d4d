#include "platform/NoFollowFolder.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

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

TEST_F(NoFollowFolderTest, AFileIsReadOnlyWhenItIsARegularOne)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(root() + "/fifo").constData(), 0600), 0);
    QFile file(root() + "/plain");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain");
    file.close();
    const auto folder = NoFollowFolder::open(root());
    ASSERT_TRUE(folder.ok());

    EXPECT_EQ(folder->read("plain", 5), QByteArray("plain"));
    EXPECT_FALSE(folder->read("plain", 4));
    EXPECT_EQ(errno, EFBIG);
    struct Refused {
        QByteArray name;
        NoFollowFolder::Entry::Type type;
        int error;
    };
    for (const Refused &r : {Refused{"linkedFile", NoFollowFolder::Entry::Type::link, ELOOP},
                             Refused{"fifo", NoFollowFolder::Entry::Type::other, EINVAL},
                             Refused{"real", NoFollowFolder::Entry::Type::folder, EINVAL},
                             Refused{"missing", NoFollowFolder::Entry::Type::missing, ENOENT}}) {
        EXPECT_EQ(folder->typeOf(r.name), r.type) << r.name.toStdString();
        EXPECT_FALSE(folder->openFile(r.name).isOpen()) << r.name.toStdString();
        EXPECT_EQ(errno, r.error) << r.name.toStdString();
    }
}

TEST_F(NoFollowFolderTest, AFileIsReplacedWholeAndALinkUnderItsNameNeverWrittenThrough)
{
    const QStringList before = treeSnapshot(outside());
    const auto folder = NoFollowFolder::open(root());
    ASSERT_TRUE(folder.ok());
    for (const bool durable : {false, true}) {
        ASSERT_TRUE(folder->replace("linkedFile", durable ? "second" : "first", 0640, durable));
        EXPECT_EQ(folder->typeOf("linkedFile"), NoFollowFolder::Entry::Type::file);
        EXPECT_EQ(folder->read("linkedFile", 100), QByteArray(durable ? "second" : "first"));
        EXPECT_EQ(folder->entry("linkedFile")->info.st_mode & 07777, 0640u);
    }
    EXPECT_FALSE(folder->replace("real", "not over a folder", 0644, true));
    EXPECT_FALSE(folder->replace("a/b", "not below", 0644, true));
    EXPECT_EQ(errno, EINVAL);
    ASSERT_TRUE(NoFollowFolder::replaceAt(root() + "/made/new", "new", 0600, true));
    EXPECT_FALSE(NoFollowFolder::replaceAt(root() + "/linked/new", "through a linked folder", 0600, true));
    EXPECT_EQ(errno, ELOOP);

    const auto all = folder->entries();
    ASSERT_TRUE(all);
    QStringList names;
    for (const auto &e : *all)
        names.append(QFile::decodeName(e.name));
    EXPECT_EQ(names, QStringList({"linked", "linkedFile", "made", "real"})) << "no temporary left";
    EXPECT_EQ(treeSnapshot(outside()), before);
}

TEST_F(NoFollowFolderTest, AChosenFolderIsFollowedOnceAndNothingBelowIt)
{
    const auto chosen = NoFollowFolder::openChosen(root() + "/linked");
    ASSERT_TRUE(chosen.ok());
    EXPECT_EQ(chosen->typeOf("inner"), NoFollowFolder::Entry::Type::folder);
    ASSERT_TRUE(QFile::link(outside(), outside() + "/inner/back"));
    const auto inner = chosen->child("inner");
    ASSERT_TRUE(inner.ok());
    EXPECT_EQ(inner->child("back").error(), ELOOP);
    EXPECT_EQ(NoFollowFolder::placeOf(root() + "/linked/file").error(), ELOOP);
    const auto place = NoFollowFolder::placeOf(root() + "/real/name");
    ASSERT_TRUE(place.ok());
    EXPECT_EQ(place->name, "name");
    EXPECT_EQ(place->folder.path(), root() + "/real");
}

} // namespace
