/*
 * Tests how AppSettings maps its properties onto stored keys in a Defaults suite. It checks the
 * defaults a fresh user gets without anything being written, a random rollout draw that is made
 * once and redrawn when invalid, odd stored values that fall back without the file being
 * rewritten, and writes through the meta-object system that are stored at once and announced only
 * on change. SignalCounter lets the writing table count the notify signal of whichever property a
 * case names. The last tests check that the enum types round-trip through their raw text and that
 * titles and labels follow the language set with Language::apply.
 */
#include "model/Language.h"
#include "model/AppSettings.h"
#include "model/SettingsTypes.h"
#include "desktop/Defaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaProperty>
#include <QSettings>

using namespace kestu;

namespace {

// Counts the emissions of one signal, found through the meta-object system.
class SignalCounter : public QObject {
    Q_OBJECT
public:
    // Connects by QMetaMethod because the signal is known only at run time, from the property's
    // notify signal. The hit slot is found by its signature in this class's own meta-object.
    SignalCounter(QObject *sender, const QMetaMethod &signal)
    {
        connect(sender, signal, this, metaObject()->method(metaObject()->indexOfSlot("hit()")));
    }
    int count = 0;

public slots:
    void hit() { ++count; }
};

// One suite for every fixture test; TearDown removes it after each test, so each one starts with
// no settings file.
const QString suite = QStringLiteral("test.settings");

class Settings : public ::testing::Test {
protected:
    void TearDown() override { Defaults::removeSuite(suite); }

