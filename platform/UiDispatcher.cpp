#include "platform/UiDispatcher.h"

#include "platform/Event.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace {
struct Reply {
    CEvent done { false };
    int value = 0;
};
} // namespace

CUiDispatcher::CUiDispatcher(QObject* context)
    : m_pContext(context)
    , m_state(std::make_shared<State>())
{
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

    auto reply = std::make_shared<Reply>();
    auto done = std::shared_ptr<CEvent>(reply, &reply->done);
    {
        std::scoped_lock guard(m_state->mutex);
        if (m_state->shutDown)
            return fallback;
        m_state->pending.push_back(done);
    }
    // Runs on the context's thread. Once shut down it runs nothing; if the context is destroyed
    // first, Qt drops it unrun.
    QMetaObject::invokeMethod(
        context,
        [state = m_state, reply, call] {
            if (state->IsShutDown())
                return;
            reply->value = call();
            reply->done.Set();
        },
        Qt::QueuedConnection);
    // Set only after the value was written, so a true Wait also means the value is there.
    const bool answered = done->Wait();
    {
        std::scoped_lock guard(m_state->mutex);
        auto& pending = m_state->pending;
        pending.erase(std::remove(pending.begin(), pending.end(), done), pending.end());
    }
    return answered ? reply->value : fallback;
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
    std::vector<std::shared_ptr<CEvent>> pending;
    {
        std::scoped_lock guard(m_state->mutex);
        m_state->shutDown = true;
        pending = m_state->pending;
    }
    for (const auto& event : pending)
        event->Cancel();
}

bool CUiDispatcher::IsShutDown() const
{
    return m_state->IsShutDown();
}
