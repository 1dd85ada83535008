#include "platform/UiDispatcher.h"

#include "platform/Event.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>

// A call waiting in the queue, and the answer its worker waits for.
struct CUiDispatcher::Task {
    std::function<int()> call;
    CEvent done { false };
    int value = 0;
};

// Lives on the context's thread (as its child) and runs one queued call per wake-up event. The
// event carries nothing: every call and every answer crosses between the threads under the
// state's mutex or the task's event, so what one thread wrote is always seen whole by the other.
class CUiDispatcher::Receiver : public QObject {
public:
    explicit Receiver(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    ~Receiver() override
    {
        // A worker posts only while it holds the lock and sees a receiver.
        std::scoped_lock guard(m_state->mutex);
        m_state->receiver = nullptr;
    }

protected:
    void customEvent(QEvent*) override
    {
        std::shared_ptr<Task> task;
        {
            std::scoped_lock guard(m_state->mutex);
            if (m_state->shutDown || m_state->queue.empty())
                return;
            task = m_state->queue.front();
            m_state->queue.pop_front();
            m_state->running.push_back(task);
        }
        task->value = task->call();
        // Set only after the value was written, so a true Wait also means the value is there.
        task->done.Set();
        std::scoped_lock guard(m_state->mutex);
        auto& running = m_state->running;
        running.erase(std::remove(running.begin(), running.end(), task), running.end());
    }

private:
    std::shared_ptr<State> m_state;
};

CUiDispatcher::CUiDispatcher(QObject* context)
    : m_pContext(context)
    , m_state(std::make_shared<State>())
{
    if (!context)
        return;
    auto* receiver = new Receiver(m_state);
    receiver->moveToThread(context->thread());
    receiver->setParent(context);
    std::scoped_lock guard(m_state->mutex);
    m_state->receiver = receiver;
}

CUiDispatcher::~CUiDispatcher()
{
    Shutdown();
}

int CUiDispatcher::Call(const std::function<int()>& call, int fallback)
{
    QObject* context = m_pContext.data();
    if (!context || m_state->IsShutDown())
        return fallback;
    if (QThread::currentThread() == context->thread())
        return call();

    auto task = std::make_shared<Task>();
    task->call = call;
    {
        std::scoped_lock guard(m_state->mutex);
        if (m_state->shutDown || !m_state->receiver)
            return fallback;
        m_state->queue.push_back(task);
        // Posted under the lock, so a shutdown cannot slip between the queueing and the wake-up.
        // Once shut down the receiver runs nothing; if the context is destroyed first, Qt drops
        // the event with its receiver.
        QCoreApplication::postEvent(m_state->receiver, new QEvent(QEvent::User));
    }
    const bool answered = task->done.Wait();
    return answered ? task->value : fallback;
}

void CUiDispatcher::Call(const std::function<void()>& call)
{
    Call(
        [call] {
            call();
            return 0;
        },
        0);
}

void CUiDispatcher::Shutdown()
{
    // A call that is running now is cut short too: it may be the one whose event loop (a modal
    // box) is closing the program, while the program waits for the worker that waits for it.
    std::vector<std::shared_ptr<Task>> waiting;
    {
        std::scoped_lock guard(m_state->mutex);
        m_state->shutDown = true;
        waiting.assign(m_state->queue.begin(), m_state->queue.end());
        m_state->queue.clear();
        waiting.insert(waiting.end(), m_state->running.begin(), m_state->running.end());
    }
    for (const auto& task : waiting)
        task->done.Cancel();
}

bool CUiDispatcher::IsShutDown() const
{
    return m_state->IsShutDown();
}
