/*
 * Tests what the detail sheet says about an app and how it opens and closes. The `DetailContent`
 * functions are called directly: `factsOf` builds the labelled facts from an entry and an optional
 * catalog, `architecturesText` names architectures, `releasesWithNotes` lists releases that have
 * notes, and `systemNote` marks releases that need a newer system. The fixture tests then show the
 * sheet at 1180 × 780 and set the model's detail, which opens it. They wait for `host.opened`,
 * read facts and releases through `host.contentItem.item.content`, and close the sheet with Escape
 * or the close button, each of which clears the detail. Labels and texts are expected in Danish.
 */
#include "ui/DetailContent.h"
#include "ui/EntryText.h"
#include "model/Udgiver.h"
#include "ViewFixture.h"
#include "ui/TestEntries.h"

#include <QQuickItem>
#include <QTest>

#include <algorithm>

using namespace kestu;
using namespace kestu::test;

namespace {

// The facts' labels in order, so that the whole set and its sequence can be compared at once.
QStringList labels(const QList<DetailContent::Fact> &facts)
{
    QStringList list;
    for (const auto &fact : facts)
        list.append(fact.label);
    return list;
}

// With no release and nothing installed, only the publisher and support facts remain. A catalog
// publisher with no email gives the launcher's own support address.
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
    // With no catalog the publisher is "QuorelApps". It is checked second from last because
    // release facts come before it.
    const auto facts = DetailContent::factsOf(vuzoEntry({{"1.0"}}), std::nullopt);
    ASSERT_GE(facts.size(), 2);
    EXPECT_EQ(facts[facts.size() - 2].value, "QuorelApps");
    EXPECT_EQ(facts.last().value, Udgiver::supportAddress());
}

// All seven facts appear in a fixed order. The architectures keep their listed order (arm64,
// x86_64 gives "Apple Silicon og Intel"), and support uses the catalog's email. The size and
// publisher values are not checked here.
TEST(DetailFacts, AllSevenWithTheirValues)
{
    AppEntry entry = vuzoEntry({{"2.0", "13.0", "2026-01-05", 1500000}}, "1.5");
    entry.release->architectures = QStringList{"arm64", "x86_64"};
    Catalog catalog;
    catalog.publisher.name = "Vezu";
    catalog.publisher.email = "hjaelp@vezu.example";
    const auto facts = DetailContent::factsOf(entry, catalog);
    EXPECT_EQ(labels(facts),
              (QStringList{"På denne computer", "Nyeste version", "Størrelse", "Kræver", "Til computere med", "Udgiver", "Support"}));
    EXPECT_EQ(facts[0].value, "Version 1.5");
    EXPECT_EQ(facts[1].value, "2.0 · " + AppModel::dayString(entry.release->day()));
    EXPECT_EQ(facts[3].value, "Linux 13.0 eller nyere");
    EXPECT_EQ(facts[4].value, "Apple Silicon og Intel");
    EXPECT_EQ(facts[6].value, "hjaelp@vezu.example");
}

TEST(DetailFacts, AnUpdateByPatchSaysWhatItFetches)
{
    struct Case {
        const char *name;
        std::optional<QString> installed;
        QString deltaFrom;
        bool shown;
    };
    // The "Opdatering" fact appears only when the patch starts from the installed version and that
    // version is older than the release. Installed 1.4 with a patch from 1.5, nothing installed,
    // or 2.0 already installed all give no fact.
    const QList<Case> cases{
        {"from the installed version", "1.5", "1.5", true},
        {"from another version", "1.4", "1.5", false},
        {"not installed", std::nullopt, "1.5", false},
        {"up to date", "2.0", "2.0", false},
    };
    for (const Case &c : cases) {
        AppEntry entry = vuzoEntry({{"2.0", std::nullopt, "2026-01-05", 1500000}}, c.installed);
        // One patch from `deltaFrom` to 2.0, 1788 bytes long, whose size appears in the fact's
        // text.
        entry.release->deltas = {ReleaseDelta{c.deltaFrom, "downloads/vuzo-" + c.deltaFrom + "-til-2.0.delta", 1788,
                                              QString(64, u'a')}};
        const auto facts = DetailContent::factsOf(entry, std::nullopt);
        const auto found = std::find_if(facts.begin(), facts.end(), [](const auto &f) { return f.label == "Opdatering"; });
        EXPECT_EQ(found != facts.end(), c.shown) << c.name;
        if (found != facts.end()) {
            EXPECT_EQ(found->value, EntryText::sizeText(1788) + " som rettelse fra version 1.5") << c.name;
        }
    }
}

