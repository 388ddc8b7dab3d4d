#include "Operations.h"

#include "AppModel.h"
#include "AppSettings.h"
#include "CatalogRefresh.h"
#include "KeptCopies.h"
#include "Language.h"
#include "ProgressRelay.h"
#include "install/DeltaUpdate.h"
#include "download/DownloadPath.h"
#include "install/Leftovers.h"
#include "download/PartialRelease.h"
#include "platform/ErrorMessage.h"
#include "platform/HeldFolder.h"
#include "platform/PoolWork.h"
#include "desktop/MenuEntries.h"
#include "desktop/RunningApps.h"
#include "desktop/Trash.h"
#include "desktop/TrustAnchors.h"
#include "desktop/Workspace.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

namespace kestu {

namespace {

bool isGoneStatus(const CatalogError &error)
{
    return error.kind() == CatalogError::Kind::server
           && (error.number() == 403 || error.number() == 404 || error.number() == 410);
}

// Removes the downloaded file however the attempt ends.
struct RemovedAtEnd {
    QString path;
    ~RemovedAtEnd()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

Operations::Operations(AppModel &model)
    : m_model(model), m_relaunch([] { Language::relaunch(Language::Restart::sameLanguage); }), m_installer(TrustAnchors::kestu())
{
    m_transfers.setMaxThreadCount(8);
    // An install waits on the disk and on 7zz for much of its time: twice as many as
    // there are cores keep them all busy while downloads still run ("Opdater alle" of
    // 20 apps: 4.0 s against 5.0 s with one per core on two cores), without letting
    // a large machine fill its disk queue.
    m_installs.setMaxThreadCount(std::clamp(2 * QThread::idealThreadCount(), 2, 8));
}

Operations::~Operations()
{
    for (const auto &operation : std::as_const(m_tasks))
        operation->token.cancel();
    m_transfers.waitForDone();
    m_installs.waitForDone();
}

void Operations::sweepLeftovers()
{
    // It may be gigabytes.
    (void)runInPool(m_installs, [downloads = m_model.downloads(), directories = m_model.directories()] {
        Leftovers::sweep(downloads, directories);
        PartialRelease::expire(downloads, partialLifetime);
    });
}

QCoro::Task<> Operations::prunePartials()
{
    // One partial file per app at most: that of the release an install would fetch
    // now. Any other will never be continued.
    QHash<QString, QString> offered; // digest -> app id
    QList<AppEntry> entries = m_model.entries();
    if (const auto own = m_model.vezuzudi())
        entries.append(*own);
    for (const AppEntry &entry : std::as_const(entries)) {
        const auto kind = entry.status.kind();
        if (entry.release && (kind == AppStatus::Kind::available || kind == AppStatus::Kind::updateAvailable))
            offered.insert(entry.release->sha256.toLower(), entry.id());
    }
    QPointer<AppModel> self(&m_model);
    auto pruning = runInPool(m_installs, [downloads = m_model.downloads(), offered] {
        PartialRelease::prune(downloads, QSet<QString>(offered.keyBegin(), offered.keyEnd()));
        QSet<QString> continuable;
        for (auto it = offered.cbegin(); it != offered.cend(); ++it) {
            if (PartialRelease::continuable(downloads, it.key()) > 0)
                continuable.insert(it.value());
        }
        return continuable;
    });
    const QSet<QString> continuable = co_await pruning;
    if (!self)
        co_return;
    // Apps no longer offered anything have nothing to continue either.
    const QSet<QString> before = m_model.m_continuable;
    for (const QString &id : before) {
        if (!continuable.contains(id))
            m_model.setContinuable(id, false);
    }
    for (const QString &id : continuable)
        m_model.setContinuable(id, true);
}

QList<qint64> Operations::running(const AppEntry &entry) const
{
    if (!entry.installed)
        return {};
    return RunningApps::find(entry.installed->url);
}

void Operations::install(const AppEntry &entry)
{
    if (!entry.release)
        return;
    if (const auto current = m_model.activity(entry.id()); current && !current->isFailed())
        return;
    if (entry.id() == AppModel::launcherID || !entry.installed || running(entry).isEmpty()) {
        launch(entry, false);
        return;
    }
    m_model.setQuestion(Question(Question::Kind::quitToUpdate, entry));
}

void Operations::updateAll()
{
    for (const AppEntry &entry : m_model.updates()) {
        if (const auto current = m_model.activity(entry.id()); current && !current->isFailed())
            continue;
        if (!running(entry).isEmpty())
            continue;
        launch(entry, false);
    }
}

void Operations::launch(const AppEntry &entry, bool reopen)
{
    auto operation = std::make_shared<Operation>();
    m_tasks.insert(entry.id(), operation);
    track(operation);
    m_model.setActivity(entry.id(), Activity::downloading(0));
    run(entry, reopen, operation);
}

void Operations::cancel(const QString &id)
{
    if (const auto operation = m_tasks.take(id)) {
        operation->cancelledByUser = true;
        operation->token.cancel();
    }
    m_model.setActivity(id, std::nullopt);
}

void Operations::stopAll(std::function<void()> then, std::chrono::milliseconds limit)
{
    // Not the user's cancel: a partial download worth continuing is kept.
    for (const QString &id : m_tasks.keys()) {
        m_tasks.take(id)->token.cancel();
        m_model.setActivity(id, std::nullopt);
    }
    // The tasks end on this thread's event loop, so the wait must not block it.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto *timer = new QTimer(&m_model);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, &m_model, [this, timer, deadline, then = std::move(then)] {
        m_started.removeIf([](const std::weak_ptr<Operation> &operation) { return operation.expired(); });
        if (!m_started.isEmpty() && std::chrono::steady_clock::now() < deadline)
            return;
        timer->stop();
        timer->deleteLater();
        then();
    });
    timer->start();
}

void Operations::track(const std::shared_ptr<Operation> &operation)
{
    m_started.removeIf([](const std::weak_ptr<Operation> &started) { return started.expired(); });
    m_started.append(operation);
}

bool Operations::isCurrent(const QString &id, const std::shared_ptr<Operation> &operation) const
{
    return m_tasks.value(id) == operation;
}

void Operations::report(const QString &id, const std::shared_ptr<Operation> &operation,
                        std::optional<Activity> activity)
{
    if (isCurrent(id, operation))
        m_model.setActivity(id, std::move(activity));
}

void Operations::finish(const QString &id, const std::shared_ptr<Operation> &operation)
{
    // A newer operation may have taken the id over; it is left alone.
    if (isCurrent(id, operation))
        m_tasks.remove(id);
    if (m_ended)
        m_ended(id);
}

QCoro::Task<> Operations::run(AppEntry entry, bool reopen, std::shared_ptr<Operation> operation)
{
    QPointer<AppModel> self(&m_model);
    const QString id = entry.id();
    // A file gone from the server is tried once more, with a catalog fetched again.
    for (bool retried = false;; retried = true) {
        auto attempting = attempt(entry, retried, operation);
        const std::optional<Outcome> outcome = co_await attempting;
        if (!self || !outcome)
            co_return;
        entry = outcome->entry;
        if (outcome->installed) {
            report(id, operation, std::nullopt);
            succeed(entry, *outcome->installed, reopen);
            break;
        }
        const bool cancelled = operation->token.isCancelled()
                               || (outcome->failure && std::holds_alternative<Cancelled>(*outcome->failure));
        if (!outcome->failure || cancelled) {
            report(id, operation, std::nullopt);
            break;
        }
        const auto *catalogError = std::get_if<CatalogError>(&*outcome->failure);
        if (catalogError && isGoneStatus(*catalogError) && !retried) {
            if (!isCurrent(id, operation))
                break;
            m_model.setActivity(id, Activity::downloading(0));
            continue;
        }
        if (const QString detail = detailOf(*outcome->failure); !detail.isEmpty())
            qWarning().noquote() << id + QStringLiteral(": ") + detail;
        report(id, operation, Activity::failed(messageOf(*outcome->failure)));
        break;
    }
    finish(id, operation);
}

QCoro::Task<std::optional<Operations::Outcome>> Operations::attempt(AppEntry entry, bool refetch,
                                                                   std::shared_ptr<Operation> operation)
{
    QPointer<AppModel> self(&m_model);
    const QString id = entry.id();

    // 1. A fresh catalog, and the entry as it now reads.
    if (!m_model.m_refresh->isFresh() || refetch) {
        auto reloading = m_model.reload();
        co_await reloading;
        if (!self)
            co_return std::nullopt;
        if (operation->token.isCancelled())
            co_return Outcome{entry};
        entry = m_model.entry(id).value_or(entry);
        if (entry.status.kind() == AppStatus::Kind::upToDate)
            co_return Outcome{entry};
    }
    if (!entry.release)
        co_return Outcome{entry};
    const Release release = *entry.release;

    // 1a. An update to the version kept from before going back: the kept copy goes in
    // instead of a download, checked as a new copy is (identity, version, seal). A kept
    // copy that fails is gone, and the download follows.
    const auto keptFolder = m_model.kept().folder();
    const auto kept = entry.installed ? m_model.kept().version(entry.installed->bundleID) : std::nullopt;
    if (keptFolder && kept && id != AppModel::launcherID && AppVersion(*kept) == AppVersion(release.version)
        && entry.installed->isOlder(release)) {
        report(id, operation, Activity::verifying());
        const Installer *installer = &m_installer;
        auto forwarding = runInPool(m_installs, [installer, folder = *keptFolder, bundleID = entry.installed->bundleID,
                                                 version = *kept, installed = entry.installed->url,
                                                 release]() -> Result<InstalledApp, Installer::Failure> {
            // The release's build too, where it names one.
            const auto found = folder.find(bundleID);
            const auto copy = found ? InstalledApp::read(found->path) : std::nullopt;
            if (copy && copy->isOlder(release))
                return InstallError::wrongVersion(copy->version, release.version);
            return installer->goBack(folder, bundleID, version, installed);
        });
        auto forwarded = co_await forwarding;
        if (!self)
            co_return std::nullopt;
        if (forwarded.ok()) {
            if (!m_model.settings().keepsPrevious())
                m_model.kept().remove(entry.installed->bundleID);
            co_return Outcome{entry, forwarded.value()};
        }
        qInfo().noquote() << id + QStringLiteral(": the kept %1 did not serve (%2); fetching the release")
                                      .arg(*kept, messageOf(forwarded.error()));
        if (operation->token.isCancelled())
            co_return Outcome{entry, std::nullopt, Cancelled()};
        report(id, operation, Activity::downloading(0));
    }

    // 2. The download. One from a server goes into the release's partial file, named by
    // its digest and kept when the transfer breaks off, so that the next attempt
    // continues it. A local file, or one that another process is fetching, goes into a
    // folder of this operation's own, so that nobody removes it under us. Nothing is
    // ever written under a name the catalog could steer out of the downloads folder.
    const auto location = release.location(m_model.store().address());
    if (!location.ok())
        co_return Outcome{entry, std::nullopt, location.error()};
    QDir().mkpath(m_model.downloads());
    auto folder = HeldFolder::make(m_model.downloads(), QString::fromLatin1(Leftovers::operationPrefix));
    if (!folder)
        co_return Outcome{entry, std::nullopt, folder.error()};
    const auto path = DownloadPath::of(folder->path(), id, release);
    if (!path.ok())
        co_return Outcome{entry, std::nullopt, path.error()};
    auto relay = ProgressRelay::make(&m_model, [this, self, id, operation](double fraction) {
        // Progress never overwrites verifying, a failure or a cleared value.
        if (!self || !isCurrent(id, operation))
            return;
        const auto current = m_model.activity(id);
        if (current && current->kind() == Activity::Kind::downloading)
            m_model.setActivity(id, Activity::downloading(fraction));
    });
    const Downloader *downloader = &m_downloader;
    const Installer *installer = &m_installer;
    // The copy an update replaces is kept for going back, unless the user said not to.
    std::optional<KeptVersions> keepIn;
    if (m_model.settings().keepsPrevious() && id != AppModel::launcherID)
        keepIn = m_model.kept().folder();

    // 2a. A patch from exactly the installed version, when the catalog lists one:
    // fetched under the same rules as a release file, applied beside the installed copy
    // and checked as a full install is. Whatever goes wrong but the user's cancel, the
    // whole release follows below, once, with no question asked.
    const ReleaseDelta *offered = entry.installed ? release.deltaFrom(entry.installed->version) : nullptr;
    const auto patchLocation = offered ? std::optional(Release::resolve(offered->file, m_model.store().address()))
                                       : std::nullopt;
    if (patchLocation && patchLocation->ok()) {
        const ReleaseDelta delta = *offered;
        // Under a name of our own: the catalog's text never names a local file.
        const RemovedAtEnd patch{folder->path() + QStringLiteral("/rettelse.delta")};
        std::shared_ptr<PartialRelease> patchPartial;
        if (patchLocation->value().scheme() != QLatin1String("file")) {
            if (auto opened = PartialRelease::open(m_model.downloads(), delta.sha256); opened.ok() && opened->has_value())
                patchPartial = std::make_shared<PartialRelease>(std::move(**opened));
        }
        auto fetching = runInPool(m_transfers, [=, url = patchLocation->value(), file = patch.path] {
            const auto report = [relay](double fraction) { relay->report(fraction); };
            if (patchPartial)
                return downloader->resume(url, *patchPartial, delta.size, report, &operation->token);
            return downloader->download(url, file, delta.size, report, &operation->token);
        });
        auto fetched = co_await fetching;
        if (!self)
            co_return std::nullopt;
        bool whole = fetched.ok();
        if (patchPartial) {
            // Kept only when the transfer broke off with something the server can continue.
            if (whole)
                whole = ::rename(QFile::encodeName(patchPartial->path()).constData(),
                                 QFile::encodeName(patch.path).constData()) == 0;
            if (fetched.ok() || patchPartial->size() == 0 || patchPartial->validator().isEmpty()
                || std::holds_alternative<InstallError>(fetched.error()))
                patchPartial->remove();
        }
        if (operation->token.isCancelled())
            co_return Outcome{entry, std::nullopt, Cancelled()};
        if (whole) {
            report(id, operation, Activity::verifying());
            auto patching = runInPool(m_installs, [=, app = entry.app, file = patch.path,
                                                   installed = entry.installed->url] {
                return DeltaUpdate::update(file, delta, app, release, installed, installer->policy(), keepIn);
            });
            auto patched = co_await patching;
            if (!self)
                co_return std::nullopt;
            if (patched.ok())
                co_return Outcome{entry, patched.value()};
            qInfo().noquote() << id + QStringLiteral(": the patch from %1 did not serve (%2); fetching the whole release")
                                          .arg(delta.from, messageOf(patched.error()));
        } else {
            qInfo().noquote() << id + QStringLiteral(": the patch from %1 could not be fetched (%2); fetching the whole release")
                                          .arg(delta.from, fetched.ok() ? QString() : messageOf(fetched.error()));
        }
        report(id, operation, Activity::downloading(0));
    }

    // 2b. The whole release file.
    const RemovedAtEnd download{path.value()};
    std::shared_ptr<PartialRelease> partial;
    if (location->scheme() != QLatin1String("file")) {
        if (auto opened = PartialRelease::open(m_model.downloads(), release.sha256); opened.ok() && opened->has_value())
            partial = std::make_shared<PartialRelease>(std::move(**opened));
    }
    const QString file = download.path;
    // Futures are named: GCC 12 destroys temporaries inside a co_await operand too early.
    auto downloading = runInPool(m_transfers, [=, url = location.value()] {
        const auto report = [relay](double fraction) { relay->report(fraction); };
        if (partial)
            return downloader->resume(url, *partial, release.size, report, &operation->token);
        return downloader->download(url, file, release.size, report, &operation->token);
    });
    auto downloaded = co_await downloading;
    if (partial && !downloaded.ok()) {
        // Kept for the next attempt only when there is something the server can
        // continue, and after the user's own cancel only when it is worth it.
        const bool cancelled = std::holds_alternative<Cancelled>(downloaded.error()) && operation->cancelledByUser;
        const bool checksum = std::holds_alternative<InstallError>(downloaded.error());
        if (partial->size() == 0 || partial->validator().isEmpty() || checksum
            || (cancelled && release.size <= keptOnCancel))
            partial->remove();
        if (self)
            m_model.setContinuable(id, !partial->path().isEmpty());
    }
    if (!self)
        co_return std::nullopt;
    if (!downloaded.ok())
        co_return Outcome{entry, std::nullopt, std::visit([](const auto &e) -> Failure { return e; }, downloaded.error())};
    if (partial) {
        // Whole now: it goes under its usual name into this operation's folder, and is
        // never continued again, whatever the checks say.
        const bool moved = ::rename(QFile::encodeName(partial->path()).constData(), QFile::encodeName(file).constData()) == 0;
        const int error = errno;
        partial->remove();
        m_model.setContinuable(id, false);
        if (!moved)
            co_return Outcome{entry, std::nullopt, FileError::fromErrno(file, error)};
    }
    if (operation->token.isCancelled())
        co_return Outcome{entry, std::nullopt, Cancelled()};

    // 3. The installer: digest, archive, identity, version, signature, swap.
    report(id, operation, Activity::verifying());
    const std::optional<QString> existing = entry.installed ? std::optional(entry.installed->url) : std::nullopt;
    auto installing = runInPool(m_installs, [=, app = entry.app, directory = m_model.installDirectory()] {
        return installer->install(file, app, release, existing, directory, keepIn);
    });
    auto result = co_await installing;
    if (!self)
        co_return std::nullopt;
    if (!result.ok())
        co_return Outcome{entry, std::nullopt, std::visit([](const auto &e) -> Failure { return e; }, result.error())};
    co_return Outcome{entry, result.value()};
}

void Operations::succeed(const AppEntry &entry, const InstalledApp &installed, bool reopen)
{
    // The new copy's entry and icons, even where the old ones read the same.
    if (m_model.m_menuEntries && entry.id() != AppModel::launcherID)
        (void)m_model.m_menuEntries->write(installed.url, entry.app);
    m_model.rescan();
    if (entry.id() == AppModel::launcherID)
        m_relaunch();
    else if (reopen)
        Workspace::openApplication(installed.url);
}

void Operations::quitAndUpdate(const AppEntry &entry)
{
    const QList<qint64> processes = running(entry);
    for (qint64 pid : processes)
        RunningApps::terminate(pid);
    auto operation = std::make_shared<Operation>();
    m_tasks.insert(entry.id(), operation);
    track(operation);
    m_model.setActivity(entry.id(), Activity::downloading(0));
    waitAndUpdate(entry, processes, operation);
}

QCoro::Task<std::optional<bool>> Operations::quitWithin(QList<qint64> processes,
                                                        std::shared_ptr<Operation> operation)
{
    QPointer<AppModel> self(&m_model);
    const auto deadline = std::chrono::steady_clock::now() + m_quitTimeout;
    auto anyRunning = [&] {
        return std::any_of(processes.begin(), processes.end(), [](qint64 pid) { return RunningApps::isRunning(pid); });
    };
    while (anyRunning() && std::chrono::steady_clock::now() < deadline) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        // The model, and these operations with it, may be gone: nothing more is done.
        if (!self)
            co_return std::nullopt;
    }
    if (operation->token.isCancelled())
        co_return std::nullopt;
    co_return !anyRunning();
}

