/*
 * Holds the state the views read (catalog, installed apps, per-app activity, filter, search,
 * detail app, the open question) and hands the work to helpers built in the constructor:
 * CatalogRefresh checks the catalog, Operations runs installs and removals, KeptCopies holds
 * earlier versions and UpdateAnnouncer hears when operations end. Entries are never cached here:
 * each query joins the catalog apps anew with the scanned installed apps, the prerelease setting,
 * the system version, a rollout filter and the skipped versions. Most setters emit only on a real
 * change, and many signals are chained so that derived properties such as the checked line, the
 * detail row and the launcher row follow their sources. With `watching` off, the constructor stops
 * after building the list model, so nothing is swept, scanned or watched.
 */
#include "AppModel.h"

#include "AppListModel.h"
#include "seal/CatalogSignature.h"
#include "desktop/TrustAnchors.h"
#include "AppSettings.h"
#include "CatalogRefresh.h"
#include "KeptCopies.h"
#include "Language.h"
#include "Operations.h"
#include "SerialRecord.h"
#include "UpdateAnnouncer.h"
#include "install/InstalledApps.h"
#include "desktop/Defaults.h"
#include "desktop/MainBundle.h"
#include "desktop/MenuEntries.h"
#include "desktop/NetworkState.h"
#include "platform/PropertyList.h"
#include "platform/SystemVersion.h"
#include "desktop/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>

