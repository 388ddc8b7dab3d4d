// The table, the sheets and the About panel rendered dark and light into PNGs under the
// build folder, for looking at, and as the desktop's portal decides (high contrast,
// large text); the test checks that each picture has its size and is
// not one flat colour.
#include "model/Language.h"
#include "DesktopPreferences.h"
#include "ui/AppTableOrder.h"
#include "ViewFixture.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTest>

using namespace kestu;
using namespace kestu::test;

namespace {

class WindowPictures : public ViewFixture, public ::testing::WithParamInterface<const char *> {
protected:
    QString save(const QImage &image, const QString &name)
    {
        const QString folder = QStringLiteral(KESTU_PICTURES);
        QDir().mkpath(folder);
        const QString path = folder + "/" + name + "-" + GetParam() + ".png";
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }

    void expectDrawn(const QImage &image)
    {
        ASSERT_FALSE(image.isNull());
        const QRgb corner = image.pixel(image.width() / 2, image.height() / 2);
        int differing = 0;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                differing += image.pixel(x, y) != corner ? 1 : 0;
        EXPECT_GT(differing, 50);
    }

    // The table, the detail and settings sheets (and the settings scrolled to their
    // end) and the About panel.
    void tableSheetsAndAbout()
    {
        {
            QmlWindow &window = show("AppTable { anchors.fill: parent; model: testModel; icons: testIcons }\n"
                                     "Component.onCompleted: " + appearance(), 1180, 560);
            QTest::qWait(50);
            const QImage image = window.grab();
            expectDrawn(image);
            save(image, "table");
            // Every shown column's title ends before the next column starts, whatever the
            // text size.
            for (int column = 0; column < 6; ++column) {
                auto *cell = item("header" + QString::number(column));
                ASSERT_NE(cell, nullptr);
                if (cell->isVisible()) {
                    EXPECT_LE(findUnder(cell, "headerTitle")->implicitWidth(), cell->width() + AppTableOrder::spacing)
                        << "column " << column;
                }
            }
        }
        {
            model().setDetail("delta");
            QmlWindow &window = show(detailSheet() + "\n"
                                     "Component.onCompleted: " + appearance(), 760, 680);
            QTest::qWait(300);
            const QImage image = window.grab();
            expectDrawn(image);
            save(image, "detail");
            model().setDetail("");
        }
        {
            model().setShowsSettings(true);
            QmlWindow &window = show(settingsSheet() + "\n"
                                     "Component.onCompleted: " + appearance(), 700, 760);
            QTest::qWait(300);
            const QImage image = window.grab();
            expectDrawn(image);
            save(image, "settings");
            // And scrolled to its end: the publisher row and the appearance.
            auto *scroll = item("settingsScroll");
            ASSERT_NE(scroll, nullptr);
            auto *flick = scroll->property("contentItem").value<QQuickItem *>();
            ASSERT_NE(flick, nullptr);
            flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
            QTest::qWait(100);
            save(window.grab(), "settings-end");
            model().setShowsSettings(false);
        }
        {
            QQmlComponent component(m_engine.get(), QUrl("qrc:/qt/qml/Kestu/Ui/AboutWindow.qml"));
            std::unique_ptr<QQuickWindow> about(qobject_cast<QQuickWindow *>(component.create()));
            ASSERT_NE(about, nullptr) << component.errorString().toStdString();
            about->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(about.get()));
            QTest::qWait(50);
            const QImage image = about->grabWindow();
            expectDrawn(image);
            save(image, "about");
        }
    }

    // The main window at its narrowest in `language`, with every sort order: the filter
    // bar's tabs, sort menu and search field keep their sizes and do not overlap. The
    // picture is taken with the longest sort title.
    void minimumWindow(const QString &language, const QString &picture)
    {
        Language::apply({language});
        QmlWindow &window = show("RootView { id: root; anchors.fill: parent; model: testModel; "
                                 "settings: testSettings; icons: testIcons }\n"
                                 "Component.onCompleted: " + appearance(), 1180, 560);
        const int minimum = window.evaluate("root.minimumWidth").toInt();
        EXPECT_GE(minimum, 860);
        window.window()->resize(minimum, 560);
        QTest::qWait(50);
        ASSERT_EQ(window.window()->width(), minimum);
        auto *bar = item("filterBar");
        auto *tabs = item("filterTabs");
        auto *sort = item("sortMenu");
        auto *search = item("searchBox");
        ASSERT_TRUE(bar && tabs && sort && search);
        const auto left = [&](QQuickItem *piece) { return piece->mapToItem(bar, QPointF(0, 0)).x(); };
        int longest = 0;
        qreal widest = 0;
        for (int order = 0; order < 4; ++order) {
            settings().setSort(SortOrder(order));
            QCoreApplication::processEvents();
            const std::string where = language.toStdString() + " order " + std::to_string(order);
            EXPECT_GE(tabs->width(), tabs->implicitWidth()) << where;
            EXPECT_GE(sort->width(), sort->implicitWidth()) << where;
            EXPECT_EQ(search->width(), 220) << where;
            EXPECT_GE(left(sort), left(tabs) + tabs->width() + 12) << where;
            EXPECT_GE(left(search), left(sort) + sort->width() + 12) << where;
            EXPECT_LE(left(search) + search->width(), bar->width() - 20 + 0.5) << where;
            if (sort->implicitWidth() > widest) {
                widest = sort->implicitWidth();
                longest = order;
            }
        }
        settings().setSort(SortOrder(longest));
        QTest::qWait(50);
        const QImage image = window.grab();
        expectDrawn(image);
        save(image, picture);
        settings().setSort(SortOrder::family);
    }

