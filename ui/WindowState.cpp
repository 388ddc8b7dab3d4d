/*
 * Turns an AppModel and its settings into the strings and flags the main window binds to. setModel
 * connects every model, list and settings signal it depends on to the single changed() signal, so
 * each property that notifies on changed is read again after any of them fires. The getters hold
 * no state of their own beyond the model pointer and those connections; each one works its answer
 * out from the model on every read. The question texts branch on the kind of the model's current
 * question, and only kinds that are about an app read its entry.
 */
#include "WindowState.h"

#include "model/AppListModel.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "model/KeptCopies.h"
#include "desktop/Workspace.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace kestu {

WindowState::WindowState(QObject *parent) : QObject(parent) {}

void WindowState::setModel(AppModel *model)
{
    // Setting the same model again would otherwise reconnect everything and emit both signals for
    // nothing.
    if (m_model == model)
        return;
    // Dropping the old connections first means a model that is no longer shown can't trigger
    // changed() any more.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (m_model) {
        // One notifier for every source: the views re-read all of the properties, so no signal
        // needs to know which text it affects.
        const auto notify = [this] { emit changed(); };
        for (auto signal : {&AppModel::catalogChanged, &AppModel::installedChanged, &AppModel::isCheckingChanged,
                            &AppModel::problemChanged, &AppModel::filterChanged, &AppModel::searchChanged,
                            &AppModel::questionChanged, &AppModel::launcherChanged, &AppModel::lastCheckedChanged,
                            &AppModel::keptChanged, &AppModel::keptSizeChanged, &AppModel::networkChanged,
                            &AppModel::checkedLineChanged})
            m_connections.append(connect(m_model, signal, this, notify));
        m_connections.append(connect(m_model, &AppModel::activityChanged, this, notify));
        // The list reads the model first (it was connected first); these say when it has.
        m_connections.append(connect(m_model->apps(), &AppListModel::countsChanged, this, notify));
        m_connections.append(connect(m_model->apps(), &QAbstractItemModel::modelReset, this, notify));
        AppSettings *settings = &m_model->settings();
        m_connections.append(connect(settings, &AppSettings::layoutChanged, this, notify));
        m_connections.append(connect(settings, &AppSettings::sortChanged, this, notify));
    }
    // Both signals are emitted even for a null model, so bound views fall back to their empty and
    // loading texts.
    emit modelChanged();
    emit changed();
}

QString WindowState::listCase() const
{
    // Without a model, or with no catalog while a check runs, the view shows loading; with no
    // catalog and no check running, the view shows the failure page.
    if (!m_model)
        return QStringLiteral("loading");
    if (!m_model->catalog())
        return m_model->isChecking() ? QStringLiteral("loading") : QStringLiteral("failed");
    // The list's own rows: the visible list worked out again on every change would cost a
    // large catalog's join each time.
    if (m_model->apps()->rowCount() == 0)
        return QStringLiteral("empty");
    // The layout setting is consulted only once there are rows, so an empty list shows the empty
    // page in either layout.
    return m_model->settings().layout() == Layout::table ? QStringLiteral("table") : QStringLiteral("grid");
}

QString WindowState::emptyTitle() const
{
    if (!m_model)
        return {};
    // The search text as typed: the title repeats what the user wrote.
    if (!m_model->search().isEmpty())
        return tr("Ingen apps passer på “%1”").arg(m_model->search());
    // The title depends on the filter, e.g. the updates filter with no rows means everything is up
    // to date rather than that nothing was found.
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
    // Reached only for a filter value that none of the cases above matches.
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
    // Without a model the title is that of the family order.
    return title(m_model ? m_model->settings().sort() : SortOrder::family);
}

QString WindowState::statusLine() const
{
    if (!m_model)
        return {};
    // A normal line, a running check or a missing connection all come from the model's own checked
    // line; only a standing problem is spelled out here.
    if (!showsOffline())
        return m_model->checkedLine();
    // With no catalog at all there is no older list to mention, so the failure headline stands
    // alone as a sentence.
    if (!m_model->catalog())
        return failedTitle() + u'.';
    // What went wrong, in the problem's own words, and how old the list on show is.
    const auto &fetched = m_model->lastChecked();
    const QString shown = fetched ? tr("Viser listen hentet %1.").arg(AppModel::dayString(fetched))
                                  : tr("Viser den sidst hentede liste.");
    // showsOffline already required problem() to hold a value, so dereferencing it is covered.
    return *m_model->problem() + u' ' + shown;
}

