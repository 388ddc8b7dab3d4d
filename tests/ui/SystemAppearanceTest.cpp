// What the desktop decides about the window's looks, served by a stand-in settings
// portal on a private session bus: the colour scheme, high contrast, reduced motion and
// the text size, each applied to live items and changed while they are shown.
#include "DesktopPreferences.h"
#include "QmlWindow.h"
#include "ui/SystemAppearance.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QTest>

#include <cmath>

using namespace kestu;
using namespace kestu::test;

namespace {

// The application palette and font for one test, put back afterwards.
class ApplicationLooks {
public:
    ApplicationLooks() : m_palette(QGuiApplication::palette()), m_font(QGuiApplication::font()) {}
    ~ApplicationLooks()
    {
        QGuiApplication::setPalette(m_palette);
        QGuiApplication::setFont(m_font);
    }
    static void setDarkPalette(bool dark)
    {
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor("#303030") : QColor("#efefef"));
        QGuiApplication::setPalette(palette);
    }
    static void setFontPoints(qreal points)
    {
        QFont font = QGuiApplication::font();
        font.setPointSizeF(points);
        QGuiApplication::setFont(font);
    }

private:
    QPalette m_palette;
    QFont m_font;
};

QColor schemeColourAt(const QImage &image, QPoint point)
{
    return image.pixelColor(point * image.devicePixelRatio());
}

// ---- Colour scheme ----

// The portal's colour scheme decides over the palette's guess; "no preference" leaves
// it to the palette, and the appearance setting's "Mørkt" and "Lyst" still win.
TEST(DesktopScheme, ThePortalsSchemeDecidesAndChangesLive)
{
    ApplicationLooks looks;
    ApplicationLooks::setDarkPalette(false);
    DesktopPreferences desktop;
    ASSERT_NO_FATAL_FAILURE(desktop.serve({{DesktopPreferences::appearance, "color-scheme", 1u}}));
    QmlWindow view("Window { width: 60; height: 60; color: Colors.window\n"
                   "  Rectangle { x: 20; y: 20; width: 20; height: 20; color: Colors.ink } }");
    EXPECT_TRUE(view.evaluate("Colors.dark").toBool());
    EXPECT_EQ(schemeColourAt(view.grab(), {5, 5}), QColor("#222222"));
    EXPECT_EQ(schemeColourAt(view.grab(), {30, 30}), QColor("#f2f2f2"));

    ASSERT_NO_FATAL_FAILURE(desktop.change(DesktopPreferences::appearance, "color-scheme", 2u));
    EXPECT_EQ(schemeColourAt(view.grab(), {5, 5}), QColor("#f5f5f5"));
    // A dark palette does not outvote the desktop's explicit "light".
    ApplicationLooks::setDarkPalette(true);
    EXPECT_FALSE(view.evaluate("Colors.dark").toBool());

    ASSERT_NO_FATAL_FAILURE(desktop.change(DesktopPreferences::appearance, "color-scheme", 0u));
    EXPECT_TRUE(view.evaluate("Colors.dark").toBool()) << "no preference: the palette decides";
    ApplicationLooks::setDarkPalette(false);
    EXPECT_FALSE(view.evaluate("Colors.dark").toBool());

    ASSERT_NO_FATAL_FAILURE(desktop.change(DesktopPreferences::appearance, "color-scheme", 1u));
    view.evaluate("Colors.appearance = 'light'");
    EXPECT_EQ(schemeColourAt(view.grab(), {5, 5}), QColor("#f5f5f5"));
    view.evaluate("Colors.appearance = 'system'");
    EXPECT_EQ(schemeColourAt(view.grab(), {5, 5}), QColor("#222222"));
}

// ---- High contrast ----

// WCAG 2 relative luminance and contrast ratio, of sRGB colours.
double luminance(const QColor &colour)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour with opacity as it shows over an opaque background.
QColor over(const QColor &colour, const QColor &background)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * a + background.redF() * (1 - a),
                            colour.greenF() * a + background.greenF() * (1 - a),
                            colour.blueF() * a + background.blueF() * (1 - a));
}

// What the palette draws on what: text and symbols on every plate, borders on every
// plate they frame, labels on their button fills, and the status badge's text on its
// tinted capsule (as StatusBadge draws it: a 14 % accent capsule on a card).
struct ColourPair {
    const char *foreground;
    const char *background;
};

