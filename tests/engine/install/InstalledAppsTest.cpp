/*
 * Tests how an app bundle's Contents/Info.plist is read into an InstalledApp, how applications
 * folders are scanned into a map keyed by bundle identifier, how an install directory is chosen,
 * and how an installed version and build compare with a Release. Each test builds bundles in a
 * QTemporaryDir with makeBundle, which writes the property list as XML or binary through
 * PropertyList, then calls the InstalledApp or InstalledApps function under test. The table-driven
 * cases (ReadCase, OlderCase) feed parameterised tests, so a new rule becomes one more row.
 */
#include "install/InstalledApps.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kestu;

namespace {

// Chooses which PropertyList encoder makeBundle uses, so the same info map can be checked in both
// on-disk encodings.
enum class Form { xml, binary };

// A bundle folder holding only Contents/Info.plist.
QString makeBundle(const QString &path, const QVariantMap &info, Form form = Form::xml)
{
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return and cannot be used in a
    // function that returns a value; a failed mkpath or open is still reported.
    EXPECT_TRUE(QDir().mkpath(path + "/Contents"));
    QFile file(path + "/Contents/Info.plist");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile closes when it leaves scope at the return, so the plist is complete on disk before
    // the caller reads the bundle.
    file.write(form == Form::xml ? PropertyList::toXml(info) : PropertyList::toBinary(info));
    return path;
}

// Minimal info: the identifier, which read requires, and a short version, which ScanRules uses to
// tell duplicate bundles apart.
QVariantMap info(const QString &id, const QString &version = "1.0")
{
    return {{"CFBundleIdentifier", id}, {"CFBundleShortVersionString", version}};
}

// Each test gets its own temporary folder, removed with the fixture; path() maps a relative name
// into it.
class InstalledAppsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &relative) const { return dir.filePath(relative); }
};

// The same full map, written as XML and as binary, must give identical InstalledApp values;
// CFBundleDisplayName wins over CFBundleName for the name, and non-ASCII text survives both
// encodings.
TEST_F(InstalledAppsTest, ReadsXmlAndBinaryInfo)
{
    const QVariantMap full{{"CFBundleIdentifier", "dk.quorelmedia.most"},
                           {"CFBundleDisplayName", QString::fromUtf8("Kestu Æblemost")},
                           {"CFBundleName", "Most"},
                           {"CFBundleShortVersionString", "2.1"},
                           {"CFBundleVersion", "41"},
                           {"LSMinimumSystemVersion", "13.0"}};
    for (Form form : {Form::xml, Form::binary}) {
        // Separate x/ and b/ parents keep the two bundles from overwriting each other.
        const QString bundle = makeBundle(path(form == Form::xml ? "x/Most.app" : "b/Most.app"), full, form);
        const auto app = InstalledApp::read(bundle);
        ASSERT_TRUE(app.has_value());
        EXPECT_EQ(*app, (InstalledApp{bundle, "dk.quorelmedia.most", QString::fromUtf8("Kestu Æblemost"), "2.1", "41",
                                      "13.0"}));
    }
}

// One row of the read table: info written to a bundle named folder, and the InstalledApp expected,
// or nullopt where read must refuse.
struct ReadCase {
    const char *name;
    QVariantMap info;
    QString folder;
    std::optional<InstalledApp> expected; // url filled in by the test
};

class InstalledAppRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(InstalledAppRead, FieldsAndFallbacks)
{
    QTemporaryDir dir;
    // The url is the bundle path, which is known only once the temporary folder exists, so it is
    // copied into the expected value before comparing.
    const QString bundle = makeBundle(dir.filePath(GetParam().folder), GetParam().info);
    const auto app = InstalledApp::read(bundle);
    ASSERT_EQ(app.has_value(), GetParam().expected.has_value());
    if (app) {
        InstalledApp expected = *GetParam().expected;
        expected.url = bundle;
        EXPECT_EQ(*app, expected);
    }
}