QCoro::Task<> Operations::waitAndUpdate(AppEntry entry, QList<qint64> processes, std::shared_ptr<Operation> operation)
{
    const std::optional<bool> quit = co_await quitWithin(processes, operation);
    if (!quit)
        co_return;
    if (*quit) {
        co_await run(entry, true, operation);
        co_return;
    }
    report(entry.id(), operation,
           Activity::failed(AppModel::tr("%1 er stadig åben. Luk den, og prøv igen.").arg(entry.app.name)));
    finish(entry.id(), operation);
}

void Operations::uninstall(const AppEntry &entry)
{
    if (!entry.installed)
        return;
    if (!running(entry).isEmpty()) {
        m_model.setActivity(entry.id(), Activity::failedOther(
                                            AppModel::tr("%1 er åben. Luk den, og prøv igen.").arg(entry.app.name),
                                            Activity::Retry::remove));
        return;
    }
    if (Trash::moveToTrash(entry.installed->url)) {
        m_model.setActivity(entry.id(), std::nullopt);
        if (m_model.m_menuEntries)
            (void)m_model.m_menuEntries->remove(entry.installed->bundleID);
        m_model.kept().remove(entry.installed->bundleID);
        // What an interrupted download of the app left goes with it.
        for (const Release &release : entry.app.releases)
            PartialRelease::removeFor(m_model.downloads(), release.sha256);
        m_model.setContinuable(entry.id(), false);
    }
    else
        m_model.setActivity(entry.id(),
                            Activity::failedOther(AppModel::tr("%1 kunne ikke lægges i papirkurven.").arg(entry.app.name),
                                                  Activity::Retry::remove));
    m_model.rescan();
}