const ColourPair paletteUses[] = {
    {"Colors.ink", "Colors.window"},        {"Colors.ink", "Colors.grid"},
    {"Colors.ink", "Colors.bar"},           {"Colors.ink", "Colors.panel"},
    {"Colors.ink", "Colors.card"},          {"Colors.ink", "Colors.chosen"},
    {"Colors.ink", "Colors.tipFill"},       {"Colors.secondary", "Colors.window"},
    {"Colors.secondary", "Colors.grid"},    {"Colors.secondary", "Colors.bar"},
    {"Colors.secondary", "Colors.panel"},   {"Colors.secondary", "Colors.card"},
    {"Colors.secondary", "Colors.chosen"},  {"Colors.accent", "Colors.card"},
    {"Colors.accent", "Colors.grid"},       {"Colors.accent", "Colors.bar"},
    {"Colors.accent", "Colors.faded(Colors.accent, 0.14)"},
    {"Colors.secondary", "Colors.faded(Colors.secondaryText, 0.10)"},
    {"Colors.failure", "Colors.card"},      {"Colors.failure", "Colors.bar"},
    {"Colors.failure", "Colors.panel"},     {"Colors.warning", "Colors.card"},
    {"Colors.warning", "Colors.panel"},     {"Colors.installed", "Colors.card"},
    {"Colors.secondaryText", "Colors.card"}, {"Colors.buttonText", "Colors.buttonFill"},
    {"Colors.accentText", "Colors.accent"},   {"Colors.accentText", "Colors.failure"},
    {"Colors.edge", "Colors.window"},       {"Colors.edge", "Colors.grid"},
    {"Colors.edge", "Colors.bar"},          {"Colors.edge", "Colors.panel"},
    {"Colors.edge", "Colors.card"},         {"Colors.tipEdge", "Colors.tipFill"},
    {"Colors.focusRing", "Colors.card"},    {"Colors.focusRing", "Colors.window"},
};

class HighContrast : public ::testing::TestWithParam<unsigned> {};