namespace kestu {

namespace {

// The installed apps the catalog knows, the first catalog app for a bundle id (two
// would rewrite one entry at every scan); the launcher's own is not among them.
QList<MenuEntries::App> menuApps(const std::optional<Catalog> &catalog, const QMap<QString, InstalledApp> &installed)
{
    // Without a catalog no installed app can be matched, so the list stays empty.
    QList<MenuEntries::App> apps;
    if (!catalog)
        return apps;
    // Example: two catalog apps both naming bundle id X, with X installed: only the first is
    // appended, because `seen` holds X after it.
    QSet<QString> seen;
    for (const CatalogApp &app : catalog->apps) {
        const auto copy = installed.constFind(app.bundleID);
        if (copy != installed.constEnd() && !seen.contains(app.bundleID)) {
            seen.insert(app.bundleID);
            // Pairs the installed copy's location with the catalog app that describes it.
            apps.append({copy->url, app});
        }
    }
    return apps;
}

// The keep folder, when the launcher's own folder in the data folder is no link: that
// one is the launcher's to make, and nothing is kept through a link there. The data
// folder itself may be one (the user's home on another disk): it is resolved once.
std::optional<QString> keepFolder()
{
    // `root` is the keep folder, `own` its parent (the launcher's own folder), and the parent of
    // that is the data folder.
    const QFileInfo root(KeptVersions::standardRoot());
    const QFileInfo own(root.path());
    // The link test is made on the unresolved path, before the data folder is resolved, so a link
    // at the launcher's own folder is caught even when the data folder is a link too.
    if (own.isSymLink()) {
        qWarning().noquote() << QStringLiteral("The folder %1 is a symbolic link, which is not followed; no earlier "
                                               "versions are kept or removed there")
                                    .arg(own.filePath());
        return std::nullopt;
    }
    // canonicalFilePath gives an empty string when the data folder does not exist; the unresolved
    // keep folder path is then used as it stands.
    const QString data = QFileInfo(own.path()).canonicalFilePath();
    // Example: a keep folder "/d/own/keep" whose data folder "/d" resolves to "/e" becomes
    // "/e/own/keep".
    return data.isEmpty() ? root.filePath() : data + u'/' + own.fileName() + u'/' + root.fileName();
}

} // namespace

// The clock gives the current UTC moment and the quitter quits the application; both are kept as
// callables that the rest of the model calls.
AppModel::AppModel(AppSettings &settings, std::optional<QUrl> address, std::optional<QStringList> directories,
                   bool watching, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_skipped(settings.defaults())
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_quitter([] { QCoreApplication::quit(); })
    , m_ownBundle(MainBundle::path())
{
    // The fallback string stands in for the bundle id only when the running bundle's own id cannot
    // be read.
    ModelPaths paths =
        ModelPaths::resolve(m_settings.defaults(), ownBundleID().value_or(QStringLiteral("dk.quorelmedia.kestulauncher")),
                            std::move(address), std::move(directories));
    m_usersOwnFolders = paths.usersOwnFolders;
    m_unusableAddress = paths.unusableAddress;
    m_directories = paths.directories;
    m_system = SystemVersion::current();
    // The launcher's own folder in the cache folder is its to make: one that is a link
    // is not followed, and this run keeps its catalog and downloads apart as below.
    const QString ownCache = QFileInfo(paths.downloads).path();
    const bool cacheLinked = m_usersOwnFolders && QFileInfo(ownCache).isSymLink();
    if (cacheLinked)
        qWarning().noquote() << QStringLiteral("The cache folder %1 is a symbolic link, which is not followed; the "
                                               "catalog and downloads are kept in a temporary folder this time")
                                    .arg(ownCache);
    // Only a run over the user's own folders with no linked cache folder keeps a catalog cache, a
    // serial record and downloads that last.
    if (m_usersOwnFolders && !cacheLinked) {
        m_store = CatalogStore(paths.address, paths.catalogCache);
        // The former serial record is handed over before the guard is given the current record's
        // path.
        SerialRecord::takeOver(paths.formerSerialRecord, paths.serialRecord);
        CatalogSignature::guard(m_store, TrustAnchors::kestu(), paths.serialRecord);
        m_downloads = paths.downloads;
    } else {
        // A run over other folders (the self-test, the pictures, a window on another
        // folder) leaves the user's cache, partial downloads, validators, serials and
        // kept versions as they were: it writes its own here, and reads only the record
        // of serials, so that an older list is still refused.
        m_privateCache = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kestulauncher-model-XXXXXX"));
        // When the temporary folder could not be made, `folder` is empty, and the store gets no
        // cache file and the run no downloads folder.
        const QString folder = m_privateCache->isValid() ? m_privateCache->path() : QString();
        m_store = CatalogStore(paths.address,
                               paths.catalogCache.isEmpty() || folder.isEmpty() ? QString()
                                                                                : folder + QStringLiteral("/katalog.json"),
                               CatalogStore::CacheFile::throwAway);
        // The serials are read from whichever record `toRead` picks out of the former and the
        // current one, and are never written back.
        CatalogSignature::guard(m_store, TrustAnchors::kestu(),
                                SerialRecord::toRead(paths.formerSerialRecord, paths.serialRecord),
                                CatalogStore::RecordUse::readOnly);
        m_downloads = folder.isEmpty() ? QString() : folder + QStringLiteral("/Hentet");
    }
    // Keeping earlier versions needs the user's own folders and a keep folder that is not reached
    // through a link; otherwise KeptCopies gets no folder.
    m_kept = std::make_unique<KeptCopies>(m_usersOwnFolders ? keepFolder() : std::nullopt);
    // The helpers are built after the store and the kept copies, and each is given this model.
    m_refresh = std::make_unique<CatalogRefresh>(*this);
    m_announcer = std::make_unique<UpdateAnnouncer>(*this);
    m_operations = std::make_unique<Operations>(*this);
    // The callback reaches the announcer, so the announcer must already exist when the operations
    // are built.
    m_operations->setEnded([this](const QString &id) { m_announcer->ended(id); });

    // Entries depend on the prerelease setting, so a change to it is passed on as a catalog change
    // and everything built from entries is rebuilt.
    connect(&m_settings, &AppSettings::includesPrereleasesChanged, this, &AppModel::catalogChanged);
    // Turning keeping off lets go of what is kept.
    connect(&m_settings, &AppSettings::keepsPreviousChanged, this, [this] {
        if (!m_settings.keepsPrevious())
            clearKept();
    });
    // Kept copies feed the go-back version of each installed app, so a change to them is also
    // announced as an installed change.
    connect(m_kept.get(), &KeptCopies::changed, this, &AppModel::keptChanged);
    connect(m_kept.get(), &KeptCopies::changed, this, &AppModel::installedChanged);
    connect(m_kept.get(), &KeptCopies::measured, this, &AppModel::keptSizeChanged);
    // The automatic-install setting changes `installsWaitReason`, which the views read together
    // with the network state.
    connect(&m_settings, &AppSettings::installsAutomaticallyChanged, this, &AppModel::networkChanged);
    // `checkedLine` reads the network, the checking flag and the last check, so a change to any of
    // them changes the line.
    connect(this, &AppModel::networkChanged, this, &AppModel::checkedLineChanged);
    connect(this, &AppModel::isCheckingChanged, this, &AppModel::checkedLineChanged);
    connect(this, &AppModel::lastCheckedChanged, this, &AppModel::checkedLineChanged);
    // The single rows follow whatever their entries are made of.
    for (auto changed : {&AppModel::catalogChanged, &AppModel::installedChanged}) {
        connect(this, changed, this, &AppModel::detailAppChanged);
        connect(this, changed, this, &AppModel::launcherChanged);
    }
    connect(this, &AppModel::detailChanged, this, &AppModel::detailAppChanged);
    // An activity change touches only the app it names, so the detail or launcher row is refreshed
    // only when that is the app.
    connect(this, &AppModel::activityChanged, this, [this](const QString &id) {
        if (id == m_detail)
            emit detailAppChanged();
        if (id == launcherID)
            emit launcherChanged();
    });
    // The list model exists even when not watching.
    m_apps = new AppListModel(*this);

    // Without watching, the model starts with no catalog and no scan, and refreshes nothing by
    // itself.
    if (!watching)
        return;
    // Leftovers and stale kept copies are swept before the first scan reads the folders.
    m_operations->sweepLeftovers();
    m_kept->sweep();
    // The cached catalog is shown until the first check replaces it.
    m_catalog = m_store.cached();
    // The menu is the user's: entries of apps in other folders would replace theirs.
    if (m_usersOwnFolders)
        m_menuEntries = std::make_unique<MenuEntries>(MenuEntries::standardFolder());
    // The scan comes after the catalog is read, so the menu entries are reconciled against the
    // catalog in both.
    rescan();
    emit iconsNeedLoading();
    m_refresh->watch();
}

AppModel::~AppModel() = default;

void AppModel::setContinuable(const QString &id, bool continuable)
{
    // Nothing changes when the id is already in, or already out of, the continuable set, and then
    // no signal is sent.
    if (continuable == m_continuable.contains(id))
        return;
    if (continuable)
        m_continuable.insert(id);
    else
        m_continuable.remove(id);
    emit activityChanged(id);
}

void AppModel::keepNoSerials()
{
    // Guards the store again with an empty record path.
    CatalogSignature::guard(m_store, TrustAnchors::kestu(), QString());
}

QString AppModel::standardAddress()
{
    return ModelPaths::standardAddress();
}

QString AppModel::dayString(const std::optional<QDateTime> &date)
{
    // A missing or invalid moment shows as a dash.
    if (!date || !date->isValid())
        return QStringLiteral("–");
    // The day is taken in UTC, so a moment near midnight shows the same day in every time zone.
    const QDate day = date->toUTC().date();
    // Danish gets a day-first format; every other language gets the US month-first format.
    if (Language::current() == u"da")
        return QLocale(QStringLiteral("da_DK")).toString(day, QStringLiteral("d. MMM yyyy"));
    return QLocale(QStringLiteral("en_US")).toString(day, QStringLiteral("MMM d, yyyy"));
}

std::optional<QString> AppModel::ownBundleID() const
{
    // With no bundle path, or a bundle whose Info.plist is unreadable or holds no string
    // identifier, there is no id; the file is read on each call.
    if (!m_ownBundle)
        return std::nullopt;
    const auto info = PropertyList::readDictionary(*m_ownBundle + QStringLiteral("/Contents/Info.plist"));
    const QVariant id = info ? info->value(QStringLiteral("CFBundleIdentifier")) : QVariant();
    if (id.typeId() != QMetaType::QString)
        return std::nullopt;
    return id.toString();
}

// ---- published state ----

std::optional<Activity> AppModel::activity(const QString &id) const
{
    const auto it = m_activity.constFind(id);
    if (it == m_activity.constEnd())
        return std::nullopt;
    return *it;
}

void AppModel::setActivity(const QString &id, std::optional<Activity> activity)
{
    const auto old = this->activity(id);
    // Setting the same activity, or clearing one that is not there, sends nothing.
    if (old == activity)
        return;
    if (activity)
        m_activity.insert(id, *activity);
    else
        m_activity.remove(id);
    emit activityChanged(id);
}

void AppModel::setFilter(Filter filter)
{
    if (m_filter != filter) {
        m_filter = filter;
        emit filterChanged();
    }
}

// Clearing the search, the detail app and the settings page makes the update list itself show;
// each setter emits only if its value changes.
void AppModel::showUpdates()
{
    setFilter(Filter::updates);
    setSearch(QString());
    setDetail(QString());
    setShowsSettings(false);
    emit windowWanted();
}

void AppModel::setSearch(const QString &search)
{
    if (m_search != search) {
        m_search = search;
        emit searchChanged();
    }
}

void AppModel::setDetail(const QString &id)
{
    // An empty id means no detail app, so "" and no detail compare equal and send nothing.
    const std::optional<QString> value = id.isEmpty() ? std::nullopt : std::optional(id);
    if (m_detail != value) {
        m_detail = value;
        emit detailChanged();
    }
}

void AppModel::setQuestion(std::optional<Question> question)
{
    if (m_question != question) {
        m_question = std::move(question);
        emit questionChanged();
    }
}

void AppModel::setShowsSettings(bool shows)
{
    if (m_showsSettings != shows) {
        m_showsSettings = shows;
        emit showsSettingsChanged();
    }
}

// Emits even when the catalog is the same, and asks for icons because new apps may name new ones.
void AppModel::setCatalog(std::optional<Catalog> catalog)
{
    m_catalog = std::move(catalog);
    emit catalogChanged();
    emit iconsNeedLoading();
}

void AppModel::setLastChecked(std::optional<QDateTime> moment)
{
    // Emits on every call, so the checked line is recomputed even for the same moment.
    m_lastChecked = std::move(moment);
    emit lastCheckedChanged();
}

void AppModel::setIsChecking(bool checking)
{
    if (m_isChecking != checking) {
        m_isChecking = checking;
        emit isCheckingChanged();
    }
}

void AppModel::setProblem(std::optional<QString> problem)
{
    if (m_problem != problem) {
        m_problem = std::move(problem);
        emit problemChanged();
    }
}

// ---- catalog refresh ----

QCoro::Task<> AppModel::check(bool byUser)
{
    return m_refresh->check(byUser);
}

QCoro::Task<> AppModel::reload()
{
    return m_refresh->reload();
}

void AppModel::activated()
{
    m_refresh->activated();
}

void AppModel::periodicCheck()
{
    m_refresh->periodicCheck();
}

std::chrono::milliseconds AppModel::nextAutomaticCheck() const
{
    return m_refresh->nextAutomaticCheck();
}

void AppModel::setCheckDraw(std::function<double()> draw)
{
    m_refresh->setCheckDraw(std::move(draw));
}

void AppModel::keepMenuEntries(const QString &dataFolder)
{
    // Replaces any menu entries kept so far and reconciles them at once with the apps installed
    // now.
    m_menuEntries = std::make_unique<MenuEntries>(dataFolder);
    m_menuEntries->reconcile(menuApps(m_catalog, m_installed));
}

void AppModel::rescan()
{
    // The kept copies are refreshed first so that the bundle ids read below are current.
    m_kept->refresh();
    auto scanned = InstalledApps::scan(m_directories);
    // A kept copy of an app that is no longer installed (removed by hand) can never be
    // gone back to: it goes. Not while a folder is missing, such as a drive not there.
    const bool allThere = std::all_of(m_directories.begin(), m_directories.end(),
                                      [](const QString &folder) { return QFileInfo(folder).isDir(); });
    // Example: two install folders, one on a drive that is not there: `allThere` is false and no
    // kept copy is removed, since its app may only look uninstalled.
    if (allThere) {
        for (const QString &bundleID : m_kept->bundleIDs()) {
            if (!scanned.contains(bundleID))
                m_kept->remove(bundleID);
        }
    }
    // The menu is reconciled on every scan, even when the installed apps did not change.
    if (m_menuEntries)
        m_menuEntries->reconcile(menuApps(m_catalog, scanned));
    // An unchanged scan sends no signal and loads no icons.
    if (scanned == m_installed)
        return;
    m_installed = std::move(scanned);
    emit installedChanged();
    emit iconsNeedLoading();
}

// ---- derived queries ----

ReleaseFilter AppModel::offeredTo(Rollout::Asker who) const
{
    // The user is shown every release, through an empty filter; the automatic asker gets a filter
    // with the draw and the moment fixed when this is called.
    if (who == Rollout::Asker::user)
        return {};
    return [draw = m_settings.rolloutDraw(), now = now()](const Release &release) {
        return offered(release.rollout, draw, now, Rollout::Asker::automatic);
    };
}

QList<AppEntry> AppModel::entries(Rollout::Asker who) const
{
    // Entries follow the catalog's order and are joined anew on each call.
    QList<AppEntry> list;
    if (!m_catalog)
        return list;
    list.reserve(m_catalog->apps.size());
    const ReleaseFilter counts = offeredTo(who);
    for (const CatalogApp &app : m_catalog->apps)
        list.append(joined(app, counts));
    return list;
}

AppEntry AppModel::joined(const CatalogApp &app, const ReleaseFilter &counts) const
{
    AppEntry entry = AppEntry::joined(app, m_installed, m_settings.includesPrereleases(), m_system, counts);
    // Only an available update whose offered version was skipped becomes a skipped update; any
    // other status stays as joined.
    if (entry.status.kind() == AppStatus::Kind::updateAvailable && m_skipped.skips(app.id, entry.release->version))
        entry.status = AppStatus::updateSkipped();
    return entry;
}

std::optional<AppEntry> AppModel::entry(const QString &id) const
{
    // The launcher's id goes to its own entry and never to the catalog's apps.
    if (id == launcherID)
        return vezuzudi();
    if (!m_catalog)
        return std::nullopt;
    // The first catalog app with the id wins, joined with the rollout of whoever is shown the
    // list.
    for (const CatalogApp &app : m_catalog->apps) {
        if (app.id == id)
            return joined(app, offeredTo(shownTo()));
    }
    return std::nullopt;
}

std::optional<AppEntry> AppModel::vezuzudi() const
{
    if (!m_catalog || !m_catalog->vezuzudi)
        return std::nullopt;
    const auto ownID = ownBundleID();
    // The catalog's launcher entry counts only when its bundle id is the running bundle's own.
    if (!ownID || m_catalog->vezuzudi->bundleID != *ownID)
        return std::nullopt;
    // A copy the system's package manager keeps is updated by it, and one the
    // administrator keeps at its version stays: neither is offered, so the bar stays
    // away and no install of it starts. The package manager says itself when it has a
    // newer version; a bar here would name a release its sources may never carry.
    if (!m_settings.updatesItself() || !MainBundle::isReplaceableByUser(*m_ownBundle))
        return std::nullopt;
    // Built directly, not through `joined`, so a skipped version of the launcher is not turned
    // into a skipped update.
    return AppEntry(*m_catalog->vezuzudi, InstalledApp::read(*m_ownBundle), m_settings.includesPrereleases(),
                    m_system, offeredTo(shownTo()));
}

QList<AppEntry> AppModel::updates(Rollout::Asker who) const
{
    QList<AppEntry> list;
    for (const AppEntry &entry : entries(who)) {
        // Skipped updates have another status kind, so they are left out.
        if (entry.status.kind() == AppStatus::Kind::updateAvailable)
            list.append(entry);
    }
    return list;
}

QString AppModel::installDirectory() const
{
    return ModelPaths::installDirectory(m_directories);
}

QString AppModel::checkedLine() const
{
    // The order decides what shows: a running check wins over being offline, and being offline
    // over the time of the last check.
    if (m_isChecking)
        return tr("Søger efter opdateringer …");
    // Not a failure: there is nothing to reach.
    if (isOffline())
        return m_refresh->waitsForNetwork() ? tr("Ingen forbindelse til nettet – der søges, så snart den er tilbage")
                                            : tr("Ingen forbindelse til nettet");
    if (!m_lastChecked)
        return tr("Ikke tjekket endnu");
    // Whole minutes, rounded down: 59 seconds gives 0 and "just now"; 90 minutes gives 1 in the
    // hours line; from 1440 minutes the day is shown.
    const qint64 minutes = m_lastChecked->secsTo(now()) / 60;
    if (minutes < 1)
        return tr("Tjekket lige nu");
    if (minutes < 60)
        return tr("Tjekket %1 min. siden").arg(minutes);
    if (minutes < 1440)
        return tr("Tjekket %1 t. siden").arg(minutes / 60);
    return tr("Tjekket %1").arg(dayString(m_lastChecked));
}

int AppModel::count(Filter filter) const
{
    // Counts over entries joined anew, so the tab counts follow the current catalog and scan.
    return kestu::count(entries(), filter);
}

QList<AppEntry> AppModel::visible() const
{
    return kestu::visible(entries(), m_filter, m_search, m_settings.sort(), Language::current());
}

void AppModel::cancel(const QString &id)
{
    m_operations->cancel(id);
}

void AppModel::openWebsite(const AppEntry &entry)
{
    // The app's own website comes first, then the publisher's; with neither, nothing opens.
    std::optional<QString> text = entry.app.website;
    if (!text && m_catalog)
        text = m_catalog->publisher.website;
    if (!text)
        return;
    const QUrl url(*text, QUrl::StrictMode);
    // Only a strictly parsed address with a scheme is opened; anything else is ignored silently.
    if (url.isValid() && !url.scheme().isEmpty())
        Workspace::openUrl(url);
}

// ---- the views' calls, by id ----

void AppModel::install(const QString &id)
{
    if (const auto found = entry(id))
        install(*found);
}

void AppModel::quitAndUpdate(const QString &id)
{
    if (const auto found = entry(id))
        quitAndUpdate(*found);
}

void AppModel::uninstall(const QString &id)
{
    if (const auto found = entry(id))
        uninstall(*found);
}

void AppModel::openWebsite(const QString &id)
{
    if (const auto found = entry(id))
        openWebsite(*found);
}

void AppModel::retry(const QString &id)
{
    const auto failed = activity(id);
    // With no failed activity the retry is an install.
    const Activity::Retry again = failed && failed->isFailed() ? failed->retry() : Activity::Retry::install;
    switch (again) {
    case Activity::Retry::install:
        // Any task still on the app is cancelled before the new install starts.
        cancel(id);
        install(id);
        return;
    case Activity::Retry::remove:
        // Asked and confirmed before it failed.
        uninstall(id);
        return;
    case Activity::Retry::open: open(id); return;
    case Activity::Retry::reveal: reveal(id); return;
    case Activity::Retry::goBack:
        if (const auto found = entry(id))
            goBack(*found);
        return;
    case Activity::Retry::nothing: return;
    }
}

void AppModel::open(const QString &id)
{
    // An app unknown to the catalog or not installed cannot be opened, and nothing is recorded.
    const auto found = entry(id);
    if (!found || !found->installed)
        return;
    if (!Workspace::openApplication(found->installed->url))
        setActivity(id, Activity::failedOther(tr("%1 kunne ikke åbnes.").arg(found->app.name), Activity::Retry::open));
    else if (const auto current = activity(id); current && current->isFailed()
                                                && current->retry() != Activity::Retry::install
                                                && current->retry() != Activity::Retry::remove)
        // What failed before it (opening, showing) holds no longer; a failed install or
        // removal still does.
        setActivity(id, std::nullopt);
}

void AppModel::reveal(const QString &id)
{
    const auto found = entry(id);
    if (!found || !found->installed)
        return;
    // Neither the desktop's file manager nor an opener for the folder answered.
    QPointer<AppModel> self(this);
    // The callback may come after the model is gone: the guarded pointer stops it then, and the
    // name is captured by value for the message.
    Workspace::reveal(found->installed->url, [this, self, id, name = found->app.name](bool answered) {
        if (!self)
            return;
        const auto current = activity(id);
        // Whatever runs on the app now is left alone.
        if (current && !current->isFailed())
            return;
        if (!answered)
            setActivity(id, Activity::failedOther(tr("%1 kunne ikke vises, for ingen filhåndtering svarede.").arg(name),
                                                  Activity::Retry::reveal));
        else if (current && current->retry() == Activity::Retry::reveal)
            setActivity(id, std::nullopt);
    });
}

void AppModel::refresh()
{
    check(true);
}

void AppModel::skipVersion(const QString &id)
{
    const auto found = entry(id);
    // Only a version offered as an update can be skipped.
    if (!found || found->status.kind() != AppStatus::Kind::updateAvailable)
        return;
    m_skipped.skip(id, found->release->version);
    // The catalog is unchanged, but the entries must be joined again to pick up the skip.
    emit catalogChanged();
}

void AppModel::showUpdateAgain(const QString &id)
{
    // Nothing is skipped for the app: no change and no signal.
    if (!m_skipped.version(id))
        return;
    m_skipped.forget(id);
    emit catalogChanged();
}

void AppModel::askToUninstall(const QString &id)
{
    if (const auto found = entry(id); found && found->installed)
        setQuestion(Question(Question::Kind::uninstall, *found));
}

std::optional<QString> AppModel::keptVersion(const QString &id) const
{
    // The launcher itself is not gone back: it would have to relaunch as an older self.
    const auto found = id == launcherID ? std::nullopt : entry(id);
    if (!found || !found->installed)
        return std::nullopt;
    // Only back: a newer kept copy (left by going back) is gone forward to by updating.
    const auto version = m_kept->version(found->installed->bundleID);
    // Example: installed 2.0 with kept 1.5 gives 1.5; kept 2.0 or 2.1 gives none, since the kept
    // version must be strictly lower.
    if (!version || !(AppVersion(*version) < AppVersion(found->installed->version)))
        return std::nullopt;
    return version;
}

void AppModel::askToGoBack(const QString &id)
{
    // The question is asked only when there is a version to go back to.
    if (const auto found = entry(id); found && keptVersion(id))
        setQuestion(Question(Question::Kind::goBack, *found));
}

void AppModel::goBack(const AppEntry &entry)
{
    m_operations->goBack(entry);
}

void AppModel::clearKept()
{
    m_kept->clear();
}

void AppModel::askToClearKept()
{
    if (hasKept())
        setQuestion(Question(Question::Kind::clearKept));
}

void AppModel::keepPrevious(bool keeps)
{
    // Turning keeping on, or off with nothing kept, writes the setting at once; turning it off
    // with copies kept asks first, and the confirmed answer clears them through the setting's
    // signal.
    if (keeps || !hasKept())
        m_settings.setKeepsPrevious(keeps);
    else
        setQuestion(Question(Question::Kind::stopKeeping));
}

QList<AppEntry> AppModel::busy() const
{
    QList<AppEntry> found;
    for (const QString &id : m_operations->busy()) {
        // Busy ids with no entry (an app gone from the catalog) are left out of the list.
        if (const auto running = id == launcherID ? vezuzudi() : entry(id))
            found.append(*running);
    }
    // Sorted by name so the question lists the running apps in a fixed order.
    std::sort(found.begin(), found.end(), [](const AppEntry &a, const AppEntry &b) { return a.app.name < b.app.name; });
    return found;
}

void AppModel::chooseLanguage(const QString &value)
{
    if (value == Language::choice())
        return;
    // While leaving, a new choice is taken at once, without asking about running work again.
    if (const QList<AppEntry> running = busy(); !running.isEmpty() && !m_leaving)
        setQuestion(Question(Question::Kind::restart, running, value));
    else
        Language::choose(value);
}

bool AppModel::mayQuit()
{
    // Once leaving has begun, the closing that follows the stop must not ask again.
    if (m_leaving)
        return true;
    const QList<AppEntry> running = busy();
    if (running.isEmpty())
        return true;
    // The question lists the running work, and the quit waits for the user's answer.
    setQuestion(Question(Question::Kind::quit, running));
    // The window may have just been closed: the question needs it.
    emit windowWanted();
    return false;
}

void AppModel::leave(std::function<void()> then)
{
    m_leaving = true;
    // Long enough for an install that is swapping its copy in.
    m_operations->stopAll(std::move(then), std::chrono::seconds(30));
}

void AppModel::measureKept()
{
    m_kept->measure();
}

bool AppModel::hasKept() const
{
    return !m_kept->isEmpty();
}

QString AppModel::keptSizeText() const
{
    const auto bytes = m_kept->bytes();
    // No size is shown until the kept copies have been measured.
    if (!bytes)
        return {};
    const QString size = QLocale(Language::current() == u"da" ? QStringLiteral("da_DK") : QStringLiteral("en_US"))
                             .formattedDataSize(*bytes, 1, QLocale::DataSizeSIFormat);
    return tr("Tidligere versioner fylder %1").arg(size);
}

void AppModel::confirmQuestion()
{
    if (!m_question)
        return;
    // The question is copied and cleared before acting, so an action that asks a new question is
    // not wiped out by this clearing.
    const Question question = *m_question;
    setQuestion(std::nullopt);
    switch (question.kind()) {
    case Question::Kind::quitToUpdate: quitAndUpdate(question.entry()); break;
    case Question::Kind::uninstall: uninstall(question.entry()); break;
    case Question::Kind::goBack: goBack(question.entry()); break;
    case Question::Kind::clearKept: clearKept(); break;
    case Question::Kind::stopKeeping: m_settings.setKeepsPrevious(false); break;
    case Question::Kind::restart:
        // The language is chosen only after every operation has stopped.
        leave([language = question.language()] { Language::choose(language); });
        break;
    case Question::Kind::quit: leave(m_quitter); break;
    }
}

void AppModel::dismissQuestion()
{
    setQuestion(std::nullopt);
}

QVariant AppModel::entryValue(const QString &id) const
{
    const auto found = entry(id);
    return found ? QVariant::fromValue(*found) : QVariant();
}

QVariantMap AppModel::questionMap() const
{
    if (!m_question)
        return {};
    // A question not about an app carries only its kind and identity.
    if (!m_question->isAboutApp())
        return {{QStringLiteral("kind"), int(m_question->kind())}, {QStringLiteral("identity"), m_question->identity()}};
    const AppEntry &asked = m_question->entry();
    return {
        {QStringLiteral("kind"), int(m_question->kind())},
        {QStringLiteral("appId"), asked.id()},
        {QStringLiteral("name"), asked.app.name},
        {QStringLiteral("identity"), m_question->identity()},
        {QStringLiteral("entry"), QVariant::fromValue(asked)},
    };
}

QVariantMap AppModel::detailApp() const
{
    const auto found = m_detail ? entry(*m_detail) : std::nullopt;
    // Built by the list model, so the detail view reads the same role names as a row.
    return found ? m_apps->row(*found) : QVariantMap();
}

QVariantMap AppModel::launcher() const
{
    const auto found = vezuzudi();
    return found ? m_apps->row(*found) : QVariantMap();
}

// ---- operations ----

QList<qint64> AppModel::running(const AppEntry &entry) const
{
    return m_operations->running(entry);
}

bool AppModel::hasTask(const QString &id) const
{
    return m_operations->hasTask(id);
}

void AppModel::install(const AppEntry &entry)
{
    m_operations->install(entry);
}

void AppModel::updateAll()
{
    m_operations->updateAll();
}

void AppModel::quitAndUpdate(const AppEntry &entry)
{
    m_operations->quitAndUpdate(entry);
}

void AppModel::uninstall(const AppEntry &entry)
{
    m_operations->uninstall(entry);
}

void AppModel::setNetwork(NetworkState *network)
{
    // Connections from the former network to this model are dropped before the new one is taken.
    if (m_network)
        m_network->disconnect(this);
    m_network = network;
    if (m_network) {
        connect(m_network, &NetworkState::reachChanged, this, [this] {
            emit networkChanged();
            m_refresh->reachChanged();
        });
        connect(m_network, &NetworkState::meteredChanged, this, [this] {
            emit networkChanged();
            // A connection that stops being metered lets the announcer act on what it held back.
            if (!isMetered())
                m_announcer->networkFreed();
        });
    }
    // Runs even for no network, so the refresh and the views take the new state at once.
    m_refresh->reachChanged();
    emit networkChanged();
}

bool AppModel::isOffline() const
{
    // With no network known, the model counts as neither offline nor metered.
    return m_network && m_network->isOffline();
}

bool AppModel::isMetered() const
{
    return m_network && m_network->isMetered();
}

QString AppModel::installsWaitReason() const
{
    // The reason is given only while automatic installs are on and the connection is metered.
    if (!m_settings.installsAutomatically() || !isMetered())
        return {};
    return tr("Forbindelsen afregnes efter forbrug, så opdateringer hentes ikke automatisk nu. Du får besked i stedet.");
}

void AppModel::setNotifier(Notifier *notifier)
{
    m_announcer->setNotifier(notifier);
}

void AppModel::setRelaunch(std::function<void()> relaunch)
{
    m_operations->setRelaunch(std::move(relaunch));
}

void AppModel::setQuitTimeout(std::chrono::milliseconds timeout)
{
    m_operations->setQuitTimeout(timeout);
}

} // namespace kestu
