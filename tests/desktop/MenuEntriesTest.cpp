/*
 * Tests MenuEntries, which writes a desktop menu entry and hicolor icons for an app bundle,
 * removes them, and reconciles them against a list of found apps. The fixture routes Qt warnings
 * into the global warnings list, narrows the umask and exports KESTU_MARKER as a scratch path.
 * Test bundles run a script that records its own path in that marker, so launching an entry can be
 * checked by reading the file. Tests inspect entry text, inodes, modes, icon files and warnings
 * for awkward paths, user-owned entries and planted symbolic links.
 */
#include "desktop/DesktopEntry.h"
#include "desktop/MenuEntries.h"
#include "support/DesktopEntryChecks.h"
#include "support/TestBundle.h"
#include "support/TestIcons.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

using namespace kestu;
using namespace kestu::test;

namespace {

// Cleared in each SetUp and compared exactly, so the count of warnings is part of what tests
// check.
QStringList warnings;

void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only warnings are kept; other message types are dropped and not passed on to the previous
    // handler.
    if (type == QtWarningMsg)
        warnings.append(message);
}

class MenuEntriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        warnings.clear();
        // The previous handler is kept so TearDown can put it back.
        previousHandler = qInstallMessageHandler(recordWarning);
        previousMask = ::umask(077);
        // Exported into the environment, which programs started from an entry inherit, so they can
        // find the marker; it is set per test because scratch differs each time.
        qputenv("KESTU_MARKER", marker().toLocal8Bit());
    }
    void TearDown() override
    {
        ::umask(previousMask);
        qInstallMessageHandler(previousHandler);
    }

    QString data() const { return scratch.filePath("data"); }
    QString marker() const { return scratch.filePath("marker"); }
    QString entry(const QString &bundleID = "dk.quorelmedia.noter") const { return menu.entryFile(bundleID); }

    // A bundle whose program writes its own path into the marker file.
    TestBundle bundle(const QString &folder, const QString &name, QVariantMap info = {},
                      QMap<QString, QByteArray> files = {}, const QString &id = "dk.quorelmedia.noter")
    {
        // The bundle gets the given name, id, Info.plist values and extra files.
        BundleShape shape;
        shape.name = name;
        shape.identifier = id;
        shape.symlink = false;
        shape.info = std::move(info);
        shape.files = std::move(files);
        TestBundle made(scratch.filePath(folder), shape);
        // The executable TestBundle made is overwritten with the marker script.
        made.write(made.executable(), markerScript());
        return made;
    }
    static CatalogApp app(LocalizedText tagline = LocalizedText({{"da", "Hurtige noter"}}),
                          const QString &bundleID = "dk.quorelmedia.noter")
    {
        CatalogApp app;
        // The app id is the last dot-separated part of the bundle id, e.g. "dk.quorelmedia.noter"
        // gives "noter"; that id begins the unusableValue warning.
        app.id = bundleID.section('.', -1);
        app.name = "Noter";
        app.bundleID = bundleID;
        app.tagline = std::move(tagline);
        return app;
    }
    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    static struct stat statOf(const QString &path)
    {
        // lstat describes a link itself rather than its target. Its inode lets tests tell whether
        // a file was left in place or replaced.
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info;
    }
    static void age(const QString &path, qint64 seconds)
    {
        struct utimbuf times {};
        // Unlike the helper in HicolorIconsTest, a failing utime is ignored here.
        times.actime = times.modtime = QFileInfo(path).lastModified().toSecsSinceEpoch() - seconds;
        ::utime(QFile::encodeName(path).constData(), &times);
    }
    QStringList iconFiles() const
    {
        QStringList found;
        QDir hicolor(data() + "/icons/hicolor");
        // QDir sorts by name, which is why expected lists place "256x256" before "32x32" and
        // "48x48".
        for (const QString &size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString &file : QDir(hicolor.filePath(size + "/apps")).entryList(QDir::Files))
                found.append(size + "/" + file);
        return found;
    }

    QTemporaryDir scratch;
    // Declared after scratch, so scratch is constructed before its path is taken.
    MenuEntries menu{scratch.filePath("data")};
    QtMessageHandler previousHandler = nullptr;
    mode_t previousMask = 0;
};

