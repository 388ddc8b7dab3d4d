#pragma once

#include "Activity.h"
#include "ModelPaths.h"
#include "SettingsTypes.h"
#include "SkippedVersions.h"
#include "VisibleList.h"
#include "entries/AppEntry.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogStore.h"
#include "bundle/InstalledApp.h"

#include <QDateTime>
#include <QVariantMap>
#include <QHash>
#include <QSet>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>
#include <QtQml/qqml.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace kestu {

class AppListModel;
class AppSettings;
class CatalogRefresh;
class MenuEntries;
class KeptCopies;
class NetworkState;
class Notifier;
class Operations;
class UpdateAnnouncer;

// The window application's one model: the catalog, the installed apps, the
// operations in progress and the window's state. Everything here lives on the main
// thread; fetching, downloading and installing run on executors of their own and are
// awaited. A facade over one part per concern: the paths (ModelPaths), the catalog
// refresh (CatalogRefresh), the operations on apps (Operations) and what follows a
// check (UpdateAnnouncer).
class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the one model.")
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
    Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)
    Q_PROPERTY(QString checkedLine READ checkedLine NOTIFY checkedLineChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(kestu::Filter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QString detail READ detail WRITE setDetail NOTIFY detailChanged)
    Q_PROPERTY(bool showsSettings READ showsSettings WRITE setShowsSettings NOTIFY showsSettingsChanged)
    // Invalid while the catalog has never been fetched.
    Q_PROPERTY(QDateTime lastChecked READ lastCheckedTime NOTIFY lastCheckedChanged)
    // Empty while nothing is asked; else kind (Question.Kind), appId, name, identity, entry.
    Q_PROPERTY(QVariantMap question READ questionMap NOTIFY questionChanged)
    // The visible list with its counts.
    Q_PROPERTY(kestu::AppListModel *apps READ apps CONSTANT)
    // The row (the list's role names) of the app in `detail`, and of the launcher's own
    // entry; empty when there is none.
    Q_PROPERTY(QVariantMap detailApp READ detailApp NOTIFY detailAppChanged)
    Q_PROPERTY(QVariantMap launcher READ launcher NOTIFY launcherChanged)
    Q_PROPERTY(bool hasCatalog READ hasCatalog NOTIFY catalogChanged)
    // "Tidligere versioner fylder …"; empty until measured.
    Q_PROPERTY(QString keptSizeText READ keptSizeText NOTIFY keptSizeChanged)
    Q_PROPERTY(bool hasKept READ hasKept NOTIFY keptChanged)
    // Why updates are not installed by themselves now, although the setting says so (a
    // metered network); empty when they are, or the setting is off.
    Q_PROPERTY(QString installsWaitReason READ installsWaitReason NOTIFY networkChanged)

public:
    // The launcher's own id in the catalog.
    static inline const QString launcherID = QStringLiteral("kestulauncher");
    static constexpr std::chrono::seconds freshness{300};
    static constexpr std::chrono::seconds checkInterval{21600};

    // `address` and `directories` replace the configured ones when given. With
    // `watching`, the cache is read, the apps are scanned and the automatic checks
    // are set up; without, nothing runs by itself.
    AppModel(AppSettings &settings, std::optional<QUrl> address, std::optional<QStringList> directories,
             bool watching, QObject *parent = nullptr);
    ~AppModel() override;

    // The publisher's catalog, unless the bundle's Info.plist names another under
    // "KestuCatalogURL". Worked out once per process.
    static QString standardAddress();
    static constexpr const char *builtInAddress = ModelPaths::builtInAddress;
    // The abbreviated UTC date in the interface language; "–" for none.
    static QString dayString(const std::optional<QDateTime> &date);

    AppSettings &settings() const { return m_settings; }
    const CatalogStore &store() const { return m_store; }
    // Signatures are still judged, but the record of serials that the window keeps is
    // neither read nor written: for a one-off run that must leave no trace.
    void keepNoSerials();
    // The configured catalog address when it cannot be used: nothing is fetched then.
    const std::optional<QString> &unusableAddress() const { return m_unusableAddress; }
    const QString &downloads() const { return m_downloads; }
    const QStringList &directories() const { return m_directories; }
    // Whether the model scans the user's own folders (ModelPaths): only then does it use
    // the user's cache and keep folder. Otherwise its catalog cache and downloads live in
    // a folder of its own that goes with it, and nothing is kept.
    bool onUsersOwnFolders() const { return m_usersOwnFolders; }
    const AppVersion &system() const { return m_system; }

    // Published state.
    const std::optional<Catalog> &catalog() const { return m_catalog; }
    const QMap<QString, InstalledApp> &installed() const { return m_installed; }
    const QHash<QString, Activity> &activity() const { return m_activity; }
    std::optional<Activity> activity(const QString &id) const;
    bool isChecking() const { return m_isChecking; }
    const std::optional<QDateTime> &lastChecked() const { return m_lastChecked; }
    const std::optional<QString> &problem() const { return m_problem; }
    // The problem is a list that came but cannot be used (not a catalog, a newer format,
    // a signature or serial refused), not one that could not be fetched.
    bool problemIsUnusableList() const { return m_problem && m_problemIsUnusableList; }
    QString problemText() const { return m_problem.value_or(QString()); }
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    QString detail() const { return m_detail.value_or(QString()); }
    void setDetail(const QString &id);
    const std::optional<Question> &question() const { return m_question; }
    void setQuestion(std::optional<Question> question);
    bool showsSettings() const { return m_showsSettings; }
    void setShowsSettings(bool shows);

    // Puts a catalog in place as if fetched (the self-test's stale lists).
    void setCatalog(std::optional<Catalog> catalog);
    void setLastChecked(std::optional<QDateTime> moment);

    // Fetches with state reporting; a second call while one runs returns at once.
    QCoro::Task<> check(bool byUser);
    // A quiet refresh; calls while one is in flight wait for it.
    QCoro::Task<> reload();
    // Scans the app folders, and brings the application menu's entries in step.
    void rescan();
    // Keeps an entry with icons in the desktop's application menu for each installed app
    // of the catalog, under `dataFolder` (MenuEntries): in step now, at each scan, after
    // each install, update and uninstall. The watching model does so in the user's
    // standard folder.
    void keepMenuEntries(const QString &dataFolder);

    // The entries as the window shows them and the user's actions take them: a phased
    // release counts once the user has checked in this run (shownTo()). Automatic installs
    // and notifications ask as Rollout::Asker::automatic, and wait for this
    // installation's share.
    QList<AppEntry> entries() const { return entries(shownTo()); }
    QList<AppEntry> entries(Rollout::Asker who) const;
    std::optional<AppEntry> entry(const QString &id) const;
    std::optional<AppEntry> vezuzudi() const;
    QList<AppEntry> updates() const { return updates(shownTo()); }
    QList<AppEntry> updates(Rollout::Asker who) const;
    Rollout::Asker shownTo() const { return m_userChecked ? Rollout::Asker::user : Rollout::Asker::automatic; }
    // Which releases are offered to `who` now.
    ReleaseFilter offeredTo(Rollout::Asker who) const;
    const SkippedVersions &skipped() const { return m_skipped; }
    QString installDirectory() const;
    QString checkedLine() const;
    int count(Filter filter) const;
    QList<AppEntry> visible() const;

    // Operations on apps.
    void install(const AppEntry &entry);
    Q_INVOKABLE void updateAll();
    void quitAndUpdate(const AppEntry &entry);
    void uninstall(const AppEntry &entry);
    Q_INVOKABLE void cancel(const QString &id);
    void openWebsite(const AppEntry &entry);

    // The same for the views, by app id; an unknown id does nothing.
    Q_INVOKABLE void install(const QString &id);
    Q_INVOKABLE void update(const QString &id) { install(id); }
    Q_INVOKABLE void quitAndUpdate(const QString &id);
    Q_INVOKABLE void uninstall(const QString &id);
    Q_INVOKABLE void openWebsite(const QString &id);
    // The failure's "Prøv igen": the failure goes, the install starts again.
    Q_INVOKABLE void retry(const QString &id);
    // Starts the installed copy; reveals it in the file manager.
    Q_INVOKABLE void open(const QString &id);
    Q_INVOKABLE void reveal(const QString &id);
    // A check by the user ("Søg efter opdateringer").
    Q_INVOKABLE void refresh();
    // "Spring denne version over": the offered update is left alone until a newer one
    // comes; "Vis opdateringen igen" takes the skip back.
    Q_INVOKABLE void skipVersion(const QString &id);
    Q_INVOKABLE void showUpdateAgain(const QString &id);
    // The updates tab, clear of a search and of sheets, with the window to the front
    // (windowWanted): where a click on an update notification leads.
    Q_INVOKABLE void showUpdates();
    // Asks before moving the app to the trash.
    Q_INVOKABLE void askToUninstall(const QString &id);
    // The version kept of the installed app when it is older, which the user can go
    // back to.
    std::optional<QString> keptVersion(const QString &id) const;
    // Asks before going back to the kept version; going back quits the app when it
    // runs, puts the kept copy in and skips the version it replaced.
    Q_INVOKABLE void askToGoBack(const QString &id);
    void goBack(const AppEntry &entry);
    // "Ryd": removes every kept version.
    Q_INVOKABLE void clearKept();
    // "Ryd" and the switch "Behold den tidligere version": what is kept goes only after
    // the user said yes; with nothing kept, the switch turns off at once.
    Q_INVOKABLE void askToClearKept();
    Q_INVOKABLE void keepPrevious(bool keeps);
    // Measures the room the kept versions take, off the main thread.
    Q_INVOKABLE void measureKept();
    KeptCopies &kept() const { return *m_kept; }
    // The dialog's answers: confirming runs what the question asked; both close it.
    Q_INVOKABLE void confirmQuestion();
    Q_INVOKABLE void dismissQuestion();
    // Leaving while operations run asks first: a language chosen in the settings restarts
    // the program, and a quit ends it. On yes, the operations stop and clean up, then
    // the restart or the quit goes ahead. Returns whether it may go ahead now.
    Q_INVOKABLE void chooseLanguage(const QString &value);
    bool mayQuit();
    // Stops the operations, lets them clean up and quits, asking nothing (a signal).
    void stopAndQuit() { leave(m_quitter); }
    bool isLeaving() const { return m_leaving; }
    // The apps an operation runs on now, the launcher's own included.
    QList<AppEntry> busy() const;
    // The entry of an app as the views pass it to Texts; null for an unknown id.
    Q_INVOKABLE QVariant entryValue(const QString &id) const;

    AppListModel *apps() const { return m_apps; }
    QDateTime lastCheckedTime() const { return m_lastChecked.value_or(QDateTime()); }
    QVariantMap questionMap() const;
    QVariantMap detailApp() const;
    QVariantMap launcher() const;
    bool hasCatalog() const { return m_catalog.has_value(); }
    QString keptSizeText() const;
    bool hasKept() const;
    // Process ids of the running copies of the app.
    QList<qint64> running(const AppEntry &entry) const;
    bool hasTask(const QString &id) const;

    // The window became active: rescan, and refresh quietly when the catalog is old.
    void activated();
    // A tick of the periodic timer.
    void periodicCheck();
    // The wait before the next periodic check, spread at random (CheckSchedule); zero
    // without watching. Tests draw with `setCheckDraw`.
    std::chrono::milliseconds nextAutomaticCheck() const;
    void setCheckDraw(std::function<double()> draw);

    // The network's state the automatic checks and installs heed (NetworkState); without
    // one, the network counts as there and free.
    void setNetwork(NetworkState *network);
    // Known to have no connection: automatic checks wait for it.
    bool isOffline() const;
    bool isMetered() const;
    QString installsWaitReason() const;

    // Seams for tests and the other modes.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }
    void setNotifier(Notifier *notifier);
    void setRelaunch(std::function<void()> relaunch);
    void setQuitTimeout(std::chrono::milliseconds timeout);
    // What a confirmed quit does once the operations have stopped; the application's
    // quit unless a test says otherwise.
    void setQuitter(std::function<void()> quitter) { m_quitter = std::move(quitter); }
    // The running program's own bundle; nothing when it has none.
    void setOwnBundle(std::optional<QString> bundle) { m_ownBundle = std::move(bundle); }
    // The screenshot mode and the view tests put the window into its states with these.
    void setActivity(const QString &id, std::optional<Activity> activity);
    // Whether an unfinished download of the app's offered release waits to be continued.
    bool canContinue(const QString &id) const { return m_continuable.contains(id); }
    void setContinuable(const QString &id, bool continuable);
    void setProblem(std::optional<QString> problem);

signals:
    void catalogChanged();
    void installedChanged();
    void activityChanged(const QString &id);
    void isCheckingChanged();
    void lastCheckedChanged();
    void problemChanged();
    void checkedLineChanged();
    void filterChanged();
    void searchChanged();
    void detailChanged();
    void questionChanged();
    void showsSettingsChanged();
    void detailAppChanged();
    void launcherChanged();
    void keptChanged();
    void keptSizeChanged();
    // The icons should be loaded again for the catalog and the installed apps.
    void iconsNeedLoading();
    // The main window should be shown and brought to the front.
    void windowWanted();
    // The network's reach or cost changed, or what the model says of it.
    void networkChanged();

private:
    friend class CatalogRefresh;
    friend class Operations;
    friend class UpdateAnnouncer;

    void setIsChecking(bool checking);
    // Stops the operations, then does `then`.
    void leave(std::function<void()> then);
    // A catalog app joined with its copy, with the user's skip applied.
    AppEntry joined(const CatalogApp &app, const ReleaseFilter &counts) const;
    std::optional<QString> ownBundleID() const;

    AppSettings &m_settings;
    SkippedVersions m_skipped;
    CatalogStore m_store{QUrl(), QString()};
    std::optional<QString> m_unusableAddress;
    QString m_downloads;
    QStringList m_directories;
    bool m_usersOwnFolders = false;
    // The cache of a model over other folders; declared before the parts that write in it.
    std::unique_ptr<QTemporaryDir> m_privateCache;
    AppVersion m_system;

    std::optional<Catalog> m_catalog;
    QMap<QString, InstalledApp> m_installed;
    QHash<QString, Activity> m_activity;
    QSet<QString> m_continuable;
    bool m_isChecking = false;
    bool m_userChecked = false;
    std::optional<QDateTime> m_lastChecked;
    std::optional<QString> m_problem;
    bool m_problemIsUnusableList = false;
    Filter m_filter = Filter::all;
    QString m_search;
    std::optional<QString> m_detail;
    std::optional<Question> m_question;
    bool m_showsSettings = false;

    std::function<QDateTime()> m_clock;
    std::function<void()> m_quitter;
    // A restart or a quit the user confirmed: quits from now on go ahead.
    bool m_leaving = false;
    std::optional<QString> m_ownBundle;
    QPointer<NetworkState> m_network;

    // The application menu's entries, when kept; they outlast the operations.
    std::unique_ptr<MenuEntries> m_menuEntries;
    // The concerns behind the facade; operations go first when the model goes.
    std::unique_ptr<KeptCopies> m_kept;
    std::unique_ptr<CatalogRefresh> m_refresh;
    std::unique_ptr<UpdateAnnouncer> m_announcer;
    std::unique_ptr<Operations> m_operations;
    AppListModel *m_apps = nullptr;
};

} // namespace kestu
