#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Runs a function on a worker thread while the test's thread keeps the Qt event loop turning, as
// the program's user-interface thread does while its worker submits:
//
//   std::int32_t result = -1;
//   WorkerCall call([&] { result = browser.NavigateAndWait(url, true, std::nullopt); });
//   QVERIFY(call.Wait(10000));           // spins events until the function returned
//
// The destructor spins events until the function returns, then joins, so a failed check never
// leaves a thread behind that still touches the test's objects.
class WorkerCall {
public:
    explicit WorkerCall(std::function<void()> function)
        : m_thread([this, function = std::move(function)] {
            function();
            m_bDone = true;
        })
    {
    }
    ~WorkerCall()
    {
        while (!m_bDone)
            SpinOnce();
        m_thread.join();
    }
    WorkerCall(const WorkerCall&) = delete;
    WorkerCall& operator=(const WorkerCall&) = delete;

    bool IsDone() const { return m_bDone; }

    // Spins events until the function has returned (true) or `timeoutMs` ran out (false).
    bool Wait(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!m_bDone && !deadline.hasExpired())
            SpinOnce();
        return m_bDone;
    }

    // Spins events for `ms` milliseconds whatever happens (to show that something did not end).
    static void Spin(int ms)
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            SpinOnce();
    }

private:
    static void SpinOnce()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    std::atomic<bool> m_bDone { false };
    std::thread m_thread;
};