// One awkward row: the folder holding the bundle, the bundle's name and the tagline, each able to
// carry characters that need quoting.
struct AwkwardCase {
    const char *name;
    QString folder;
    QString bundleName;
    LocalizedText tagline;
};

class MenuEntriesAwkward : public MenuEntriesTest, public ::testing::WithParamInterface<AwkwardCase> {};

// Whatever the names and paths hold, the entry passes the desktop's validator, its Exec
// line reads back to the exact program, and GLib starts that program from it.
TEST_P(MenuEntriesAwkward, TheEntryStartsTheExactProgram)
{
    const AwkwardCase &c = GetParam();
    const TestBundle app = bundle(c.folder, c.bundleName);
    // The absolute path of the bundle's program, which the Exec line must reproduce.
    const QString executable = app.file(app.executable());
    const auto done = menu.write(app.path(), MenuEntriesTest::app(c.tagline));
    ASSERT_TRUE(done) << done.error().message().toStdString();

    const QByteArray text = bytes(entry());
    EXPECT_EQ(validationProblems(entry()), QString()) << text.toStdString();
    // The raw Exec value is split back into arguments; if splitting fails, the quoting is
    // unusable.
    const auto arguments = execArguments(writtenValue(text, "Exec").value_or(QString()));
    ASSERT_TRUE(arguments) << text.toStdString();
    // A program path holding '%' reaches the program through a shell, so only the last argument is
    // compared; any other path must be the whole command line.
    if (executable.contains('%'))
        EXPECT_EQ(arguments->value(arguments->size() - 1), executable) << "given to the shell as its $0";
    else
        EXPECT_EQ(*arguments, QStringList{executable});
    const auto read = DesktopEntry::parse(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value("TryExec"), executable);
    EXPECT_EQ(read->value("Name"), c.bundleName);
    // X-Kestu-Bundle records the bundle path exactly, even with spaces, quotes or backslashes.
    EXPECT_EQ(read->value("X-Kestu-Bundle"), app.path());
    EXPECT_EQ(read->value("Comment"), c.tagline.text("en"));
    EXPECT_EQ(statOf(entry()).st_mode & 07777, 0644);

    // The launched program writes its own path to the marker, so this proves the entry starts
    // exactly that program.
    EXPECT_EQ(launchedPath(entry(), marker()), executable);
}

