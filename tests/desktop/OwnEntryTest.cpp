// The launcher's own desktop entry and icons: valid for the desktop's own checker,
// following the bundle when it moves, written only when something changed, and never
// over a file of the same name that the user made.
#include "desktop/ExecLine.h"
#include "desktop/LoginItem.h"
#include "desktop/OwnEntry.h"

#include "support/TestBundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kestu;
using namespace kestu::test;

namespace {

const QString icon16 = "Contents/Resources/icons/hicolor/16x16/apps/dk.quorelmedia.kestulauncher.png";
const QString icon512 = "Contents/Resources/icons/hicolor/512x512/apps/dk.quorelmedia.kestulauncher.png";
const QString iconSvg = "Contents/Resources/icons/hicolor/scalable/apps/dk.quorelmedia.kestulauncher.svg";

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    // Creates any missing parent folders first, so a case can plant a file deep below the data
    // folder in one call; a failed open returns from this helper only, and the calling test
    // carries on.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// lstat describes a link itself, not what it points to, and a missing path gives 0; an unchanged
// number across two runs shows the entry was not replaced by a new file.
ino_t inode(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The entry's value of a key in its main group, as written (escapes kept).
QString valueOf(const QString &entry, const QString &key)
{
    // Takes the first line that starts with the key and '=', with no notion of groups;
    // "TryExec=..." never matches the key "Exec", since the line must begin with it. A line
    // "Exec=\"/x y\"" gives "\"/x y\"", and an absent key gives an empty string.
    for (const QString &line : entry.split('\n')) {
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    return {};
}

// Each test points XDG_DATA_HOME at its own scratch folder, so the entry, the icons and
// OwnEntry::desktopFile() and iconTheme() all resolve inside it; TearDown puts the earlier value
// back.
class OwnEntryTest : public ::testing::Test {
protected:
    // A data folder of the test's own.
    void SetUp() override
    {
        previous = qgetenv("XDG_DATA_HOME");
        data = scratch.filePath("data");
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previous); }

    // A launcher bundle in `folder` with the icon's sizes (and a stranger among them).
    QString launcher(const QString &folder)
    {
        // The bundle holds the launcher's icon in two PNG sizes and as SVG, plus other.png beside
        // the 16x16 one, which must not be copied since it does not carry the launcher's
        // identifier.
        TestBundle bundle(folder, {.name = "Kestu Vezuzudi", .identifier = "dk.quorelmedia.kestulauncher",
                                   .symlink = false,
                                   .files = {{icon16, "png 16"}, {icon512, "png 512"}, {iconSvg, "<svg/>"},
                                             {"Contents/Resources/icons/hicolor/16x16/apps/other.png", "x"}}});
        return bundle.path();
    }
    static QString programOf(const QString &bundle) { return bundle + "/Contents/MacOS/Kestu Vezuzudi"; }

    // desktop-file-validate's complaints: errors, warnings and hints alike.
    static QString complaints(const QString &entry)
    {
        // Both output streams are merged, so hints and warnings count too; a nonzero exit prefixes
        // "exit N: ", so a failed or missing run never compares equal to the empty string that
        // means a clean entry. The run is given up to 30 seconds.
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start("desktop-file-validate", {entry});
        validate.waitForFinished(30000);
        const QString output = QString::fromUtf8(validate.readAll()).trimmed();
        return validate.exitCode() == 0 ? output : "exit " + QString::number(validate.exitCode()) + ": " + output;
    }

    QTemporaryDir scratch;
    QString data;
    QByteArray previous;
};

TEST_F(OwnEntryTest, WritesAValidEntryThatStartsTheBundleAndItsIcons)
{
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup installs it)";
    const QString bundle = launcher(scratch.filePath("Programmer"));
    // On success the result holds the paths that were written this time; on failure its error
    // carries a kind, a path and a message.
    const auto placed = OwnEntry::place(bundle, programOf(bundle));
    ASSERT_TRUE(placed) << placed.error().message().toStdString();

    const QString entry = data + "/applications/dk.quorelmedia.kestulauncher.desktop";
    const QString theme = data + "/icons/hicolor";
    EXPECT_EQ(OwnEntry::desktopFile(), entry);
    QStringList written = *placed;
    QStringList expected{entry, theme + "/16x16/apps/dk.quorelmedia.kestulauncher.png",
                         theme + "/512x512/apps/dk.quorelmedia.kestulauncher.png",
                         theme + "/scalable/apps/dk.quorelmedia.kestulauncher.svg"};
    // Both lists are sorted, so only which paths were written counts, not the order they came in.
    written.sort();
    expected.sort();
    EXPECT_EQ(written.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_EQ(read(theme + "/512x512/apps/dk.quorelmedia.kestulauncher.png"), "png 512");
    EXPECT_EQ(read(theme + "/scalable/apps/dk.quorelmedia.kestulauncher.svg"), "<svg/>");
    EXPECT_FALSE(QFile::exists(theme + "/16x16/apps/other.png")) << "only the launcher's own icon";

    const QString text = QString::fromUtf8(read(entry));
    EXPECT_EQ(complaints(entry).toStdString(), "") << text.toStdString();
    // The program path contains a space, so Exec quotes it; TryExec holds the bare path.
    EXPECT_EQ(valueOf(text, "Exec"), "\"" + programOf(bundle) + "\"");
    EXPECT_EQ(valueOf(text, "TryExec"), programOf(bundle));
    EXPECT_EQ(valueOf(text, "Icon"), "dk.quorelmedia.kestulauncher");
    EXPECT_EQ(valueOf(text, "StartupWMClass"), "Kestu Vezuzudi");
    // The marker records the bundle the entry belongs to; a file at the entry's path without it in
    // the main group is treated as the user's, as the foreign cases below show.
    EXPECT_EQ(valueOf(text, "X-Kestu-Bundle"), bundle);
    // The login item starts the same program the same way, as a login launch.
    EXPECT_EQ(LoginItem::execLine(programOf(bundle)), valueOf(text, "Exec") + " -loginLaunch YES");

    // Again, nothing changed: nothing is written, not even the same bytes.
    const ino_t before = inode(entry);
    const auto again = OwnEntry::place(bundle, programOf(bundle));
    ASSERT_TRUE(again);
    // An empty list from a successful run means nothing was written, and the unchanged inode shows
    // the entry was not replaced either.
    EXPECT_TRUE(again->isEmpty()) << again->join(", ").toStdString();
    EXPECT_EQ(inode(entry), before);
}

TEST_F(OwnEntryTest, FollowsTheBundleWhenItMoves)
{
    const QString first = launcher(scratch.filePath("Programmer"));
    ASSERT_TRUE(OwnEntry::place(first, programOf(first)));
    QDir().mkpath(scratch.filePath("Andet sted"));
    const QString moved = scratch.filePath("Andet sted/Kestu Vezuzudi.app");
    ASSERT_TRUE(QDir().rename(first, moved));

    const auto placed = OwnEntry::place(moved, programOf(moved));
    ASSERT_TRUE(placed) << placed.error().message().toStdString();
    // The icons' bytes are the same after the move, so only the entry is rewritten, with the new
    // paths.
    EXPECT_EQ(*placed, QStringList{OwnEntry::desktopFile()}) << "the icons are the same";
    const QString text = QString::fromUtf8(read(OwnEntry::desktopFile()));
    EXPECT_EQ(valueOf(text, "Exec"), "\"" + programOf(moved) + "\"");
    EXPECT_EQ(valueOf(text, "TryExec"), programOf(moved));
    EXPECT_EQ(valueOf(text, "X-Kestu-Bundle"), moved);
    // No path below the old bundle location remains anywhere in the entry.
    EXPECT_FALSE(text.contains(first + "/"));
}

// make prepares whatever sits at the entry's path; elsewhere is a file outside the data folder for
// the cases that link to one.
struct ForeignCase {
    const char *name;
    std::function<void(const QString &entry, const QString &elsewhere)> make;
};

class OwnEntryForeign : public OwnEntryTest, public ::testing::WithParamInterface<ForeignCase> {};

// A file of that name without the marker in its main group is the user's: it stays
// byte for byte, and no icon is put beside it.
TEST_P(OwnEntryForeign, LeavesTheUsersOwnFileAlone)
{
    const QString entry = OwnEntry::desktopFile();
    const QString elsewhere = scratch.filePath("mine.desktop");
    GetParam().make(entry, elsewhere);
    const QFileInfo info(entry);
    // For a link to a file, isFile follows the link, so the target's bytes are recorded; for a
    // folder or a dangling link nothing is read.
    const QByteArray bytes = info.isFile() ? read(entry) : QByteArray();
    const QString bundle = launcher(scratch.filePath("Programmer"));

    const auto placed = OwnEntry::place(bundle, programOf(bundle));
    // Every case must be refused as notOurs with the entry's path in the message, including a link
    // whose target carries the marker.
    ASSERT_FALSE(placed);
    EXPECT_EQ(placed.error().kind(), OwnEntryError::Kind::notOurs);
    EXPECT_EQ(placed.error().path(), entry);
    EXPECT_TRUE(placed.error().message().contains(entry));
    if (info.isFile()) {
        EXPECT_EQ(read(entry), bytes);
    }
    // A link must still be a link afterwards, and a non-link must not have become one.
    EXPECT_EQ(QFileInfo(entry).isSymLink(), info.isSymLink());
    if (QFileInfo(elsewhere).isFile()) {
        // A quoted Exec value in the linked-to file would mean an entry was written through the
        // link.
        EXPECT_FALSE(read(elsewhere).contains("Exec=\"")) << "nothing written through the link";
    }
    // The theme folder is never created when the entry is refused, so no icon lands beside the
    // user's file.
    EXPECT_FALSE(QFile::exists(OwnEntry::iconTheme()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwnEntryForeign,
    ::testing::Values(
        ForeignCase{"usersEntry",
                    [](const QString &entry, const QString &) {
                        write(entry, "[Desktop Entry]\nType=Application\nName=Min Kestu\nExec=/opt/mine\n");
                    }},
        ForeignCase{"markerInAnotherGroup",
                    [](const QString &entry, const QString &) {
                        // The marker sits only in an action group, which does not make the file
                        // ours.
                        write(entry, "[Desktop Entry]\nType=Application\nName=K\nExec=k\n"
                                     "[Desktop Action x]\nX-Kestu-Bundle=/a\n");
                    }},
        ForeignCase{"linkToTheUsersFile",
                    [](const QString &entry, const QString &elsewhere) {
                        write(elsewhere, "[Desktop Entry]\nType=Application\nName=K\nExec=k\n");
                        QDir().mkpath(QFileInfo(entry).path());
                        ASSERT_TRUE(QFile::link(elsewhere, entry));
                    }},
        ForeignCase{"linkToAMarkedFile",
                    [](const QString &entry, const QString &elsewhere) {
                        // The target carries the marker in its main group, yet the entry's path is
                        // a link, which alone is enough to refuse.
                        write(elsewhere, "[Desktop Entry]\nType=Application\nName=K\nExec=k\nX-Kestu-Bundle=/a\n");
                        QDir().mkpath(QFileInfo(entry).path());
                        ASSERT_TRUE(QFile::link(elsewhere, entry));
                    }},
        ForeignCase{"danglingLink",
                    [](const QString &entry, const QString &elsewhere) {
                        QDir().mkpath(QFileInfo(entry).path());
                        ASSERT_TRUE(QFile::link(elsewhere, entry));
                    }},
        ForeignCase{"folder", [](const QString &entry, const QString &) { QDir().mkpath(entry); }}),
    [](const auto &info) { return std::string(info.param.name); });

struct PathCase {
    const char *name;
    QString folder;
};

class OwnEntryPaths : public OwnEntryTest, public ::testing::WithParamInterface<PathCase> {};

// Whatever the folder is called, the entry stays valid and names it exactly.
TEST_P(OwnEntryPaths, QuotesAnyFolderTheBundleLandsIn)
{
    // The expected values come from ExecLine itself, so this checks that the entry uses its
    // quoting and escaping and that the validator accepts the result for each awkward folder name.
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup installs it)";
    const QString bundle = launcher(scratch.filePath(GetParam().folder));
    const auto placed = OwnEntry::place(bundle, programOf(bundle));
    ASSERT_TRUE(placed) << placed.error().message().toStdString();
    const QString text = QString::fromUtf8(read(OwnEntry::desktopFile()));
    EXPECT_EQ(complaints(OwnEntry::desktopFile()).toStdString(), "") << text.toStdString();
    EXPECT_EQ(valueOf(text, "Exec"), ExecLine::of(programOf(bundle)));
    EXPECT_EQ(valueOf(text, "X-Kestu-Bundle"), ExecLine::escaped(bundle));
}

// Folder names with non-ASCII letters, a quote, dollar and backtick, a percent sign followed by a
// letter, a backslash, and a semicolon with an equals sign.
INSTANTIATE_TEST_SUITE_P(Table, OwnEntryPaths,
                         ::testing::Values(PathCase{"plain", "Programmer"}, PathCase{"danish", "Mine æøå programmer"},
                                           PathCase{"quoteDollarBacktick", "a\"b$HOME`id`"},
                                           PathCase{"percent", "100%u"}, PathCase{"backslash", "b\\c"},
                                           PathCase{"semicolonEquals", "a;b=c"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(OwnEntryTest, AControlCharacterInThePathIsRefused)
{
    // An escape character (0x1b) in the folder name must stop the whole run before the entry is
    // created.
    const QString bundle = launcher(scratch.filePath(QString("a") + QChar(0x1b) + "b"));
    const auto placed = OwnEntry::place(bundle, programOf(bundle));
    ASSERT_FALSE(placed);
    EXPECT_EQ(placed.error().kind(), OwnEntryError::Kind::unusablePath);
    EXPECT_FALSE(QFile::exists(OwnEntry::desktopFile()));
}

TEST_F(OwnEntryTest, AnUnwritableFolderIsAnError)
{
    // A regular file where the applications folder should be: even root cannot write into it.
    write(data + "/applications", "not a folder");
    const QString bundle = launcher(scratch.filePath("Programmer"));
    const auto placed = OwnEntry::place(bundle, programOf(bundle));
    ASSERT_FALSE(placed);
    EXPECT_EQ(placed.error().kind(), OwnEntryError::Kind::cannotWrite);
}

TEST_F(OwnEntryTest, WithoutABundleNothingIsWritten)
{
    // A test program does not run from a bundle.
    const auto placed = OwnEntry::placeForThisProgram();
    ASSERT_TRUE(placed);
    EXPECT_TRUE(placed->isEmpty());
    EXPECT_FALSE(QFile::exists(OwnEntry::desktopFile()));
}

// A link planted in the menu's or the theme's folders, to a folder or a file outside:
// a folder that is a link is refused by name, an icon that is one is replaced, and
// nothing outside changes.
struct PlantedCase {
    const char *name;
    // Relative path below the data folder where the link is planted.
    QString place; // below the data folder
    // Whether the link points to the outside folder or to the outside document.
    bool toFolder;
    // The kind of refusal expected; nullopt means the run must succeed.
    std::optional<OwnEntryError::Kind> refused;
};

class OwnEntryPlantedLink : public OwnEntryTest, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(OwnEntryPlantedLink, NothingOutsideChanges)
{
    const PlantedCase &c = GetParam();
    const QString outside = scratch.filePath("ude");
    const QByteArray marked = "[Desktop Entry]\nType=Application\nName=K\nExec=k\nX-Kestu-Bundle=/a\n";
    // The folder outside holds a marked entry and an icon of the launcher's name, so writing
    // through a folder link would find files that look like the launcher's own.
    write(outside + "/mappe/dk.quorelmedia.kestulauncher.desktop", marked);
    write(outside + "/mappe/dk.quorelmedia.kestulauncher.png", "the user's picture");
    write(outside + "/dokument.txt", "the user's document");
    const QString planted = data + '/' + c.place;
    QDir().mkpath(QFileInfo(planted).path());
    // The planted link replaces a folder or the icon file that OwnEntry would otherwise create at
    // that path.
    ASSERT_TRUE(QFile::link(outside + (c.toFolder ? "/mappe" : "/dokument.txt"), planted));
    const QString bundle = launcher(scratch.filePath("Programmer"));

    const auto placed = OwnEntry::place(bundle, programOf(bundle));

    EXPECT_EQ(read(outside + "/mappe/dk.quorelmedia.kestulauncher.desktop"), marked);
    EXPECT_EQ(read(outside + "/mappe/dk.quorelmedia.kestulauncher.png"), "the user's picture");
    EXPECT_EQ(read(outside + "/dokument.txt"), "the user's document");
    // The exact listing shows nothing was added to the outside folder, not even a temporary file.
    EXPECT_EQ(QDir(outside + "/mappe").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"dk.quorelmedia.kestulauncher.desktop", "dk.quorelmedia.kestulauncher.png"}));
    // Only the icon-file case gets here: the link itself is replaced by a regular file holding the
    // bundle's 512-pixel icon, and its target is left as it was.
    if (!c.refused) {
        ASSERT_TRUE(placed) << placed.error().message().toStdString();
        EXPECT_FALSE(QFileInfo(planted).isSymLink());
        EXPECT_EQ(read(planted), "png 512");
        return;
    }
    ASSERT_FALSE(placed);
    EXPECT_EQ(placed.error().kind(), *c.refused);
    // The error names the planted link itself, not the first folder the run tried to create below
    // it.
    EXPECT_EQ(placed.error().path(), planted);
    EXPECT_EQ(placed.error().message(), planted + " er et symbolsk link. Kestu Vezuzudi skriver ikke gennem det.");
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwnEntryPlantedLink,
    ::testing::Values(
        PlantedCase{"applicationsToAFolder", "applications", true, OwnEntryError::Kind::linked},
        PlantedCase{"themeToAFolder", "icons/hicolor", true, OwnEntryError::Kind::linked},
        PlantedCase{"appsToAFolder", "icons/hicolor/512x512/apps", true, OwnEntryError::Kind::linked},
        PlantedCase{"iconToAFile", "icons/hicolor/512x512/apps/dk.quorelmedia.kestulauncher.png", false, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// A package's copy: the system's entry starts the command on PATH, a link to the
// bundle's program. That copy writes no entry of its own, and takes away one that a
// copy run before left in the user's folder; another copy still gets its own.
TEST_F(OwnEntryTest, ThePackagesEntryStandsInForTheLaunchersOwn)
{
    // XDG_DATA_DIRS and PATH are changed below and are restored at the end of the test.
    const QByteArray previousDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray previousPath = qgetenv("PATH");
    const QString system = scratch.filePath("usr/share");
    const QString packaged = launcher(scratch.filePath("usr/lib/kestu-vezuzudi"));
    // With no system entry present yet, the packaged bundle gets a user entry like any other copy.
    ASSERT_TRUE(OwnEntry::place(packaged, programOf(packaged))) << "before the package: as today";
    ASSERT_TRUE(QFile::exists(OwnEntry::desktopFile()));

    QDir().mkpath(scratch.filePath("usr/bin"));
    // The command on PATH is a link to the bundle's program; the system entry names only that
    // command, and systemEntryFor is expected to trace it back to the program.
    ASSERT_TRUE(QFile::link(programOf(packaged), scratch.filePath("usr/bin/kestulauncher")));
    const QString systemEntry = system + "/applications/dk.quorelmedia.kestulauncher.desktop";
    write(systemEntry, "[Desktop Entry]\nType=Application\nName=Kestu Vezuzudi\nExec=kestulauncher\n"
                       "TryExec=kestulauncher\nIcon=dk.quorelmedia.kestulauncher\n");
    qputenv("XDG_DATA_DIRS", system.toLocal8Bit());
    qputenv("PATH", scratch.filePath("usr/bin").toLocal8Bit() + ":" + previousPath);

    EXPECT_EQ(OwnEntry::systemEntryFor(programOf(packaged)), systemEntry);
    const auto placed = OwnEntry::place(packaged, programOf(packaged));
    ASSERT_TRUE(placed) << placed.error().message().toStdString();
    // The run succeeds with nothing reported as written, yet the user entry left by the earlier
    // run is gone; a user entry of that name would hide the system's.
    EXPECT_EQ(*placed, QStringList());
    EXPECT_FALSE(QFileInfo::exists(OwnEntry::desktopFile())) << "it would hide the system's";
    // A second run writes nothing and leaves the entry absent.
    ASSERT_TRUE(OwnEntry::place(packaged, programOf(packaged)));
    EXPECT_FALSE(QFileInfo::exists(OwnEntry::desktopFile()));

    // A copy of the user's own, beside the package.
    const QString own = launcher(scratch.filePath("Programmer"));
    // This bundle's program is not the one the command on PATH leads to, so no system entry stands
    // in for it and it writes an entry of its own.
    EXPECT_FALSE(OwnEntry::systemEntryFor(programOf(own)));
    const auto ownPlaced = OwnEntry::place(own, programOf(own));
    ASSERT_TRUE(ownPlaced) << ownPlaced.error().message().toStdString();
    EXPECT_TRUE(ownPlaced->contains(OwnEntry::desktopFile()));
    EXPECT_EQ(valueOf(QString::fromUtf8(read(OwnEntry::desktopFile())), "X-Kestu-Bundle"), own);

    // The user's own file of that name is still never touched.
    write(OwnEntry::desktopFile(), "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n");
    // Even for the packaged copy, an unmarked file at the entry's path is refused rather than
    // deleted.
    const auto refused = OwnEntry::place(packaged, programOf(packaged));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), OwnEntryError::Kind::notOurs);
    EXPECT_TRUE(QFile::exists(OwnEntry::desktopFile()));

    qputenv("XDG_DATA_DIRS", previousDirs);
    qputenv("PATH", previousPath);
}

} // namespace
