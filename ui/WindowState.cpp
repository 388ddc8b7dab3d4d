#include "WindowState.h"

#include "model/AppListModel.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "desktop/Workspace.h"

#include <QFileInfo>

#include <algorithm>

namespace kestu {

WindowState::WindowState(QObject *parent) : QObject(parent) {}

void WindowState::setModel(AppModel *model)
{
    if (m_model == model)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (m_model) {
        const auto notify = [this] { emit changed(); };
        for (auto signal : {&AppModel::catalogChanged, &AppModel::installedChanged, &AppModel::isCheckingChanged,
                            &AppModel::problemChanged, &AppModel::filterChanged, &AppModel::searchChanged,
                            &AppModel::questionChanged, &AppModel::launcherChanged, &AppModel::lastCheckedChanged})
            m_connections.append(connect(m_model, signal, this, notify));
        m_connections.append(connect(m_model, &AppModel::activityChanged, this, notify));
        // The list reads the model first (it was connected first); these say when it has.
        m_connections.append(connect(m_model->apps(), &AppListModel::countsChanged, this, notify));
        m_connections.append(connect(m_model->apps(), &QAbstractItemModel::modelReset, this, notify));
        AppSettings *settings = &m_model->settings();
        m_connections.append(connect(settings, &AppSettings::layoutChanged, this, notify));
        m_connections.append(connect(settings, &AppSettings::sortChanged, this, notify));
    }
    emit modelChanged();
    emit changed();
}

QString WindowState::listCase() const
{
    if (!m_model)
        return QStringLiteral("loading");
    if (!m_model->catalog())
        return m_model->isChecking() ? QStringLiteral("loading") : QStringLiteral("failed");
    // The list's own rows: the visible list worked out again on every change would cost a
    // large catalog's join each time.
    if (m_model->apps()->rowCount() == 0)
        return QStringLiteral("empty");
    return m_model->settings().layout() == Layout::table ? QStringLiteral("table") : QStringLiteral("grid");
}

QString WindowState::emptyTitle() const
{
    if (!m_model)
        return {};
    // The search text as typed: the title repeats what the user wrote.
    if (!m_model->search().isEmpty())
        return tr("Ingen apps passer på “%1”").arg(m_model->search());
    switch (m_model->filter()) {
    case Filter::all:
        return tr("Ingen apps i listen");
    case Filter::installed:
        return tr("Ingen Kestu-apps er installeret endnu");
    case Filter::updates:
        return tr("Alt er opdateret");
    case Filter::notInstalled:
        return tr("Alle Kestu-apps er installeret");
    }
    return {};
}

QString WindowState::emptySymbol() const
{
    return m_model && !m_model->search().isEmpty() ? QStringLiteral("magnifyingglass")
                                                   : QStringLiteral("checkmark.circle");
}

bool WindowState::highlightsUpdates() const
{
    return m_model && m_model->apps()->count(Filter::updates) > 0;
}

QStringList WindowState::filterTitles() const
{
    return {title(Filter::all), title(Filter::installed), title(Filter::updates), title(Filter::notInstalled)};
}

QStringList WindowState::sortTitles() const
{
    return {title(SortOrder::family), title(SortOrder::name), title(SortOrder::newest), title(SortOrder::status)};
}

QString WindowState::sortTitle() const
{
    return title(m_model ? m_model->settings().sort() : SortOrder::family);
}

QString WindowState::statusLine() const
{
    if (!m_model)
        return {};
    if (!showsOffline())
        return m_model->checkedLine();
    return m_model->catalog() ? tr("Ingen forbindelse til listen. Viser den sidst hentede.")
                              : tr("Listen over apps kunne ikke hentes.");
}

bool WindowState::showsOffline() const
{
    // A check running says so itself; its outcome decides again.
    return m_model && m_model->problem() && !m_model->isChecking();
}

QUrl WindowState::publisherWebsite() const
{
    if (!m_model || !m_model->catalog() || !m_model->catalog()->publisher.website)
        return {};
    const QUrl url(*m_model->catalog()->publisher.website, QUrl::StrictMode);
    // The catalog is outside input: never a local file, a share or a script.
    if (!Workspace::isWebAddress(url))
        return {};
    return url;
}

void WindowState::openPublisherWebsite() const
{
    if (const QUrl url = publisherWebsite(); !url.isEmpty())
        Workspace::openUrl(url);
}

bool WindowState::showsInstallFolder() const
{
    return !publisherWebsite().isEmpty();
}

QString WindowState::publisherName() const
{
    return m_model && m_model->catalog() ? m_model->catalog()->publisher.name : QString();
}

QString WindowState::folderName(const QString &folder)
{
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

QString WindowState::installFolderText() const
{
    return m_model ? tr("Installerer til %1").arg(folderName(m_model->installDirectory())) : QString();
}

int WindowState::idleUpdates() const
{
    if (!m_model)
        return 0;
    int idle = 0;
    for (const AppEntry &entry : m_model->apps()->allEntries()) {
        if (entry.status.kind() != AppStatus::Kind::updateAvailable)
            continue;
        const auto activity = m_model->activity(entry.id());
        if (!activity || activity->isFailed())
            ++idle;
    }
    return idle;
}

QString WindowState::updateAllTitle() const
{
    return tr("Opdater alle (%1)").arg(idleUpdates());
}

bool WindowState::showsLauncherBar() const
{
    if (!m_model)
        return false;
    const auto own = m_model->vezuzudi();
    return own && own->status.kind() == AppStatus::Kind::updateAvailable;
}

QString WindowState::launcherTitle() const
{
    const auto own = m_model ? m_model->vezuzudi() : std::nullopt;
    const QString version = own && own->release ? own->release->version : QString();
    return tr("Kestu Vezuzudi %1 er klar.").arg(version);
}

QString WindowState::launcherFailure() const
{
    const auto activity = m_model ? m_model->activity(AppModel::launcherID) : std::nullopt;
    return activity && activity->isFailed() ? activity->message() : QString();
}

bool WindowState::launcherBusy() const
{
    const auto activity = m_model ? m_model->activity(AppModel::launcherID) : std::nullopt;
    return activity && !activity->isFailed();
}

bool WindowState::asks() const
{
    return m_model && m_model->question();
}

QString WindowState::questionTitle() const
{
    if (!asks())
        return {};
    const Question &question = *m_model->question();
    const QString &name = question.entry().app.name;
    switch (question.kind()) {
    case Question::Kind::quitToUpdate: return tr("%1 er åben").arg(name);
    case Question::Kind::uninstall: return tr("Vil du fjerne %1?").arg(name);
    case Question::Kind::goBack: break;
    }
    return tr("Gå tilbage til version %1 af %2?")
        .arg(m_model->keptVersion(question.entry().id()).value_or(QString()), name);
}

QString WindowState::questionMessage() const
{
    if (!asks())
        return {};
    if (m_model->question()->kind() == Question::Kind::quitToUpdate)
        return tr("Appen lukkes, opdateres og åbnes igen. Gem dit arbejde først.");
    if (m_model->question()->kind() == Question::Kind::goBack) {
        const AppEntry &asked = m_model->question()->entry();
        const QString current = asked.installed ? asked.installed->version : QString();
        const QString text = tr("Den gemte version %1 kommer i stedet for version %2. Version %2 gemmes, så du "
                                "kan gå frem igen, og springes over ved opdateringer.")
                                 .arg(m_model->keptVersion(asked.id()).value_or(QString()), current);
        if (questionAppRuns())
            return tr("%1 lukkes først. Gem dit arbejde.").arg(asked.app.name) + u' ' + text;
        return text;
    }
    // Removing an open app fails: say so before the user confirms.
    if (questionAppRuns())
        return tr("%1 er åben lige nu. Luk den først, ellers kan den ikke lægges i papirkurven.")
            .arg(m_model->question()->entry().app.name);
    return tr("Appen lægges i papirkurven. Dine egne filer og indstillinger bliver liggende.");
}

QString WindowState::questionConfirm() const
{
    if (!asks())
        return {};
    switch (m_model->question()->kind()) {
    case Question::Kind::quitToUpdate: return tr("Luk og opdater");
    case Question::Kind::uninstall: return tr("Læg i papirkurven");
    case Question::Kind::goBack: break;
    }
    return tr("Gå tilbage");
}

QString WindowState::questionCancel() const
{
    if (!asks())
        return {};
    switch (m_model->question()->kind()) {
    case Question::Kind::quitToUpdate: return tr("Ikke nu");
    case Question::Kind::uninstall: return tr("Annuller");
    case Question::Kind::goBack: break;
    }
    return tr("Annullér");
}

bool WindowState::questionDestroys() const
{
    return asks() && m_model->question()->kind() == Question::Kind::uninstall;
}

bool WindowState::questionAppRuns() const
{
    return asks() && !m_model->running(m_model->question()->entry()).isEmpty();
}

int WindowState::detailSheetHeight(qreal windowHeight)
{
    constexpr int least = 600;
    constexpr int most = 900;
    // The sheet keeps the top bar's height free below it, as it does at its least.
    constexpr int free = 80;
    return std::clamp(int(windowHeight) - free, least, most);
}

} // namespace kestu