QString WindowState::failedTitle() const
{
    // A missing connection is named first, ahead of a list that came but could not be used; any
    // other problem counts as a failed fetch.
    if (m_model && m_model->isOffline())
        return tr("Ingen forbindelse til nettet");
    if (m_model && m_model->problemIsUnusableList())
        return tr("Listen over apps kunne ikke bruges");
    return tr("Listen over apps kunne ikke hentes");
}

bool WindowState::showsOffline() const
{
    // A check running says so itself; its outcome decides again. Without a connection
    // nothing has failed: the checked line says the network is away.
    return m_model && m_model->problem() && !m_model->isChecking() && !m_model->isOffline();
}

QUrl WindowState::publisherWebsite() const
{
    if (!m_model || !m_model->catalog() || !m_model->catalog()->publisher.website)
        return {};
    // StrictMode parsing, followed by the check below, keeps the link to web addresses as
    // Workspace judges them.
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
    // QFileInfo gives an empty name for a path ending in a separator, e.g. "/home/u/Apps/", and
    // then the whole path is shown.
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

QString WindowState::installFolderText() const
{
    return m_model ? tr("Installerer til %1").arg(folderName(m_model->installDirectory())) : QString();
}

// Counts the apps that "Update all" would start: updates that have no activity, or whose activity
// failed. E.g. three updates, one downloading and one failed, give 2; showsUpdateAll needs more
// than one.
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
    // The bar appears only when the entry returned by vezuzudi() exists and has an update
    // available.
    const auto own = m_model->vezuzudi();
    return own && own->status.kind() == AppStatus::Kind::updateAvailable;
}

QString WindowState::launcherTitle() const
{
    const auto own = m_model ? m_model->vezuzudi() : std::nullopt;
    // With no release the version part of the title is left empty rather than the title being
    // dropped.
    const QString version = own && own->release ? own->release->version : QString();
    return tr("Kestu Vezuzudi %1 er klar.").arg(version);
}

QString WindowState::launcherFailure() const
{
    // An activity for the launcher is either failed, giving its message, or still running, giving
    // busy; with no activity both are empty.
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
    // These kinds are not about a single app, so their titles are chosen before the question's
    // entry is read.
    switch (question.kind()) {
    case Question::Kind::clearKept: return tr("Vil du fjerne de tidligere versioner?");
    case Question::Kind::stopKeeping: return tr("Vil du ikke længere beholde den tidligere version?");
    case Question::Kind::restart: return tr("Genstart alligevel?");
    case Question::Kind::quit: return tr("Afslut alligevel?");
    default: break;
    }
    const QString &name = question.entry().app.name;
    switch (question.kind()) {
    case Question::Kind::quitToUpdate: return tr("%1 er åben").arg(name);
    case Question::Kind::uninstall: return tr("Vil du fjerne %1?").arg(name);
    default: break;
    }
    // The case for going back, whose title names the kept version; with no version kept the
    // version is left empty.
    return tr("Gå tilbage til version %1 af %2?")
        .arg(m_model->keptVersion(question.entry().id()).value_or(QString()), name);
}

QString WindowState::questionMessage() const
{
    if (!asks())
        return {};
    switch (m_model->question()->kind()) {
    case Question::Kind::clearKept:
    case Question::Kind::stopKeeping: return keptMessage();
    case Question::Kind::restart:
    case Question::Kind::quit: return leavingMessage();
    default: break;
    }
    // Closing and updating an app that is open warns the user to save work first.
    if (m_model->question()->kind() == Question::Kind::quitToUpdate)
        return tr("Appen lukkes, opdateres og åbnes igen. Gem dit arbejde først.");
    if (m_model->question()->kind() == Question::Kind::goBack) {
        const AppEntry &asked = m_model->question()->entry();
        const QString current = asked.installed ? asked.installed->version : QString();
        const QString text = tr("Den gemte version %1 kommer i stedet for version %2. Version %2 gemmes, så du "
                                "kan gå frem igen, og springes over ved opdateringer.")
                                 .arg(m_model->keptVersion(asked.id()).value_or(QString()), current);
        // Going back to a running app closes it first, so that warning comes before the
        // explanation.
        if (questionAppRuns())
            return tr("%1 lukkes først. Gem dit arbejde.").arg(asked.app.name) + u' ' + text;
        return text;
    }
    // Removing an open app fails: say so before the user confirms.
    if (questionAppRuns())
        return tr("%1 er åben lige nu. Luk den først, ellers kan den ikke lægges i papirkurven.")
            .arg(m_model->question()->entry().app.name);
    // The removal text for an app that is not running; it says the user's own files and settings
    // stay.
    return tr("Appen lægges i papirkurven. Dine egne filer og indstillinger bliver liggende.");
}

