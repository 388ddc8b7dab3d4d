/*
 * Writes bytes into a temporary folder and checks that Checksum::sha256 returns the expected hex
 * digest for them. The empty file and "abc" are compared against fixed digests. Random contents of
 * sizes around the 1 MiB read length are compared against a one-shot OpenSSL digest of the same
 * bytes. A missing path and a folder must fail with an error that names the path.
 */
#include "bundle/Checksum.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <openssl/evp.h>

using namespace kestu;

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. If the open fails, the path is still returned, so the following sha256 call fails as well
// and the test reports it.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Hashes the whole buffer with a single EVP_Digest call, so it cannot depend on how Checksum
// splits its reads. toHex turns the 32 digest bytes into 64 lowercase characters.
QString oneShotSha256(const QByteArray &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr), 1);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

TEST(Checksum, KnownDigests)
{
    QTemporaryDir dir;
    const auto empty = Checksum::sha256(writeFile(dir, "empty", {}));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const auto abc = Checksum::sha256(writeFile(dir, "abc", "abc"));
    ASSERT_TRUE(abc.ok());
    EXPECT_EQ(*abc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Sizes around the 1 MiB reads: the pieces must add up to the same digest as one piece.
class ChecksumSizes : public ::testing::TestWithParam<qsizetype> {};

TEST_P(ChecksumSizes, EqualsTheDigestOfTheBytesInOnePiece)
{
    QTemporaryDir dir;
    QByteArray bytes(GetParam(), Qt::Uninitialized);
    // Seeding with the size makes each case's bytes the same on every run, so a failing case can
    // be reproduced.
    QRandomGenerator generator(GetParam());
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    const auto digest = Checksum::sha256(writeFile(dir, "release.dmg", bytes));
    ASSERT_TRUE(digest.ok());
    EXPECT_EQ(digest->size(), 64);
    EXPECT_EQ(*digest, oneShotSha256(bytes));
}

// The sizes are one byte, one byte short of a read, exactly one read, three whole reads, and three
// reads plus 7 bytes left over for a fourth.
INSTANTIATE_TEST_SUITE_P(Checksum, ChecksumSizes,
                         ::testing::Values(1, 1024 * 1024 - 1, 1024 * 1024, 3 * 1024 * 1024, 3 * 1024 * 1024 + 7));

TEST(Checksum, FailsWithTheFileErrorForWhatCannotBeRead)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.zip");
    const auto result = Checksum::sha256(missing);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().path(), missing);
    EXPECT_FALSE(result.error().reason().isEmpty());

    // A folder exists but cannot be read as a file, so it must fail like a missing file and still
    // name its path.
    const auto folder = Checksum::sha256(dir.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().path(), dir.path());
}

} // namespace