// The rows put spaces, quotes, percent signs, $ and backticks, backslashes, non-ASCII text, shell
// metacharacters and leading or trailing spaces into the folder, the name and the tagline.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuEntriesAwkward,
    ::testing::Values(
        AwkwardCase{"plain", "Programmer", "Noter", LocalizedText({{"da", "Hurtige noter"}})},
        AwkwardCase{"spaces", "Mine Programmer", "Kestu Noter", LocalizedText({{"da", "Hurtige noter"}})},
        AwkwardCase{"quotes", "Programmer \"citat\"", "Kestu 'Noter'", LocalizedText({{"en", "\"Quick\" notes"}})},
        AwkwardCase{"percent", "100% Programmer", "Noter %u %%", LocalizedText({{"da", "100% noter %f"}})},
        AwkwardCase{"dollarAndBacktick", "$HOME `id`", "Noter $(date)", LocalizedText({{"da", "$PATH `ls`"}})},
        AwkwardCase{"backslash", "back\\slash", "No\\ter\\", LocalizedText({{"da", "a\\nb \\s"}})},
        AwkwardCase{"nonAscii", "Åbne Programmer", "Nøter 日本",
                    LocalizedText({{"da", "Æbler og pærer"}, {"en", "Apples and pears"}})},
        AwkwardCase{"shellCharacters", "a;b&c|d<e>~", "Noter #1 (ny) *?", LocalizedText({{"da", "a;b"}})},
        AwkwardCase{"outerSpaces", " Programmer ", " Noter ", LocalizedText({{"da", " hurtige noter "}})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MenuEntriesTest, WritesTheEntryWithTheBundlesIcons)
{
    // An ICNS with 32 and 512 should give those two sizes plus the required 48 and 256.
    const TestBundle app = bundle("Programmer", "Noter", {{"CFBundleIconFile", "AppIcon"}},
                                  {{"Contents/Resources/AppIcon.icns",
                                    icnsOf({iconImage(32, Qt::red), iconImage(512, Qt::red)})}});
    ASSERT_TRUE(menu.write(app.path(), this->app()));
    // The Icon key names the bundle id, not a file path.
    EXPECT_EQ(DesktopEntry::read(entry())->value("Icon"), "dk.quorelmedia.noter");
    EXPECT_EQ(iconFiles(), (QStringList{"256x256/dk.quorelmedia.noter.png", "32x32/dk.quorelmedia.noter.png",
                                         "48x48/dk.quorelmedia.noter.png", "512x512/dk.quorelmedia.noter.png"}));
    EXPECT_EQ(QDir(menu.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"dk.quorelmedia.noter.desktop"})
        << "written in one step: no temporary file is left";
    EXPECT_EQ(statOf(entry()).st_mode & 07777, 0644);
    // A clean write logs nothing.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(MenuEntriesTest, AnUpdateRewritesTheEntryAndTheIcons)
{
    const TestBundle first = bundle("Programmer", "Noter", {{"CFBundleIconFile", "AppIcon.png"}},
                                    {{"Contents/Resources/AppIcon.png", pngOf(iconImage(512, Qt::red))}});
    ASSERT_TRUE(menu.write(first.path(), app()));
    const QString hicolor = data() + "/icons/hicolor";
    // Ageing the theme folder an hour makes the touch after the update visible.
    age(hicolor, 3600);
    const QDateTime before = QFileInfo(hicolor).lastModified();

    // The update: another name, another icon of other sizes, and a category.
    QDir(first.path()).removeRecursively();
    const TestBundle second = bundle("Programmer", "Noter",
                                     {{"CFBundleDisplayName", "Noter 2"},
                                      {"CFBundleIconFile", "AppIcon.png"},
                                      {"LSApplicationCategoryType", "public.app-category.productivity"}},
                                     {{"Contents/Resources/AppIcon.png", pngOf(iconImage(128, Qt::blue))}});
    // The new icon is older than the installed PNGs. An update that only compared times would keep
    // the red icons, so blue at 256 proves they were rewritten.
    age(second.file("Contents/Resources/AppIcon.png"), 7200); // unpacked with the archive's old times
    ASSERT_TRUE(menu.write(second.path(), app(LocalizedText({{"da", "Nye noter"}}))));
    const auto read = DesktopEntry::read(entry());
    EXPECT_EQ(read->value("Name"), "Noter 2");
    EXPECT_EQ(read->value("Comment"), "Nye noter");
    // productivity maps to Office, written as a list ending in ';'.
    EXPECT_EQ(read->value("Categories"), "Office;");
    EXPECT_EQ(iconFiles(), (QStringList{"128x128/dk.quorelmedia.noter.png", "256x256/dk.quorelmedia.noter.png",
                                         "48x48/dk.quorelmedia.noter.png"}));
    EXPECT_EQ(QImageReader(menu.icons().png("dk.quorelmedia.noter", 256)).read().pixelColor(255, 255),
              QColor(Qt::blue));
    EXPECT_GT(QFileInfo(hicolor).lastModified(), before) << "the icon caches are told";
}

TEST_F(MenuEntriesTest, AnUninstallRemovesTheEntryAndItsIcons)
{
    const TestBundle noter = bundle("Programmer", "Noter", {{"CFBundleIconFile", "AppIcon.png"}},
                                    {{"Contents/Resources/AppIcon.png", pngOf(iconImage(64, Qt::red))}});
    const TestBundle foto = bundle("Programmer", "Foto", {{"CFBundleIconFile", "AppIcon.png"}},
                                   {{"Contents/Resources/AppIcon.png", pngOf(iconImage(64, Qt::red))}},
                                   "dk.quorelmedia.foto");
    ASSERT_TRUE(menu.write(noter.path(), app()));
    // Both apps have 64-pixel icons, so removing one must pick files by id alone.
    ASSERT_TRUE(menu.write(foto.path(), app({}, "dk.quorelmedia.foto")));
    const QByteArray fotoEntry = bytes(entry("dk.quorelmedia.foto"));

    ASSERT_TRUE(menu.remove("dk.quorelmedia.noter"));
    EXPECT_FALSE(QFile::exists(entry()));
    // Only foto's 48, 64 and 256 remain; its entry bytes must also be untouched.
    EXPECT_EQ(iconFiles(), (QStringList{"256x256/dk.quorelmedia.foto.png", "48x48/dk.quorelmedia.foto.png",
                                         "64x64/dk.quorelmedia.foto.png"}));
    EXPECT_EQ(bytes(entry("dk.quorelmedia.foto")), fotoEntry);
    EXPECT_TRUE(menu.remove("dk.quorelmedia.noter")) << "nothing left to remove is no failure";
}

TEST_F(MenuEntriesTest, AUsersOwnEntryIsNeverTouched)
{
    const TestBundle app = bundle("Programmer", "Noter", {{"CFBundleIconFile", "AppIcon.png"}},
                                  {{"Contents/Resources/AppIcon.png", pngOf(iconImage(64, Qt::red))}});
    // An entry without the launcher's marks at the very path the launcher would use.
    const QByteArray own = "[Desktop Entry]\nType=Application\nName=Mine noter\nExec=/usr/bin/true\n";
    write(entry(), own);
    const QString ownIcon = data() + "/icons/hicolor/48x48/apps/dk.quorelmedia.noter.png";
    write(ownIcon, pngOf(iconImage(48, Qt::green)));
    const struct stat before = statOf(entry());

    const auto written = menu.write(app.path(), this->app());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind(), DesktopEntryError::Kind::usersOwn);
    const auto removed = menu.remove("dk.quorelmedia.noter");
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().kind(), DesktopEntryError::Kind::usersOwn);
    // Four calls meet the user's entry: write, remove, a reconcile with the bundle present and one
    // after the bundle is deleted.
    menu.reconcile({{app.path(), this->app()}});
    QDir(app.path()).removeRecursively();
    menu.reconcile({});

    EXPECT_EQ(bytes(entry()), own);
    // The same inode shows the file was not replaced, even with identical content.
    EXPECT_EQ(statOf(entry()).st_ino, before.st_ino);
    EXPECT_EQ(QImageReader(ownIcon).read().pixelColor(40, 40), QColor(Qt::green));
    // Exactly one warning, although four calls met the entry.
    EXPECT_EQ(warnings, QStringList{"Kestu Vezuzudi: Menupunktet " + entry()
                                    + " er brugerens eget og røres ikke."})
        << "said once, however often it comes up";
}

