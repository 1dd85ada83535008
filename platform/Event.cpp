/*
 * Keeps two flags under one mutex, with a condition variable to wake the waiters; a cancellation
 * is not cleared again, so Reset leaves it standing.
 */
#include "platform/Event.h"

#include <chrono>

CEvent::CEvent(bool autoReset)
    : m_bAutoReset(autoReset)
{
}

void CEvent::Set()
{
    {
        std::scoped_lock guard(m_mutex);
        m_bSignalled = true;
    }
    // Notified after the lock is released, so a woken thread does not find it still held here.
    if (m_bAutoReset)
        m_cond.notify_one();
    else
        m_cond.notify_all();
}

void CEvent::Reset()
{
    std::scoped_lock guard(m_mutex);
    m_bSignalled = false;
}

bool CEvent::Wait(int timeoutMs)
{
    std::unique_lock guard(m_mutex);
    // Checked before sleeping too, so a Set that came earlier is not missed.
    const auto ready = [this] { return m_bSignalled || m_bCancelled; };
    if (timeoutMs < 0)
        m_cond.wait(guard, ready);
    else if (!m_cond.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    // Cancellation wins over a signal that is also set, and leaves that signal unconsumed.
    if (m_bCancelled)
        return false;
    if (m_bAutoReset)
        m_bSignalled = false;
    return true;
}

void CEvent::Cancel()
{
    {
        std::scoped_lock guard(m_mutex);
        m_bCancelled = true;
    }
    m_cond.notify_all();
}

bool CEvent::IsCancelled() const
{
    std::scoped_lock guard(m_mutex);
    return m_bCancelled;
}

bool CEvent::IsSet() const
{
    std::scoped_lock guard(m_mutex);
    return m_bSignalled;
}
