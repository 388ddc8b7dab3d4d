#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace kestu {

// Shows a notification at once. A later notification with the same identifier
// replaces the earlier one. A click on one (its default action) calls the handler
// with its identifier.
class Notifier {
public:
    virtual ~Notifier();
    virtual void notify(const QString &identifier, const QString &title, const QString &body) = 0;

    using Handler = std::function<void(const QString &identifier)>;
    void setActivationHandler(Handler handler) { m_activated = std::move(handler); }

protected:
    // The user chose the notification shown under the identifier.
    void activated(const QString &identifier) const
    {
        if (m_activated)
            m_activated(identifier);
    }

private:
    Handler m_activated;
};

class NotificationSignals;

// Notifications through the desktop's org.freedesktop.Notifications service on the
// session bus, with the launcher's icon and a default action ("Vis opdateringer")
// whose ActionInvoked signal is matched by the service's id. The call is asynchronous;
// when no service answers, nothing happens and nothing is reported. Main thread only.
class DesktopNotifier : public Notifier {
public:
    // The session bus, and the icon of the running program's bundle (its name in the
    // icon theme when there is no bundle).
    DesktopNotifier();
    explicit DesktopNotifier(const QDBusConnection &bus);
    // `icon` is an absolute PNG path or an icon name.
    DesktopNotifier(const QDBusConnection &bus, QString icon);
    ~DesktopNotifier() override;

    void notify(const QString &identifier, const QString &title, const QString &body) override;

    // The service's id of the last notification shown under the identifier; 0 when
    // none has been confirmed yet.
    uint shownId(const QString &identifier) const;

    // The label of the default action, as the service may show it on a button.
    static QString actionLabel();

private:
    friend class NotificationSignals;
    void actionInvoked(uint id, const QString &action) const;

    QDBusConnection m_bus;
    QString m_icon;
    QHash<QString, uint> m_ids;
    // Receives the service's signals and parents the pending calls: they end with the
    // notifier and never call back into a destroyed one.
    std::unique_ptr<NotificationSignals> m_signals;
};

} // namespace kestu
