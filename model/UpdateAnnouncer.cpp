#include "UpdateAnnouncer.h"

#include "AppModel.h"
#include "AppSettings.h"
#include "Operations.h"
#include "desktop/Defaults.h"
#include "desktop/Notifier.h"
#include "platform/AppVersion.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace kestu {

namespace {

const QString toldKey = QStringLiteral("beskedGivet");
const QString updatesIdentifier = QStringLiteral("opdateringer");
const QString updatedIdentifier = QStringLiteral("opdateret");
const QString updateAllAction = QStringLiteral("opdater-alle");

// The versions a notification has named, by app id; empty when the stored value is
// not a dictionary of texts.
QVariantMap toldVersions(const Defaults &defaults)
{
    const QVariantMap stored = defaults.map(toldKey);
    const bool allTexts = std::all_of(stored.begin(), stored.end(),
                                      [](const QVariant &v) { return v.typeId() == QMetaType::QString; });
    return allTexts ? stored : QVariantMap();
}

bool isTold(const QVariantMap &told, const AppEntry &entry)
{
    return told.contains(entry.id()) && told.value(entry.id()).toString() == entry.release->version;
}

// "A", "A og B", "A, B og C".
QString namesInProse(const QStringList &names)
{
    if (names.size() < 2)
        return names.value(0);
    return AppModel::tr("%1 og %2").arg(names.mid(0, names.size() - 1).join(QStringLiteral(", ")), names.last());
}

bool holdsApp(const QList<AppEntry> &entries, const QString &id)
{
    return std::any_of(entries.begin(), entries.end(), [&](const AppEntry &entry) { return entry.id() == id; });
}

} // namespace

UpdateAnnouncer::UpdateAnnouncer(AppModel &model) : m_model(model) {}

UpdateAnnouncer::~UpdateAnnouncer()
{
    if (m_notifier) {
        m_notifier->setActivationHandler({});
        m_notifier->setActionHandler({});
    }
}

void UpdateAnnouncer::setNotifier(Notifier *notifier)
{
    m_notifier = notifier;
    if (!m_notifier)
        return;
    // A click on a notification shows the updates: what it told of, or what still waits.
    m_notifier->setActivationHandler([this](const QString &shown) {
        if (shown == updatesIdentifier || shown == updatedIdentifier)
            m_model.showUpdates();
    });
    m_notifier->setActionHandler([this](const QString &shown, const QString &action) {
        if (shown == updatesIdentifier && action == updateAllAction)
            updateAll();
    });
}

bool UpdateAnnouncer::installsNow() const
{
    // Downloads on a metered connection are the user's to start.
    return m_model.settings().installsAutomatically() && !m_model.isMetered();
}

void UpdateAnnouncer::followUp(bool byUser)
{
    if (installsNow()) {
        installUpdates();
        return;
    }
    if (!byUser)
        announce();
}

void UpdateAnnouncer::networkFreed()
{
    // What the last check found and held back; a failed check leaves it to the next.
    if (installsNow() && m_model.catalog() && !m_model.problem())
        installUpdates();
}

void UpdateAnnouncer::installUpdates()
{
    const QVariantMap told = toldVersions(m_model.settings().defaults());
    QList<AppEntry> started, waiting;
    for (const AppEntry &entry : m_model.updates(Rollout::Asker::automatic)) {
        // Failures are not retried by themselves, and open apps wait for the user; each
        // version of one is named once, however often the checks find it open.
        if (m_model.activity(entry.id()))
            continue;
        if (!m_model.running(entry).isEmpty()) {
            if (!isTold(told, entry))
                waiting.append(entry);
            continue;
        }
        m_model.m_operations->launch(entry, false);
        started.append(entry);
    }
    join(started, waiting);
}

void UpdateAnnouncer::updateAll()
{
    const QList<AppEntry> updates = m_model.updates();
    QSet<QString> busyBefore;
    for (const AppEntry &entry : updates) {
        if (m_model.hasTask(entry.id()))
            busyBefore.insert(entry.id());
    }
    m_model.updateAll();
    QList<AppEntry> started, waiting;
    for (const AppEntry &entry : updates) {
        if (m_model.hasTask(entry.id()) && !busyBefore.contains(entry.id()))
            started.append(entry);
        else if (!m_model.hasTask(entry.id()) && !m_model.running(entry).isEmpty())
            waiting.append(entry);
    }
    join(started, waiting);
}