TEST_F(MenuEntriesTest, ALinkedEntryCountsAsTheUsers)
{
    const TestBundle app = bundle("Programmer", "Noter");
    // A link to an entry that carries our mark: the link is the user's doing.
    write(scratch.filePath("elsewhere.desktop"), "[Desktop Entry]\nX-Kestu-Bundle=/gone/Noter.app\n");
    QDir().mkpath(menu.folder());
    ASSERT_TRUE(QFile::link(scratch.filePath("elsewhere.desktop"), entry()));
    ASSERT_FALSE(menu.write(app.path(), this->app()));
    menu.reconcile({});
    // The link and its target both survive the reconcile.
    EXPECT_TRUE(QFileInfo(entry()).isSymLink());
    EXPECT_EQ(bytes(scratch.filePath("elsewhere.desktop")), "[Desktop Entry]\nX-Kestu-Bundle=/gone/Noter.app\n");
}

TEST_F(MenuEntriesTest, AScanGivesEveryFoundAppItsEntryOnce)
{
    const TestBundle app = bundle("Programmer", "Noter", {{"CFBundleIconFile", "AppIcon.png"}},
                                  {{"Contents/Resources/AppIcon.png", pngOf(iconImage(256, Qt::red))}});
    // reconcile creates an entry even for a bundle that was never installed through write.
    menu.reconcile({{app.path(), this->app()}});
    ASSERT_TRUE(QFile::exists(entry())) << "a bundle the launcher did not install gets one too";
    const struct stat first = statOf(entry());
    const struct stat firstIcon = statOf(menu.icons().png("dk.quorelmedia.noter", 48));

    menu.reconcile({{app.path(), this->app()}});
    // Unchanged inodes of the entry and the 48 icon show a second reconcile with the same data
    // rewrites nothing.
    EXPECT_EQ(statOf(entry()).st_ino, first.st_ino) << "an entry that reads the same is left as it is";
    EXPECT_EQ(statOf(menu.icons().png("dk.quorelmedia.noter", 48)).st_ino, firstIcon.st_ino);

    // A changed tagline rewrites the entry; a lost icon is made again.
    QFile::remove(menu.icons().png("dk.quorelmedia.noter", 256));
    // A new tagline and a deleted 256 icon are both repaired by the next reconcile.
    menu.reconcile({{app.path(), this->app(LocalizedText({{"da", "Andre noter"}}))}});
    EXPECT_EQ(DesktopEntry::read(entry())->value("Comment"), "Andre noter");
    EXPECT_TRUE(QFile::exists(menu.icons().png("dk.quorelmedia.noter", 256)));
}

