#pragma once

#include "platform/Lockable.h"

#include <cstdint>
#include <memory>
#include <thread>

class ISubmissionEvents;

// The worker of one run: calls OnSubmissionStart, OnSubmissionProcess and OnSubmissionFinish of
// its target on a thread of its own, then ends. A resumed run is a new worker.
//
// The object does not delete itself: its owner keeps it (Launch hands it over) until the thread
// has ended, so a pointer to it can never dangle. A worker is never killed: Terminate waits for
// the thread, which returns promptly once the owner has cut its waits short (the delay, the page,
// an answer from the user-interface thread); the owner does that first.
class CSubmissionThread : public CLockable {
public:
    ~CSubmissionThread() override;
    CSubmissionThread(const CSubmissionThread&) = delete;
    CSubmissionThread& operator=(const CSubmissionThread&) = delete;

    // Creates the worker for `events` and starts its thread at once. If the thread cannot be
    // started the worker is returned anyway, already not alive.
    static std::unique_ptr<CSubmissionThread> Launch(ISubmissionEvents* events);

    std::int32_t IsAlive() const;
    std::int32_t CanContinue() const;
    void RequestStop();
    // Waits until the thread has returned (at once when it already has or never started).
    // Never call it on the worker itself.
    void Terminate();

protected:
    CSubmissionThread();

    // The thread's body: the three calls, then ExitInstance.
    virtual int Run();
    virtual int ExitInstance();

private:
    ISubmissionEvents* m_pEvents = nullptr; // not owned
    std::int32_t m_bAlive = 0;
    std::int32_t m_bContinue = 0;
    std::thread m_thread;
};
