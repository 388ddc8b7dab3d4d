#include "WindowApplication.h"

#include "AppDelegate.h"
#include "MenuBarContent.h"
#include "QuitGuard.h"
#include "model/Udgiver.h"

#include "ui/IconImageProvider.h"
#include "ui/IconStore.h"
#include "ui/LauncherIcon.h"
#include "ui/SystemAppearance.h"
#include "model/AppListModel.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "SingleInstance.h"
#include "desktop/AppearancePortal.h"
#include "desktop/Defaults.h"
#include "desktop/LoginItem.h"
#include "desktop/NetworkState.h"
#include "desktop/OwnEntry.h"
#include "desktop/ProxyPortal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kestu_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Kestu_UiPlugin)

namespace kestu::WindowApplication {

QUrl mainWindow()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kestu/Ui/Main.qml"));
}

QUrl aboutWindow()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kestu/Ui/AboutWindow.qml"));
}

int run()
{
    // One window application per user: a later start brings this one to the front
    // and ends, so that two never install into one folder at once.
    SingleInstance instance(QStringLiteral("kestulauncher"));
    switch (instance.claim()) {
    case SingleInstance::Claim::owner:
        break;
    case SingleInstance::Claim::another:
        return 0;
    case SingleInstance::Claim::unguarded:
        // Better a launcher without the guarantee than none at all.
        QTextStream(stderr) << QCoreApplication::translate(
            "WindowApplication", "Kestu Vezuzudi kan ikke sikre, at den kun kører én gang: %1 kan ikke bruges.")
                                    .arg(instance.lockFolder())
                            << Qt::endl;
        break;
    }
    // Noted now, while it still names this copy: a self-update replaces the bundle
    // under it, and the restart must start the new copy from the same place.
    (void)QCoreApplication::applicationFilePath();

    // The applications menu and the login item start the bundle this runs from, also
    // after it was moved. Neither is worth more than a line on standard error.
    if (const auto placed = OwnEntry::placeForThisProgram(); !placed)
        QTextStream(stderr) << placed.error().message() << Qt::endl;
    if (const auto refreshed = LoginItem::refresh(); !refreshed)
        QTextStream(stderr) << refreshed.error() << Qt::endl;
    QApplication::setWindowIcon(LauncherIcon::icon());
    // Every request of the window (catalog, signature, downloads, icons) follows the
    // desktop's proxy settings where the environment names none.
    ProxyPortal::install();

    AppSettings settings(Defaults::standard());
    // Before the model, so that it outlives the model's use of it.
    NetworkState network;
    AppModel model(settings, std::nullopt, std::nullopt, true);
    model.setNetwork(&network);
    IconStore icons;
    auto loadIcons = [&] { icons.load(model.catalog(), model.store().address(), model.installed()); };
    QObject::connect(&model, &AppModel::iconsNeedLoading, &icons, loadIcons);
    // The model asked once already while it was being made.
    loadIcons();
    model.apps()->setIconSource([&icons](const QString &id) { return icons.source(id); });
    QObject::connect(&icons, &IconStore::imagesChanged, model.apps(), &AppListModel::iconsChanged);

    // The desktop's colour scheme, contrast, motion and text size, asked for before the
    // window is made; it draws by the palette until the answer comes.
    AppearancePortal appearance;
    SystemAppearance::follow(&appearance);

    // Declared after what it shows, so that it goes first.
    QQmlApplicationEngine engine;
    engine.addImageProvider(IconStore::providerName, new IconImageProvider(icons));
    engine.setInitialProperties({
        {QStringLiteral("model"), QVariant::fromValue(&model)},
        {QStringLiteral("settings"), QVariant::fromValue(&settings)},
        {QStringLiteral("icons"), QVariant::fromValue(&icons)},
    });
    engine.load(mainWindow());
    if (engine.rootObjects().isEmpty())
        return 1;
    QPointer<QQuickWindow> window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    auto openWindow = [window] {
        if (!window)
            return;
        window->show();
        window->raise();
        window->requestActivate();
    };

    // A later start of the program brings this window to the front, as does a click on
    // a notification.
    QObject::connect(&instance, &SingleInstance::activationRequested, &engine, openWindow);
    QObject::connect(&model, &AppModel::windowWanted, &engine, openWindow);

    // The About panel, made when first asked for.
    QPointer<QQuickWindow> about;
    Udgiver::setAboutPresenter([&] {
        if (!about) {
            QQmlComponent component(&engine, aboutWindow());
            about = qobject_cast<QQuickWindow *>(
                component.createWithInitialProperties({{QStringLiteral("icons"), QVariant::fromValue(&icons)}}));
            if (!about) {
                qWarning().noquote() << component.errorString();
                return;
            }
            about->setTransientParent(window);
        }
        about->show();
        about->raise();
        about->requestActivate();
    });

    MenuBarContent menuBar(model, settings, openWindow);
    // Asks before a quit cuts off an install, and lets the stopped ones clean up first.
    QuitGuard quitGuard(model);
    auto decideQuitting = [&settings, &menuBar] {
        QApplication::setQuitOnLastWindowClosed(
            AppDelegate::quitsAfterLastWindowClosed(settings.staysInMenuBar(), menuBar.isTrayAvailable()));
    };
    decideQuitting();
    QObject::connect(&settings, &AppSettings::staysInMenuBarChanged, qApp, decideQuitting);
    // A tray that comes late holds the launcher from then on; one that goes away leaves
    // the window as the only way in, so a hidden window comes back.
    QObject::connect(&menuBar, &MenuBarContent::trayAvailableChanged, qApp, [&, openWindow](bool available) {
        decideQuitting();
        if (!available && window && !window->isVisible())
            openWindow();
    });

    // A login launch with the menu-bar extra on leaves only the extra, when there is a
    // tray to hold it.
    if (AppDelegate::hidesWindowAtLaunch(AppDelegate::isLoginLaunch(), settings.staysInMenuBar(),
                                         menuBar.isTrayAvailable())) {
        QTimer::singleShot(0, qApp, [window] {
            if (window)
                window->close();
        });
    }

    const int status = QCoreApplication::exec();
    Udgiver::setAboutPresenter({});
    delete about;
    return status;
}

} // namespace kestu::WindowApplication
