// The style's pieces as live items in a window rendered offscreen: the palette's light
// and dark values, the buttons' opacities, fills and widths, the symbol button, the
// status badge and the app icon.
#include "ui/IconImageProvider.h"
#include "ui/IconStore.h"
#include "model/Language.h"
#include "QmlWindow.h"
#include "TestEntries.h"
#include "ui/Texts.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QQmlContext>
#include <QQmlProperty>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace kestu;
using namespace kestu::test;

namespace {

// The platform's scheme for one test: light or dark by the application palette.
class SystemScheme {
public:
    // Saves the application palette on construction and restores it on destruction, so a scheme
    // set in one test does not leak into the next; set is static so a test can switch scheme
    // midway.
    explicit SystemScheme(bool dark) : m_previous(QGuiApplication::palette()) { set(dark); }
    ~SystemScheme() { QGuiApplication::setPalette(m_previous); }
    static void set(bool dark)
    {
        QPalette palette;
        // Only the Window colour is set; the expectations below show Colors treating the dark
        // value as a dark system and the light one as light.
        palette.setColor(QPalette::Window, dark ? QColor("#303030") : QColor("#efefef"));
        QGuiApplication::setPalette(palette);
    }

private:
    QPalette m_previous;
};

// Grabs are in device pixels, so the logical point is scaled by the device pixel ratio: (30, 30)
// is read at (60, 60) on a ratio-2 screen.
QColor colourAt(const QImage &image, QPoint point)
{
    return image.pixelColor(point * image.devicePixelRatio());
}

// ---- Colours ----

struct SchemeCase {
    // appearance is the string written to Colors.appearance, systemDark the palette to use and
    // dark the expected result.
    const char *appearance;
    bool systemDark;
    bool dark;
};

class ColorsAppearance : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(ColorsAppearance, ChoosesTheDarkValuesOnlyForADarkAppearance)
{
    const SchemeCase &c = GetParam();
    const SystemScheme scheme(c.systemDark);
    QmlWindow view("Window { width: 100; height: 100 }");
    // The appearance is set on the shared Colors object; it is put back to 'system' at the end, as
    // the other tests that change it also do.
    view.evaluate(QStringLiteral("Colors.appearance = '%1'").arg(c.appearance));
    EXPECT_EQ(view.evaluate("Colors.dark").toBool(), c.dark);
    EXPECT_EQ(view.evaluate("Colors.window").value<QColor>(), QColor(c.dark ? "#222222" : "#f5f5f5"));
    EXPECT_EQ(view.evaluate("Colors.accent").value<QColor>(), QColor(c.dark ? "#4a90ff" : "#1a66d6"));
    EXPECT_EQ(view.evaluate("Colors.buttonText").value<QColor>(), QColor(c.dark ? "#1b1b1b" : "#ffffff"));
    view.evaluate("Colors.appearance = 'system'");
}

// Unknown strings like "anything" and the empty string follow the system scheme. An empty
// appearance is named "empty" in the test name, giving e.g. emptyOnLightSystem.
INSTANTIATE_TEST_SUITE_P(Table, ColorsAppearance,
                         ::testing::Values(SchemeCase{"system", false, false}, SchemeCase{"system", true, true},
                                           SchemeCase{"dark", false, true}, SchemeCase{"dark", true, true},
                                           SchemeCase{"light", true, false}, SchemeCase{"light", false, false},
                                           SchemeCase{"anything", true, true}, SchemeCase{"", false, false}),
                         [](const auto &info) {
                             return std::string(*info.param.appearance ? info.param.appearance : "empty")
                                    + (info.param.systemDark ? "OnDarkSystem" : "OnLightSystem");
                         });

TEST(ColorsLive, SystemAndSettingChangesRedrawWithoutRestart)
{
    const SystemScheme scheme(false);
    // The window is bound to Colors.window and the inner square to Colors.ink; (5, 5) samples the
    // window and (30, 30) lies inside the square spanning 20 to 40.
    QmlWindow view("Window { width: 60; height: 60; color: Colors.window\n"
                   "  Rectangle { x: 20; y: 20; width: 20; height: 20; color: Colors.ink } }");
    EXPECT_EQ(colourAt(view.grab(), {5, 5}), QColor("#f5f5f5"));
    EXPECT_EQ(colourAt(view.grab(), {30, 30}), QColor("#1a1a1a"));

    // The palette changes under a live view, so the next grab shows whether bindings redraw
    // without recreating it.
    SystemScheme::set(true);
    EXPECT_EQ(colourAt(view.grab(), {5, 5}), QColor("#222222"));
    EXPECT_EQ(colourAt(view.grab(), {30, 30}), QColor("#f2f2f2"));

    // An explicit light appearance overrides the dark system, and 'system' follows it again.
    view.evaluate("Colors.appearance = 'light'");
    EXPECT_EQ(colourAt(view.grab(), {5, 5}), QColor("#f5f5f5"));
    view.evaluate("Colors.appearance = 'system'");
    EXPECT_EQ(colourAt(view.grab(), {5, 5}), QColor("#222222"));
}

TEST(ColorsFixed, EdgeNavyAndFadedColours)
{
    const SystemScheme scheme(false);
    QmlWindow view("Window { width: 10; height: 10 }");
    const QColor edge = view.evaluate("Colors.edge").value<QColor>();
    // Only RGB is compared, since the edge colour's alpha of about 0.10 is checked separately.
    EXPECT_EQ(edge.rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(edge.alphaF(), 0.10, 0.005);
    const QColor navy = view.evaluate("Colors.navy").value<QColor>();
    EXPECT_NEAR(navy.redF(), 0.086, 0.002);
    EXPECT_NEAR(navy.greenF(), 0.141, 0.002);
    EXPECT_NEAR(navy.blueF(), 0.329, 0.002);
    // faded keeps the colour and sets its alpha to the given factor.
    EXPECT_NEAR(view.evaluate("Colors.faded(Colors.accent, 0.14)").value<QColor>().alphaF(), 0.14, 0.005);
}

// ---- Buttons ----

const QByteArray buttons = R"(
Window {
    width: 400; height: 300
    Column {
        width: 400
        spacing: 10
        PrimaryButtonStyle { objectName: "primary"; text: "Installér"; buttonHeight: 34; width: 200 }
        PrimaryButtonStyle { objectName: "primaryOff"; text: "Installér"; enabled: false; width: 200 }
        AccentButtonStyle { objectName: "accent"; text: "Opdater"; buttonHeight: 28; width: 200 }
        QuietButtonStyle { objectName: "quiet"; text: "Åbn"; buttonHeight: 26; width: 200 }
        QuietButtonStyle { objectName: "quietOff"; text: "Åbn"; enabled: false; width: 200 }
        RowLayout {
            width: 400
            QuietButtonStyle { objectName: "natural"; text: "Prøv igen" }
        }
        RowLayout {
            width: 400
            QuietButtonStyle { objectName: "filling"; text: "Kommer snart"; fills: true }
        }
        RowLayout {
            width: 400
            PrimaryButtonStyle { objectName: "wide"; text: "Installér" }
        }
    }
}
)";

// Each test gets a fresh window of the button QML above.
class Buttons : public ::testing::Test {
protected:
    void press(QQuickItem *item) { QTest::mousePress(view.window(), Qt::LeftButton, {}, centre(item)); }
    void release(QQuickItem *item) { QTest::mouseRelease(view.window(), Qt::LeftButton, {}, centre(item)); }
    static QPoint centre(QQuickItem *item)
    {
        // Press and release land at the item's centre, mapped into scene coordinates.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    static double opacity(QQuickItem *item) { return item->opacity(); }
    static QColor fill(QQuickItem *item)
    {
        // The fill is the color of the control's background item.
        return item->property("background").value<QQuickItem *>()->property("color").value<QColor>();
    }

    QmlWindow view{buttons};
};

TEST_F(Buttons, PrimaryAndAccentDimWhilePressedAndMoreWhenDisabled)
{
    for (const char *name : {"primary", "accent"}) {
        QQuickItem *button = view.item(name);
        // Opacity drops to 0.8 only while pressed and returns to 1.0 on release.
        EXPECT_DOUBLE_EQ(opacity(button), 1.0) << name;
        press(button);
        EXPECT_DOUBLE_EQ(opacity(button), 0.8) << name;
        release(button);
        EXPECT_DOUBLE_EQ(opacity(button), 1.0) << name;
    }
    QQuickItem *off = view.item("primaryOff");
    // A disabled button stays at 0.35 even when pressed; release ends the mouse sequence.
    EXPECT_DOUBLE_EQ(opacity(off), 0.35);
    press(off);
    EXPECT_DOUBLE_EQ(opacity(off), 0.35);
    release(off);
}

TEST_F(Buttons, QuietShowsPressingInItsFillAndIsFortyPercentWhenDisabled)
{
    QQuickItem *quiet = view.item("quiet");
    EXPECT_DOUBLE_EQ(opacity(quiet), 1.0);
    // A quiet button shows pressing through its fill, whose alpha doubles from 0.07 to 0.14, while
    // opacity stays 1.0.
    EXPECT_NEAR(fill(quiet).alphaF(), 0.07, 0.005);
    press(quiet);
    EXPECT_DOUBLE_EQ(opacity(quiet), 1.0);
    EXPECT_NEAR(fill(quiet).alphaF(), 0.14, 0.005);
    release(quiet);
    EXPECT_DOUBLE_EQ(opacity(view.item("quietOff")), 0.4);
}

TEST_F(Buttons, HeightIsExactlyTheGivenOne)
{
    EXPECT_DOUBLE_EQ(view.item("primary")->height(), 34);
    EXPECT_DOUBLE_EQ(view.item("accent")->height(), 28);
    EXPECT_DOUBLE_EQ(view.item("quiet")->height(), 26);
}

TEST_F(Buttons, QuietKeepsItsNaturalWidthUnlessItFills)
{
    QQuickItem *natural = view.item("natural");
    // In a RowLayout a quiet button keeps its implicit width unless fills is true; primary styles
    // stretch to the 400 offered.
    EXPECT_DOUBLE_EQ(natural->width(), natural->implicitWidth());
    EXPECT_LT(natural->width(), 150);
    EXPECT_DOUBLE_EQ(view.item("filling")->width(), 400);
    EXPECT_DOUBLE_EQ(view.item("wide")->width(), 400); // the filled styles take what is offered
    // padding 14 around the label
    EXPECT_DOUBLE_EQ(natural->property("leftPadding").toDouble(), 14);
    EXPECT_DOUBLE_EQ(view.item("primary")->property("leftPadding").toDouble(), 16);
}

TEST_F(Buttons, LabelColoursFollowTheStyle)
{
    const SystemScheme scheme(false);
    view.evaluate("Colors.appearance = 'light'");
    const auto label = [&](const char *name) {
        return view.item(name)->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>();
    };
    EXPECT_EQ(label("primary"), QColor("#ffffff"));
    EXPECT_EQ(fill(view.item("primary")), QColor("#2b2b2b"));
    EXPECT_EQ(label("accent"), QColor(Qt::white));
    EXPECT_EQ(fill(view.item("accent")), QColor("#1a66d6"));
    EXPECT_EQ(label("quiet"), QColor("#1a1a1a"));
    view.evaluate("Colors.appearance = 'dark'");
    // In dark appearance the primary button inverts, dark label on white fill.
    EXPECT_EQ(label("primary"), QColor("#1b1b1b"));
    EXPECT_EQ(fill(view.item("primary")), QColor("#ffffff"));
    view.evaluate("Colors.appearance = 'system'");
}

// ---- Symbol button ----

TEST(SymbolButtonTest, LightsUpUnderThePointerAndCarriesItsHelp)
{
    QmlWindow view(R"(
Window {
    width: 120; height: 60
    property int clicks: 0
    SymbolButton { id: refresh; objectName: "refresh"; x: 20; y: 15; symbol: "arrow.clockwise"; help: "Søg efter opdateringer"; onClicked: clicks++ }
})");
    QQuickItem *button = view.item("refresh");
    // The button is 30 wide at x 20, so (35, 30) lies over it and (110, 55) outside.
    EXPECT_DOUBLE_EQ(button->width(), 30);
    EXPECT_EQ(view.evaluate("refresh.Accessible.name").toString(), "Søg efter opdateringer");
    const auto background = [&] {
        return button->property("background").value<QQuickItem *>()->property("color").value<QColor>();
    };
    EXPECT_EQ(background().alpha(), 0);
    EXPECT_FALSE(button->property("hovering").toBool());

    QTest::mouseMove(view.window(), QPoint(35, 30));
    // Hovering is polled rather than read at once after the move.
    ASSERT_TRUE(eventually([&] { return button->property("hovering").toBool(); }));
    EXPECT_NEAR(background().alphaF(), 0.10, 0.005);
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, QPoint(35, 30));
    EXPECT_EQ(view.evaluate("clicks").toInt(), 1);

