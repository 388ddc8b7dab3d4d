#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QString>

#include <memory>

class QObject;

namespace kestu {

// Shows a notification at once. A later notification with the same identifier
// replaces the earlier one.
class Notifier {
public:
    virtual ~Notifier();
    virtual void notify(const QString &identifier, const QString &title, const QString &body) = 0;
};

// Notifications through the desktop's org.freedesktop.Notifications service on the
// session bus. The call is asynchronous; when no service answers, nothing happens
// and nothing is reported. Main thread only.
class DesktopNotifier : public Notifier {
public:
    DesktopNotifier();
    explicit DesktopNotifier(const QDBusConnection &bus);
    ~DesktopNotifier() override;

    void notify(const QString &identifier, const QString &title, const QString &body) override;

    // The service's id of the last notification shown under the identifier; 0 when
    // none has been confirmed yet.
    uint shownId(const QString &identifier) const;

private:
    QDBusConnection m_bus;
    QHash<QString, uint> m_ids;
    // Parent of the pending calls: they end with the notifier and never call back
    // into a destroyed one.
    std::unique_ptr<QObject> m_calls;
};

} // namespace kestu
