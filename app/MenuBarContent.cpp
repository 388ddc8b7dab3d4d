#include "MenuBarContent.h"

#include "ui/LauncherIcon.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace kestu {

MenuBarContent::MenuBarContent(AppModel &model, AppSettings &settings, std::function<void()> openWindow,
                               std::function<bool()> trayProbe, QObject *parent)
    : QObject(parent), m_model(model), m_settings(settings), m_openWindow(std::move(openWindow)),
      m_menu(std::make_unique<QMenu>()),
      m_trayProbe(trayProbe ? std::move(trayProbe) : [] { return QSystemTrayIcon::isSystemTrayAvailable(); })
{
    m_trayAvailable = m_trayProbe();
    // Cheap: on X11 one question to the server about the tray's selection owner.
    auto *trayWatch = new QTimer(this);
    trayWatch->setInterval(std::chrono::seconds(2));
    connect(trayWatch, &QTimer::timeout, this, &MenuBarContent::checkTray);
    trayWatch->start();

    m_icon = new QSystemTrayIcon(this);
    m_icon->setToolTip(QStringLiteral("Kestu Vezuzudi"));
    // The tray host shows the menu where it belongs (a StatusNotifierItem's menu goes
    // over D-Bus; an X11 tray's right click gets it beside the icon). A menu popped up
    // at the pointer has no place under Wayland, which tells no one the pointer's
    // position, so the left click opens the window instead, as other tray apps do.
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_openWindow)
            m_openWindow();
    });

    connect(&model, &AppModel::catalogChanged, this, &MenuBarContent::rebuild);
    connect(&model, &AppModel::installedChanged, this, &MenuBarContent::rebuild);
    connect(&model, &AppModel::activityChanged, this, &MenuBarContent::rebuild);
    connect(&settings, &AppSettings::includesPrereleasesChanged, this, &MenuBarContent::rebuild);
    connect(&settings, &AppSettings::staysInMenuBarChanged, this, &MenuBarContent::updatePresence);
    rebuild();
    updatePresence();
}

MenuBarContent::~MenuBarContent()
{
    if (m_icon)
        m_icon->hide();
}

bool MenuBarContent::isShown() const
{
    return m_icon && m_icon->isVisible();
}

namespace {

// Large enough for any tray; the tray scales it down.
constexpr int pictureSize = 64;
// The platform's red of a badge.
const QColor badgeColour(0xff, 0x3b, 0x30);

} // namespace

bool MenuBarContent::showsBadge() const
{
    return !m_model.updates().isEmpty();
}

QImage MenuBarContent::picture() const
{
    return showsBadge() ? LauncherIcon::badged(pictureSize, badgeColour) : LauncherIcon::image(pictureSize);
}

QList<MenuBarContent::Item> MenuBarContent::items() const
{
    QList<Item> items;
    for (const QAction *action : m_menu->actions())
        items.append({action->isSeparator() ? QString() : action->text(), action->isEnabled()});
    return items;
}

void MenuBarContent::rebuild()
{
    m_menu->clear();
    const QList<AppEntry> updates = m_model.updates();
    if (updates.isEmpty()) {
        m_menu->addAction(QCoreApplication::translate("MenuBarContent", "Alle apps er opdateret"))->setEnabled(false);
    }
    for (const AppEntry &entry : updates) {
        const QString version = entry.release ? entry.release->version : QString();
        QAction *action = m_menu->addAction(QCoreApplication::translate("MenuBarContent", "Opdater %1 til %2").arg(entry.app.name, version));
        const auto activity = m_model.activity(entry.id());
        action->setEnabled(!activity || activity->kind() == Activity::Kind::failed);
        const QString id = entry.id();
        connect(action, &QAction::triggered, this, [this, id] { m_model.install(id); });
    }
    m_menu->addSeparator();
    connect(m_menu->addAction(QCoreApplication::translate("MenuBarContent", "Søg efter opdateringer")), &QAction::triggered, this, [this] { m_model.refresh(); });
    m_menu->addSeparator();
    connect(m_menu->addAction(QCoreApplication::translate("MenuBarContent", "Åbn Kestu Vezuzudi")), &QAction::triggered, this, [this] {
        if (m_openWindow)
            m_openWindow();
    });
    connect(m_menu->addAction(QCoreApplication::translate("MenuBarContent", "Afslut Kestu Vezuzudi")), &QAction::triggered, qApp, &QCoreApplication::quit,
            Qt::QueuedConnection);

    m_icon->setIcon(QIcon(QPixmap::fromImage(picture())));
}

void MenuBarContent::checkTray()
{
    const bool available = m_trayProbe();
    if (available == m_trayAvailable)
        return;
    m_trayAvailable = available;
    updatePresence();
    emit trayAvailableChanged(available);
}

void MenuBarContent::updatePresence()
{
    const bool wanted = m_settings.staysInMenuBar() && m_trayAvailable;
    m_icon->setVisible(wanted);
}

} // namespace kestu
