#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace kestu {

class AppModel;
class AppSettings;

// The menu-bar extra: an icon in the system tray with the updates, a check, opening
// the window and quitting. Shown exactly while the settings want it and a tray exists;
// the icon is the launcher's own, with a badge while there are updates. A tray can come
// and go while the launcher runs (the desktop's panel starts after it at login, or
// restarts): its presence is looked at again every few seconds.
class MenuBarContent : public QObject {
    Q_OBJECT

public:
    // `openWindow` brings the main window back and to the front.
    // `trayProbe` says whether a tray exists now; the desktop's answer unless told.
    MenuBarContent(AppModel &model, AppSettings &settings, std::function<void()> openWindow,
                   std::function<bool()> trayProbe = {}, QObject *parent = nullptr);
    ~MenuBarContent() override;

    bool isShown() const;
    // Whether a tray exists, as last looked at.
    bool isTrayAvailable() const { return m_trayAvailable; }
    // Looks at the tray again now; says so when it came or went.
    void checkTray();
    QMenu *menu() const { return m_menu.get(); }
    // Whether the icon carries the badge now, and the picture it shows.
    bool showsBadge() const;
    QImage picture() const;

    // The menu's items: (title, enabled) in order, separators as empty titles.
    struct Item {
        QString title;
        bool enabled = true;
        bool operator==(const Item &) const = default;
    };
    QList<Item> items() const;

signals:
    void trayAvailableChanged(bool available);

private:
    void rebuild();
    void updatePresence();

    AppModel &m_model;
    AppSettings &m_settings;
    std::function<void()> m_openWindow;
    std::unique_ptr<QMenu> m_menu;
    QPointer<QSystemTrayIcon> m_icon;
    std::function<bool()> m_trayProbe;
    bool m_trayAvailable = false;
};

} // namespace kestu
