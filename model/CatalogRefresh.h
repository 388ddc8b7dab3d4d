#pragma once

#include "catalog/Catalog.h"
#include "catalog/CatalogStore.h"
#include "CheckSchedule.h"

#include <QFuture>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <optional>

class QTimer;

namespace kestu {

class AppModel;

// The model's catalog refresh: the check with its state, the quiet reload, and the
// watchers that start them (activation, the periodic timer, the first check). Without
// a connection the automatic ones wait; when it comes back, the check that waited, or
// the last one that failed, runs at once.
class CatalogRefresh {
public:
    explicit CatalogRefresh(AppModel &model);
    ~CatalogRefresh();

    QCoro::Task<> check(bool byUser);
    QCoro::Task<> reload();
    void activated();
    void periodicCheck();
    // Sets up activation, the timer and the first check.
    void watch();
    // The catalog was fetched at most `AppModel::freshness` ago.
    bool isFresh() const;
    // Where the spread of the periodic checks draws from (the system's source unless
    // set); a running timer starts its wait again with it.
    void setCheckDraw(CheckSchedule::Draw draw);
    // The wait the timer holds now before its next check; zero before watch().
    std::chrono::milliseconds nextAutomaticCheck() const;
    // A check waits for the network to come back.
    bool waitsForNetwork() const { return m_owed; }
    // The network's reach changed (AppModel::isOffline).
    void reachChanged();

private:
    QFuture<Result<Catalog, CatalogStore::FetchError>> fetch();
    void apply(Catalog catalog);
    // An automatic check, unless there is no connection: then it is owed.
    void checkWhenOnline();
    void setOwed(bool owed);

    AppModel &m_model;
    QTimer *m_timer = nullptr;
    CheckSchedule::Draw m_draw = CheckSchedule::systemDraw();
    std::optional<QFuture<void>> m_reloading;
    bool m_owed = false;
    bool m_wasOffline = false;
    // Fetches only: a fetch never waits behind a download or an install.
    QThreadPool m_pool;
};

} // namespace kestu