// With the desktop's high contrast every pair reaches 7:1 (WCAG AAA), in the scheme
// the portal names; the ordinary palette does not, so the test tells the two apart.
TEST_P(HighContrast, TextAndBordersStandAtLeastSevenToOne)
{
    DesktopPreferences desktop;
    ASSERT_NO_FATAL_FAILURE(desktop.serve(
        {{DesktopPreferences::appearance, "color-scheme", GetParam()}, {DesktopPreferences::appearance, "contrast", 1u}}));
    QmlWindow view("Window { width: 10; height: 10 }");
    ASSERT_TRUE(view.evaluate("Colors.highContrast").toBool());
    EXPECT_EQ(view.evaluate("Colors.dark").toBool(), GetParam() == 1u);
    // Backgrounds with opacity lie on a card.
    const QColor card = view.evaluate("Colors.card").value<QColor>();
    for (const ColourPair &pair : paletteUses) {
        const QColor background = over(view.evaluate(pair.background).value<QColor>(), card);
        const QColor foreground = over(view.evaluate(pair.foreground).value<QColor>(), background);
        EXPECT_GE(contrast(foreground, background), 7.0)
            << pair.foreground << " on " << pair.background << ": " << foreground.name().toStdString() << " on "
            << background.name().toStdString();
    }

    // The desktop turns high contrast off: the ordinary palette is back, and falls short.
    ASSERT_NO_FATAL_FAILURE(desktop.change(DesktopPreferences::appearance, "contrast", 0u));
    EXPECT_FALSE(view.evaluate("Colors.highContrast").toBool());
    const QColor secondary = view.evaluate("Colors.secondary").value<QColor>();
    EXPECT_LT(contrast(secondary, view.evaluate("Colors.grid").value<QColor>()), 7.0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, HighContrast, ::testing::Values(1u, 2u),
                         [](const auto &info) { return std::string(info.param == 1u ? "Dark" : "Light"); });

// ---- Reduced motion ----

// The busy spinner and the indeterminate progress line move, and stand still (the
// segment in the middle, the ring upright) while the desktop asks for reduced motion.
TEST(ReducedMotion, StillsTheSpinnerAndTheProgressLine)
{
    DesktopPreferences desktop;
    ASSERT_NO_FATAL_FAILURE(desktop.serve({}));
    QmlWindow view("Window { width: 220; height: 60\n"
                   "  Spinner { id: spinner; x: 10; y: 10 }\n"
                   "  ProgressLine { id: line; x: 10; y: 40; width: 200; determinate: false } }");
    auto *segment = view.window()->findChild<QQuickItem *>("segment");
    auto *ring = view.window()->findChild<QQuickItem *>("spinnerRing");
    ASSERT_TRUE(segment && ring);
    const auto moves = [&] {
        const qreal first = segment->x();
        return eventually([&] { return segment->x() != first; }, std::chrono::seconds(5));
    };
    EXPECT_TRUE(view.evaluate("spinner.turns").toBool());
    EXPECT_TRUE(moves());

    ASSERT_NO_FATAL_FAILURE(desktop.change(DesktopPreferences::appearance, "reduced-motion", 1u));
    EXPECT_FALSE(view.evaluate("spinner.turns").toBool());
    EXPECT_EQ(ring->rotation(), 0);
    EXPECT_EQ(segment->x(), (200 - segment->width()) / 2);
    const QImage still = view.grab();
    QTest::qWait(300);
    EXPECT_EQ(segment->x(), (200 - segment->width()) / 2);
    EXPECT_EQ(view.grab(), still);

    ASSERT_NO_FATAL_FAILURE(desktop.change(DesktopPreferences::appearance, "reduced-motion", 0u));
    EXPECT_TRUE(view.evaluate("spinner.turns").toBool());
    EXPECT_TRUE(moves());
    // GNOME's own switch says the same.
    ASSERT_NO_FATAL_FAILURE(desktop.change(DesktopPreferences::gnome, "enable-animations", false));
    EXPECT_FALSE(view.evaluate("spinner.turns").toBool());
}

// ---- Text size ----

struct ScaleCase {
    qreal points;
    qreal scaling;
    qreal scale;
};

class TextScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TextScale, GrowsWithTheDesktopsFontAndLargeText)
{
    EXPECT_DOUBLE_EQ(SystemAppearance::textScaleFor(GetParam().points, GetParam().scaling), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Table, TextScale,
                         ::testing::Values(ScaleCase{0, 1, 1},          // no font known
                                           ScaleCase{9, 1, 1},          // Qt's own default: not smaller
                                           ScaleCase{11, 1, 1},         // the usual size
                                           ScaleCase{13.75, 1, 1.25},   // a larger font
                                           ScaleCase{11, 1.25, 1.25},   // GNOME's large text
                                           ScaleCase{13.75, 1.5, 1.875},
                                           ScaleCase{22, 1.5, 2},       // at most twice
                                           ScaleCase{11, 0.8, 1}));     // never smaller

// The window's texts take the application font's size, and the portal's font and
// large-text factor where it gives them.
TEST(TextSize, FollowsTheApplicationFontAndThePortal)
{
    ApplicationLooks looks;
    ApplicationLooks::setFontPoints(9);
    QmlWindow view("Window { width: 200; height: 60\n"
                   "  Text { id: label; text: 'Kestu'; font.pixelSize: Fonts.px(13) }\n"
                   "  Text { id: small; text: 'Kestu'; font.pointSize: Fonts.pt(11.5 * 0.75) } }");
    EXPECT_EQ(view.evaluate("label.font.pixelSize").toInt(), 13);
    const qreal smallHeight = view.evaluate("small.implicitHeight").toReal();

    ApplicationLooks::setFontPoints(16.5);
    EXPECT_EQ(view.evaluate("label.font.pixelSize").toInt(), 20);
    EXPECT_GT(view.evaluate("small.implicitHeight").toReal(), smallHeight * 1.3);

    DesktopPreferences desktop;
    ASSERT_NO_FATAL_FAILURE(desktop.serve({{DesktopPreferences::gnome, "font-name", "Cantarell 11"}}));
    EXPECT_EQ(view.evaluate("label.font.pixelSize").toInt(), 13) << "the portal's font wins";
    ASSERT_NO_FATAL_FAILURE(desktop.change(DesktopPreferences::gnome, "text-scaling-factor", 1.25));
    EXPECT_EQ(view.evaluate("label.font.pixelSize").toInt(), 16);
}

} // namespace
