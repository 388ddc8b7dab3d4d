#pragma once

#include "ThreadHandOver.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <type_traits>
#include <utility>

namespace kestu {

// Runs `work` on one of `pool`'s threads; the future carries its result (or what it
// threw) and is finished when it returns.
//
// Qt's pool gives its threads their work under a lock of its own that ThreadSanitizer
// cannot see (Qt is not built for it), so the work's captures, written here and read
// there, would look raced. The job crosses as a bare pointer, which Qt copies itself,
// and is read only after an edge the sanitizer sees.
template <typename Work>
QFuture<std::invoke_result_t<Work &>> runInPool(QThreadPool &pool, Work work)
{
    using Value = std::invoke_result_t<Work &>;
    struct Job {
        Work work;
        QPromise<Value> promise;
    };
    auto *job = new Job{std::move(work), QPromise<Value>()};
    job->promise.start();
    QFuture<Value> future = job->promise.future();
    handover::give(job);
    pool.start([job] {
        handover::take(job);
        try {
            if constexpr (std::is_void_v<Value>)
                job->work();
            else
                job->promise.addResult(job->work());
        } catch (...) {
            job->promise.setException(std::current_exception());
        }
        job->promise.finish();
        delete job;
    });
    return future;
}

} // namespace kestu