// Without a usable name key, the name is the folder name minus only the final .app ("My.Tool.app"
// gives "My.Tool"). CFBundleName is used when CFBundleDisplayName is not text. A missing or
// non-text version becomes "0", and build and minimum system become nullopt. An empty identifier
// is accepted, but a missing or non-text one makes read return nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, InstalledAppRead,
    ::testing::Values(
        ReadCase{"folderName", {{"CFBundleIdentifier", "a"}}, "My Tool.app",
                 InstalledApp{{}, "a", "My Tool", "0", std::nullopt, std::nullopt}},
        ReadCase{"folderNameKeepsInnerDots", {{"CFBundleIdentifier", "a"}}, "My.Tool.app",
                 InstalledApp{{}, "a", "My.Tool", "0", std::nullopt, std::nullopt}},
        ReadCase{"bundleName", {{"CFBundleIdentifier", "a"}, {"CFBundleName", "Navn"}, {"CFBundleDisplayName", 3}},
                 "X.app", InstalledApp{{}, "a", "Navn", "0", std::nullopt, std::nullopt}},
        ReadCase{"wrongTypesCountAsMissing",
                 {{"CFBundleIdentifier", ""}, {"CFBundleShortVersionString", 2}, {"CFBundleVersion", true},
                  {"LSMinimumSystemVersion", QVariantList{}}},
                 "Y.app", InstalledApp{{}, "", "Y", "0", std::nullopt, std::nullopt}},
        ReadCase{"noIdentifier", {{"CFBundleName", "Navn"}}, "Z.app", std::nullopt},
        ReadCase{"identifierNotText", {{"CFBundleIdentifier", 12}}, "Z.app", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// read yields nothing for a missing bundle, for a file that is not a property list, and for a
// valid property list whose top level is an array instead of a dictionary.
TEST_F(InstalledAppsTest, UnreadableBundlesYieldNothing)
{
    EXPECT_FALSE(InstalledApp::read(path("missing.app")));
    QDir().mkpath(path("Broken.app/Contents"));
    QFile f(path("Broken.app/Contents/Info.plist"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a plist");
    f.close();
    EXPECT_FALSE(InstalledApp::read(path("Broken.app")));
    // makeBundle makes the Contents folder; the plist it writes is then overwritten with an array.
    makeBundle(path("Array.app"), {});
    QFile a(path("Array.app/Contents/Info.plist"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(PropertyList::toXml(QVariantList{"x"}));
    a.close();
    EXPECT_FALSE(InstalledApp::read(path("Array.app")));
}

TEST_F(InstalledAppsTest, TruncatedAndHugeInfoFilesAreSkipped)
{
    // The first bundle holds half of a valid binary plist. The second holds a well-formed XML
    // plist pushed past 20 MiB by whitespace before its closing tag, which read must also refuse.
    const QByteArray whole = PropertyList::toBinary(info("dk.cut"));
    makeBundle(path("Cut.app"), {});
    QFile cut(path("Cut.app/Contents/Info.plist"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.left(whole.size() / 2));
    cut.close();
    EXPECT_FALSE(InstalledApp::read(path("Cut.app")));

    makeBundle(path("Huge.app"), {});
    QFile huge(path("Huge.app/Contents/Info.plist"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(PropertyList::toXml(info("dk.huge")).replace("</plist>", ""));
    huge.write(QByteArray(20 * 1024 * 1024, ' ') + "</plist>");
    huge.close();
    EXPECT_FALSE(InstalledApp::read(path("Huge.app")));
}

// Across folders, the earlier folder in the list wins for a shared identifier. Within one folder,
// entries are taken in an order where uppercase "B" precedes "a", so B.app at 2.0 is kept. Only
// direct, non-hidden entries ending in lowercase .app count. A symlink to a bundle counts as an
// entry; here it repeats the identifier already found, so it changes nothing.
TEST_F(InstalledAppsTest, ScanRules)
{
    const QString system = path("Applications"), user = path("home/Applications");
    makeBundle(system + "/Foo.app", info("dk.foo", "1.0"));
    makeBundle(user + "/Foo.app", info("dk.foo", "9.0"));       // the system folder wins
    makeBundle(system + "/a.app", info("dk.same", "1.0"));
    makeBundle(system + "/B.app", info("dk.same", "2.0"));      // "B" sorts before "a"
    makeBundle(system + "/Upper.APP", info("dk.upper"));        // extension is case-sensitive
    makeBundle(system + "/.Hidden.app", info("dk.hidden"));     // hidden
    makeBundle(system + "/Utilities/Deep.app", info("dk.deep")); // sub-folders are not searched
    makeBundle(system + "/Plain", info("dk.plain"));            // no extension
    makeBundle(user + "/Mine.app", info("dk.mine"));
    QFile::link(system + "/Foo.app", user + "/Link.app"); // a link to an app counts as an entry

    // A folder that does not exist is passed too, and it is skipped without error.
    const auto apps = InstalledApps::scan({system, user, path("nowhere")});
    // dk.upper, dk.hidden, dk.deep and dk.plain are absent, each left out by one of the rules
    // above.
    EXPECT_EQ(apps.keys(), (QStringList{"dk.foo", "dk.mine", "dk.same"}));
    EXPECT_EQ(apps["dk.foo"].url, system + "/Foo.app");
    EXPECT_EQ(apps["dk.same"].url, system + "/B.app");
    EXPECT_EQ(apps["dk.same"].version, "2.0");
    EXPECT_EQ(apps["dk.mine"].url, user + "/Mine.app");
}

TEST_F(InstalledAppsTest, MissingSecondFolderIsNoError)
{
    makeBundle(path("Applications/Foo.app"), info("dk.foo"));
    const auto apps = InstalledApps::scan({path("Applications"), path("home/Applications")});
    EXPECT_EQ(apps.size(), 1);
}

TEST_F(InstalledAppsTest, StandardDirectories)
{
    // The system folder comes before the user's, the order that ScanRules shows giving the system
    // copy precedence.
    EXPECT_EQ(InstalledApps::standardDirectories(),
              (QStringList{"/Applications", QDir::homePath() + "/Applications"}));
}

TEST_F(InstalledAppsTest, InstallDirectoryNeedsWriteAccess)
{
    // installDirectory returns the first argument only when it exists and this process can write
    // to it; otherwise it returns the second, which need not exist yet.
    const QString writable = path("sys"), user = path("home/Applications");
    QDir().mkpath(writable);
    EXPECT_EQ(InstalledApps::installDirectory(writable, user), writable);
    EXPECT_EQ(InstalledApps::installDirectory(path("missing"), user), user);
    if (::geteuid() != 0) { // root may write anywhere
        ::chmod(QFile::encodeName(writable).constData(), 0555);
        EXPECT_EQ(InstalledApps::installDirectory(writable, user), user);
        ::chmod(QFile::encodeName(writable).constData(), 0755);
    }
}

// One comparison: the installed version and build against a release's version and build, and
// whether isOlder should be true.
struct OlderCase {
    QString version;
    std::optional<QString> build;
    QString releaseVersion;
    std::optional<QString> releaseBuild;
    bool older;
};

class InstalledAppIsOlder : public ::testing::TestWithParam<OlderCase> {};

TEST_P(InstalledAppIsOlder, ComparesVersionThenBuild)
{
    const OlderCase &c = GetParam();
    InstalledApp app{"/x.app", "id", "X", c.version, c.build, std::nullopt};
    Release release;
    release.version = c.releaseVersion;
    release.build = c.releaseBuild;
    // Streams both versions so that a failing row can be identified.
    EXPECT_EQ(app.isOlder(release), c.older) << c.version.toStdString() << " vs " << c.releaseVersion.toStdString();
}

// Versions compare component by component as numbers (1.2 < 1.10), and 1.0 equals 1.0.0, so the
// builds decide there; a higher version wins regardless of build. Builds decide only when both
// parse as whole signed integers: a leading + or - is accepted, the most negative 64-bit value
// parses, and an empty or missing installed build, "42a", "+", "4 2" or a value beyond 64 bits
// gives false. "1.0-beta" counts as older than "1.0".
INSTANTIATE_TEST_SUITE_P(
    Table, InstalledAppIsOlder,
    ::testing::Values(OlderCase{"1.2", std::nullopt, "1.10", std::nullopt, true},
                      OlderCase{"2.0", "41", "2.0", "42", true}, OlderCase{"2.0", "41", "2.0", "42a", false},
                      OlderCase{"2.0", std::nullopt, "2.0", "42", false}, OlderCase{"2.0", "42", "2.0", "42", false},
                      OlderCase{"2.0", "", "2.0", "42", false}, OlderCase{"2.1", "1", "2.0", "99", false},
                      OlderCase{"1.0", "5", "1.0.0", "7", true}, OlderCase{"2.0", "+41", "2.0", "42", true},
                      OlderCase{"2.0", "-1", "2.0", "0", true}, OlderCase{"2.0", "41", "2.0", "+", false},
                      OlderCase{"2.0", "41", "2.0", "99999999999999999999", false},
                      OlderCase{"2.0", "-9223372036854775808", "2.0", "0", true},
                      OlderCase{"2.0", "41", "2.0", "4 2", false}, OlderCase{"1.0-beta", "9", "1.0", "1", true}));

} // namespace
