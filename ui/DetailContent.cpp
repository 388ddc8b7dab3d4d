/*
 * Collects what the detail sheet displays for one app id, taken from an AppModel. setModel,
 * setAppId and the model's catalog, installed and prerelease-setting signals all run refresh,
 * which looks the entry up again and emits changed. summary, facts and releases are rebuilt from
 * that cached entry on each read and turned into QVariant maps. factsOf, architecturesText,
 * releasesWithNotes and systemNote are static and work on plain values.
 */
#include "DetailContent.h"

#include "EntryText.h"
#include "model/Language.h"
#include "model/Udgiver.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"

#include <QCoreApplication>

#include <algorithm>

namespace kestu {

DetailContent::DetailContent(QObject *parent) : QObject(parent) {}

void DetailContent::setModel(AppModel *model)
{
    if (m_model == model)
        return;
    // The old model's connections go first; otherwise its signals would keep refreshing this
    // object after the switch.
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        // Kept so that the next setModel can disconnect exactly these three.
        m_connections = {
            connect(model, &AppModel::catalogChanged, this, &DetailContent::refresh),
            connect(model, &AppModel::installedChanged, this, &DetailContent::refresh),
            connect(&model->settings(), &AppSettings::includesPrereleasesChanged, this, &DetailContent::refresh),
        };
    }
    // Emitted before refresh, so changed arrives after modelChanged.
    emit modelChanged();
    refresh();
}

void DetailContent::setAppId(const QString &id)
{
    if (m_appId == id)
        return;
    m_appId = id;
    emit appIdChanged();
    refresh();
}

void DetailContent::refresh()
{
    // With no model or an empty id the entry is cleared, so hasEntry turns false and every list
    // comes out empty.
    m_entry = m_model && !m_appId.isEmpty() ? m_model->entry(m_appId) : std::nullopt;
    emit changed();
}

QString DetailContent::summary() const
{
    if (!m_entry || !m_entry->app.summary)
        return {};
    // Uses the summary text for the current language.
    return m_entry->app.summary->text(Language::current());
}

QVariantList DetailContent::facts() const
{
    QVariantList list;
    if (!m_entry)
        return list;
    for (const Fact &fact : factsOf(*m_entry, m_model->catalog()))
        list.append(QVariantMap{{QStringLiteral("label"), fact.label}, {QStringLiteral("value"), fact.value}});
    return list;
}

QVariantList DetailContent::releases() const
{
    QVariantList list;
    if (!m_entry)
        return list;
    const QString language = Language::current();
    // The prerelease setting decides which releases are listed. needsSystem is checked against the
    // model's system version.
    for (const Release &release : releasesWithNotes(m_entry->app, m_model->settings().includesPrereleases())) {
        list.append(QVariantMap{
            {QStringLiteral("version"), release.version},
            {QStringLiteral("beta"), release.isPrerelease()},
            {QStringLiteral("day"), AppModel::dayString(release.day())},
            {QStringLiteral("notes"), release.notes ? release.notes->text(language) : QString()},
            {QStringLiteral("needsSystem"), systemNote(release, m_model->system())},
        });
    }
    return list;
}

QList<DetailContent::Fact> DetailContent::factsOf(const AppEntry &entry, const std::optional<Catalog> &catalog)
{
    QList<Fact> facts;
    // The installed version comes first, then the newest release's facts, then publisher and
    // support.
    if (entry.installed)
        facts.append({QCoreApplication::translate("DetailView", "På denne computer"), QCoreApplication::translate("DetailView", "Version %1").arg(entry.installed->version)});
    if (const auto &release = entry.release) {
        facts.append({QCoreApplication::translate("DetailView", "Nyeste version"),
                      release->version + QStringLiteral(" · ") + AppModel::dayString(release->day())});
        facts.append({QCoreApplication::translate("DetailView", "Størrelse"), EntryText::sizeText(release->size)});
        // What an update will fetch when the catalog has a patch from the installed version;
        // the whole release stays the fallback, so the size above stays too.
        if (entry.installed && entry.status.kind() == AppStatus::Kind::updateAvailable) {
            if (const ReleaseDelta *delta = release->deltaFrom(entry.installed->version))
                facts.append({QCoreApplication::translate("DetailView", "Opdatering"),
                              QCoreApplication::translate("DetailView", "%1 som rettelse fra version %2")
                                  .arg(EntryText::sizeText(delta->size), delta->from)});
        }
        if (release->minimumSystem)
            facts.append({QCoreApplication::translate("DetailView", "Kræver"), QCoreApplication::translate("DetailView", "Linux %1 eller nyere").arg(*release->minimumSystem)});
        if (release->architectures && !release->architectures->isEmpty())
            facts.append({QCoreApplication::translate("DetailView", "Til computere med"), architecturesText(*release->architectures)});
    }
    // Falls back to Udgiver's name when no catalog is loaded.
    facts.append({QCoreApplication::translate("DetailView", "Udgiver"), catalog ? catalog->publisher.name : Udgiver::name()});
    // A loaded catalog may still lack an email; both that case and no catalog use the support
    // address.
    const std::optional<QString> email = catalog ? catalog->publisher.email : std::nullopt;
    facts.append({QCoreApplication::translate("DetailView", "Support"), email.value_or(Udgiver::supportAddress())});
    return facts;
}

QString DetailContent::architecturesText(const QStringList &architectures)
{
    QStringList names;
    for (const QString &architecture : architectures) {
        // Unknown names pass through unchanged, so ["arm64", "riscv"] gives "Apple Silicon og
        // riscv"; three entries give "A og B og C".
        if (architecture == u"arm64")
            names.append(QStringLiteral("Apple Silicon"));
        else if (architecture == u"x86_64")
            names.append(QStringLiteral("Intel"));
        else
            names.append(architecture);
    }
    return names.join(QCoreApplication::translate("DetailView", " og "));
}

QList<Release> DetailContent::releasesWithNotes(const CatalogApp &app, bool includingPrereleases)
{
    QList<Release> releases;
    for (const Release &release : app.releases) {
        if (includingPrereleases || !release.isPrerelease())
            releases.append(release);
    }
    // Stable, so releases with equal versions keep catalog order. Removing those without notes
    // afterwards does not change the order.
    std::stable_sort(releases.begin(), releases.end(), [](const Release &a, const Release &b) {
        return AppVersion(a.version) > AppVersion(b.version);
    });
    releases.removeIf([](const Release &release) { return !release.notes; });
    return releases;
}

QString DetailContent::systemNote(const Release &release, const AppVersion &system)
{
    // Empty when the release runs on this system, or when it names no minimum system to show.
    if (release.runs(system) || !release.minimumSystem)
        return {};
    return QCoreApplication::translate("DetailView", "kræver et nyere system · Linux %1").arg(*release.minimumSystem);
}

} // namespace kestu