TEST_F(MenuEntriesTest, AScanRemovesTheEntriesOfBundlesThatAreGone)
{
    const TestBundle deleted = bundle("Programmer", "Noter", {{"CFBundleIconFile", "AppIcon.png"}},
                                      {{"Contents/Resources/AppIcon.png", pngOf(iconImage(64, Qt::red))}});
    const TestBundle moved = bundle("Programmer", "Foto", {}, {}, "dk.quorelmedia.foto");
    const TestBundle replaced = bundle("Programmer", "Lyd", {}, {}, "dk.quorelmedia.lyd");
    const TestBundle dropped = bundle("Programmer", "Vejr", {}, {}, "dk.quorelmedia.vejr");
    // Four bundles, each about to leave the list differently: deleted, moved, replaced at its path
    // by another id, and dropped from the catalog while still on disk.
    const QList<MenuEntries::App> apps{{deleted.path(), app()},
                                       {moved.path(), app({}, "dk.quorelmedia.foto")},
                                       {replaced.path(), app({}, "dk.quorelmedia.lyd")},
                                       {dropped.path(), app({}, "dk.quorelmedia.vejr")}};
    menu.reconcile(apps);
    ASSERT_EQ(QDir(menu.folder()).entryList(QDir::Files).size(), 4);

    QDir(deleted.path()).removeRecursively();
    ASSERT_TRUE(QDir().rename(moved.path(), scratch.filePath("Foto.app")));
    QDir(replaced.path()).removeRecursively();
    bundle("Programmer", "Lyd", {}, {}, "dk.quorelmedia.andet"); // another app in its place
    // The scan finds only the catalog's apps; Vejr left the catalog but is still there.
    menu.reconcile({});

    // Only Vejr's entry stays, because its path still holds a bundle of the same id. Lyd's path
    // now holds another id, so its entry goes.
    EXPECT_EQ(QDir(menu.folder()).entryList(QDir::Files), QStringList{"dk.quorelmedia.vejr.desktop"});
    // Only Noter had an icon, and it went with its entry.
    EXPECT_TRUE(iconFiles().isEmpty());

    // Found again where it was moved to.
    menu.reconcile({{scratch.filePath("Foto.app"), app({}, "dk.quorelmedia.foto")}});
    // A reconcile that finds Foto at the new path writes its entry with that path.
    EXPECT_EQ(DesktopEntry::read(entry("dk.quorelmedia.foto"))->value("X-Kestu-Bundle"), scratch.filePath("Foto.app"));
}

TEST_F(MenuEntriesTest, AnAppThatCanHaveNoEntryLosesTheOneItHad)
{
    const TestBundle app = bundle("Programmer", "Noter", {{"CFBundleIconFile", "AppIcon.png"}},
                                  {{"Contents/Resources/AppIcon.png", pngOf(iconImage(64, Qt::red))}});
    ASSERT_TRUE(menu.write(app.path(), this->app()));
    // A tagline with a newline would inject a second Exec line. The write is refused with
    // unusableValue, and the entry and icons written before are deleted.
    const auto refused = menu.write(app.path(), this->app(LocalizedText({{"da", "Noter\nExec=/bin/rm -rf ~"}})));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), DesktopEntryError::Kind::unusableValue);
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_TRUE(iconFiles().isEmpty());
    menu.reconcile({{app.path(), this->app(LocalizedText({{"da", "Noter\nExec=/bin/rm -rf ~"}}))}});
    EXPECT_FALSE(QFile::exists(entry()));
    // Exactly one warning across the refused write and the reconcile that meets the same bad
    // value; it starts with the app id.
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_EQ(warnings.first(),
              "Kestu Vezuzudi: noter: Comment er tom eller indeholder tegn, som et menupunkt ikke kan bære.");
}

