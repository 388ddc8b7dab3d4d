#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>

namespace kestu {

// Shows a notification at once. A later notification with the same identifier
// replaces the earlier one. A click on one (its default action) calls the activation
// handler with its identifier; a button of one of its own actions, the action handler
// with the identifier and the action's key.
class Notifier {
public:
    // A button on the notification, where the desktop shows them.
    struct Action {
        QString key;
        QString label;
    };

    virtual ~Notifier();
    void notify(const QString &identifier, const QString &title, const QString &body)
    {
        notify(identifier, title, body, {});
    }
    virtual void notify(const QString &identifier, const QString &title, const QString &body,
                        const QList<Action> &actions) = 0;

    using Handler = std::function<void(const QString &identifier)>;
    void setActivationHandler(Handler handler) { m_activated = std::move(handler); }
    using ActionHandler = std::function<void(const QString &identifier, const QString &action)>;
    void setActionHandler(ActionHandler handler) { m_actionChosen = std::move(handler); }

protected:
    // The user chose the notification shown under the identifier.
    void activated(const QString &identifier) const
    {
        if (m_activated)
            m_activated(identifier);
    }
    // The user chose one of the notification's actions.
    void actionChosen(const QString &identifier, const QString &action) const
    {
        if (m_actionChosen)
            m_actionChosen(identifier, action);
    }

private:
    Handler m_activated;
    ActionHandler m_actionChosen;
};

class NotificationSignals;

// Notifications through the desktop's org.freedesktop.Notifications service on the
// session bus, with the launcher's icon and a default action ("Vis opdateringer")
// whose ActionInvoked signal is matched by the service's id. Further actions go only
// to a service that says it shows them (the capability "actions"); one that does not
// would leave them unreachable. The calls are asynchronous; when no service answers,
// nothing happens and nothing is reported. Main thread only.
class DesktopNotifier : public Notifier {
public:
    // The session bus, and the icon of the running program's bundle (its name in the
    // icon theme when there is no bundle).
    DesktopNotifier();
    explicit DesktopNotifier(const QDBusConnection &bus);
    // `icon` is an absolute PNG path or an icon name.
    DesktopNotifier(const QDBusConnection &bus, QString icon);
    ~DesktopNotifier() override;

    using Notifier::notify;
    void notify(const QString &identifier, const QString &title, const QString &body,
                const QList<Action> &actions) override;

    // The service's id of the last notification shown under the identifier; 0 when
    // none has been confirmed yet.
    uint shownId(const QString &identifier) const;

    // The label of the default action, as the service may show it on a button.
    static QString actionLabel();

private:
    friend class NotificationSignals;
    void actionInvoked(uint id, const QString &action) const;
    void show(const QString &identifier, const QString &title, const QString &body, const QList<Action> &actions);

    QDBusConnection m_bus;
    QString m_icon;
    QHash<QString, uint> m_ids;
    // The keys of the actions offered on the notification under each identifier.
    QHash<QString, QStringList> m_offered;
    // Receives the service's signals and parents the pending calls: they end with the
    // notifier and never call back into a destroyed one.
    std::unique_ptr<NotificationSignals> m_signals;
};

} // namespace kestu