    // The appearance setting: the parameter, or "system" where the desktop decides.
    QByteArray appearance() const
    {
        return QByteArray("Colors.appearance = '") + (m_followsDesktop ? "system" : GetParam()) + "'";
    }

    bool m_followsDesktop = false;
};

TEST_P(WindowPictures, TableSheetsAndAbout)
{
    ASSERT_NO_FATAL_FAILURE(tableSheetsAndAbout());
}

// The main window at its narrowest, in both languages.
TEST_P(WindowPictures, MainWindowAtItsMinimumSize)
{
    for (const QString language : {"da", "en"})
        ASSERT_NO_FATAL_FAILURE(minimumWindow(language, "minimum-" + language));
    Language::apply({QStringLiteral("da")});
}

// The pieces that float over the main window: the removal question and the question
// before a quit cuts an update off, on their panel, a
// tooltip, and the focus ring after a few presses of Tab.
TEST_P(WindowPictures, DialogTooltipAndFocusRing)
{
    QmlWindow &window = show("RootView { id: root; anchors.fill: parent; model: testModel; "
                             "settings: testSettings; icons: testIcons }\n"
                             "Component.onCompleted: " + appearance(), 1180, 780);
    QTest::qWait(50);
    {
        model().askToUninstall("delta");
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.evaluate("root.decisions.asks").toBool(); }));
        QTest::qWait(300);
        const QImage image = window.grab();
        expectDrawn(image);
        save(image, "dialog");
        model().dismissQuestion();
        QTest::qWait(300);
    }
    {
        // A quit while an update runs: the cancel button is the default.
        model().setQuestion(Question(Question::Kind::quit, {*model().entry("delta")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.evaluate("root.decisions.asks").toBool(); }));
        QTest::qWait(300);
        const QImage image = window.grab();
        expectDrawn(image);
        save(image, "dialog-quit");
        model().dismissQuestion();
        QTest::qWait(300);
    }
    {
        auto *button = item("tableButton");
        ASSERT_NE(button, nullptr);
        QTest::mouseMove(window.window(), button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        auto *tip = button->findChild<QObject *>("helpTip");
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tip->property("opened").toBool(); }, 5000));
        save(window.grab().copy(QRect(window.window()->width() - 420, 0, 420, 140)), "tooltip");
        QTest::mouseMove(window.window(), QPoint(600, 700));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tip->property("visible").toBool(); }));
    }
    {
        // Past the top bar's four controls to the first filter tab.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(window.window(), Qt::Key_Tab);
        QTest::qWait(50);
        save(window.grab().copy(QRect(0, 0, 1180, 240)), "focus");
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, WindowPictures, ::testing::Values("dark", "light"));

// The same views as the desktop decides them through its settings portal (a stand-in on
// a private bus), with the appearance setting at "Følg systemet": its colour scheme, its
// high contrast, and GNOME's large text (a quarter larger), each at the window's
// minimum size as well.
class DesktopPictures : public WindowPictures {
protected:
    void serveDesktop()
    {
        m_followsDesktop = true;
        const QString name = QString::fromLatin1(GetParam());
        QList<std::tuple<QString, QString, QVariant>> settings{
            {DesktopPreferences::appearance, "color-scheme", name.endsWith("dark") ? 1u : 2u}};
        if (name.startsWith("contrast"))
            settings.append({DesktopPreferences::appearance, "contrast", 1u});
        if (name.startsWith("large-text"))
            settings.append({DesktopPreferences::gnome, "text-scaling-factor", 1.25});
        ASSERT_NO_FATAL_FAILURE(m_desktop.serve(settings));
    }

    DesktopPreferences m_desktop;
};

TEST_P(DesktopPictures, MainWindowTableSheetsAndAbout)
{
    ASSERT_NO_FATAL_FAILURE(serveDesktop());
    for (const QString language : {"da", "en"})
        ASSERT_NO_FATAL_FAILURE(minimumWindow(language, "minimum-" + language));
    Language::apply({QStringLiteral("da")});
    ASSERT_NO_FATAL_FAILURE(tableSheetsAndAbout());
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopPictures,
                         ::testing::Values("system-dark", "system-light", "contrast-dark", "contrast-light",
                                           "large-text-dark", "large-text-light"));

} // namespace
