/*
 * Tests that SkippedVersions keeps one skipped version per app and stays bounded. Overlong app
 * names or versions are not kept, the number of apps is capped at mostApps with the newest skip
 * kept, and stored values of the wrong type read as no skip.
 */
#include "model/SkippedVersions.h"
#include "desktop/Defaults.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace kestu;

namespace {

class SkippedVersionsTest : public ::testing::Test {
protected:
    void TearDown() override { Defaults::removeSuite(suite); }
    static inline const QString suite = "dk.quorelmedia.kestulauncher.skiptest";
    // Members are built in declaration order, so skipped wraps this suite's defaults; TearDown
    // removes the suite.
    Defaults defaults{suite};
    SkippedVersions skipped{defaults};
};

TEST_F(SkippedVersionsTest, HoldsOneVersionPerApp)
{
    skipped.skip("a", "2.0");
    skipped.skip("a", "2.1");
    EXPECT_TRUE(skipped.skips("a", "2.1"));
    EXPECT_FALSE(skipped.skips("a", "2.0"));
    EXPECT_FALSE(skipped.skips("b", "2.1"));
    skipped.forget("a");
    EXPECT_EQ(skipped.version("a"), std::nullopt);
}

TEST_F(SkippedVersionsTest, StaysBoundedWhateverTheSettingsFileSays)
{
    // Texts that are too long are not kept.
    skipped.skip(QString(200, 'a'), "1.0");
    skipped.skip("a", QString(200, '9'));
    EXPECT_TRUE(defaults.map(SkippedVersions::key).isEmpty());

    for (int i = 0; i < SkippedVersions::mostApps + 10; ++i)
        skipped.skip(QString("app%1").arg(i, 4, 10, QChar('0')), "1.0");
    const QVariantMap kept = defaults.map(SkippedVersions::key);
    EXPECT_EQ(kept.size(), SkippedVersions::mostApps);
    EXPECT_TRUE(kept.contains("app0265")) << "the newest skip is kept";

    // A hand-edited value of another type is no skip.
    defaults.setValue(SkippedVersions::key, QVariantMap{{"a", 2}, {"b", QVariantList{"1"}}});
    EXPECT_EQ(skipped.version("a"), std::nullopt);
    EXPECT_EQ(skipped.version("b"), std::nullopt);
}

} // namespace