    // What the settings file holds, as a fresh reader sees it.
    static QVariant storedValue(const QString &key)
    {
        // A separate QSettings reads the file on disk, so it sees only values actually written
        // there and not registered defaults.
        return QSettings(Defaults(suite).fileName(), QSettings::IniFormat).value(key);
    }
    static QByteArray fileBytes()
    {
        QFile file(Defaults(suite).fileName());
        // A file that is absent reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(Settings, AFreshUserGetsTheDefaultsAndNothingIsWritten)
{
    Defaults defaults(suite);
    const AppSettings settings(defaults);
    EXPECT_EQ(settings.layout(), Layout::grid);
    EXPECT_EQ(settings.sort(), SortOrder::family);
    EXPECT_TRUE(settings.checksAutomatically());
    EXPECT_FALSE(settings.installsAutomatically());
    EXPECT_TRUE(settings.notifies());
    EXPECT_FALSE(settings.includesPrereleases());
    EXPECT_TRUE(settings.staysInMenuBar());
    EXPECT_EQ(settings.appearance(), Appearance::system);
    EXPECT_FALSE(settings.startsAtLogin());

    // The three true defaults are registered with the store, not written as values.
    EXPECT_TRUE(defaults.boolean("tjekAutomatisk"));
    EXPECT_TRUE(defaults.boolean("givBesked"));
    EXPECT_TRUE(defaults.boolean("menulinje"));
    defaults.synchronize();
    // No file after synchronize shows that constructing and reading the settings wrote nothing at
    // all.
    EXPECT_FALSE(QFile::exists(defaults.fileName()));
}

TEST_F(Settings, TheRolloutDrawIsMadeOnceAndKept)
{
    // -1 lies outside the drawn range, so if no draw ran, the checks below would fail.
    double first = -1;
    {
        Defaults defaults(suite);
        const AppSettings settings(defaults);
        first = settings.rolloutDraw();
        EXPECT_GE(first, 0.0);
        EXPECT_LT(first, 1.0);
        EXPECT_EQ(settings.rolloutDraw(), first);
        // Synchronizing before the scope ends puts the draw in the file that storedValue reads.
        defaults.synchronize();
    }
    EXPECT_EQ(storedValue("udrulningslod").toDouble(), first);
    Defaults defaults(suite);
    EXPECT_EQ(AppSettings(defaults).rolloutDraw(), first) << "a later run keeps its place";

    // A stored value that cannot be a place is drawn again.
    for (const QVariant &bad : {QVariant(1.0), QVariant(-0.25), QVariant("halvdelen"), QVariant(qQNaN())}) {
        // 1.0 lies just past the half-open range [0, 1), -0.25 lies below it, text is not a
        // number, and NaN fails every comparison; each of these is replaced by a fresh draw.
        defaults.setValue("udrulningslod", bad);
        const double again = AppSettings(defaults).rolloutDraw();
        EXPECT_GE(again, 0.0) << bad.toString().toStdString();
        EXPECT_LT(again, 1.0) << bad.toString().toStdString();
        // The replacement draw is written to the store, so later reads keep the new value.
        EXPECT_EQ(defaults.value("udrulningslod").toDouble(), again);
    }
}

TEST_F(Settings, RegisteredDefaultsStayUnwrittenWhenAnotherSettingIsStored)
{
    Defaults defaults(suite);
    AppSettings settings(defaults);
    settings.setLayout(Layout::table);
    defaults.synchronize();
    // Only the changed key is stored; the registered defaults and the untouched enum keys stay
    // absent from the file.
    EXPECT_EQ(storedValue("visning").toString(), "table");
    for (const char *key : {"tjekAutomatisk", "givBesked", "menulinje", "sortering", "udseende"})
        EXPECT_FALSE(storedValue(key).isValid()) << key;
}

// A value found in the settings file and what the setting reads from it. Nothing is
// rewritten by reading.
struct StoredCase {
    const char *name;
    const char *key;
    QVariant stored;
    // The value is read through QObject::property, so one test body covers every property without
    // a getter per case.
    const char *property;
    QVariant expected;
};

class SettingsReading : public Settings, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(SettingsReading, FallsBackWithoutRewriting)
{
    const StoredCase &c = GetParam();
    {
        QSettings file(Defaults(suite).fileName(), QSettings::IniFormat);
        // The plain QSettings lives in its own scope, so its destructor flushes the value to the
        // file before the bytes are taken.
        file.setValue(c.key, c.stored);
    }
    const QByteArray before = fileBytes();
    // A nonempty file keeps the comparison below from passing trivially when nothing was written.
    ASSERT_FALSE(before.isEmpty());

    Defaults defaults(suite);
    const AppSettings settings(defaults);
    EXPECT_EQ(settings.property(c.property), c.expected) << settings.property(c.property).toString().toStdString();

    defaults.synchronize();
    // Equal bytes after synchronize show that reading a fallback never writes a corrected value
    // back.
    EXPECT_EQ(fileBytes(), before);
}

// Enum text must match exactly: a capital letter, padding, a list, a map or a number falls back to
// the default, and size is no known sort order. Boolean keys accept false, NO, 0 and 1, while
// unknown text, a list or a map keeps the default; for example, prereleasesList reads false even
// though its list holds true.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsReading,
    ::testing::Values(
        StoredCase{"sortSize", "sortering", "size", "sort", QVariant::fromValue(SortOrder::family)},
        StoredCase{"sortNewest", "sortering", "newest", "sort", QVariant::fromValue(SortOrder::newest)},
        StoredCase{"sortStatus", "sortering", "status", "sort", QVariant::fromValue(SortOrder::status)},
        StoredCase{"sortCapitalised", "sortering", "Name", "sort", QVariant::fromValue(SortOrder::family)},
        StoredCase{"sortList", "sortering", QStringList{"name", "newest"}, "sort", QVariant::fromValue(SortOrder::family)},
        StoredCase{"layoutTable", "visning", "table", "layout", QVariant::fromValue(Layout::table)},
        StoredCase{"layoutCapitalT", "visning", "Table", "layout", QVariant::fromValue(Layout::grid)},
        StoredCase{"layoutPadded", "visning", " table", "layout", QVariant::fromValue(Layout::grid)},
        StoredCase{"layoutMap", "visning", QVariantMap{{"table", 1}}, "layout", QVariant::fromValue(Layout::grid)},
        StoredCase{"layoutNumber", "visning", 1, "layout", QVariant::fromValue(Layout::grid)},
        StoredCase{"appearanceDark", "udseende", "dark", "appearance", QVariant::fromValue(Appearance::dark)},
        StoredCase{"appearanceLight", "udseende", "light", "appearance", QVariant::fromValue(Appearance::light)},
        StoredCase{"appearanceAqua", "udseende", "aqua", "appearance", QVariant::fromValue(Appearance::system)},
        StoredCase{"appearanceList", "udseende", QStringList{"dark"}, "appearance", QVariant::fromValue(Appearance::system)},
        StoredCase{"checksOff", "tjekAutomatisk", false, "checksAutomatically", false},
        StoredCase{"checksNo", "tjekAutomatisk", "NO", "checksAutomatically", false},
        StoredCase{"checksUnknownText", "tjekAutomatisk", "maybe", "checksAutomatically", true},
        StoredCase{"checksList", "tjekAutomatisk", QStringList{"false", "x"}, "checksAutomatically", true},
        StoredCase{"notifiesOff", "givBesked", false, "notifies", false},
        StoredCase{"notifiesZero", "givBesked", 0, "notifies", false},
        StoredCase{"menuBarMap", "menulinje", QVariantMap{{"a", false}}, "staysInMenuBar", true},
        StoredCase{"menuBarOff", "menulinje", "false", "staysInMenuBar", false},
        StoredCase{"installsOn", "installerAutomatisk", true, "installsAutomatically", true},
        StoredCase{"installsYes", "installerAutomatisk", "YES", "installsAutomatically", true},
        StoredCase{"installsUnknownText", "installerAutomatisk", "sometimes", "installsAutomatically", false},
        StoredCase{"prereleasesOne", "betaversioner", 1, "includesPrereleases", true},
        StoredCase{"prereleasesList", "betaversioner", QStringList{"true", "true"}, "includesPrereleases", false}),
    [](const auto &info) { return std::string(info.param.name); });

// Setting a property through the meta-object system (as a view does) stores it at once
// and tells observers; a fresh instance reads it back.
struct WriteCase {
    const char *name;
    const char *property;
    QVariant value;
    const char *key;
    QString stored;
};

class SettingsWriting : public Settings, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SettingsWriting, StoresAtOnceAndAnnounces)
{
    const WriteCase &c = GetParam();
    Defaults defaults(suite);
    AppSettings settings(defaults);
    // The property is looked up by name, so each case goes through the same path a view uses.
    const QMetaProperty property = settings.metaObject()->property(settings.metaObject()->indexOfProperty(c.property));
    ASSERT_TRUE(property.isValid());
    ASSERT_TRUE(property.hasNotifySignal());

