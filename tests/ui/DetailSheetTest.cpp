#include "DetailContent.h"
#include "Udgiver.h"
#include "ViewFixture.h"
#include "ui/TestEntries.h"

#include <QQuickItem>
#include <QTest>

using namespace kestu;
using namespace kestu::test;

namespace {

QStringList labels(const QList<DetailContent::Fact> &facts)
{
    QStringList list;
    for (const auto &fact : facts)
        list.append(fact.label);
    return list;
}

TEST(DetailFacts, NotInstalledWithoutReleaseShowsOnlyPublisherAndSupport)
{
    const AppEntry entry = vuzoEntry({});
    Catalog catalog;
    catalog.publisher.name = "Vezu Udgivelser";
    const auto facts = DetailContent::factsOf(entry, catalog);
    EXPECT_EQ(labels(facts), (QStringList{"Udgiver", "Support"}));
    EXPECT_EQ(facts[0].value, "Vezu Udgivelser");
    // The catalog names no address: the launcher's own.
    EXPECT_EQ(facts[1].value, Udgiver::supportAddress());
}

TEST(DetailFacts, WithoutACatalogThePublisherIsQuorelApps)
{
    const auto facts = DetailContent::factsOf(vuzoEntry({{"1.0"}}), std::nullopt);
    ASSERT_GE(facts.size(), 2);
    EXPECT_EQ(facts[facts.size() - 2].value, "QuorelApps");
    EXPECT_EQ(facts.last().value, Udgiver::supportAddress());
}

TEST(DetailFacts, AllSevenWithTheirValues)
{
    AppEntry entry = vuzoEntry({{"2.0", "13.0", "2026-01-05", 1500000}}, "1.5");
    entry.release->architectures = QStringList{"arm64", "x86_64"};
    Catalog catalog;
    catalog.publisher.name = "Vezu";
    catalog.publisher.email = "hjaelp@vezu.example";
    const auto facts = DetailContent::factsOf(entry, catalog);
    EXPECT_EQ(labels(facts),
              (QStringList{"På denne Mac", "Nyeste version", "Størrelse", "Kræver", "Til Mac med", "Udgiver", "Support"}));
    EXPECT_EQ(facts[0].value, "Version 1.5");
    EXPECT_EQ(facts[1].value, "2.0 · " + AppModel::dayString(entry.release->day()));
    EXPECT_EQ(facts[3].value, "macOS 13.0 eller nyere");
    EXPECT_EQ(facts[4].value, "Apple Silicon og Intel");
    EXPECT_EQ(facts[6].value, "hjaelp@vezu.example");
}

TEST(DetailFacts, ArchitectureNames)
{
    EXPECT_EQ(DetailContent::architecturesText({"x86_64"}), "Intel");
    EXPECT_EQ(DetailContent::architecturesText({"x86_64", "arm64"}), "Intel og Apple Silicon");
    EXPECT_EQ(DetailContent::architecturesText({"arm64", "ppc"}), "Apple Silicon og ppc");
}

TEST(DetailReleases, HighestFirstOnlyWithNotesBetaByFlagOrSuffix)
{
    CatalogApp app;
    auto release = [](const char *version, bool notes, std::optional<bool> prerelease = std::nullopt) {
        Release r;
        r.version = version;
        if (notes)
            r.notes = LocalizedText({{"da", QString("Om ") + version}});
        r.prerelease = prerelease;
        return r;
    };
    app.releases = {release("1.9", true), release("1.10", true), release("1.11", false),
                    release("2.0b1", true), release("1.12", true, true)};
    auto versions = [](const QList<Release> &releases) {
        QStringList list;
        for (const Release &r : releases)
            list.append(r.version);
        return list;
    };
    EXPECT_EQ(versions(DetailContent::releasesWithNotes(app, false)), (QStringList{"1.10", "1.9"}));
    EXPECT_EQ(versions(DetailContent::releasesWithNotes(app, true)), (QStringList{"2.0b1", "1.12", "1.10", "1.9"}));
}

class DetailSheetView : public ViewFixture {
protected:
    QmlWindow &sheet()
    {
        return show(detailSheet(), 1180, 780);
    }

    QStringList factLabels()
    {
        QStringList list;
        for (auto *fact : items("fact"))
            list.append(fact->property("label").toString());
        return list;
    }
};

TEST_F(DetailSheetView, OpensWithDetailAndEscapeCloses)
{
    QmlWindow &window = sheet();
    EXPECT_FALSE(window.evaluate("host.opened").toBool());
    model().setDetail("alfa");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.evaluate("host.opened").toBool(); }));
    EXPECT_EQ(window.evaluate("host.width").toInt(), 520);
    EXPECT_EQ(window.evaluate("host.height").toInt(), 600);
    EXPECT_EQ(item("detailName")->property("text").toString(), "alfa");
    EXPECT_TRUE(item("summary")->isVisible());
    EXPECT_EQ(factLabels(),
              (QStringList{"Nyeste version", "Størrelse", "Til Mac med", "Udgiver", "Support"}));
    EXPECT_FALSE(item("releaseNotes")->isVisible());

    QTest::keyClick(window.window(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model().detail().isEmpty(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.evaluate("host.opened").toBool(); }));
}

TEST_F(DetailSheetView, EmptySummaryIsLeftOutAndNotesListHighestFirst)
{
    QmlWindow &window = sheet();
    model().setDetail("beta");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.evaluate("host.opened").toBool(); }));
    EXPECT_FALSE(item("summary")->isVisible());
    EXPECT_EQ(window.evaluate("host.contentItem.item.content.facts.find(f => f.label === 'Til Mac med').value").toString(), "Intel");

    model().setDetail("delta");
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("detailName")->property("text") == "Delta"; }));
    EXPECT_TRUE(item("releaseNotes")->isVisible());
    EXPECT_EQ(window.evaluate("host.contentItem.item.content.releases.map(r => r.version).join(',')").toString(), "1.2,1.0");
    EXPECT_EQ(factLabels().first(), "På denne Mac");
    EXPECT_TRUE(factLabels().contains("Kræver"));
    EXPECT_EQ(window.evaluate("host.contentItem.item.content.facts.find(f => f.label === 'Udgiver').value").toString(),
              "Vezu Udgivelser");
}

TEST_F(DetailSheetView, LukClosesTheSheet)
{
    QmlWindow &window = sheet();
    model().setDetail("coma");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.evaluate("host.opened").toBool(); }));
    EXPECT_EQ(factLabels(), (QStringList{"Udgiver", "Support"}));
    auto *close = item("closeButton");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(window.window(), Qt::LeftButton, {},
                      close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
    EXPECT_TRUE(model().detail().isEmpty());
}

} // namespace