TEST_F(MenuEntriesTest, AnIdThatWouldLeaveTheFolderNamesNoFile)
{
    // An id holding "/" and ".." would put the file outside the menu folder.
    const QString id = "dk.quorelmedia/../../autostart/x";
    const TestBundle app = bundle("Programmer", "Noter", {{"CFBundleIdentifier", id}}, {}, id);
    const auto written = menu.write(app.path(), this->app({}, id));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind(), DesktopEntryError::Kind::unusableID);
    const auto removed = menu.remove(id);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().kind(), DesktopEntryError::Kind::unusableID);
    // Both refusals happen before any folder is created.
    EXPECT_FALSE(QDir(data()).exists()) << "nothing written anywhere";
}

TEST_F(MenuEntriesTest, AMarkedCopyUnderAnotherNameIsTheUsersAndKeepsItsIcons)
{
    const TestBundle app = bundle("Programmer", "Noter", {{"CFBundleIconFile", "AppIcon.png"}},
                                  {{"Contents/Resources/AppIcon.png", pngOf(iconImage(64, Qt::red))}});
    ASSERT_TRUE(menu.write(app.path(), this->app()));
    // Copies the user made and edited, keeping every line of ours, one under a name
    // that could be a bundle id; the second has an icon of its own.
    QByteArray copy = bytes(entry());
    copy.replace("Name=Noter", "Name=Mine noter");
    const QStringList copies{menu.folder() + "/mine-noter.desktop", entry("dk.quorelmedia.noter-privat")};
    for (const QString &path : copies)
        write(path, copy);
    const QString copyIcon = menu.icons().png("dk.quorelmedia.noter-privat", 48);
    write(copyIcon, pngOf(iconImage(48, Qt::green)));

    menu.reconcile({{app.path(), this->app()}});
    for (const QString &path : copies)
        EXPECT_EQ(bytes(path), copy) << path.toStdString() << " lives on beside the installed app";

    // The bundle deleted by hand: only the launcher's own entry goes, with its icons.
    QDir(app.path()).removeRecursively();
    // After the bundle is gone only the entry under its own id is removed. noter-privat's icon
    // stays, and nothing is logged.
    menu.reconcile({});
    EXPECT_FALSE(QFile::exists(entry()));
    for (const QString &path : copies)
        EXPECT_EQ(bytes(path), copy) << path.toStdString() << " lives on after the bundle";
    EXPECT_EQ(iconFiles(), QStringList{"48x48/dk.quorelmedia.noter-privat.png"});
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(MenuEntriesTest, AnEntryOfAnEarlierVersionIsStillKnownByItsIcon)
{
    // Written before entries named their id: the icon line does, when there was an icon.
    write(entry(), "[Desktop Entry]\nType=Application\nName=Noter\nExec=/gone/Noter.app/Contents/MacOS/Noter\n"
                   "Icon=dk.quorelmedia.noter\nX-Kestu-Bundle=/gone/Noter.app\n");
    // A generic icon name ties this entry to no id, so it must survive although its bundle is
    // gone.
    const QString generic = "[Desktop Entry]\nType=Application\nName=Foto\nExec=/gone/Foto.app/Contents/MacOS/Foto\n"
                            "Icon=application-x-executable\nX-Kestu-Bundle=/gone/Foto.app\n";
    write(entry("dk.quorelmedia.foto"), generic.toUtf8());
    menu.reconcile({});
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_EQ(bytes(entry("dk.quorelmedia.foto")), generic.toUtf8()) << "nothing says it is ours: it stays";
}

// A link planted in the menu's folders, to a file or a folder outside them: writing an
// entry and icons, a scan, a scan after the bundle is gone and an uninstall run
// through it, and nothing outside changes. A folder that is a link is refused by name;
// a file that is one is replaced (an icon) or left as the user's (an entry).
struct PlantedCase {
    // Case name, used for the generated test name.
    const char *what;
    QString place; // below the data folder
    // True: the link points to the outside folder; false: to the outside file.
    bool toFolder;
    QString warning; // said in the log; empty: nothing is
    // Whether write must succeed despite the link.
    bool entryWritten;
};

class MenuEntriesPlantedLink : public MenuEntriesTest, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(MenuEntriesPlantedLink, NothingOutsideChanges)
{
    const PlantedCase &c = GetParam();
    const QString outside = scratch.filePath("ude");
    // What a followed link would find: an entry of ours for a gone bundle, icons of the id.
    write(outside + "/dokument.txt", "brugerens egen fil");
    write(outside + "/mappe/dk.quorelmedia.noter.desktop",
          "[Desktop Entry]\nType=Application\nName=Noter\nExec=/bin/true\nIcon=dk.quorelmedia.noter\n"
          "X-Kestu-Id=dk.quorelmedia.noter\nX-Kestu-Bundle=/gone/Noter.app\n");
    write(outside + "/mappe/dk.quorelmedia.noter.png", pngOf(iconImage(48, Qt::green)));
    write(outside + "/mappe/dk.quorelmedia.noter.svg", "<svg/>");
    const QString planted = data() + '/' + c.place;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(planted).path()));
    // The link is placed at the row's path, with parent folders created first.
    ASSERT_TRUE(QFile::link(outside + (c.toFolder ? "/mappe" : "/dokument.txt"), planted));
    // Snapshot of the outside tree, compared after every operation has run.
    const QStringList before = test::treeSnapshot(outside);

    const TestBundle app = bundle("Programmer", "Noter", {{"CFBundleIconFile", "AppIcon.png"}},
                                  {{"Contents/Resources/AppIcon.png", pngOf(iconImage(256, Qt::red))}});
    const auto written = menu.write(app.path(), this->app());
    EXPECT_EQ(written.ok(), c.entryWritten);
    if (c.entryWritten) {
        // With the entry written, the 256 icon must be a real file, unless the row expects a
        // warning about a linked folder on its way.
        EXPECT_TRUE(QFileInfo(menu.icons().png("dk.quorelmedia.noter", 256)).isFile() || !c.warning.isEmpty());
    }
    // A reconcile with the bundle, then one after it is deleted, then remove all run through the
    // link; remove's result is ignored.
    menu.reconcile({{app.path(), this->app()}});
    QDir(app.path()).removeRecursively();
    menu.reconcile({});
    (void)menu.remove("dk.quorelmedia.noter");

    EXPECT_EQ(test::treeSnapshot(outside), before);
    if (c.warning.isEmpty()) {
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    } else {
        // A linked entry file gives the usersOwn message for the planted path; a linked folder
        // gives the symbolic-link message naming that folder.
        const QString said = c.warning.startsWith("usersOwn")
                                 ? "Kestu Vezuzudi: Menupunktet " + planted + " er brugerens eget og røres ikke."
                                 : "Kestu Vezuzudi: " + data() + '/' + c.warning
                                       + " er et symbolsk link. Menupunkter og ikoner skrives ikke gennem links.";
        EXPECT_TRUE(warnings.contains(said)) << warnings.join('\n').toStdString();
    }
}

