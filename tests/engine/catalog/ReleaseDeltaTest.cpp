// The "deltas" member of a release: read leniently, written back, ignored by readers
// that do not know it.
#include "catalog/Catalog.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace kestu;

namespace {

QByteArray withDeltas(const QByteArray &deltas)
{
    return R"({"format":1,"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",)"
           R"("releases":[{"version":"2.0","file":"a.zip","size":1000,"sha256":"00","deltas":)"
           + deltas + "}]}]}";
}

const ReleaseDelta one{"1.0", "downloads/a-1.0-til-2.0.delta", 12, "ab"};

class DeltasRead : public ::testing::TestWithParam<std::tuple<const char *, QByteArray, QList<ReleaseDelta>>> {};

// A delta that cannot be understood is left out: the release is then fetched whole,
// and the catalog stays readable.
TEST_P(DeltasRead, ReadsWhatItCanAndLeavesTheRestOut)
{
    const auto &[name, json, expected] = GetParam();
    const auto catalog = Catalog::decode(withDeltas(json));
    ASSERT_TRUE(catalog.ok()) << catalog.error().text().toStdString();
    EXPECT_EQ(catalog->apps.value(0).releases.value(0).deltas, expected);
}

const QByteArray goodDelta = R"({"from":"1.0","file":"downloads/a-1.0-til-2.0.delta","size":12,"sha256":"ab"})";

INSTANTIATE_TEST_SUITE_P(
    Table, DeltasRead,
    ::testing::Values(
        std::tuple{"one", "[" + goodDelta + "]", QList<ReleaseDelta>{one}},
        std::tuple{"unknownMembersBeside",
                   QByteArray(R"([{"method":"zstd","from":"1.0","file":"downloads/a-1.0-til-2.0.delta",)"
                              R"("size":12,"sha256":"ab","x":{"y":[1]}}])"),
                   QList<ReleaseDelta>{one}},
        std::tuple{"sizeMissing", QByteArray(R"([{"from":"1.0","file":"f","sha256":"ab"}])"), QList<ReleaseDelta>{}},
        std::tuple{"sizeAsText", QByteArray(R"([{"from":"1.0","file":"f","size":"12","sha256":"ab"}])"),
                   QList<ReleaseDelta>{}},
        std::tuple{"sizeZero", QByteArray(R"([{"from":"1.0","file":"f","size":0,"sha256":"ab"}])"),
                   QList<ReleaseDelta>{}},
        std::tuple{"fromAsNumber", QByteArray(R"([{"from":1,"file":"f","size":12,"sha256":"ab"}])"),
                   QList<ReleaseDelta>{}},
        std::tuple{"badOneBesideAGoodOne", "[7,\"x\"," + goodDelta + "]", QList<ReleaseDelta>{one}},
        std::tuple{"notAnArray", goodDelta, QList<ReleaseDelta>{}},
        std::tuple{"null", QByteArray("null"), QList<ReleaseDelta>{}}),
    [](const auto &info) { return std::string(std::get<0>(info.param)); });

TEST(ReleaseDeltas, AreWrittenBackAndFoundByTheirStartingVersion)
{
    const auto catalog = Catalog::decode(withDeltas("[" + goodDelta + "]"));
    ASSERT_TRUE(catalog.ok());
    const Release &release = catalog->apps.value(0).releases.value(0);
    ASSERT_NE(release.deltaFrom("1.0"), nullptr);
    EXPECT_EQ(*release.deltaFrom("1.0"), one);
    EXPECT_EQ(release.deltaFrom("1.0.0"), nullptr) << "exactly the installed version";
    EXPECT_EQ(release.deltaFrom("0.9"), nullptr);

    const auto again = Catalog::decode(catalog->encoded());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->apps.value(0).releases.value(0), release);
    // Without deltas the member is not written at all.
    Release plain = release;
    plain.deltas.clear();
    EXPECT_FALSE(plain.toJson().contains("deltas"));
}

TEST(ReleaseDeltas, ResolveAgainstTheCatalogsAddressAsTheReleaseFileDoes)
{
    const QUrl base("https://quorel.example/kestu/katalog.json");
    EXPECT_EQ(Release::resolve(one.file, base).value(), QUrl("https://quorel.example/kestu/downloads/a-1.0-til-2.0.delta"));
    EXPECT_FALSE(Release::resolve("http://quorel.example/x.delta", base).ok());
    EXPECT_FALSE(Release::resolve("file:///etc/passwd", base).ok());
}

} // namespace
