/*
 * Sends notifications to the session's notification service and maps its ActionInvoked signals
 * back to the identifiers they were shown under. notify either shows at once or, when extra
 * actions are given, first asks the service for its capabilities. show sends Notify; once the
 * reply comes, it records the service's id for the identifier, which later replaces that
 * notification and lets actionInvoked find it. Every pending call and the signal receiver belong
 * to a helper object owned by the notifier.
 */
#include "Notifier.h"

#include "desktop/MainBundle.h"
#include "desktop/OwnEntry.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace kestu {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString defaultAction = QStringLiteral("default");

// The bundle's 128-pixel icon, which every notification server can read; the name in
// the theme (where the launcher's own entry puts it) without a bundle.
QString ownIcon()
{
    // With a bundle that lacks a 128-pixel PNG, the theme name is used as well.
    if (const auto bundle = MainBundle::path()) {
        if (const auto file = OwnEntry::iconFile(*bundle, 128))
            return *file;
    }
    return OwnEntry::name;
}

} // namespace

// QtDBus delivers signals to slots only.
class NotificationSignals : public QObject {
    Q_OBJECT
public:
    explicit NotificationSignals(DesktopNotifier &notifier) : m_notifier(notifier) {}

public slots:
    void actionInvoked(uint id, const QString &action) { m_notifier.actionInvoked(id, action); }

private:
    DesktopNotifier &m_notifier;
};

Notifier::~Notifier() = default;

DesktopNotifier::DesktopNotifier()
    : DesktopNotifier(QDBusConnection::sessionBus())
{
}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus)
    : DesktopNotifier(bus, ownIcon())
{
}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QString icon)
    : m_bus(bus), m_icon(std::move(icon)), m_signals(std::make_unique<NotificationSignals>(*this))
{
    // Without a connected bus no signal is subscribed, and notify does nothing.
    if (m_bus.isConnected())
        m_bus.connect(service, objectPath, service, QStringLiteral("ActionInvoked"), m_signals.get(),
                      SLOT(actionInvoked(uint, QString)));
}

DesktopNotifier::~DesktopNotifier()
{
    if (m_bus.isConnected())
        m_bus.disconnect(service, objectPath, service, QStringLiteral("ActionInvoked"), m_signals.get(),
                         SLOT(actionInvoked(uint, QString)));
}

QString DesktopNotifier::actionLabel()
{
    return QCoreApplication::translate("DesktopNotifier", "Vis opdateringer");
}

void DesktopNotifier::notify(const QString &identifier, const QString &title, const QString &body,
                             const QList<Action> &actions)
{
    if (!m_bus.isConnected())
        return;
    // With no extra actions, nothing depends on the capability, so the round trip is skipped.
    if (actions.isEmpty()) {
        show(identifier, title, body, {});
        return;
    }
    // Asked each time: the desktop's notification server may have been replaced since.
    QDBusMessage ask = QDBusMessage::createMethodCall(service, objectPath, service, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), m_signals.get());
    // The lambda holds copies of the arguments, since notify returns before the reply. A failed
    // call counts as no action support, so only the default action is offered.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_signals.get(),
                     [this, identifier, title, body, actions](QDBusPendingCallWatcher *finished) {
                         const QDBusPendingReply<QStringList> reply = *finished;
                         const bool showsActions =
                             reply.isValid() && reply.value().contains(QStringLiteral("actions"));
                         show(identifier, title, body, showsActions ? actions : QList<Action>());
                         finished->deleteLater();
                     });
}

void DesktopNotifier::show(const QString &identifier, const QString &title, const QString &body,
                           const QList<Action> &actions)
{
    // Notify takes actions as a flat list alternating key and label, so one given action makes
    // four entries: the default key and its label, then the action's key and label.
    QStringList offered{defaultAction, actionLabel()};
    QStringList keys;
    for (const Action &action : actions) {
        offered << action.key << action.label;
        keys << action.key;
    }
    // The keys are replaced at each show, so actionInvoked accepts only the keys of the latest
    // notification under the identifier.
    m_offered.insert(identifier, keys);
    const bool isFile = QDir::isAbsolutePath(m_icon);
    // An absolute icon path goes into image-path as a file URL; an icon name goes in as it stands.
    QVariantMap hints{
        {QStringLiteral("desktop-entry"), OwnEntry::name},
        {QStringLiteral("image-path"), isFile ? QUrl::fromLocalFile(m_icon).toString() : m_icon},
    };
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, service, QStringLiteral("Notify"));
    // A replaces_id of 0, used while no id is confirmed for the identifier, asks for a new
    // notification.
    call << QStringLiteral("Kestu Vezuzudi")                // app_name
         << m_ids.value(identifier, 0u)                     // replaces_id
         << m_icon                                          // app_icon
         << title << body
         << offered                                         // actions: a click on it, and the buttons
         << hints
         << qint32(-1);                                     // expire_timeout: the server's default
    // The bus may start a notification daemon that is installed but not running.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), m_signals.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_signals.get(),
                     [this, identifier](QDBusPendingCallWatcher *finished) {
                         const QDBusPendingReply<uint> reply = *finished;
                         // A zero id is never stored, so shownId and actionInvoked treat 0 as none
                         // shown.
                         if (reply.isValid() && reply.value() != 0)
                             m_ids.insert(identifier, reply.value());
                         finished->deleteLater();
                     });
}

uint DesktopNotifier::shownId(const QString &identifier) const
{
    return m_ids.value(identifier, 0u);
}

void DesktopNotifier::actionInvoked(uint id, const QString &action) const
{
    if (id == 0)
        return;
    // Only the ids this notifier was given: the signal goes to every client of the service.
    for (auto shown = m_ids.constBegin(); shown != m_ids.constEnd(); ++shown) {
        // A linear search over the shown ids; the first identifier whose id matches receives the
        // action.
        if (shown.value() != id)
            continue;
        if (action == defaultAction)
            activated(shown.key());
        else if (m_offered.value(shown.key()).contains(action))
            actionChosen(shown.key(), action);
        return;
    }
}

} // namespace kestu

#include "Notifier.moc"
