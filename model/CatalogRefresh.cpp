/*
 * Fetches the catalog for AppModel and keeps its check state, reaching straight into the model's
 * members. watch() restores the last-checked date, hooks application activation and arms a
 * single-shot timer that is re-armed with a freshly drawn wait each time it fires, then may run a
 * first check. check() is the visible path: it sets isChecking, reports problems and marks a check
 * as owed while offline. reload() is a quiet fetch that applies only success and lets concurrent
 * callers share one flight. Both fetch on a private pool and hold a QPointer, because the model
 * may be gone once the fetch returns.
 */
#include "CatalogRefresh.h"

#include "AppModel.h"
#include "AppSettings.h"
#include "Operations.h"
#include "UpdateAnnouncer.h"
#include "desktop/Defaults.h"
#include "desktop/NetworkState.h"
#include "download/PartialRelease.h"
#include "platform/ErrorMessage.h"
#include "platform/PoolWork.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <QCoro/QCoroFuture>

namespace kestu {

namespace {
const QString lastCheckedKey = QStringLiteral("sidstTjekket");
}

CatalogRefresh::CatalogRefresh(AppModel &model) : m_model(model)
{
    // At most two fetches run at once, so a check and a quiet reload need not queue behind each
    // other; any more wait in the pool.
    m_pool.setMaxThreadCount(2);
}

CatalogRefresh::~CatalogRefresh()
{
    // Blocks until running fetches end, so no pool work is left running when the object goes.
    m_pool.waitForDone();
}

void CatalogRefresh::watch()
{
    AppModel &m = m_model;
    // Restored from the user defaults, so isFresh() judges against the previous run's fetch too.
    m.m_lastChecked = m.m_settings.defaults().date(lastCheckedKey);
    // Under a plain QCoreApplication, as in tests, the cast yields null and activation is not
    // watched.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, &m, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                activated();
        });
    }
    // One wait at a time, each drawn anew (CheckSchedule).
    m_timer = new QTimer(&m);
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, &m, [this] { periodicCheck(); });
    // The first wait is drawn like every later one, within the interval plus or minus the spread.
    m_timer->start(CheckSchedule(AppModel::checkInterval, m_draw).next());
    // Without any catalog, a first check runs even with automatic checks off, so there is a list
    // to show.
    if (m.m_settings.checksAutomatically() || !m.m_catalog)
        checkWhenOnline();
}

void CatalogRefresh::checkWhenOnline()
{
    if (m_model.isOffline())
        setOwed(true);
    else
        check(false);
}

void CatalogRefresh::setOwed(bool owed)
{
    // The signal fires only on a real change, so repeated offline ticks do not redraw the line.
    if (m_owed != owed) {
        m_owed = owed;
        emit m_model.checkedLineChanged();
    }
}

void CatalogRefresh::reachChanged()
{
    // Back online: what waited or failed is fetched now, not hours later. Only a return
    // from offline counts; NetworkManager first heard of says nothing new.
    const bool back = m_wasOffline && m_model.m_network && m_model.m_network->reach() == NetworkState::Reach::online;
    // Recorded after `back` is worked out, so the next call compares against this state.
    m_wasOffline = m_model.isOffline();
    // Only an owed check runs, and never beside one already running.
    if (back && m_owed && !m_model.m_isChecking)
        check(false);
}

bool CatalogRefresh::isFresh() const
{
    // At the clock's resolution: 300.9 seconds is older than 300.
    const auto &last = m_model.m_lastChecked;
    // No recorded check is never fresh; the comparison is in whole milliseconds.
    return last
        && last->msecsTo(m_model.now())
               <= std::chrono::duration_cast<std::chrono::milliseconds>(AppModel::freshness).count();
}

QFuture<Result<Catalog, CatalogStore::FetchError>> CatalogRefresh::fetch()
{
    // The store is copied and that copy is captured by value, so the pool thread never reads the
    // model's member.
    const CatalogStore store = m_model.m_store;
    if (const auto &unusable = m_model.m_unusableAddress) {
        // No thread is used: the error is returned as a ready future and flows through the same
        // failure path.
        return QtFuture::makeReadyFuture(
            Result<Catalog, CatalogStore::FetchError>(CatalogError::unusableAddress(*unusable)));
    }
    return runInPool(m_pool, [store] { return store.fetch(); });
}

void CatalogRefresh::apply(Catalog catalog)
{
    AppModel &m = m_model;
    m.m_catalog = std::move(catalog);
    emit m.catalogChanged();
    m.setProblem(std::nullopt);
    m.m_lastChecked = m.now();
    m.m_settings.defaults().setDate(lastCheckedKey, *m.m_lastChecked);
    emit m.lastCheckedChanged();
}

