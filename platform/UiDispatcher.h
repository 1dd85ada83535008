#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Carries calls from a worker thread over to the thread of a QObject (the user-interface thread)
// and waits for them to be done, the way a cross-thread call of the platform would. The wait is one of our
// own, not a blocking queued connection, so that Shutdown can cut it short: an owner being
// destroyed never waits for a worker that waits for the owner.
class CUiDispatcher {
public:
    explicit CUiDispatcher(QObject* context);
    ~CUiDispatcher();
    CUiDispatcher(const CUiDispatcher&) = delete;
    CUiDispatcher& operator=(const CUiDispatcher&) = delete;

    // Runs `call` on the context's thread and returns its result: directly when already on that
    // thread, otherwise queued there and waited for. After Shutdown (or when a shutdown cuts the
    // wait short, or the context is gone) it returns `fallback` without running `call`.
    int Call(const std::function<int()>& call, int fallback = 0);
    void Call(const std::function<void()>& call);

    // Ends every present and future wait; queued calls that have not run yet never run.
    void Shutdown();
    bool IsShutDown() const;

private:
    struct Task;
    class Receiver;

    // Shared with the receiver, which may outlive a dispatcher that is being destroyed.
    struct State {
        std::mutex mutex;
        bool shutDown = false;
        std::deque<std::shared_ptr<Task>> queue; // calls not yet run, oldest first
        // Calls running now (more than one when a call runs an event loop, as a modal box does).
        std::vector<std::shared_ptr<Task>> running;
        QObject* receiver = nullptr; // until the receiver is destroyed with the context
        bool IsShutDown()
        {
            std::scoped_lock guard(mutex);
            return shutDown;
        }
    };

    QPointer<QObject> m_pContext;
    std::shared_ptr<State> m_state;
};
