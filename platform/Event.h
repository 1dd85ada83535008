#pragma once

#include <condition_variable>
#include <mutex>

// An event a thread can wait on: Set wakes one waiter (auto-reset) or all of them (manual reset).
// Cancel ends every wait, present and future, at once: the program's shutdown uses it so that no
// worker stays blocked on a page, a delay or an answer while the session goes away.
class CEvent {
public:
    explicit CEvent(bool autoReset = true);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // Waits until the event is set (true; an auto-reset event is then reset again), the time-out
    // in milliseconds runs out (false; a negative time-out never runs out) or the event is
    // cancelled (false).
    bool Wait(int timeoutMs = -1);
    void Cancel();
    bool IsCancelled() const;
    bool IsSet() const;

private:
    const bool m_bAutoReset;
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bSignalled = false;
    bool m_bCancelled = false;
};
