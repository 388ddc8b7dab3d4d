#pragma once

// The window's views on a real model: a served catalog of five apps (one installed and
// out of date, one without a release), checked once, and an engine whose root context
// offers the model, the settings and the icon store to QML written by the test.

#include "ui/IconStore.h"
#include "model/Language.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "desktop/Defaults.h"
#include "support/PublishedSite.h"
#include "ui/QmlWindow.h"

#include <QCoro/QCoroTask>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <functional>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kestu::test {

class ViewFixture : public ::testing::Test {
protected:
    static inline const QString suite = QStringLiteral("dk.quorelmedia.kestulauncher.viewtest");

    static void SetUpTestSuite()
    {
        s_site = new PublishedSite;
        s_site->addApp("alfa", "alfa", {{"1.9"}});
        s_site->addApp("beta", "Beta", {{"1.10"}});
        s_site->addApp("coma", "Coma", {});
        s_site->addApp("delta", "Delta", {{"1.0"}, {"1.2"}});
        s_site->addApp("echo", "Echo", {{"1.10"}});
        Catalog &catalog = s_site->catalog();
        catalog.publisher.name = "Vezu Udgivelser";
        catalog.publisher.email = "hjaelp@vezu.example";
        auto &apps = catalog.apps;
        apps[0].releases[0].date = "2026-01-05";
        apps[0].releases[0].architectures = QStringList{"arm64", "x86_64"};
        apps[0].summary = LocalizedText({{"da", "Alfa samler det hele."}});
        apps[1].releases[0].date = "2026-03-01";
        apps[1].releases[0].architectures = QStringList{"x86_64"};
        apps[1].summary = LocalizedText({{"da", ""}});
        apps[3].releases[0].notes = LocalizedText({{"da", "Første udgave."}});
        apps[3].releases[1].notes = LocalizedText({{"da", "Hurtigere start."}});
        apps[3].releases[1].minimumSystem = "5.0";
        apps[4].releases[0].date = "2026-02-01";
        s_site->write();
        s_apps = new QTemporaryDir;
        installOldCopy(s_apps->path(), "Delta", "dk.quorelmedia.delta", "1.0");
    }

    static void TearDownTestSuite()
    {
        delete s_site;
        delete s_apps;
        s_site = nullptr;
        s_apps = nullptr;
    }

    void SetUp() override
    {
        Defaults::removeSuite(suite);
        m_defaults = std::make_unique<Defaults>(suite);
        m_settings = std::make_unique<AppSettings>(*m_defaults);
        m_model = std::make_unique<AppModel>(*m_settings, s_site->fileAddress(), QStringList{s_apps->path()}, false);
        QCoro::waitFor(m_model->check(true));
        ASSERT_EQ(m_model->entries().size(), 5) << m_model->problemText().toStdString();
        m_icons = std::make_unique<IconStore>(s_apps->path() + "/icons");
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->rootContext()->setContextProperty("testModel", m_model.get());
        m_engine->rootContext()->setContextProperty("testSettings", m_settings.get());
        m_engine->rootContext()->setContextProperty("testIcons", m_icons.get());
    }

    // The model again as the window has it over the user's own apps folder (the
    // "programmer" setting): only such a model keeps versions.
    void reopenAsUsersOwn()
    {
        m_defaults->setValue("programmer", s_apps->path());
        m_model = std::make_unique<AppModel>(*m_settings, s_site->fileAddress(), std::nullopt, false);
        QCoro::waitFor(m_model->check(true));
        ASSERT_EQ(m_model->entries().size(), 5) << m_model->problemText().toStdString();
        m_engine->rootContext()->setContextProperty("testModel", m_model.get());
    }

    void TearDown() override
    {
        m_window.reset();
        m_engine.reset();
        m_model.reset();
        m_settings.reset();
        m_defaults.reset();
        Defaults::removeSuite(suite);
    }

    // A window of the given size holding `body`.
    QmlWindow &show(const QByteArray &body, int width = 1180, int height = 780)
    {
        m_window = std::make_unique<QmlWindow>("import Kestu.Model\nimport QtQuick.Controls\n"
                                               "ApplicationWindow { id: window; width: "
                                                   + QByteArray::number(width) + "; height: "
                                                   + QByteArray::number(height)
                                                   + "; visible: true; color: Colors.window\n" + body + "\n}",
                                               m_engine.get());
        return *m_window;
    }

    // The items of that name under the window's root (delegates and popups included,
    // which are not QObject children of the window), in drawing order.
    QList<QQuickItem *> items(const QString &name) const
    {
        return m_window && m_window->window() ? itemsUnder(m_window->window()->contentItem(), name)
                                              : QList<QQuickItem *>{};
    }
    static QList<QQuickItem *> itemsUnder(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (item->objectName() == name)
                found.append(item);
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(root);
        return found;
    }
    static QQuickItem *findUnder(QQuickItem *root, const QString &name)
    {
        const auto found = itemsUnder(root, name);
        return found.isEmpty() ? nullptr : found.first();
    }
    QQuickItem *item(const QString &name) const
    {
        const auto found = items(name);
        EXPECT_FALSE(found.isEmpty()) << "no item " << name.toStdString();
        return found.isEmpty() ? nullptr : found.first();
    }

    // The sheets in the window's sheet host, as the root view shows them; `host` is the
    // popup and `host.contentItem.item` the sheet.
    static QByteArray detailSheet()
    {
        return "SheetHost { id: host; shown: testModel.detailApp.appId !== undefined; sheetWidth: 520; "
               "sheetHeight: 600; onDismissed: testModel.detail = ''; "
               "sheet: Component { DetailSheet { model: testModel; icons: testIcons } } }";
    }
    static QByteArray settingsSheet()
    {
        return "SheetHost { id: host; shown: testModel.showsSettings; sheetWidth: 500; sheetHeight: 700; "
               "onDismissed: testModel.showsSettings = false; sheet: Component { SettingsSheet { "
               "model: testModel; settings: testSettings; icons: testIcons } } }";
    }

    AppModel &model() { return *m_model; }
    AppSettings &settings() { return *m_settings; }

    static inline PublishedSite *s_site = nullptr;
    static inline QTemporaryDir *s_apps = nullptr;

    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<IconStore> m_icons;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QmlWindow> m_window;
};

} // namespace kestu::test