// By the rows, a linked applications folder blocks the entry; a linked entry file counts as the
// user's. Linked icon folders are refused with a warning while the entry is still written, and
// linked icon files are replaced without one.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuEntriesPlantedLink,
    ::testing::Values(
        PlantedCase{"applicationsToAFolder", "applications", true, "applications", false},
        PlantedCase{"applicationsToAFile", "applications", false, "applications", false},
        PlantedCase{"entryToAFile", "applications/dk.quorelmedia.noter.desktop", false, "usersOwn", false},
        PlantedCase{"iconsToAFolder", "icons", true, "icons", true},
        PlantedCase{"themeToAFolder", "icons/hicolor", true, "icons/hicolor", true},
        PlantedCase{"sizeToAFolder", "icons/hicolor/256x256", true, "icons/hicolor/256x256", true},
        PlantedCase{"appsToAFolder", "icons/hicolor/48x48/apps", true, "icons/hicolor/48x48/apps", true},
        PlantedCase{"appsToAFile", "icons/hicolor/48x48/apps", false, "icons/hicolor/48x48/apps", true},
        PlantedCase{"iconToAFile", "icons/hicolor/256x256/apps/dk.quorelmedia.noter.png", false, "", true},
        PlantedCase{"largerIconToAFile", "icons/hicolor/512x512/apps/dk.quorelmedia.noter.png", false, "", true},
        PlantedCase{"scalableIconToAFile", "icons/hicolor/scalable/apps/dk.quorelmedia.noter.svg", false, "", true}),
    [](const auto &info) { return std::string(info.param.what); });

} // namespace
