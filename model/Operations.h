#pragma once

#include "Activity.h"
#include "entries/AppEntry.h"
#include "catalog/CatalogError.h"
#include "download/Downloader.h"
#include "bundle/InstallError.h"
#include "install/Installer.h"
#include "platform/Cancellation.h"
#include "platform/FileError.h"
#include "platform/TransferError.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

namespace kestu {

class AppModel;

// The operations that change apps: install and update (one task per app id, a straight
// pipeline from a fresh catalog through the download and the installer to the end),
// update all, quit and update, move to the trash, and cancel. They report only through
// the model's activity.
class Operations {
public:
    explicit Operations(AppModel &model);
    // Cancels what runs and waits for the worker threads.
    ~Operations();

    void install(const AppEntry &entry);
    void updateAll();
    void quitAndUpdate(const AppEntry &entry);
    void uninstall(const AppEntry &entry);
    // Quits the app when it runs and puts its kept version back in place.
    void goBack(const AppEntry &entry);
    void cancel(const QString &id);
    // The ids of the apps an operation runs on.
    QStringList busy() const { return m_tasks.keys(); }
    // Stops every operation as a quit does (what is worth continuing stays for the next
    // start), and calls `then` once each has ended and removed its working folder, or
    // after `limit`: an install that is swapping a copy in is let finish.
    void stopAll(std::function<void()> then, std::chrono::milliseconds limit);
    // Registers and starts the operation; an earlier one under the id is replaced.
    void launch(const AppEntry &entry, bool reopen);
    // Removes what crashed runs left in the downloads and the app folders, and partial
    // downloads older than `partialLifetime`, off the main thread.
    void sweepLeftovers();
    // Keeps only the partial download of the release an install of each app would
    // fetch now, and notes which apps have one to continue.
    QCoro::Task<> prunePartials();

    static constexpr std::chrono::hours partialLifetime{7 * 24};
    // A cancelled download of a larger release is kept for a later attempt.
    static constexpr qint64 keptOnCancel = 50LL * 1000 * 1000;

    QList<qint64> running(const AppEntry &entry) const;
    bool hasTask(const QString &id) const { return m_tasks.contains(id); }

    void setRelaunch(std::function<void()> relaunch) { m_relaunch = std::move(relaunch); }
    // Called with the app's id whenever one of its operations has ended, however.
    void setEnded(std::function<void(const QString &id)> ended) { m_ended = std::move(ended); }
    void setQuitTimeout(std::chrono::milliseconds timeout) { m_quitTimeout = timeout; }

private:
    struct Operation {
        CancelToken token;
        bool cancelledByUser = false;
    };
    using Failure = std::variant<CatalogError, FileError, TransferError, Cancelled, InstallError>;
    // How one attempt ended: installed, stopped without a message, or failed.
    struct Outcome {
        AppEntry entry;
        std::optional<InstalledApp> installed = std::nullopt;
        std::optional<Failure> failure = std::nullopt;
    };

    QCoro::Task<> run(AppEntry entry, bool reopen, std::shared_ptr<Operation> operation);
    QCoro::Task<std::optional<Outcome>> attempt(AppEntry entry, bool refetch, std::shared_ptr<Operation> operation);
    QCoro::Task<> waitAndUpdate(AppEntry entry, QList<qint64> processes, std::shared_ptr<Operation> operation);
    // Waits up to the quit time-out for the processes to end: whether they all did, or
    // nothing when the operation was cancelled or the model is gone (then the caller
    // does nothing more).
    QCoro::Task<std::optional<bool>> quitWithin(QList<qint64> processes, std::shared_ptr<Operation> operation);
    QCoro::Task<> goBackWhenQuit(AppEntry entry, QString version, QList<qint64> processes,
                                 std::shared_ptr<Operation> operation);
    void succeed(const AppEntry &entry, const InstalledApp &installed, bool reopen);
    void track(const std::shared_ptr<Operation> &operation);
    bool isCurrent(const QString &id, const std::shared_ptr<Operation> &operation) const;
    // Shows `activity` for the app while the operation is still the app's own: one that
    // a cancel or a newer operation has replaced reports nothing more.
    void report(const QString &id, const std::shared_ptr<Operation> &operation, std::optional<Activity> activity);
    void finish(const QString &id, const std::shared_ptr<Operation> &operation);

    AppModel &m_model;
    QHash<QString, std::shared_ptr<Operation>> m_tasks;
    // Every operation started, for as long as its tasks hold it: a cancelled one lives on
    // until its working folder is gone.
    QList<std::weak_ptr<Operation>> m_started;
    std::function<void()> m_relaunch;
    std::function<void(const QString &)> m_ended;
    std::chrono::milliseconds m_quitTimeout{20000};
    Installer m_installer;
    Downloader m_downloader;
    // Each transfer holds a thread for as long as it lasts, so transfers and installs
    // have executors of their own; catalog fetches have theirs in the refresh.
    QThreadPool m_transfers;
    QThreadPool m_installs;
};

} // namespace kestu