QCoro::Task<> CatalogRefresh::check(bool byUser)
{
    // A second check while one runs is dropped, not queued.
    if (m_model.m_isChecking)
        co_return;
    // Whoever looks for updates sees the phased ones too, from now on in this run.
    if (byUser)
        m_model.m_userChecked = true;
    QPointer<AppModel> self(&m_model);
    m_model.setIsChecking(true);
    auto fetching = fetch();
    auto fetched = co_await fetching;
    // If the model was destroyed during the fetch, nothing of it is touched.
    if (!self)
        co_return;
    if (fetched.ok()) {
        apply(std::move(fetched).value());
        setOwed(false);
    } else {
        if (const QString detail = detailOf(fetched.error()); !detail.isEmpty())
            qWarning().noquote() << m_model.m_store.address().toString(QUrl::RemoveUserInfo) + QStringLiteral(": ") + detail;
        const auto *refused = std::get_if<CatalogError>(&fetched.error());
        using Kind = CatalogError::Kind;
        const bool wasUnusable = m_model.m_problemIsUnusableList;
        // True only for a CatalogError of another kind than server, bad address or unusable
        // address, that is, a list that arrived but could not be used; any other failure leaves it
        // false and owes a retry.
        m_model.m_problemIsUnusableList = refused && refused->kind() != Kind::server
                                          && refused->kind() != Kind::badAddress
                                          && refused->kind() != Kind::unusableAddress;
        m_model.setProblem(messageOf(fetched.error()));
        // A list that came and cannot be used comes the same once the network is back.
        setOwed(!m_model.m_problemIsUnusableList);
        // The same text after another kind of failure still changes what is said about it.
        if (wasUnusable != m_model.m_problemIsUnusableList)
            emit m_model.problemChanged();
    }
    // Runs after success and failure alike; only pruning of partial downloads waits for a good
    // catalog.
    m_model.rescan();
    if (fetched.ok())
        m_model.m_operations->prunePartials();
    emit m_model.iconsNeedLoading();
    // The announcer follows up only when no problem stands after this check.
    if (!m_model.m_problem)
        m_model.m_announcer->followUp(byUser);
    m_model.setIsChecking(false);
}

QCoro::Task<> CatalogRefresh::reload()
{
    // Joins the reload in flight: the future is copied first, because the finishing reload resets
    // m_reloading.
    if (m_reloading) {
        const QFuture<void> flight = *m_reloading;
        co_await flight;
        co_return;
    }
    QPointer<AppModel> self(&m_model);
    QPromise<void> promise;
    // Started but not finished, so joiners wait until promise.finish() below.
    promise.start();
    m_reloading = promise.future();
    auto fetching = fetch();
    auto fetched = co_await fetching;
    if (self) {
        // A failed reload is silent: no problem is set and nothing is owed.
        if (fetched.ok()) {
            apply(std::move(fetched).value());
            m_model.rescan();
            m_model.m_operations->prunePartials();
            emit m_model.iconsNeedLoading();
        }
        // Reset before finish(), so joiners that resume see no flight.
        m_reloading.reset();
    }
    promise.finish();
}

void CatalogRefresh::activated()
{
    // Installed apps are rescanned on every activation, whatever follows.
    m_model.rescan();
    // A check in flight (the one at start, when the window first comes up) is the fetch.
    if (m_model.m_settings.checksAutomatically() && !isFresh() && !m_model.m_isChecking) {
        // Offline, the fetch is owed to reachChanged(); online it is a quiet reload, which shows
        // no checking state or problem.
        if (m_model.isOffline())
            setOwed(true);
        else
            reload();
    }
}

void CatalogRefresh::setCheckDraw(CheckSchedule::Draw draw)
{
    m_draw = std::move(draw);
    // Before watch() there is no timer; the new draw is then used by its first wait.
    if (m_timer)
        m_timer->start(CheckSchedule(AppModel::checkInterval, m_draw).next());
}

std::chrono::milliseconds CatalogRefresh::nextAutomaticCheck() const
{
    // The full wait set when the timer last started, not the time still left.
    return m_timer ? m_timer->intervalAsDuration() : std::chrono::milliseconds::zero();
}

void CatalogRefresh::periodicCheck()
{
    // Re-armed before anything else, so the timer keeps running while automatic checks are off and
    // resumes them when turned on.
    if (m_timer)
        m_timer->start(CheckSchedule(AppModel::checkInterval, m_draw).next());
    if (m_model.m_settings.checksAutomatically())
        checkWhenOnline();
}

} // namespace kestu
