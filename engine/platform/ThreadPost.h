#pragma once

#include <QObject>

#include <functional>

namespace kestu {

// Hands calls to one thread's event loop, from any thread.
//
// Like a queued call, with one difference: the call crosses with an edge that
// ThreadSanitizer sees. Qt's event queue is guarded by locks the sanitizer cannot see,
// so a queued lambda's captures, written on one thread and read on the other, would
// look raced.
class ThreadPost {
public:
    // For the calling thread, which must run an event loop for the calls to run.
    static ThreadPost here();

    // From any thread. The call runs in the poster's thread, after what was posted
    // there before it; it is dropped if the event loop ends first.
    void post(std::function<void()> call) const;

private:
    explicit ThreadPost(QObject *receiver) : m_receiver(receiver) {}

    QObject *m_receiver;
};

} // namespace kestu