QString WindowState::questionConfirm() const
{
    if (!asks())
        return {};
    switch (m_model->question()->kind()) {
    case Question::Kind::quitToUpdate: return tr("Luk og opdater");
    case Question::Kind::uninstall: return tr("Læg i papirkurven");
    case Question::Kind::clearKept: return tr("Fjern");
    case Question::Kind::stopKeeping: return tr("Slå fra og fjern");
    case Question::Kind::restart: return tr("Genstart");
    case Question::Kind::quit: return tr("Afslut");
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
    case Question::Kind::goBack: return tr("Annullér");
    default: break;
    }
    return tr("Annuller");
}

bool WindowState::questionDestroys() const
{
    return asks() && m_model->question()->destroys();
}

bool WindowState::questionAppRuns() const
{
    // isAboutApp is checked before entry() so that questions without an app never ask whether one
    // runs.
    return asks() && m_model->question()->isAboutApp() && !m_model->running(m_model->question()->entry()).isEmpty();
}

QString WindowState::keptMessage() const
{
    // What goes: each kept app with its version, as far as the app is still installed.
    QStringList kept;
    // Each kept bundle gets its installed name, replaced by the catalog's name whenever the
    // catalog lists that bundle; bundles left without a name or a kept version are left out of the
    // list.
    for (const QString &bundleID : m_model->kept().bundleIDs()) {
        const auto installed = m_model->installed().find(bundleID);
        const auto version = m_model->kept().version(bundleID);
        QString name = installed != m_model->installed().cend() ? installed->name : QString();
        if (m_model->catalog()) {
            for (const CatalogApp &app : m_model->catalog()->apps) {
                if (app.bundleID == bundleID)
                    name = app.name;
            }
        }
        if (!name.isEmpty() && version)
            kept.append(tr("%1 %2", "app name and version").arg(name, *version));
    }
    // Sorted case-insensitively so the list reads alphabetically whatever the names' case.
    kept.sort(Qt::CaseInsensitive);
    const QLocale locale;
    QString text;
    const auto bytes = m_model->kept().bytes();
    // SI units with one decimal, e.g. 1 500 000 bytes gives 1.5 MB in an English locale; with no
    // known size the freed-space clause is omitted.
    const QString size = bytes ? locale.formattedDataSize(*bytes, 1, QLocale::DataSizeSIFormat) : QString();
    if (kept.isEmpty())
        text = size.isEmpty() ? tr("De gemte versioner slettes.")
                              : tr("De gemte versioner slettes, og der bliver %1 ledigt.").arg(size);
    else
        text = size.isEmpty() ? tr("%1 slettes.").arg(locale.createSeparatedList(kept))
                              : tr("%1 slettes, og der bliver %2 ledigt.").arg(locale.createSeparatedList(kept), size);
    text += u' ' + tr("Derefter kan du ikke gå tilbage til dem med »Gå tilbage«.");
    // Turning keeping off adds a sentence saying that later updates won't keep the previous
    // version.
    if (m_model->question()->kind() == Question::Kind::stopKeeping)
        text += u' ' + tr("Fremover beholdes den tidligere version ikke, når en app opdateres.");
    return text;
}

QString WindowState::leavingMessage() const
{
    const QList<AppEntry> &busy = m_model->question()->busy();
    const bool restarts = m_model->question()->kind() == Question::Kind::restart;
    // A single busy app is named with its task, an update if it is installed and an installation
    // if not; several are joined in a locale-formatted list.
    if (busy.size() == 1) {
        const AppEntry &one = busy.first();
        const QString running = one.installed ? tr("Opdateringen af %1 er i gang.").arg(one.app.name)
                                              : tr("Installationen af %1 er i gang.").arg(one.app.name);
        return running + u' '
               + (restarts ? tr("Den stopper, hvis Kestu Vezuzudi genstarter nu.")
                           : tr("Den stopper, hvis du afslutter Kestu Vezuzudi nu."));
    }
    QStringList names;
    for (const AppEntry &entry : busy)
        names.append(entry.app.name);
    return tr("%1 bliver installeret lige nu.").arg(QLocale().createSeparatedList(names)) + u' '
           + (restarts ? tr("De stopper, hvis Kestu Vezuzudi genstarter nu.")
                       : tr("De stopper, hvis du afslutter Kestu Vezuzudi nu."));
}

int WindowState::detailSheetHeight(qreal windowHeight)
{
    constexpr int least = 600;
    constexpr int most = 900;
    // The sheet keeps the top bar's height free below it, as it does at its least.
    constexpr int free = 80;
    // The window height is truncated to an int before the top bar's 80 is subtracted: 700 gives
    // 620, 500 is raised to 600, and 1200 is capped at 900.
    return std::clamp(int(windowHeight) - free, least, most);
}

} // namespace kestu
