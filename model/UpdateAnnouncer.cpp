#include "UpdateAnnouncer.h"

#include "AppModel.h"
#include "AppSettings.h"
#include "Operations.h"
#include "desktop/Defaults.h"
#include "desktop/Notifier.h"

namespace kestu {

namespace {
const QString toldKey = QStringLiteral("beskedGivet");
}

UpdateAnnouncer::UpdateAnnouncer(AppModel &model) : m_model(model) {}

UpdateAnnouncer::~UpdateAnnouncer() = default;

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
        title = AppModel::tr("%1 %2 er klar").arg(fresh.first().app.name, fresh.first().release->version);
        body = AppModel::tr("Åbn Kestu Vezuzudi for at opdatere.");
    } else {
        title = AppModel::tr("%1 opdateringer er klar").arg(fresh.size());
        QStringList names;
        for (const AppEntry &entry : fresh)
            names.append(entry.app.name);
        body = names.join(QStringLiteral(", "));
    }
    if (!m_notifier) {
        m_ownNotifier = std::make_unique<DesktopNotifier>();
        m_notifier = m_ownNotifier.get();
    }
    m_notifier->notify(QStringLiteral("opdateringer"), title, body);
}

} // namespace kestu