    QTest::mouseMove(view.window(), QPoint(110, 55));
    ASSERT_TRUE(eventually([&] { return !button->property("hovering").toBool(); }));
    EXPECT_EQ(background().alpha(), 0);
}

// ---- Status badge ----

struct BadgeCase {
    const char *name;
    AppEntry entry;
    const char *title;
    // dotColour is evaluated as a QML expression in the view, so it tracks the current Colors
    // values.
    const char *dotColour; // a Colors expression
    double capsuleOpacity;
    const char *textColour;
};

class StatusBadgeTest : public ::testing::TestWithParam<BadgeCase> {
protected:
    // Danish is applied once for the suite so the titles match the expected texts.
    static void SetUpTestSuite() { Language::apply({QStringLiteral("da")}); }
};

TEST_P(StatusBadgeTest, DotCapsuleAndTextByStatus)
{
    const BadgeCase &c = GetParam();
    QmlWindow view("Window { width: 300; height: 60\n StatusBadge { id: badge; objectName: \"badge\"; x: 10; y: 10 } }");
    QQuickItem *badge = view.item("badge");
    QQmlProperty::write(badge, "entry", QVariant::fromValue(c.entry));

    EXPECT_DOUBLE_EQ(badge->height(), 22);
    EXPECT_EQ(view.item("title")->property("text").toString(), QString::fromUtf8(c.title));
    const QColor dot = view.item("dot")->property("color").value<QColor>();
    EXPECT_EQ(dot, view.evaluate(c.dotColour).value<QColor>());
    const QColor capsule = badge->property("color").value<QColor>();
    EXPECT_EQ(capsule.rgb(), dot.rgb());
    // The capsule uses the dot's RGB with alpha scaled by the factor: an accent dot at alpha 1.0
    // gives 0.14 for an available update.
    EXPECT_NEAR(capsule.alphaF(), dot.alphaF() * c.capsuleOpacity, 0.005);
    EXPECT_EQ(view.item("title")->property("color").value<QColor>(), view.evaluate(c.textColour).value<QColor>());
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusBadgeTest,
    ::testing::Values(
        BadgeCase{"available", vuzoEntry({{"1.0"}}), "Kan installeres", "Colors.secondaryText", 0.10,
                  "Colors.secondary"},
        BadgeCase{"comingSoon", vuzoEntry({}), "Kommer snart", "Colors.faded(Colors.secondaryText, 0.6)", 0.10,
                  "Colors.secondary"},
        BadgeCase{"upToDate", vuzoEntry({{"1.0"}}, "1.0"), "Installeret · nyeste version", "Colors.installed", 0.10,
                  "Colors.secondary"},
        BadgeCase{"updateAvailable", vuzoEntry({{"1.1"}}, "1.0"), "Opdatering klar", "Colors.accent", 0.14,
                  "Colors.accent"},
        BadgeCase{"needsNewerSystem", vuzoEntry({{"2.0", "15"}}), "Kræver Linux 15", "Colors.warning", 0.10,
                  "Colors.secondary"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextsForViews, AValueWithoutAnEntryGivesEmptyTexts)
{
    Texts texts;
    // A value that holds no entry gives empty texts; versionLine shows installed then available,
    // "1.0 → 1.1".
    EXPECT_EQ(texts.statusTitle(QVariant()), "");
    EXPECT_EQ(texts.statusCase(QVariant("vuzo")), "");
    EXPECT_EQ(texts.versionLine(QVariant::fromValue(vuzoEntry({{"1.1"}}, "1.0"))), "1.0 → 1.1");
}

// ---- App icon ----

TEST(AppIconTest, PlaceholderWithTheLetterUntilThereIsAPicture)
{
    QTemporaryDir cache;
    IconStore store(cache.path());
    QQmlEngine engine;
    // The engine takes ownership of the image provider, and the view is built on that engine so
    // the provider and iconStore are visible to it.
    engine.addImageProvider(IconStore::providerName, new IconImageProvider(store));
    engine.rootContext()->setContextProperty("iconStore", &store);
    QmlWindow view(R"(
Window {
    width: 100; height: 100
    AppIcon { objectName: "icon"; x: 10; y: 10; store: iconStore; appId: "vuzo"; name: "Kestu Vuzo"; size: 64 }
})",
                   &engine);
    QQuickItem *icon = view.item("icon");
    // Made only while it shows: the picture takes it away.
    QPointer<QQuickItem> placeholder = view.item("placeholder");
    EXPECT_DOUBLE_EQ(icon->width(), 64);
    EXPECT_TRUE(placeholder->isVisible());
    // The radius is 64 × 0.225 = 14.4 and the letter's pixel size qRound(64 × 0.42) =
    // qRound(26.88) = 27.
    EXPECT_DOUBLE_EQ(placeholder->property("radius").toDouble(), 64 * 0.225);
    QQuickItem *letter = view.item("letter");
    EXPECT_EQ(letter->property("text").toString(), "V");
    EXPECT_EQ(letter->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(letter->property("font").value<QFont>().pixelSize(), qRound(64 * 0.42));
    EXPECT_EQ(letter->property("font").value<QFont>().family(), "Quicksand");
    // The gradient's top is navy.
    const QColor top = colourAt(view.grab(), {42, 14});
    EXPECT_NEAR(top.redF(), 0.086, 0.02);
    EXPECT_NEAR(top.blueF(), 0.329, 0.03);

    // A picture arrives (from a file address here): it replaces the placeholder, stretched.
    QImage picture(16, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    picture.save(cache.filePath("red.png"));
    Catalog catalog;
    CatalogApp app;
    app.id = "vuzo";
    app.name = "Kestu Vuzo";
    app.icon = QUrl::fromLocalFile(cache.filePath("red.png")).toString();
    catalog.apps.append(app);
    // The catalog lists the icon as a local file address, and pending() reaching 0 shows loading
    // has ended.
    store.load(catalog, QUrl("https://127.0.0.1/katalog.json"), {});
    ASSERT_TRUE(eventually([&] { return store.pending() == 0; }));
    ASSERT_TRUE(store.image("vuzo"));
    ASSERT_TRUE(eventually([&] { return !placeholder || !placeholder->isVisible(); }));
    // (12, 70) and (72, 72) lie near opposite corners of the 64-square icon, so red at both shows
    // the 16×8 picture fills the whole square.
    ASSERT_TRUE(eventually([&] { return colourAt(view.grab(), {12, 70}) == QColor(Qt::red); }));
    EXPECT_EQ(colourAt(view.grab(), {72, 72}), QColor(Qt::red));
}

} // namespace
