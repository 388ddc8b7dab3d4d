/*
 * Tests opening a release archive, a zip or a disk image, into a temporary folder and choosing the
 * app bundle at its top level, along with the pieces this relies on: unpack bounds, parsing of the
 * 7zz listing, reading executable architectures and running child processes. Each case builds its
 * input under scratch, packs it with the test-archive helpers and calls OpenedArchive::open, with
 * or without an expected bundle identifier. It then checks either the chosen app or the exact
 * InstallError. The opener unpacks under tmp, so many cases end by checking that a refusal or a
 * close leaves nothing there.
 */
#include "archive/DiskImageListing.h"
#include "archive/ExecutableArchitectures.h"
#include "archive/OpenedArchive.h"
#include "archive/UnpackBounds.h"
#include "archive/ZipArchive.h"
#include "platform/ErrorMessage.h"
#include "platform/Process.h"
#include "support/ScopedTemporaryFolder.h"
#include "support/TestArchives.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace kestu;
using namespace kestu::test;

namespace {

constexpr quint32 x86_64 = 0x01000007, arm64 = 0x0100000c;

// scratch holds what the tests build; tmp is watched for what the opener leaves behind.
class OpenedArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    ScopedTemporaryFolder tmp;

    // While an archive is open, its unpack folder shows up here.
    QStringList leftovers() const { return tmp.entries(); }
    QString content(const QString &name) const
    {
        // Each test packs a folder of its own under content/, apart from the archive files written
        // at the top of scratch.
        const QString path = scratch.filePath("content/" + name);
        QDir().mkpath(path);
        return path;
    }
};

// upperZip names the file with .ZIP, so the opener has to accept the extension in upper case.
enum class Kind { zip, upperZip, image };

class OpenedArchiveKinds : public OpenedArchiveTest, public ::testing::WithParamInterface<Kind> {
protected:
    // Returns the packed file's path; the final return only covers values outside the enum.
    QString pack(const QString &folder)
    {
        switch (GetParam()) {
        case Kind::zip: makeZip(folder, scratch.filePath("release.zip")); return scratch.filePath("release.zip");
        case Kind::upperZip: makeZip(folder, scratch.filePath("release.ZIP")); return scratch.filePath("release.ZIP");
        case Kind::image: makeDiskImage(folder, scratch.filePath("release.dmg")); return scratch.filePath("release.dmg");
        }
        return {};
    }
};

