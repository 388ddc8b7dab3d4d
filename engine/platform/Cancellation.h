#pragma once

#include <QString>

#include <atomic>
#include <memory>

namespace kestu {

// A flag that a caller raises to stop a long engine operation; the operation polls it
// at its own safe points. Shared between the caller's thread and the worker.
class CancelToken {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    static std::shared_ptr<CancelToken> make() { return std::make_shared<CancelToken>(); }

private:
    std::atomic<bool> m_cancelled{false};
};

// The failure of an operation that its caller cancelled. It is not shown to the user.
struct Cancelled {
    QString message() const;
    bool operator==(const Cancelled &) const = default;
};

} // namespace kestu
