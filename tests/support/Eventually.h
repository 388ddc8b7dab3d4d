#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace kestu::test {

// Turns the event loop in short slices until `done` holds or `limit` passes; the
// result says which. Queued calls, timers and awaited futures make progress meanwhile.
template <typename Condition>
bool eventually(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QEventLoop slice;
        QTimer::singleShot(10, &slice, &QEventLoop::quit);
        slice.exec();
    }
    return true;
}

} // namespace kestu::test