void UpdateAnnouncer::join(const QList<AppEntry> &started, const QList<AppEntry> &waiting)
{
    for (const AppEntry &entry : started) {
        if (!holdsApp(m_round.started, entry.id()))
            m_round.started.append(entry);
    }
    for (const AppEntry &entry : waiting) {
        if (!holdsApp(m_round.waiting, entry.id()))
            m_round.waiting.append(entry);
    }
    // Nothing to wait for: only open apps to name.
    if (m_round.started.isEmpty())
        reportRound();
}

void UpdateAnnouncer::ended(const QString &id)
{
    if (!holdsApp(m_round.started, id))
        return;
    const bool allEnded = std::none_of(m_round.started.begin(), m_round.started.end(),
                                       [this](const AppEntry &entry) { return m_model.hasTask(entry.id()); });
    if (allEnded)
        reportRound();
}

Notifier *UpdateAnnouncer::notifier()
{
    // Notifications need the program's own identity.
    if (!m_model.settings().notifies() || !m_model.ownBundleID())
        return nullptr;
    if (!m_notifier) {
        m_ownNotifier = std::make_unique<DesktopNotifier>();
        setNotifier(m_ownNotifier.get());
    }
    return m_notifier;
}

void UpdateAnnouncer::reportRound()
{
    const Round round = std::exchange(m_round, Round());
    QStringList updated;
    for (const AppEntry &entry : round.started) {
        const auto copy = m_model.installed().constFind(entry.app.bundleID);
        if (copy != m_model.installed().constEnd() && !(AppVersion(copy->version) < AppVersion(entry.release->version)))
            updated.append(entry.app.name);
    }
    QStringList waiting;
    for (const AppEntry &entry : round.waiting)
        waiting.append(entry.app.name);
    if (updated.isEmpty() && waiting.isEmpty())
        return;
    Notifier *shown = notifier();
    if (!shown)
        return;
    // An open app named here is not announced again for the same version.
    if (!round.waiting.isEmpty()) {
        Defaults &defaults = m_model.settings().defaults();
        QVariantMap told = toldVersions(defaults);
        for (const AppEntry &entry : round.waiting)
            told.insert(entry.id(), entry.release->version);
        defaults.setValue(toldKey, told);
    }

    QString title;
    QStringList body;
    if (!updated.isEmpty()) {
        title = updated.size() == 1 ? AppModel::tr("En app er opdateret")
                                    : AppModel::tr("%1 apps er opdateret").arg(updated.size());
        body.append(updated.size() == 1 ? AppModel::tr("%1 er opdateret.", "one app").arg(updated.first())
                                        : AppModel::tr("%1 er opdateret.", "several apps").arg(namesInProse(updated)));
    } else {
        title = waiting.size() == 1 ? AppModel::tr("En opdatering venter")
                                    : AppModel::tr("%1 opdateringer venter").arg(waiting.size());
    }
    if (!waiting.isEmpty())
        body.append(waiting.size() == 1
                        ? AppModel::tr("%1 venter på at blive lukket, før den kan opdateres.").arg(waiting.first())
                        : AppModel::tr("%1 venter på at blive lukket, før de kan opdateres.").arg(namesInProse(waiting)));
    shown->notify(updatedIdentifier, title, body.join(u' '));
}

void UpdateAnnouncer::announce()
{
    if (!m_model.settings().notifies() || !m_model.ownBundleID())
        return;
    Defaults &defaults = m_model.settings().defaults();
    QVariantMap told = toldVersions(defaults);

    QList<AppEntry> fresh;
    for (const AppEntry &entry : m_model.updates(Rollout::Asker::automatic)) {
        if (!isTold(told, entry))
            fresh.append(entry);
    }
    if (fresh.isEmpty())
        return;
    for (const AppEntry &entry : fresh)
        told.insert(entry.id(), entry.release->version);
    defaults.setValue(toldKey, told);

    QString title, body;
    if (fresh.size() == 1) {
        title = AppModel::tr("%1 %2 er klar").arg(fresh.first().app.name, fresh.first().release->version);
        body = AppModel::tr("Åbn Kestu Vezuzudi for at opdatere.");
    } else {
        title = AppModel::tr("%1 opdateringer er klar").arg(fresh.size());
        QStringList names;
        for (const AppEntry &entry : fresh)
            names.append(entry.app.name);
        body = names.join(QStringLiteral(", "));
    }
    if (Notifier *shown = notifier())
        shown->notify(updatesIdentifier, title, body, {{updateAllAction, AppModel::tr("Opdater alle")}});
}

} // namespace kestu
