#include "ThreadPost.h"

#include "ThreadHandOver.h"

#include <QCoreApplication>
#include <QEvent>

namespace kestu {

namespace {

const QEvent::Type callType = static_cast<QEvent::Type>(QEvent::registerEventType());

class CallEvent : public QEvent {
public:
    explicit CallEvent(std::function<void()> call) : QEvent(callType), call(std::move(call)) {}
    std::function<void()> call;
};

class Receiver : public QObject {
public:
    bool event(QEvent *event) override
    {
        // Before anything of the event is read: it was written on the posting thread.
        handover::take(event);
        if (event->type() != callType)
            return QObject::event(event);
        static_cast<CallEvent *>(event)->call();
        return true;
    }
};

} // namespace

ThreadPost ThreadPost::here()
{
    // One per thread that receives calls, for as long as the process lives: a poster
    // may be copied to a worker that posts after everything else is gone.
    thread_local Receiver *const receiver = new Receiver;
    return ThreadPost(receiver);
}

void ThreadPost::post(std::function<void()> call) const
{
    auto *event = new CallEvent(std::move(call));
    handover::give(event);
    QCoreApplication::postEvent(m_receiver, event);
}

} // namespace kestu