TEST_P(OpenedArchiveKinds, FindsTheExpectedAppAndCloses)
{
    const QString folder = content("two");
    makeAppBundle(folder + "/First.app", "dk.first", "1.0");
    // Second.app gets a universal executable, so there are architectures to read.
    makeAppBundle(folder + "/Second.app", "dk.second", "2.0", "Second", universalMachO({{x86_64, 3}, {arm64, 0}}));
    // The link and the .pkg folder are top-level entries that must not be taken for the app.
    QFile::link("/Applications", folder + "/Applications");
    QDir().mkpath(folder + "/Installer.pkg");

    auto opened = OpenedArchive::open(pack(folder), QString("dk.second"));
    ASSERT_TRUE(opened.ok());
    const OpenedArchive &archive = **opened;
    EXPECT_EQ(archive.app().bundleID, "dk.second");
    EXPECT_EQ(archive.app().version, "2.0");
    EXPECT_TRUE(archive.app().url.startsWith(tmp.path() + "/kestulauncher-arkiv-"));
    EXPECT_TRUE(archive.app().url.endsWith("/Second.app"));
    EXPECT_TRUE(QFile::exists(archive.app().url + "/Contents/MacOS/Second"));
    EXPECT_TRUE(QFileInfo(archive.app().url + "/Contents/MacOS/Second").isExecutable());
    // The names come back in alphabetical order, not in header order.
    EXPECT_EQ(archive.architectures(), (QStringList{"arm64", "x86_64"}));
    EXPECT_EQ(leftovers().size(), 1);
    EXPECT_EQ(leftovers().first().size(), QString("kestulauncher-arkiv-").size() + 36);

    (*opened)->close();
    // close() alone has already removed the unpack folder, before the archive object is destroyed.
    EXPECT_TRUE(leftovers().isEmpty());
    (*opened)->close(); // harmless twice
    // Destroying the archive after close must not fail or leave anything behind.
    opened.value().reset();
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_P(OpenedArchiveKinds, OtherIdentifierIsTheWrongApp)
{
    const QString folder = content("one");
    makeAppBundle(folder + "/Other.app", "dk.other", "1.0");
    const auto opened = OpenedArchive::open(pack(folder), QString("dk.expected"));
    ASSERT_FALSE(opened.ok());
    // error() holds a variant; these tests expect its InstallError alternative.
    EXPECT_EQ(std::get<InstallError>(opened.error()), InstallError::wrongApp("dk.other"));
    EXPECT_TRUE(leftovers().isEmpty());
}

// The test expects none of these to count: a .pkg folder, app folders one level down and a
// top-level bundle whose name starts with a dot.
TEST_P(OpenedArchiveKinds, NoAppIsNoApp)
{
    const QString folder = content("none");
    QDir().mkpath(folder + "/Installer.pkg/Contents");
    QDir().mkpath(folder + "/Nested/Deep.app");
    makeAppBundle(folder + "/Nested/Real.app", "dk.nested", "1.0"); // not at the top level
    makeAppBundle(folder + "/.Hidden.app", "dk.hidden", "1.0");
    const auto opened = OpenedArchive::open(pack(folder), std::nullopt);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(std::get<InstallError>(opened.error()), InstallError::noApp());
    EXPECT_TRUE(leftovers().isEmpty());
}

// Every link is relative and lands inside Foo.app, and one forms a chain, Resources/kit →
// Kit.framework/Kit → Versions/Current/Kit → A/Kit. Each must stay a link with the same resolved
// target, and reading through the chain must give the library's bytes.
TEST_P(OpenedArchiveKinds, LinksThatClimbInsideTheAppStayLinks)
{
    const QString folder = content("framework");
    makeAppBundle(folder + "/Foo.app", "dk.foo", "1.0", "Foo");
    const QString kit = folder + "/Foo.app/Contents/Frameworks/Kit.framework";
    QDir().mkpath(kit + "/Versions/A");
    QFile library(kit + "/Versions/A/Kit");
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.write("kit");
    library.close();
    QDir().mkpath(folder + "/Foo.app/Contents/Resources");
    const QList<std::pair<QString, QString>> links{
        {"A", "Contents/Frameworks/Kit.framework/Versions/Current"},
        {"Versions/Current/Kit", "Contents/Frameworks/Kit.framework/Kit"},
        {"../MacOS/Foo", "Contents/Resources/helper"},
        {"../Frameworks/Kit.framework/Kit", "Contents/Resources/kit"},
    };
    for (const auto &[target, place] : links)
        ASSERT_TRUE(QFile::link(target, folder + "/Foo.app/" + place));

    auto opened = OpenedArchive::open(pack(folder), QString("dk.foo"));
    ASSERT_TRUE(opened.ok()) << messageOf(opened.error()).toStdString();
    const QString app = (*opened)->app().url;
    for (const auto &[target, place] : links) {
        const QFileInfo link(app + "/" + place);
        EXPECT_TRUE(link.isSymLink()) << place.toStdString();
        // symLinkTarget resolves the link; the expected value resolves the relative text against
        // the link's own folder. Both are compared as encoded bytes.
        EXPECT_EQ(QFile::encodeName(link.symLinkTarget()), QFile::encodeName(QFileInfo(link.absolutePath() + "/" + target).absoluteFilePath()))
            << place.toStdString();
    }
    QFile throughLinks(app + "/Contents/Resources/kit");
    ASSERT_TRUE(throughLinks.open(QIODevice::ReadOnly));
    EXPECT_EQ(throughLinks.readAll(), "kit");
}

TEST_P(OpenedArchiveKinds, AppThatIsALinkIsNoApp)
{
    // A sealed-looking bundle elsewhere on the disk, named by a link in the archive.
    const QString elsewhere = scratch.filePath("elsewhere");
    makeAppBundle(elsewhere + "/Real.app", "dk.evil", "1.0");
    const QString folder = content("evil");
    // The archive holds only the link, and the test expects noApp rather than the bundle the link
    // points at.
    ASSERT_TRUE(QFile::link(elsewhere + "/Real.app", folder + "/Evil.app"));
    const auto opened = OpenedArchive::open(pack(folder), QString("dk.evil"));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(std::get<InstallError>(opened.error()), InstallError::noApp());
    EXPECT_TRUE(leftovers().isEmpty());
}

// One table row: the links to plant and the archive path that linkOutside must name.
struct EscapingLinkCase {
    const char *name;
    QList<std::pair<QString, QString>> links; // target, place inside the archive
    QString reported;
};

class EscapingLink : public OpenedArchiveTest,
                     public ::testing::WithParamInterface<std::tuple<Kind, EscapingLinkCase>> {};

TEST_P(EscapingLink, IsRefusedBeforeTheAppIsRead)
{
    // Only zip and image are combined here, so pack() is not used.
    const auto &[kind, c] = GetParam();
    const QString folder = content("escaping");
    makeAppBundle(folder + "/Foo.app", "dk.foo", "1.0", "Foo");
    for (const auto &[target, place] : c.links) {
        // Parent folders are made first, so a link such as Extras/etc can sit beside the bundle.
        QDir().mkpath(QFileInfo(folder + "/" + place).path());
        ASSERT_TRUE(QFile::link(target, folder + "/" + place)) << place.toStdString();
    }
    const QString file = kind == Kind::image ? scratch.filePath("escaping.dmg") : scratch.filePath("escaping.zip");
    if (kind == Kind::image)
        makeDiskImage(folder, file);
    else
        makeZip(folder, file);

    const auto opened = OpenedArchive::open(file, QString("dk.foo"));
    ASSERT_FALSE(opened.ok());
    // The error must equal linkOutside for that path and also carry the path in its message.
    EXPECT_EQ(std::get<InstallError>(opened.error()), InstallError::linkOutside(c.reported));
    EXPECT_TRUE(std::get<InstallError>(opened.error()).message().contains(c.reported));
    EXPECT_TRUE(leftovers().isEmpty());
}

// Every row runs once per packer. climbsOut rises four levels from Contents/Resources, one above
// the archive's root. besideTheApp is refused even though it sits outside Foo.app, and loop points
// at itself.
INSTANTIATE_TEST_SUITE_P(
    Table, EscapingLink,
    ::testing::Combine(
        ::testing::Values(Kind::zip, Kind::image),
        ::testing::Values(
            EscapingLinkCase{"absolute", {{"/etc/passwd", "Foo.app/Contents/Resources/passwd"}},
                             "Foo.app/Contents/Resources/passwd"},
            EscapingLinkCase{"climbsOut", {{"../../../../outside", "Foo.app/Contents/Resources/out"}},
                             "Foo.app/Contents/Resources/out"},
            // Lexically inside, but "here" is the folder itself, so the walk climbs one
            // level more than the text shows.
            EscapingLinkCase{"throughAnotherLink",
                             {{".", "Foo.app/Contents/here"}, {"here/../../../x", "Foo.app/Contents/z"}},
                             "Foo.app/Contents/z"},
            EscapingLinkCase{"loop", {{"loop", "Foo.app/Contents/loop"}}, "Foo.app/Contents/loop"},
            EscapingLinkCase{"besideTheApp", {{"/etc", "Extras/etc"}}, "Extras/etc"})),
    [](const auto &info) {
        // Yields names such as zip_absolute or image_loop.
        return std::string(std::get<0>(info.param) == Kind::image ? "image_" : "zip_") + std::get<1>(info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(Kinds, OpenedArchiveKinds, ::testing::Values(Kind::zip, Kind::upperZip, Kind::image),
                         [](const auto &info) {
                             return std::string(info.param == Kind::zip        ? "zip"
                                                : info.param == Kind::upperZip ? "upperZip"
                                                                               : "image");
                         });

// With no expected identifier, the only top-level app is accepted.
TEST_F(OpenedArchiveTest, WithoutExpectationTheFirstAppIsChosen)
{
    const QString folder = content("single");
    makeAppBundle(folder + "/Only.app", "dk.only", "3.1");
    makeZip(folder, scratch.filePath("only.zip"));
    const auto opened = OpenedArchive::open(scratch.filePath("only.zip"), std::nullopt);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ((*opened)->app().bundleID, "dk.only");
    EXPECT_TRUE((*opened)->architectures().isEmpty()) << "a bundle without CFBundleExecutable";
}

// cannotOpen must name the file by its base name, not by its full path in scratch.
struct CorruptCase {
    const char *name;
    QString file;
    QByteArray bytes;
};

class OpenedArchiveCorrupt : public OpenedArchiveTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(OpenedArchiveCorrupt, CannotOpenAndLeavesNothing)
{
    QFile f(scratch.filePath(GetParam().file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().bytes);
    f.close();
    const auto opened = OpenedArchive::open(f.fileName(), QString("dk.x"));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(std::get<InstallError>(opened.error()), InstallError::cannotOpen(GetParam().file));
    EXPECT_TRUE(leftovers().isEmpty());
}

// The rows are filler bytes under a .dmg name, a file that starts like a zip but is not one, and
// an empty .dmg.
INSTANTIATE_TEST_SUITE_P(Table, OpenedArchiveCorrupt,
                         ::testing::Values(CorruptCase{"garbageImage", "Foo 1.0.dmg", QByteArray(4096, 'x')},
                                           CorruptCase{"garbageZip", "Foo.zip", "PK\x03\x04 this is not a zip"},
                                           CorruptCase{"emptyImage", "empty.dmg", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(OpenedArchiveTest, MissingFileCannotBeOpened)
{
    // A path that does not exist gives the same cannotOpen error, again by base name.
    const auto opened = OpenedArchive::open(scratch.filePath("gone.dmg"), std::nullopt);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(std::get<InstallError>(opened.error()), InstallError::cannotOpen("gone.dmg"));
    EXPECT_TRUE(leftovers().isEmpty());
}

// The entries go into the zip as given, so they can hold names and link entries that a normal
// packer would not store.
struct HostileZipCase {
    const char *name;
    QList<ZipEntry> entries;
};

class HostileZip : public OpenedArchiveTest, public ::testing::WithParamInterface<HostileZipCase> {};

// Every layout must fail as cannotOpen, leave tmp empty and create nothing named escaped in
// scratch.
TEST_P(HostileZip, IsRefusedWithoutWritingOutside)
{
    const QString zip = scratch.filePath("hostile.zip");
    makeRawZip(zip, GetParam().entries);
    const auto opened = OpenedArchive::open(zip, std::nullopt);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(std::get<InstallError>(opened.error()), InstallError::cannotOpen("hostile.zip"));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_FALSE(QFile::exists(scratch.filePath("escaped")));
    EXPECT_FALSE(QFile::exists(scratch.filePath("outside/escaped")));
}

// The rows cover climbing names, an absolute name, writing through a link entry that points out
// (relative or absolute), and a file standing where a later entry needs a folder.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileZip,
    ::testing::Values(
        HostileZipCase{"dotDot", {{"../../escaped", "x"}}},
        HostileZipCase{"dotDotInside", {{"Foo.app/../../../escaped", "x"}}},
        HostileZipCase{"absolute", {{"/tmp/escaped", "x"}}},
        HostileZipCase{"throughLink", {{"link", {}, "../../outside"}, {"link/escaped", "x"}}},
        HostileZipCase{"throughAbsoluteLink", {{"link", {}, "/tmp"}, {"link/escaped", "x"}}},
        HostileZipCase{"fileWhereFolderExpected", {{"Foo.app", "a file"}, {"Foo.app/Contents/Info.plist", "x"}}}),
    [](const auto &info) { return std::string(info.param.name); });

// MacOS is read-only when zipped, so the unpacked copy is read-only too, and close must still
// remove it; only the source is made writable again.
TEST_F(OpenedArchiveTest, ZipKeepsLinksInsideAndReadOnlyFoldersAreRemoved)
{
    const QString folder = content("links");
    makeAppBundle(folder + "/Foo.app", "dk.foo", "1.0", "Foo");
    QFile::link("MacOS/Foo", folder + "/Foo.app/Contents/Current");
    QFile(folder + "/Foo.app/Contents/MacOS").setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    makeZip(folder, scratch.filePath("links.zip"));
    QFile(folder + "/Foo.app/Contents/MacOS").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    auto opened = OpenedArchive::open(scratch.filePath("links.zip"), QString("dk.foo"));
    ASSERT_TRUE(opened.ok());
    // symLinkTarget gives the resolved absolute path, so a relative link that was kept shows up as
    // a path inside the unpacked app.
    EXPECT_EQ(QFile::symLinkTarget((*opened)->app().url + "/Contents/Current"),
              (*opened)->app().url + "/Contents/MacOS/Foo");
    (*opened)->close();
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(OpenedArchiveTest, ZipThatUnpacksFarBeyondItsSizeIsRefusedBeforeWriting)
{
    const QString folder = content("bomb");
    makeAppBundle(folder + "/Foo.app", "dk.foo", "1.0", "Foo");
    QFile zeros(folder + "/Foo.app/Contents/Resources/zeros.bin");
    QDir().mkpath(QFileInfo(zeros).path());
    ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
    ASSERT_TRUE(zeros.resize(200LL * 1024 * 1024)); // compresses to a few hundred KB
    zeros.close();
    makeZip(folder, scratch.filePath("bomb.zip"));
    // This premise check keeps the test meaningful: the zip must be small next to the 200 MiB it
    // declares.
    ASSERT_LT(QFileInfo(scratch.filePath("bomb.zip")).size(), 2 * 1024 * 1024);

    // The test expects tooLarge, judged before anything lands in tmp.
    const auto opened = OpenedArchive::open(scratch.filePath("bomb.zip"), QString("dk.foo"));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(std::get<InstallError>(opened.error()), InstallError::tooLarge("bomb.zip"));
    EXPECT_TRUE(leftovers().isEmpty());
}

struct ForeignFormatCase {
    const char *name;
    // The output path and Foo.app are appended to these words when the command runs.
    QStringList command; // packs "Foo.app" in the current folder into "release.dmg"
};

class ForeignFormatAsImage : public OpenedArchiveTest, public ::testing::WithParamInterface<ForeignFormatCase> {};

// The name ends in .dmg but the contents are tar, 7z or zip; the test expects cannotOpen, so the
// name alone does not make a disk image.
TEST_P(ForeignFormatAsImage, IsNotOpened)
{
    const QString folder = content("foreign");
    makeAppBundle(folder + "/Foo.app", "dk.foo", "1.0", "Foo");
    QProcess pack;
    pack.setWorkingDirectory(folder);
    pack.start(GetParam().command.first(), GetParam().command.mid(1) + QStringList{scratch.filePath("release.dmg"), "Foo.app"});
    // If the program cannot start, for instance when 7zz is absent, waitForFinished returns false
    // and the test stops here.
    ASSERT_TRUE(pack.waitForFinished());
    ASSERT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();

    const auto opened = OpenedArchive::open(scratch.filePath("release.dmg"), QString("dk.foo"));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(std::get<InstallError>(opened.error()), InstallError::cannotOpen("release.dmg"));
    EXPECT_TRUE(leftovers().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, ForeignFormatAsImage,
                         ::testing::Values(ForeignFormatCase{"tar", {"tar", "cf"}},
                                           ForeignFormatCase{"sevenZip", {"7zz", "a", "-t7z", "-bd"}},
                                           ForeignFormatCase{"zip", {"7zz", "a", "-tzip", "-bd"}}),
                         [](const auto &info) { return std::string(info.param.name); });

struct ZipBoundCase {
    const char *name;
    UnpackBounds bounds;
    ZipArchive::Failure::Kind kind;
};

class ZipBound : public OpenedArchiveTest, public ::testing::WithParamInterface<ZipBoundCase> {};

// Four 1 MiB files go straight through ZipArchive::extract under bounds that each row breaks;
// afterwards at most two files' worth may be on disk.
TEST_P(ZipBound, StopsAtTheBound)
{
    const QString folder = content("data");
    for (int i = 0; i < 4; ++i) {
        // Each QFile closes when it leaves scope at the end of its iteration, so the data is on
        // disk before zipping.
        QFile file(folder + QString("/part%1.bin").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1024 * 1024, char('a' + i)));
    }
    makeZip(folder, scratch.filePath("data.zip"));
    const QString into = scratch.filePath("into");
    QDir().mkpath(into);
    const auto extracted = ZipArchive::extract(scratch.filePath("data.zip"), into, GetParam().bounds);
    ASSERT_FALSE(extracted.ok());
    EXPECT_EQ(extracted.error().kind, GetParam().kind) << extracted.error().detail.toStdString();
    qint64 written = 0;
    // Only plain files directly in into are summed, since the parts sit at the zip's root.
    for (const QFileInfo &file : QDir(into).entryInfoList(QDir::Files))
        written += file.size();
    EXPECT_LE(written, 2 * 1024 * 1024) << "stopped at the bound, not after the whole archive";
}

// plenty is 2^40 bytes, high enough that only the bound under test is reached.
constexpr qint64 mebibyte = 1024 * 1024, plenty = 1LL << 40;

// Each row tightens one limit: 1 MiB of bytes, 3 entries for four files, or 1 MiB of free space,
// which gives noSpace instead of tooLarge.
INSTANTIATE_TEST_SUITE_P(
    Table, ZipBound,
    ::testing::Values(ZipBoundCase{"bytes", {mebibyte, UnpackBounds::standardMaxEntries, plenty},
                                   ZipArchive::Failure::Kind::tooLarge},
                      ZipBoundCase{"entries", {plenty, 3, plenty}, ZipArchive::Failure::Kind::tooLarge},
                      ZipBoundCase{"space", {plenty, UnpackBounds::standardMaxEntries, mebibyte},
                                   ZipArchive::Failure::Kind::noSpace}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UnpackBounds, AHundredTimesTheFileAboveAFloor)
{
    QTemporaryDir folder;
    // 1000 bytes times a hundred is 100000, below the floor, so the floor wins; 10 MiB gives 1000
    // MiB.
    EXPECT_EQ(UnpackBounds::forArchive(1000, folder.path()).maxBytes, UnpackBounds::floorBytes);
    EXPECT_EQ(UnpackBounds::forArchive(10 * mebibyte, folder.path()).maxBytes, 1000 * mebibyte);
    EXPECT_GT(UnpackBounds::forArchive(0, folder.path()).freeBytes, 0);
    // The fields read as {maxBytes, entry limit, freeBytes}, and judge takes an entry count, then
    // a byte count. 11 entries exceed 10 and 101 bytes exceed 100. 51 bytes are within the limit
    // but exceed the 50 free, which is noSpace.
    const UnpackBounds bounds{100, 10, 50};
    EXPECT_EQ(bounds.judge(10, 50), UnpackBounds::Verdict::fits);
    EXPECT_EQ(bounds.judge(11, 1), UnpackBounds::Verdict::tooLarge);
    EXPECT_EQ(bounds.judge(1, 101), UnpackBounds::Verdict::tooLarge);
    EXPECT_EQ(bounds.judge(1, 51), UnpackBounds::Verdict::noSpace);
}

// The image is built as ISO. The link counts as an entry, but only Info.plist and the 5000-byte
// executable add bytes.
TEST_F(OpenedArchiveTest, ListingOfARealImageCountsItsEntriesAndBytes)
{
    const QString folder = content("listed");
    makeAppBundle(folder + "/Foo.app", "dk.foo", "1.0", "Foo", QByteArray(5000, 'x'));
    QFile::link("MacOS/Foo", folder + "/Foo.app/Contents/Current");
    makeDiskImage(folder, scratch.filePath("listed.dmg"));
    // -slt gives one key = value block per entry, -bd turns off the progress indicator, and --
    // stops the path from being read as a switch.
    const ProcessResult listed =
        Process::run(OpenedArchive::sevenZip(), {"l", "-slt", "-bd", "--", scratch.filePath("listed.dmg")});
    ASSERT_EQ(listed.status, 0);
    const auto listing = DiskImageListing::parse(listed.output);
    ASSERT_TRUE(listing.has_value());
    EXPECT_EQ(listing->type, "Iso");
    EXPECT_TRUE(listing->isDiskImage());
    // Foo.app, Contents, Info.plist, MacOS, MacOS/Foo, Current
    EXPECT_EQ(listing->entries, 6);
    EXPECT_EQ(listing->bytes, 5000 + QFileInfo(folder + "/Foo.app/Contents/Info.plist").size());
}

struct ListingCase {
    const char *name;
    QByteArray output;
    std::optional<DiskImageListing> expected;
};

class ListingTable : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListingTable, Parses)
{
    const auto listing = DiskImageListing::parse(GetParam().output);
    // Presence must match first; the fields are compared only when a listing came back.
    ASSERT_EQ(listing.has_value(), GetParam().expected.has_value());
    if (!listing)
        return;
    EXPECT_EQ(listing->type, GetParam().expected->type);
    EXPECT_EQ(listing->entries, GetParam().expected->entries);
    EXPECT_EQ(listing->bytes, GetParam().expected->bytes);
}

// Per the rows: entries must follow a ---------- line and a Type must appear, and the first Type
// is kept over a nested one. A blank Size counts the entry without bytes, and the sum saturates at
// the qint64 maximum instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Table, ListingTable,
    ::testing::Values(
        ListingCase{"empty", "", std::nullopt},
        ListingCase{"noEntriesPart", "x\n--\nPath = a.dmg\nType = Iso\n", std::nullopt},
        ListingCase{"noType", "x\n--\nPath = a.dmg\n\n----------\nPath = A\nSize = 1\n", std::nullopt},
        ListingCase{"tarUnderAnImageName", "x\n--\nPath = a.dmg\nType = tar\n\n----------\nPath = A\nSize = 3\n",
                    DiskImageListing{"tar", 1, 3}},
        ListingCase{"firstTypeIsTheOuterOne",
                    "x\n--\nPath = a.dmg\nType = Dmg\n\nPath = 4.hfs\nType = HFS\n----------\n"
                    "Path = A.app\nFolder = +\nSize = \n\nPath = A.app/x\nFolder = -\nSize = 10\n\n"
                    "Path = A.app/y\nSize = 20\n",
                    DiskImageListing{"Dmg", 3, 30}},
        ListingCase{"hugeSizesSaturate",
                    "x\n--\nType = Iso\n----------\nPath = a\nSize = 9223372036854775807\n\nPath = b\nSize = 5\n",
                    DiskImageListing{"Iso", 2, std::numeric_limits<qint64>::max()}}),
    [](const auto &info) { return std::string(info.param.name); });

struct ArchitectureCase {
    const char *name;
    QByteArray bytes;
    QStringList architectures;
};

class ExecutableArchitecturesTable : public ::testing::TestWithParam<ArchitectureCase> {};

TEST_P(ExecutableArchitecturesTable, ReadsTheHeader)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("exe"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().bytes);
    f.close();
    EXPECT_EQ(ExecutableArchitectures::of(f.fileName()), GetParam().architectures);
}

// Per the rows, universal results come back sorted. Two arm64 slices with different subtypes give
// arm64 and arm64e. A Java-class-shaped header, a truncated universal header, a script and an
// empty file give nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ExecutableArchitecturesTable,
    ::testing::Values(
        ArchitectureCase{"thinArm64", thinMachO(arm64, 0), {"arm64"}},
        ArchitectureCase{"thinX86_64", thinMachO(x86_64, 0x80000003), {"x86_64"}},
        ArchitectureCase{"thinI386", thinMachO(7, 3, false), {"i386"}},
        ArchitectureCase{"universal", universalMachO({{x86_64, 3}, {arm64, 0}, {arm64, 2}}), {"arm64", "arm64e", "x86_64"}},
        ArchitectureCase{"ppc", universalMachO({{18, 0}, {7, 3}}), {"i386", "ppc"}},
        ArchitectureCase{"javaClassShape", QByteArray::fromHex("cafebabe00000034") + QByteArray(40, '\0'), {}},
        ArchitectureCase{"truncatedUniversal", universalMachO({{x86_64, 3}, {arm64, 0}}).left(20), {}},
        ArchitectureCase{"elfX86_64", elfHeader(62), {"x86_64"}},
        ArchitectureCase{"elfAarch64", elfHeader(183), {"arm64"}},
        ArchitectureCase{"script", "#!/bin/sh\necho hello from a script\n", {}},
        ArchitectureCase{"empty", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ExecutableArchitectures, MissingFileIsEmpty)
{
    // A file that cannot be read gives an empty list, not an error.
    EXPECT_TRUE(ExecutableArchitectures::of("/nonexistent/exe").isEmpty());
}

TEST(Process, RunsWithoutAShell)
{
    // Arguments reach the program as given, with no shell to split "a b" or expand $HOME and *.
    const ProcessResult echo = Process::run("/bin/echo", {"a b", "$HOME", "*"});
    EXPECT_EQ(echo.status, 0);
    EXPECT_EQ(echo.output, "a b $HOME *\n");
    // Output holds standard output only. The exit code comes back as status, and a program that
    // cannot start gives -1 with empty output.
    EXPECT_EQ(Process::run("/bin/sh", {"-c", "echo err >&2; exit 3"}).status, 3);
    EXPECT_EQ(Process::run("/bin/sh", {"-c", "echo err >&2"}).output, "");
    EXPECT_EQ(Process::run("/bin/cat", {}).output, "") << "standard input is the null device";
    const ProcessResult missing = Process::run("/nonexistent/program", {});
    EXPECT_EQ(missing.status, -1);
    EXPECT_TRUE(missing.output.isEmpty());
}

} // namespace
