#include "desktop/Defaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

using namespace kestu;

namespace {

class DefaultsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Defaults::setArguments({});
        Defaults::removeSuite("test.suite");
    }
};

TEST_F(DefaultsTest, StandardDomainIsTheIniFileInTheConfigFolder)
{
    EXPECT_EQ(Defaults::standard().fileName(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + "/dk.quorelmedia.kestulauncher.ini");
}

TEST_F(DefaultsTest, LookupOrderIsArgumentsThenStoredThenRegistered)
{
    Defaults suite("test.suite");
    EXPECT_FALSE(suite.contains("katalog"));
    suite.registerDefaults({{"katalog", "registered"}, {"tjekAutomatisk", true}});
    EXPECT_EQ(suite.string("katalog"), "registered");
    EXPECT_TRUE(suite.boolean("tjekAutomatisk"));

    suite.setValue("katalog", "stored");
    EXPECT_EQ(suite.string("katalog"), "stored");

    Defaults::setArguments({"prog", "-katalog", "/tmp/k.json", "-beta"});
    EXPECT_EQ(suite.string("katalog"), "/tmp/k.json");
    EXPECT_FALSE(suite.contains("beta")) << "a flag without a value is no pair";

    // The argument domain is never written.
    suite.synchronize();
    EXPECT_EQ(QSettings(suite.fileName(), QSettings::IniFormat).value("katalog").toString(), "stored");
    Defaults::setArguments({});
    EXPECT_EQ(suite.string("katalog"), "stored");
    suite.remove("katalog");
    EXPECT_EQ(suite.string("katalog"), "registered");
}

TEST_F(DefaultsTest, TypedValuesSurviveAFreshInstance)
{
    const QDateTime when(QDate(2025, 3, 1), QTime(10, 15, 0, 250), Qt::UTC);
    {
        Defaults suite("test.suite");
        suite.setValue("tal", 42);
        suite.setValue("flag", false);
        suite.setDate("sidstTjekket", when.toOffsetFromUtc(3600));
        suite.setValue("liste", QStringList{"a", "b"});
        suite.setValue("kort", QVariantMap{{"x", "1.0"}});
        suite.synchronize();
    }
    Defaults fresh("test.suite");
    EXPECT_EQ(fresh.integer("tal"), 42);
    EXPECT_FALSE(fresh.boolean("flag"));
    ASSERT_TRUE(fresh.date("sidstTjekket").has_value());
    EXPECT_EQ(*fresh.date("sidstTjekket"), when);
    EXPECT_EQ(fresh.stringList("liste"), (QStringList{"a", "b"}));
    EXPECT_EQ(fresh.map("kort").value("x").toString(), "1.0");
    EXPECT_FALSE(fresh.date("tal").has_value());
}

TEST_F(DefaultsTest, ArgumentBooleansReadLikeTheMac)
{
    Defaults::setArguments({"prog", "-loginLaunch", "YES", "-a", "NO", "-b", "1", "-c", "true"});
    Defaults &d = Defaults::standard();
    EXPECT_TRUE(d.boolean("loginLaunch"));
    EXPECT_FALSE(d.boolean("a"));
    EXPECT_TRUE(d.boolean("b"));
    EXPECT_TRUE(d.boolean("c"));
    EXPECT_FALSE(d.boolean("missing"));
}

TEST_F(DefaultsTest, RemovingASuiteDeletesItsFile)
{
    Defaults suite("test.suite");
    suite.setValue("x", 1);
    suite.synchronize();
    ASSERT_TRUE(QFile::exists(suite.fileName()));
    EXPECT_TRUE(Defaults::removeSuite("test.suite"));
    EXPECT_FALSE(QFile::exists(suite.fileName()));
    EXPECT_FALSE(Defaults("test.suite").contains("x"));
}

} // namespace