void Operations::goBack(const AppEntry &entry)
{
    const auto version = m_model.keptVersion(entry.id());
    if (!entry.installed || !version || !m_model.kept().folder())
        return;
    if (const auto current = m_model.activity(entry.id()); current && !current->isFailed())
        return;
    const QList<qint64> processes = running(entry);
    for (qint64 pid : processes)
        RunningApps::terminate(pid);
    auto operation = std::make_shared<Operation>();
    m_tasks.insert(entry.id(), operation);
    track(operation);
    m_model.setActivity(entry.id(), Activity::verifying());
    goBackWhenQuit(entry, *version, processes, operation);
}

QCoro::Task<> Operations::goBackWhenQuit(AppEntry entry, QString version, QList<qint64> processes,
                                         std::shared_ptr<Operation> operation)
{
    const std::optional<bool> quit = co_await quitWithin(processes, operation);
    if (!quit)
        co_return;
    QPointer<AppModel> self(&m_model);
    const QString id = entry.id();
    if (!*quit) {
        report(id, operation,
               Activity::failedOther(AppModel::tr("%1 er stadig åben. Luk den, og prøv igen.").arg(entry.app.name),
                                     Activity::Retry::goBack));
        finish(id, operation);
        co_return;
    }
    const Installer *installer = &m_installer;
    auto going = runInPool(m_installs, [installer, kept = *m_model.kept().folder(), bundleID = entry.installed->bundleID,
                                        version, installed = entry.installed->url] {
        return installer->goBack(kept, bundleID, version, installed);
    });
    const auto result = co_await going;
    if (!self)
        co_return;
    const bool current = isCurrent(id, operation);
    if (result.ok()) {
        if (current)
            m_model.setActivity(id, std::nullopt);
        // The version gone back from is not installed again by itself.
        m_model.m_skipped.skip(id, entry.installed->version);
        emit m_model.catalogChanged();
        m_model.rescan();
    }
    else {
        const auto *refusal = std::get_if<InstallError>(&result.error());
        using Kind = InstallError::Kind;
        QString message;
        if (refusal && refusal->kind() == Kind::noApp)
            message = AppModel::tr("Den gemte version %1 af %2 findes ikke længere.").arg(version, entry.app.name);
        else if (refusal
                 && (refusal->kind() == Kind::damaged || refusal->kind() == Kind::notSigned
                     || refusal->kind() == Kind::wrongPublisher || refusal->kind() == Kind::wrongApp
                     || refusal->kind() == Kind::wrongVersion))
            message = AppModel::tr("Den gemte version %1 af %2 er ikke længere intakt og er fjernet.")
                          .arg(version, entry.app.name);
        else
            message = messageOf(result.error());
        if (const QString detail = detailOf(result.error()); !detail.isEmpty())
            qWarning().noquote() << id + QStringLiteral(": ") + detail;
        m_model.rescan();
        if (current)
            m_model.setActivity(id, Activity::failedOther(message));
    }
    finish(id, operation);
}

} // namespace kestu
