#include "catalog/Catalog.h"
#include "catalog/Rollout.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

const QDateTime start(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

struct OfferCase {
    const char *name;
    std::optional<Rollout> rollout;
    double daysPassed; // since `start`
    double drawn;
    Rollout::Asker who;
    bool offered;
};

class RolloutOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(RolloutOffer, FollowsTheShareThatHasPassed)
{
    const OfferCase &c = GetParam();
    const QDateTime now = start.addMSecs(qint64(c.daysPassed * 24 * 3600 * 1000));
    EXPECT_EQ(offered(c.rollout, c.drawn, now, c.who), c.offered);
}

const Rollout tenDays{"2026-12-01T12:00:00Z", 10};
constexpr auto automatic = Rollout::Asker::automatic;
constexpr auto user = Rollout::Asker::user;

INSTANTIATE_TEST_SUITE_P(
    Table, RolloutOffer,
    ::testing::Values(
        OfferCase{"notPhased", std::nullopt, 0, 0.99, automatic, true},
        OfferCase{"shareBelowTheDraw", tenDays, 3, 0.5, automatic, false},
        OfferCase{"shareAboveTheDraw", tenDays, 6, 0.5, automatic, true},
        OfferCase{"shareEqualToTheDrawIsNotAbove", tenDays, 5, 0.5, automatic, false},
        OfferCase{"firstMomentOffersNobody", tenDays, 0, 0.0, automatic, false},
        OfferCase{"userSeesItAtOnce", tenDays, 0, 0.99, user, true},
        OfferCase{"pastThePeriodEveryone", tenDays, 10, 0.9999, automatic, true},
        OfferCase{"longPastThePeriod", tenDays, 400, 0.9999, automatic, true},
        OfferCase{"startInTheFutureIsNotPhased", tenDays, -1, 0.99, automatic, true},
        OfferCase{"zeroDaysIsNotPhased", Rollout{"2026-12-01T12:00:00Z", 0}, 0, 0.99, automatic, true},
        OfferCase{"negativeDaysIsNotPhased", Rollout{"2026-12-01T12:00:00Z", -5}, 1, 0.99, automatic, true},
        OfferCase{"overAYearIsNotPhased", Rollout{"2026-12-01T12:00:00Z", 366}, 1, 0.99, automatic, true},
        OfferCase{"aYearIsPhased", Rollout{"2026-12-01T12:00:00Z", 365}, 1, 0.99, automatic, false},
        OfferCase{"unreadableStartIsNotPhased", Rollout{"i går", 10}, 1, 0.99, automatic, true},
        OfferCase{"startWithAnOffset", Rollout{"2026-12-01T13:00:00+01:00", 10}, 6, 0.5, automatic, true}),
    [](const auto &info) { return std::string(info.param.name); });

QByteArray withRollout(const QByteArray &rollout)
{
    return R"({"format":1,"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",)"
           R"("releases":[{"version":"2.0","file":"a.zip","size":1,"sha256":"00","rollout":)"
           + rollout + "}]}]}";
}

class RolloutRead : public ::testing::TestWithParam<std::tuple<const char *, QByteArray, std::optional<Rollout>>> {};

// A rollout is read leniently: what cannot be understood leaves the release for everyone,
// never the catalog unreadable.
TEST_P(RolloutRead, ReadsWhatItCanAndLeavesTheRestUnphased)
{
    const auto &[name, json, expected] = GetParam();
    const auto catalog = Catalog::decode(withRollout(json));
    ASSERT_TRUE(catalog.ok()) << catalog.error().text().toStdString();
    EXPECT_EQ(catalog->apps.value(0).releases.value(0).rollout, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RolloutRead,
    ::testing::Values(
        std::tuple{"both", QByteArray(R"({"start":"2026-12-01T12:00:00Z","days":7})"),
                   std::optional(Rollout{"2026-12-01T12:00:00Z", 7})},
        std::tuple{"unknownMembersBeside", QByteArray(R"({"x":[1],"start":"s","days":3e0})"),
                   std::optional(Rollout{"s", 3})},
        std::tuple{"daysMissing", QByteArray(R"({"start":"2026-12-01T12:00:00Z"})"), std::optional<Rollout>()},
        std::tuple{"daysAsText", QByteArray(R"({"start":"2026-12-01T12:00:00Z","days":"7"})"),
                   std::optional<Rollout>()},
        std::tuple{"startAsNumber", QByteArray(R"({"start":1,"days":7})"), std::optional<Rollout>()},
        std::tuple{"notAnObject", QByteArray(R"([7])"), std::optional<Rollout>()},
        std::tuple{"null", QByteArray("null"), std::optional<Rollout>()}),
    [](const auto &info) { return std::string(std::get<0>(info.param)); });

} // namespace
