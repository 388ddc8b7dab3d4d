// Patches between two bundles: what they hold for each kind of change, what a hostile
// patch can and cannot do, and the update by patch with the installer's checks.
#include "seal/BundleSeal.h"
#include "delta/BundleTree.h"
#include "bundle/Checksum.h"
#include "seal/CodeSignature.h"
#include "delta/DeltaApplier.h"
#include "delta/DeltaFormat.h"
#include "delta/DeltaMaker.h"
#include "install/DeltaUpdate.h"
#include "install/Installer.h"
#include "install/KeptVersions.h"
#include "platform/ErrorMessage.h"
#include "platform/FileTree.h"
#include "support/SeededBytes.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <zstd.h>

using namespace kestu;
using namespace kestu::test;

namespace {

void copyTree(const QString &from, const QString &to)
{
    ASSERT_EQ(QProcess::execute("cp", {"-a", from, to}), 0);
}

UnpackBounds roomy()
{
    return {1LL << 30, 10'000, 1LL << 40};
}

// A hand-written patch, for what no honest maker writes.
class RawPatch {
public:
    explicit RawPatch(bool magic = true)
    {
        if (magic)
            m_bytes = DeltaFormat::magic;
    }
    RawPatch &folder(const QByteArray &path) { return kind('D').text(path); }
    RawPatch &link(const QByteArray &path, const QByteArray &target) { return kind('L').text(path).text(target); }
    RawPatch &copied(const QByteArray &path, const QByteArray &old) { return kind('C').text(path).byte(0).text(old); }
    RawPatch &added(const QByteArray &path, const QByteArray &content, qint64 declared = -1)
    {
        kind('N').text(path).byte(0).number(quint64(declared < 0 ? content.size() : declared));
        return frame(compressed(content));
    }
    RawPatch &frame(const QByteArray &frame)
    {
        number(quint64(frame.size()));
        m_bytes += frame;
        return *this;
    }
    RawPatch &end(quint64 records) { return kind('E').number(records); }
    RawPatch &raw(const QByteArray &bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    RawPatch &kind(char k) { return byte(k); }
    RawPatch &byte(char b)
    {
        m_bytes += b;
        return *this;
    }
    RawPatch &number(quint64 value)
    {
        for (int i = 0; i < 8; ++i)
            m_bytes += char((value >> (8 * i)) & 0xff);
        return *this;
    }
    RawPatch &text(const QByteArray &value)
    {
        m_bytes += char(value.size() & 0xff);
        m_bytes += char((value.size() >> 8) & 0xff);
        m_bytes += value;
        return *this;
    }
    const QByteArray &bytes() const { return m_bytes; }

    static QByteArray compressed(const QByteArray &content)
    {
        QByteArray out(qsizetype(ZSTD_compressBound(size_t(content.size()))), Qt::Uninitialized);
        out.resize(qsizetype(ZSTD_compress(out.data(), size_t(out.size()), content.constData(), size_t(content.size()), 3)));
        return out;
    }

private:
    QByteArray m_bytes;
};

class DeltaTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;

    // A sealed bundle with a file of some size, as the old copy.
    QString oldBundle()
    {
        if (QFileInfo::exists(scratch.filePath("old/Foo.app")))
            return scratch.filePath("old/Foo.app");
        BundleShape shape;
        shape.files = {{"Contents/Resources/data.bin", seededBytes(256 * 1024, 1)},
                       {"Contents/Resources/empty.txt", {}},
                       {"Contents/Resources/small.txt", "small\n"}};
        TestBundle bundle(scratch.filePath("old"), shape);
        bundle.sign(TestPki::shared().developer());
        return bundle.path();
    }

    QString write(const QByteArray &bytes, const QString &name = "raw.delta")
    {
        QFile file(scratch.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    Result<void, DeltaError> applyRaw(const RawPatch &patch, const UnpackBounds &bounds = roomy())
    {
        return DeltaApplier::apply(write(patch.bytes()), oldBundle(), scratch.filePath("out.app"), bounds);
    }
};

struct Change {
    const char *name;
    std::function<void(const QString &bundle)> change;
    DeltaMaker::Made expected; // bytes left out: only the counts are compared
};

class DeltaCases : public DeltaTest, public ::testing::WithParamInterface<Change> {};

void put(const QString &bundle, const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(bundle + "/" + path).path());
    QFile file(bundle + "/" + path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST_P(DeltaCases, GivesTheNewBundleByteForByte)
{
    const QString from = oldBundle();
    const QString to = scratch.filePath("new/Foo.app");
    QDir().mkpath(scratch.filePath("new"));
    copyTree(from, to);
    GetParam().change(to);

    const auto made = DeltaMaker::make(from, to, scratch.filePath("p.delta"));
    ASSERT_TRUE(made.ok()) << messageOf(std::variant<DeltaError>(made.error())).toStdString();
    EXPECT_EQ(made->copied, GetParam().expected.copied);
    EXPECT_EQ(made->patched, GetParam().expected.patched);
    EXPECT_EQ(made->added, GetParam().expected.added);

    const QString built = scratch.filePath("built.app");
    const auto applied = DeltaApplier::apply(scratch.filePath("p.delta"), from, built, roomy());
    ASSERT_TRUE(applied.ok()) << applied.error().name() << " " << applied.error().subject().toStdString();
    EXPECT_EQ(BundleTree::firstDifference(to, built), std::nullopt);
    // Modes as an install leaves them.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(built + "/Contents/MacOS/Foo").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// The old bundle: Info.plist, the executable, readme.txt, kit.txt, the framework's
// binary, data.bin, empty.txt, small.txt and the two files of the seal: ten files.
INSTANTIATE_TEST_SUITE_P(
    Changes, DeltaCases,
    ::testing::Values(
        Change{"nothing", [](const QString &) {}, {0, 10, 0, 0}},
        Change{"fileChanged",
               [](const QString &b) {
                   QByteArray data = seededBytes(256 * 1024, 1);
                   data.replace(1000, 100, seededBytes(100, 2));
                   put(b, "Contents/Resources/data.bin", data);
               },
               {0, 9, 1, 0}},
        Change{"fileAdded", [](const QString &b) { put(b, "Contents/Resources/more/new.txt", "new\n"); }, {0, 10, 0, 1}},
        Change{"fileRemoved", [](const QString &b) { QFile::remove(b + "/Contents/Resources/small.txt"); }, {0, 9, 0, 0}},
        Change{"fileRenamed",
               [](const QString &b) {
                   QFile::rename(b + "/Contents/Resources/data.bin", b + "/Contents/Resources/renamed.bin");
               },
               {0, 10, 0, 0}},
        Change{"linkChanged",
               [](const QString &b) {
                   QFile::remove(b + "/Contents/Resources/current");
                   QFile::link("small.txt", b + "/Contents/Resources/current");
               },
               {0, 10, 0, 0}},
        Change{"modeChanged",
               [](const QString &b) { ::chmod(QFile::encodeName(b + "/Contents/Resources/small.txt"), 0755); },
               {0, 10, 0, 0}},
        Change{"sealChanged",
               [](const QString &b) {
                   put(b, "Contents/Resources/small.txt", "changed\n");
                   ASSERT_TRUE(BundleSeal::sign(b, TestPki::shared().developer()).ok());
               },
               {0, 7, 3, 0}},
        Change{"emptyFileFilled", [](const QString &b) { put(b, "Contents/Resources/empty.txt", "now some\n"); },
               {0, 9, 0, 1}},
        Change{"fileGrewByFar",
               [](const QString &b) { put(b, "Contents/Resources/small.txt", seededBytes(512 * 1024, 3)); },
               {0, 9, 1, 0}}),
    [](const ::testing::TestParamInfo<Change> &info) { return std::string(info.param.name); });

TEST_F(DeltaTest, ASmallChangeMakesASmallPatch)
{
    const QString from = oldBundle();
    const QString to = scratch.filePath("new/Foo.app");
    QDir().mkpath(scratch.filePath("new"));
    copyTree(from, to);
    QByteArray data = seededBytes(256 * 1024, 1);
    data.replace(5000, 2000, seededBytes(2000, 9));
    put(to, "Contents/Resources/data.bin", data);
    const auto made = DeltaMaker::make(from, to, scratch.filePath("p.delta"));
    ASSERT_TRUE(made.ok());
    EXPECT_LT(made->bytes, 8 * 1024) << "a 2 KB change of a 256 KB file";
}

struct Hostile {
    const char *name;
    RawPatch patch;
    DeltaError::Kind expected;
};

class HostilePatches : public DeltaTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostilePatches, AreRefusedAndWriteNothingOutside)
{
    const QString outside = scratch.filePath("outside");
    const auto applied = applyRaw(GetParam().patch, {1LL << 20, 5, 1LL << 40});
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error().kind(), GetParam().expected) << applied.error().name();
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath("evil")));
    EXPECT_FALSE(QFileInfo::exists("/tmp/kestu-delta-evil"));
}

INSTANTIATE_TEST_SUITE_P(
    Refused, HostilePatches,
    ::testing::Values(
        Hostile{"notAPatch", RawPatch(false).raw("PK\x03\x04 an archive"), DeltaError::Kind::damaged},
        Hostile{"laterFormat", RawPatch(false).raw("KVDELTA\x02").folder("a").end(1), DeltaError::Kind::damaged},
        Hostile{"cutShort", RawPatch().folder("Contents"), DeltaError::Kind::damaged},
        Hostile{"parentName", RawPatch().added("../evil", "x").end(1), DeltaError::Kind::unusableName},
        Hostile{"absoluteName", RawPatch().added("/tmp/kestu-delta-evil", "x").end(1), DeltaError::Kind::unusableName},
        Hostile{"dotInside", RawPatch().folder("a").added("a/./b", "x").end(2), DeltaError::Kind::unusableName},
        Hostile{"emptyComponent", RawPatch().folder("a").added("a//b", "x").end(2), DeltaError::Kind::unusableName},
        Hostile{"nulInName", RawPatch().added(QByteArray("a\0b", 3), "x").end(1), DeltaError::Kind::unusableName},
        Hostile{"oldOutside", RawPatch().copied("x", "../../../../etc/passwd").end(1), DeltaError::Kind::unusableName},
        Hostile{"oldMissing", RawPatch().copied("x", "Contents/nothing").end(1), DeltaError::Kind::damaged},
        Hostile{"oldIsALink", RawPatch().copied("x", "Contents/Resources/current").end(1), DeltaError::Kind::damaged},
        Hostile{"oldThroughALink", RawPatch().copied("x", "Contents/Frameworks/Kit.framework/Resources/kit.txt").end(1),
                DeltaError::Kind::damaged},
        Hostile{"noParent", RawPatch().added("missing/x", "x").end(1), DeltaError::Kind::unusableName},
        Hostile{"twice", RawPatch().added("x", "1").added("x", "2").end(2), DeltaError::Kind::unusableName},
        Hostile{"linkOut", RawPatch().link("l", "../outside").end(1), DeltaError::Kind::linkOutside},
        Hostile{"linkAbsolute", RawPatch().link("l", "/etc").end(1), DeltaError::Kind::linkOutside},
        Hostile{"throughALink", RawPatch().link("l", ".").added("l/evil", "x").end(2), DeltaError::Kind::damaged},
        Hostile{"linkChainOut", RawPatch().folder("a").link("a/up", "..").link("b", "a/up/..").end(3),
                DeltaError::Kind::linkOutside},
        // Out only through a link made after it: the check of the whole tree at the end.
        Hostile{"outThroughALaterLink", RawPatch().folder("a").link("a/l", "../b/..").link("b", "a/..").end(3),
                DeltaError::Kind::linkOutside},
        // The same with the leaving link at the bundle's own top level.
        Hostile{"outFromTheTopThroughALaterLink", RawPatch().folder("a").link("x", "a/l/..").link("a/l", "..").end(3),
                DeltaError::Kind::linkOutside},
        Hostile{"longerThanDeclared", RawPatch().added("x", QByteArray(4096, 'a'), 10).end(1),
                DeltaError::Kind::damaged},
        Hostile{"shorterThanDeclared", RawPatch().added("x", "abc", 10).end(1), DeltaError::Kind::damaged},
        Hostile{"declaredTooLarge", RawPatch().added("x", "abc", 1LL << 21).end(1), DeltaError::Kind::tooLarge},
        Hostile{"bytesPastTheBound",
                RawPatch().added("x", QByteArray(768 << 10, 'a')).added("y", QByteArray(768 << 10, 'a')).end(2),
                DeltaError::Kind::tooLarge},
        Hostile{"tooManyEntries",
                RawPatch().folder("a").folder("b").folder("c").folder("d").folder("e").folder("f").end(6),
                DeltaError::Kind::tooLarge},
        Hostile{"endlessFrame",
                [] {
                    RawPatch p;
                    p.kind('N').text("x").byte(0).number(10).number(quint64(1) << 40).raw(RawPatch::compressed("abc"));
                    return p;
                }(),
                DeltaError::Kind::damaged},
        Hostile{"garbageFrame",
                [] {
                    RawPatch p;
                    p.kind('N').text("x").byte(0).number(10).frame(QByteArray(64, 'z')).end(1);
                    return p;
                }(),
                DeltaError::Kind::damaged},
        Hostile{"wrongCount", RawPatch().folder("a").end(7), DeltaError::Kind::damaged},
        Hostile{"trailingBytes", RawPatch().folder("a").end(1).raw("more"), DeltaError::Kind::damaged},
        Hostile{"unknownRecord", RawPatch().kind('Z').text("a").end(1), DeltaError::Kind::damaged}),
    [](const ::testing::TestParamInfo<Hostile> &info) { return std::string(info.param.name); });

// A name is the bytes it is: one that is not UTF-8 is looked up as written, so a link
// under it is followed like any other when another link's target leads through it.
TEST_F(DeltaTest, ALinkNamedWithBytesThatAreNotTextIsFollowedAsWritten)
{
    const QByteArray name("a/\xff\xfe", 4);
    const auto innocent = applyRaw(RawPatch().folder("a").link(name, "..").end(2));
    ASSERT_TRUE(innocent.ok()) << innocent.error().name() << " " << innocent.error().subject().toStdString();
    char target[16] = {};
    EXPECT_EQ(::readlink((QFile::encodeName(scratch.filePath("out.app/")) + name).constData(), target, sizeof target), 2);
    EXPECT_STREQ(target, "..");

    const RawPatch out = RawPatch().folder("a").folder("c").link(name, ".").link("c/e", "../" + name + "/../..").end(4);
    const auto leaving = DeltaApplier::apply(write(out.bytes()), oldBundle(), scratch.filePath("out2.app"), roomy());
    ASSERT_FALSE(leaving.ok());
    EXPECT_EQ(leaving.error().kind(), DeltaError::Kind::linkOutside);
    EXPECT_EQ(leaving.error().subject(), "c/e") << "refused for the link that leaves, not for the name it cannot read";
}

TEST_F(DeltaTest, ACorruptedByteIsCaughtByTheFramesChecksum)
{
    const QString from = oldBundle();
    const QString to = scratch.filePath("new/Foo.app");
    QDir().mkpath(scratch.filePath("new"));
    copyTree(from, to);
    put(to, "Contents/Resources/data.bin", seededBytes(256 * 1024, 5));
    ASSERT_TRUE(DeltaMaker::make(from, to, scratch.filePath("p.delta")).ok());
    QFile file(scratch.filePath("p.delta"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
    file.seek(0);
    file.write(bytes);
    file.close();
    const auto applied = DeltaApplier::apply(file.fileName(), from, scratch.filePath("built.app"), roomy());
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error().kind(), DeltaError::Kind::damaged);
}

// The update by patch: released bundles, an installed copy, the installer's checks.
class DeltaUpdateTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    const TrustPolicy policy = TestPki::shared().policy();

    QString released(const QString &folder, const QString &version, const QByteArray &data,
                     const std::function<void(TestBundle &)> &tamper = {})
    {
        BundleShape shape;
        shape.version = version;
        shape.files = {{"Contents/Resources/data.bin", data}};
        TestBundle bundle(scratch.filePath(folder), shape);
        bundle.release();
        if (tamper)
            tamper(bundle);
        return bundle.path();
    }

    // Installs version 1.0 into Applications and makes the patch to 2.0.
    void SetUp() override
    {
        QDir().mkpath(apps());
        const QString old = released("v1", "1.0", seededBytes(128 * 1024, 1));
        copyTree(old, installed());
        QByteArray changed = seededBytes(128 * 1024, 1);
        changed.replace(100, 50, seededBytes(50, 2));
        fresh = released("v2", "2.0", changed);
        ASSERT_TRUE(DeltaMaker::make(old, fresh, patch()).ok());
        delta = {"1.0", "downloads/foo-1.0-til-2.0.delta", QFileInfo(patch()).size(), Checksum::sha256(patch()).value()};
        app.id = "foo";
        app.name = "Foo";
        app.bundleID = "dk.quorelmedia.foo";
        release.version = "2.0";
        release.size = 1 << 20;
    }

    QString apps() const { return scratch.filePath("Applications"); }
    QString installed() const { return apps() + "/Foo.app"; }
    QString patch() const { return scratch.filePath("foo.delta"); }
    QStringList appsFolder() const
    {
        return QDir(apps()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    Result<InstalledApp, DeltaUpdate::Failure> update(const std::optional<KeptVersions> &keep = std::nullopt)
    {
        return DeltaUpdate::update(patch(), delta, app, release, installed(), policy, keep);
    }
    // The installed copy is 1.0, whole and sealed, and nothing else lies beside it.
    void expectUntouched()
    {
        EXPECT_EQ(InstalledApp::read(installed())->version, "1.0");
        EXPECT_TRUE(CodeSignature::verify(installed(), policy).ok());
        EXPECT_EQ(appsFolder(), QStringList{"Foo.app"});
    }

    QString fresh;
    ReleaseDelta delta;
    CatalogApp app;
    Release release;
};

TEST_F(DeltaUpdateTest, UpdatesTheInstalledCopyWithTheSameChecksAsAFullInstall)
{
    const KeptVersions kept(scratch.filePath("kept"));
    const auto updated = update(kept);
    ASSERT_TRUE(updated.ok()) << messageOf(updated.error()).toStdString();
    EXPECT_EQ(updated->version, "2.0");
    EXPECT_TRUE(CodeSignature::verify(installed(), policy).ok());
    EXPECT_EQ(BundleTree::firstDifference(fresh, installed()), std::nullopt);
    EXPECT_EQ(appsFolder(), QStringList{"Foo.app"}) << "no staging folder left";
    ASSERT_TRUE(kept.find(app.bundleID));
    EXPECT_EQ(kept.find(app.bundleID)->version, "1.0");
    // Unchanged files are shared with the kept copy, whose seal still holds.
    EXPECT_TRUE(CodeSignature::verify(kept.find(app.bundleID)->path, policy).ok());
}

TEST_F(DeltaUpdateTest, TheKeptSizeCountsOnlyWhatRemovingTheKeptCopyWouldFree)
{
    // 1.0 and 2.0 share a large file: the patch links it into the new copy, so the
    // copy kept shares it with the installed one.
    const QByteArray large = seededBytes(2 << 20, 11);
    const auto bundle = [&](const QString &folder, const QString &version) {
        TestBundle made(scratch.filePath(folder), BundleShape{.version = version,
                                                             .files = {{"Contents/Resources/large.bin", large},
                                                                       {"Contents/Resources/v.txt", version.toUtf8()}}});
        made.release();
        return made.path();
    };
    const QString old = bundle("shared1", "1.0"), next = bundle("shared2", "2.0");
    ASSERT_TRUE(FileTree::remove(installed()));
    copyTree(old, installed());
    QFile::remove(patch());
    ASSERT_TRUE(DeltaMaker::make(old, next, patch()).ok());
    delta.size = QFileInfo(patch()).size();
    delta.sha256 = Checksum::sha256(patch()).value();
    const KeptVersions kept(scratch.filePath("kept"));
    const auto updated = update(kept);
    ASSERT_TRUE(updated.ok()) << messageOf(updated.error()).toStdString();
    ASSERT_TRUE(kept.find(app.bundleID));

    const qint64 shown = kept.size();
    EXPECT_GT(shown, 0) << "what changed is the kept copy's own";
    EXPECT_LT(shown, large.size()) << "the shared file stays with the installed copy";
    // Once the installed copy is gone, removing the kept one frees the file too.
    ASSERT_TRUE(FileTree::remove(installed()));
    EXPECT_GE(kept.size(), large.size());
}

TEST_F(DeltaUpdateTest, AnInstalledCopyChangedByHandIsNotPatched)
{
    put(installed(), "Contents/Resources/added-by-hand.txt", "mine\n");
    const auto updated = update();
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(std::get<InstallError>(updated.error()).kind(), InstallError::Kind::damaged);
    EXPECT_TRUE(QFileInfo::exists(installed() + "/Contents/Resources/added-by-hand.txt"));
    EXPECT_EQ(appsFolder(), QStringList{"Foo.app"});
}

TEST_F(DeltaUpdateTest, APatchFromAnotherVersionIsRefused)
{
    delta.from = "0.9";
    const auto updated = update();
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(std::get<InstallError>(updated.error()).kind(), InstallError::Kind::wrongVersion);
    expectUntouched();
}

TEST_F(DeltaUpdateTest, AnotherDigestIsRefusedBeforeAnythingIsRead)
{
    delta.sha256 = QString(64, u'0');
    const auto updated = update();
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(std::get<InstallError>(updated.error()).kind(), InstallError::Kind::checksum);
    expectUntouched();
}

TEST_F(DeltaUpdateTest, ACorruptedPatchLeavesNothingHalf)
{
    QFile file(patch());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes.chop(bytes.size() / 3);
    file.resize(0);
    file.write(bytes);
    file.close();
    delta.sha256 = Checksum::sha256(patch()).value();
    const auto updated = update();
    ASSERT_FALSE(updated.ok());
    EXPECT_TRUE(std::holds_alternative<DeltaError>(updated.error()));
    expectUntouched();
}

TEST_F(DeltaUpdateTest, AResultThatFailsTheSealIsNotInstalled)
{
    // Changed after sealing: the patch gives exactly this bundle, whose seal does not hold.
    const QString tampered = released("v2-tampered", "2.0", seededBytes(128 * 1024, 7), [](TestBundle &b) {
        b.write("Contents/Resources/data.bin", seededBytes(128 * 1024, 8));
    });
    QFile::remove(patch());
    ASSERT_TRUE(DeltaMaker::make(installed(), tampered, patch()).ok());
    delta.size = QFileInfo(patch()).size();
    delta.sha256 = Checksum::sha256(patch()).value();
    const auto updated = update();
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(std::get<InstallError>(updated.error()).kind(), InstallError::Kind::damaged);
    expectUntouched();
}

TEST_F(DeltaUpdateTest, APatchToAnotherVersionIsRefused)
{
    release.version = "3.0";
    const auto updated = update();
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(std::get<InstallError>(updated.error()).kind(), InstallError::Kind::wrongVersion);
    expectUntouched();
}

TEST_F(DeltaUpdateTest, TheOutputIsBoundedByWhatTheReleaseCouldUnpackTo)
{
    // A small release file unpacks to the floor of the bounds, 64 MB, at most: a patch
    // that writes more is refused.
    release.size = 1000;
    QFile::remove(patch());
    RawPatch big;
    big.folder("Contents").added("Contents/huge", QByteArray(65 << 20, 'a')).end(2);
    QFile file(patch());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big.bytes());
    file.close();
    delta.sha256 = Checksum::sha256(patch()).value();
    const auto updated = update();
    ASSERT_FALSE(updated.ok());
    ASSERT_TRUE(std::holds_alternative<DeltaError>(updated.error())) << messageOf(updated.error()).toStdString();
    EXPECT_EQ(std::get<DeltaError>(updated.error()).kind(), DeltaError::Kind::tooLarge);
    expectUntouched();
}

} // namespace
