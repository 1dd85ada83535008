/*
 * Launch stores the target and raises both flags before the thread exists, Run drives the target,
 * and ExitInstance clears target and flags at the end. The lock guards these three fields but is
 * not held during the target's calls. RequestStop only lowers a flag that CanContinue reports; it
 * interrupts nothing.
 */
#include "submission/SubmissionThread.h"

#include "submission/ISubmissionEvents.h"

#include <mutex>
#include <system_error>

CSubmissionThread::CSubmissionThread() = default;

CSubmissionThread::~CSubmissionThread()
{
    Terminate();
}

std::unique_ptr<CSubmissionThread> CSubmissionThread::Launch(ISubmissionEvents* events)
{
    std::unique_ptr<CSubmissionThread> worker(new CSubmissionThread);
    {
        std::scoped_lock guard(worker->GetLock());
        worker->m_pEvents = events;
        worker->m_bAlive = 1;
        worker->m_bContinue = 1;
    }
    try {
        worker->m_thread = std::thread([raw = worker.get()] { raw->Run(); });
    } catch (const std::system_error&) {
        // Run will never execute here, so its closing step is done in its place; otherwise IsAlive
        // would stay 1.
        worker->ExitInstance();
    }
    return worker;
}

std::int32_t CSubmissionThread::IsAlive() const
{
    std::scoped_lock guard(GetLock());
    return m_bAlive;
}

std::int32_t CSubmissionThread::CanContinue() const
{
    std::scoped_lock guard(GetLock());
    return m_bContinue;
}

void CSubmissionThread::RequestStop()
{
    std::scoped_lock guard(GetLock());
    m_bContinue = 0;
}

void CSubmissionThread::Terminate()
{
    // A thread joining itself would throw, hence the id check. After one join joinable() is false,
    // so the destructor's call is harmless.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

int CSubmissionThread::Run()
{
    ISubmissionEvents* events = nullptr;
    {
        std::scoped_lock guard(GetLock());
        events = m_pEvents;
    }
    if (events) {
        events->OnSubmissionStart();
        events->OnSubmissionProcess();
        events->OnSubmissionFinish();
    }
    ExitInstance();
    return 0;
}

int CSubmissionThread::ExitInstance()
{
    std::scoped_lock guard(GetLock());
    m_pEvents = nullptr;
    m_bAlive = 0;
    m_bContinue = 0;
    return 0;
}