    // Counts this property's own notify signal, whatever that signal is named.
    const SignalCounter notified(&settings, property.notifySignal());

    ASSERT_TRUE(settings.setProperty(c.property, c.value));
    EXPECT_EQ(settings.property(c.property), c.value);
    EXPECT_EQ(notified.count, 1);
    // Read back with a fresh QSettings and no synchronize call, which shows that the write reached
    // the file at once.
    EXPECT_EQ(storedValue(c.key).toString(), c.stored);

    // The same value again is no change.
    ASSERT_TRUE(settings.setProperty(c.property, c.value));
    // Setting the same value again emits nothing more.
    EXPECT_EQ(notified.count, 1);

    // A second Defaults over the same suite reads the stored value back.
    Defaults again(suite);
    const AppSettings fresh(again);
    EXPECT_EQ(fresh.property(c.property), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsWriting,
    ::testing::Values(WriteCase{"layout", "layout", QVariant::fromValue(Layout::table), "visning", "table"},
                      WriteCase{"sort", "sort", QVariant::fromValue(SortOrder::newest), "sortering", "newest"},
                      WriteCase{"appearanceDark", "appearance", QVariant::fromValue(Appearance::dark), "udseende", "dark"},
                      WriteCase{"appearanceLight", "appearance", QVariant::fromValue(Appearance::light), "udseende", "light"},
                      WriteCase{"checks", "checksAutomatically", false, "tjekAutomatisk", "false"},
                      WriteCase{"installs", "installsAutomatically", true, "installerAutomatisk", "true"},
                      WriteCase{"notifies", "notifies", false, "givBesked", "false"},
                      WriteCase{"prereleases", "includesPrereleases", true, "betaversioner", "true"},
                      WriteCase{"menuBar", "staysInMenuBar", false, "menulinje", "false"}),
    [](const auto &info) { return std::string(info.param.name); });

// rawValue and each From function undo each other for every case. Empty text falls back to grid
// and family, and the text system reads as Appearance::system.
TEST(SettingsTypes, RawValuesReadBackAsTheSameCase)
{
    for (const Layout layout : {Layout::grid, Layout::table})
        EXPECT_EQ(layoutFrom(rawValue(layout)), layout);
    for (const SortOrder sort : {SortOrder::family, SortOrder::name, SortOrder::newest, SortOrder::status})
        EXPECT_EQ(sortOrderFrom(rawValue(sort)), sort);
    for (const Appearance appearance : {Appearance::system, Appearance::dark, Appearance::light})
        EXPECT_EQ(appearanceFrom(rawValue(appearance)), appearance);
    EXPECT_EQ(layoutFrom(""), Layout::grid);
    EXPECT_EQ(sortOrderFrom(""), SortOrder::family);
    EXPECT_EQ(appearanceFrom("system"), Appearance::system);
}

TEST(SettingsTypes, TitlesAndLabelsFollowTheInterfaceLanguage)
{
    // The language is set for the whole process; the test ends by applying da-DK again, the
    // language it starts with.
    Language::apply({"da-DK"});
    EXPECT_EQ(title(SortOrder::family), "Familiens rækkefølge");
    EXPECT_EQ(title(SortOrder::newest), "Nyeste først");
    EXPECT_EQ(title(Appearance::system), "Følg systemet");
    EXPECT_EQ(title(Appearance::dark), "Mørkt");
    EXPECT_EQ(AppSettings::startsAtLoginLabel(), "Åbn Kestu Vezuzudi, når jeg logger ind");
    EXPECT_EQ(AppSettings::includesPrereleasesNote(), "Tidlige udgaver, der kan have fejl.");

    Language::apply({"en-US"});
    EXPECT_EQ(title(SortOrder::family), "Family order");
    EXPECT_EQ(title(SortOrder::status), "Status");
    EXPECT_EQ(title(Appearance::light), "Light");
    EXPECT_EQ(AppSettings::checksAutomaticallyLabel(), "Check for updates automatically");
    Language::apply({"da-DK"});
}

} // namespace

#include "SettingsTest.moc"
