#include "UpdateAnnouncer.h"

#include "AppModel.h"
#include "AppSettings.h"
#include "Operations.h"
#include "desktop/Defaults.h"
#include "desktop/Notifier.h"

namespace kestu {

namespace {

const QString toldKey = QStringLiteral("beskedGivet");
const QString identifier = QStringLiteral("opdateringer");
// More than this many apps are named by the first few and a count of the rest.
constexpr int mostNamed = 5;

// "A 2.0, B 1.1 og C 3.0"; past mostNamed apps the last one named is "2 andre".
QString namesOf(const QList<AppEntry> &entries)
{
    QStringList parts;
    for (const AppEntry &entry : entries.mid(0, entries.size() > mostNamed ? mostNamed - 1 : mostNamed))
        parts.append(entry.app.name + u' ' + entry.release->version);
    if (entries.size() > mostNamed)
        parts.append(AppModel::tr("%1 andre").arg(entries.size() - parts.size()));
    const QString last = parts.takeLast();
    return parts.isEmpty() ? last : AppModel::tr("%1 og %2").arg(parts.join(QStringLiteral(", ")), last);
}

} // namespace

UpdateAnnouncer::UpdateAnnouncer(AppModel &model) : m_model(model) {}

UpdateAnnouncer::~UpdateAnnouncer()
{
    if (m_notifier)
        m_notifier->setActivationHandler({});
}

void UpdateAnnouncer::setNotifier(Notifier *notifier)
{
    m_notifier = notifier;
    if (!m_notifier)
        return;
    // A click on the notification shows what it told of.
    m_notifier->setActivationHandler([this](const QString &shown) {
        if (shown == identifier)
            m_model.showUpdates();
    });
}

void UpdateAnnouncer::followUp(bool byUser)
{
    if (m_model.settings().installsAutomatically()) {
        for (const AppEntry &entry : m_model.updates(Rollout::Asker::automatic)) {
            // Failures are not retried by themselves, and open apps wait for the user.
            if (m_model.activity(entry.id()) || !m_model.running(entry).isEmpty())
                continue;
            m_model.m_operations->launch(entry, false);
        }
        return;
    }
    if (!byUser)
        announce();
}

void UpdateAnnouncer::announce()
{
    if (!m_model.settings().notifies() || !m_model.ownBundleID())
        return;
    Defaults &defaults = m_model.settings().defaults();
    QVariantMap told;
    const QVariantMap stored = defaults.map(toldKey);
    const bool allTexts = std::all_of(stored.begin(), stored.end(),
                                      [](const QVariant &v) { return v.typeId() == QMetaType::QString; });
    if (allTexts)
        told = stored;

    QList<AppEntry> fresh;
    for (const AppEntry &entry : m_model.updates(Rollout::Asker::automatic)) {
        if (!told.contains(entry.id()) || told.value(entry.id()).toString() != entry.release->version)
            fresh.append(entry);
    }
    if (fresh.isEmpty())
        return;
    for (const AppEntry &entry : fresh)
        told.insert(entry.id(), entry.release->version);
    defaults.setValue(toldKey, told);

    QString title, body;
    if (fresh.size() == 1) {
        const AppEntry &entry = fresh.first();
        title = AppModel::tr("%1 %2 er klar").arg(entry.app.name, entry.release->version);
        body = entry.installed && entry.installed->version != entry.release->version
            ? AppModel::tr("%1 kan opdateres fra %2 til %3.")
                  .arg(entry.app.name, entry.installed->version, entry.release->version)
            : AppModel::tr("%1 kan opdateres.").arg(entry.app.name);
    } else {
        title = AppModel::tr("%1 opdateringer er klar").arg(fresh.size());
        body = AppModel::tr("%1 kan opdateres.").arg(namesOf(fresh));
    }
    if (!m_notifier) {
        m_ownNotifier = std::make_unique<DesktopNotifier>();
        setNotifier(m_ownNotifier.get());
    }
    m_notifier->notify(identifier, title, body);
}

} // namespace kestu