TEST(DetailFacts, ArchitectureNames)
{
    // Known names are translated, and an unknown one such as "ppc" is kept as it is. The input
    // order is kept, and the names are joined with "og".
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
    // 1.11 has no notes and is never listed. 2.0b1 is a beta by its suffix, and 1.12 by its flag.
    // Without betas the result is 1.10 then 1.9, which shows versions are compared as numbers, not
    // as text. With betas all four are listed, highest first.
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

TEST(DetailReleases, MarkedWhenTheyNeedANewerSystem)
{
    struct Case {
        std::optional<QString> minimum;
        QString note;
    };
    // The running system is 14.6. A missing minimum, 13.0, or exactly 14.6 gives no note; 14.6.1
    // and 15 are higher and are named in the note.
    const QList<Case> cases{
        {std::nullopt, ""},
        {"13.0", ""},
        {"14.6", ""},
        {"14.6.1", "kræver et nyere system · Linux 14.6.1"},
        {"15", "kræver et nyere system · Linux 15"},
    };
    for (const Case &c : cases) {
        Release release;
        release.version = "2.1";
        release.minimumSystem = c.minimum;
        EXPECT_EQ(DetailContent::systemNote(release, AppVersion("14.6")), c.note) << c.minimum.value_or("none").toStdString();
    }
}

class DetailSheetView : public ViewFixture {
protected:
    QmlWindow &sheet()
    {
        // Every sheet test uses a 1180 × 780 window.
        return show(detailSheet(), 1180, 780);
    }

    QStringList factLabels()
    {
        QStringList list;
        // Labels of the shown "fact" items, in the order the items are found.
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
    // The sheet may not open at once, so the test waits for it before reading its size and
    // content.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.evaluate("host.opened").toBool(); }));
    EXPECT_EQ(window.evaluate("host.width").toInt(), 520);
    EXPECT_EQ(window.evaluate("host.height").toInt(), 600);
    EXPECT_EQ(item("detailName")->property("text").toString(), "alfa");
    EXPECT_TRUE(item("summary")->isVisible());
    // alfa is not installed and names no minimum system, so "På denne computer" and "Kræver" are
    // not among its facts.
    EXPECT_EQ(factLabels(),
              (QStringList{"Nyeste version", "Størrelse", "Til computere med", "Udgiver", "Support"}));
    EXPECT_FALSE(item("releaseNotes")->isVisible());

    // Escape must clear the model's detail first, and the sheet then closes.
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
    EXPECT_EQ(window.evaluate("host.contentItem.item.content.facts.find(f => f.label === 'Til computere med').value").toString(), "Intel");

    // delta is installed and has release notes, so its facts start with "På denne computer" and
    // its releases are listed highest first.
    model().setDetail("delta");
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("detailName")->property("text") == "Delta"; }));
    EXPECT_TRUE(item("releaseNotes")->isVisible());
    EXPECT_EQ(window.evaluate("host.contentItem.item.content.releases.map(r => r.version).join(',')").toString(), "1.2,1.0");
    EXPECT_EQ(factLabels().first(), "På denne computer");
    EXPECT_TRUE(factLabels().contains("Kræver"));
    EXPECT_EQ(window.evaluate("host.contentItem.item.content.facts.find(f => f.label === 'Udgiver').value").toString(),
              "Vezu Udgivelser");
}

TEST_F(DetailSheetView, LukClosesTheSheet)
{
    QmlWindow &window = sheet();
    model().setDetail("coma");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.evaluate("host.opened").toBool(); }));
    // coma has no release, so it shows only the publisher and support facts.
    EXPECT_EQ(factLabels(), (QStringList{"Udgiver", "Support"}));
    auto *close = item("closeButton");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(window.window(), Qt::LeftButton, {},
                      close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
    // The close button clears the detail at once; the test does not wait for it.
    EXPECT_TRUE(model().detail().isEmpty());
}

// Installed and up to date for this system, while a newer release needs a newer one:
// the status stays, and the release notes say why that release is not offered.
TEST_F(DetailSheetView, ReleaseForANewerSystemIsMarkedInTheNotes)
{
    // Copies delta's last release as 2.1 needing system 999.0, adds notes, and puts the changed
    // catalog in place before the sheet is shown.
    Catalog changed = *model().catalog();
    auto delta = std::find_if(changed.apps.begin(), changed.apps.end(), [](const CatalogApp &a) { return a.id == "delta"; });
    ASSERT_NE(delta, changed.apps.end());
    Release newer = delta->releases.last();
    newer.version = "2.1";
    newer.minimumSystem = "999.0";
    newer.notes = LocalizedText({{"da", "Til de nyeste systemer."}});
    delta->releases.append(newer);
    model().setCatalog(changed);

    QmlWindow &window = sheet();
    model().setDetail("delta");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.evaluate("host.opened").toBool(); }));
    EXPECT_EQ(window.evaluate("host.contentItem.item.content.releases.map(r => r.version).join(',')").toString(),
              "2.1,1.2,1.0");
    auto note = [&](const char *version) {
        // Release rows are named `release-<version>`. The `needsSystem` note under each row shows
        // only for a release the system cannot run.
        auto *row = item(QString("release-") + version);
        return row ? findUnder(row, "needsSystem") : nullptr;
    };
    ASSERT_NE(note("2.1"), nullptr);
    EXPECT_TRUE(note("2.1")->isVisible());
    EXPECT_EQ(note("2.1")->property("text").toString(), "kræver et nyere system · Linux 999.0");
    for (const char *runs : {"1.2", "1.0"}) {
        ASSERT_NE(note(runs), nullptr);
        EXPECT_FALSE(note(runs)->isVisible()) << runs;
    }
}

TEST_F(DetailSheetView, FooterActionsAre240Wide)
{
    QmlWindow &window = sheet();
    for (const char *id : {"alfa", "delta", "coma"}) {
        model().setDetail(id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.evaluate("host.opened").toBool(); }));
        // Waits until the sheet shows the new entry; the name is compared in lower case because
        // the displayed name may differ in case from the id.
        ASSERT_TRUE(QTest::qWaitFor([&] { return item("detailName")->property("text").toString().toLower() == id; }));
        auto *actions = item("footerActions");
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->width(), 240) << id;
        // At the trailing edge of the footer, 22 in from the sheet's side.
        auto *close = item("closeButton");
        // The right edge of the actions, mapped into the close button's parent, must meet that
        // parent's right edge within 0.5.
        EXPECT_NEAR(actions->mapToItem(close->parentItem(), QPointF(actions->width(), 0)).x(),
                    close->parentItem()->width(), 0.5) << id;
    }
}

} // namespace
