/*
 * Tests that the model keeps desktop menu entries and icons in step with installed apps, under the
 * data folder SetUp gives as XDG_DATA_HOME. Helpers build the path of an app's entry and of its
 * icon at a size, read one key of an entry and make a release that carries an icon and a category.
 * Each test serves the site, calls keepMenuEntries with the data folder, checks, then installs,
 * updates, uninstalls or rescans and inspects the files left behind.
 */
#include "AppModelFixture.h"
#include "desktop/DesktopEntry.h"
#include "support/DesktopEntryChecks.h"
#include "support/TestIcons.h"

#include <QImageReader>

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace {

// The model keeps the desktop's application menu in step with the installed apps.
class AppModelMenuTest : public AppModelTest {
protected:
    // The same folder SetUp set as XDG_DATA_HOME.
    QString data() const { return scratch.filePath("data"); }
    QString entry(const QString &id = "most") const { return data() + "/applications/dk.quorelmedia." + id + ".desktop"; }
    // For size 256 this gives the data folder, then icons/hicolor/256x256/apps/, then the app's
    // prefixed id with a .png suffix.
    QString icon(int size, const QString &id = "most") const
    {
        return QStringLiteral("%1/icons/hicolor/%2x%2/apps/dk.quorelmedia.%3.png").arg(data()).arg(size).arg(id);
    }
    static std::optional<QString> valueOf(const QString &file, const QString &key)
    {
        // Gives nothing both when the file cannot be read and when the key is absent.
        const auto read = DesktopEntry::read(file);
        return read ? read->value(key) : std::nullopt;
    }
    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        // An unreadable file gives empty bytes, so a comparison fails instead of the test
        // stopping.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A release with an icon, whose program writes its own path into $KESTU_MARKER.
    static FixtureRelease withIcon(const QString &version, const QColor &colour)
    {
        // The release ships a 512-pixel icon in the bundle and names it and an app category in its
        // info keys, which the entry's Icon and Categories come from.
        return FixtureRelease{.version = version,
                              .script = markerScript(),
                              .info = {{"CFBundleIconFile", "AppIcon"},
                                       {"LSApplicationCategoryType", "public.app-category.utilities"}},
                              .files = {{"Contents/Resources/AppIcon.icns", icnsOf({iconImage(512, colour)})}}};
    }
};

TEST_F(AppModelMenuTest, AnInstalledAppStartsFromItsEntryAndLeavesWithItsUninstall)
{
    site.addApp("most", "Most", {withIcon("1.0", Qt::red)});
    AppModel &m = serveAndMake();
    m.keepMenuEntries(data());
    check();
    // Menu entries are kept from the first check on, yet an app that is not installed gets none.
    EXPECT_FALSE(QFile::exists(entry())) << "nothing for an app that is not installed";

    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    ASSERT_EQ(m.entry("most")->status, AppStatus::upToDate());
    const QString bundle = apps() + "/Most.app";
    EXPECT_EQ(valueOf(entry(), "X-Kestu-Bundle"), bundle);
    EXPECT_EQ(valueOf(entry(), "Name"), "Most");
    EXPECT_EQ(valueOf(entry(), "Comment"), "Om Most");
    EXPECT_EQ(valueOf(entry(), "Icon"), "dk.quorelmedia.most");
    // The app category from the release's info keys appears here as the desktop category list.
    EXPECT_EQ(valueOf(entry(), "Categories"), "Utility;");
    EXPECT_EQ(validationProblems(entry()), QString());
    // Icons at all three sizes are written from the single 512-pixel source.
    for (const int size : {48, 256, 512})
        EXPECT_TRUE(QFile::exists(icon(size))) << size;

    const QString marker = scratch.filePath("marker");
    qputenv("KESTU_MARKER", marker.toLocal8Bit());
    // Runs the entry's command and reads the path the marker script wrote, which must be the
    // bundle's own program.
    EXPECT_EQ(launchedPath(entry(), marker), bundle + "/Contents/MacOS/Most");

    // Uninstalling takes the entry and every icon size with the bundle.
    m.uninstall(*m.entry("most"));
    ASSERT_FALSE(QFile::exists(bundle));
    EXPECT_FALSE(QFile::exists(entry()));
    for (const int size : {48, 256, 512})
        EXPECT_FALSE(QFile::exists(icon(size))) << size;
}

TEST_F(AppModelMenuTest, AnUpdateRewritesTheEntryOfACopyTheScanFound)
{
    site.addApp("most", "Most", {withIcon("1.1", Qt::blue)});
    installOldCopy(apps(), "Most", "dk.quorelmedia.most", "1.0");
    AppModel &m = serveAndMake();
    check();
    // Called after the check here, so entries are written for copies the scan had already found.
    m.keepMenuEntries(data());
    // Installed by someone else, known to the catalog: it gets its entry too.
    ASSERT_TRUE(QFile::exists(entry()));
    // The old copy has no icon or category, so the entry falls back to a generic icon and leaves
    // Categories out.
    EXPECT_EQ(valueOf(entry(), "Icon"), "application-x-executable");
    EXPECT_FALSE(valueOf(entry(), "Categories"));

    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    ASSERT_EQ(m.entry("most")->installed->version, "1.1");
    EXPECT_EQ(valueOf(entry(), "Icon"), "dk.quorelmedia.most");
    EXPECT_EQ(valueOf(entry(), "Categories"), "Utility;");
    // The centre pixel of the 256-pixel icon shows the new release's colour, so the icon file was
    // rewritten by the update.
    EXPECT_EQ(QImageReader(icon(256)).read().pixelColor(255, 255), QColor(Qt::blue));
    EXPECT_EQ(validationProblems(entry()), QString());
}

TEST_F(AppModelMenuTest, ABundleDeletedByHandLosesItsEntryAtTheNextScan)
{
    site.addApp("most", "Most", {{"1.0"}});
    site.addApp("bro", "Bro", {{"1.0"}});
    const QString most = installOldCopy(apps(), "Most", "dk.quorelmedia.most", "1.0");
    installOldCopy(apps(), "Bro", "dk.quorelmedia.bro", "1.0");
    AppModel &m = serveAndMake();
    check();
    m.keepMenuEntries(data());
    ASSERT_TRUE(QFile::exists(entry("most")));
    ASSERT_TRUE(QFile::exists(entry("bro")));

    // The bundle is removed behind the model's back; only the rescan that follows lets the model
    // notice.
    QDir(most).removeRecursively();
    m.rescan();
    EXPECT_FALSE(QFile::exists(entry("most")));
    EXPECT_TRUE(QFile::exists(entry("bro")));
}

TEST_F(AppModelMenuTest, AUsersOwnEntryOfTheSameNameIsLeftAlone)
{
    site.addApp("most", "Most", {{"1.0"}});
    // An entry at the same path that the model did not write must survive install and uninstall
    // byte for byte.
    const QByteArray own = "[Desktop Entry]\nType=Application\nName=Min Most\nExec=/usr/bin/true\n";
    QDir().mkpath(data() + "/applications");
    QFile file(entry());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(own);
    file.close();
    AppModel &m = serveAndMake();
    m.keepMenuEntries(data());
    check();
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    ASSERT_EQ(m.entry("most")->status, AppStatus::upToDate());
    EXPECT_EQ(bytes(entry()), own);
    m.uninstall(*m.entry("most"));
    ASSERT_EQ(m.entry("most")->status, AppStatus::available());
    EXPECT_EQ(bytes(entry()), own);
}

TEST_F(AppModelMenuTest, TheWatchingModelKeepsTheUsersMenu)
{
    site.addApp("most", "Most", {{"1.0"}});
    installOldCopy(apps(), "Most", "dk.quorelmedia.most", "1.0");
    site.write();
    site.serveFrom(https);
    https.start();
    // Its first check fetches the catalog; then the copy it found has its entry in the
    // user's data folder (XDG_DATA_HOME).
    makeModel(site.address(https), true);
    EXPECT_TRUE(eventually([&] { return QFile::exists(entry()); }, 30s));
}

} // namespace
