// quellix-test-labels: threads
#include "platform/UiDispatcher.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <thread>

class tst_UiDispatcher : public QObject {
    Q_OBJECT

private slots:
    void workerCallRunsOnTheContextThread()
    {
        QObject context;
        CUiDispatcher dispatcher(&context);
        std::atomic<bool> done { false };
        int result = 0;
        Qt::HANDLE ranOn = nullptr;
        std::thread worker([&] {
            // The last argument of Call() is what it returns when the function could not be run;
            // -1 cannot be mistaken for the 42 of a real call.
            result = dispatcher.Call(
                [&] {
                    ranOn = QThread::currentThreadId();
                    return 42;
                },
                -1);
            done = true;
        });
        // Turns this thread's event loop, which the queued call needs to run. Joining at once
        // would leave both threads waiting for each other.
        QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 10000));
        // result and ranOn are plain variables; the join makes it valid to read them here.
        worker.join();
        QCOMPARE(result, 42);
        QCOMPARE(ranOn, QThread::currentThreadId());
    }

    void callOnTheContextThreadRunsAtOnce()
    {
        QObject context;
        CUiDispatcher dispatcher(&context);
        QCOMPARE(dispatcher.Call([] { return 7; }, -1), 7);
    }

    // The window's thread is busy (here: not turning its event loop, as while it joins a worker);
    // shutdown must release the worker's wait, and the queued call must never run afterwards.
    void shutdownCutsAWaitingCallShort()
    {
        QObject context;
        CUiDispatcher dispatcher(&context);
        std::atomic<bool> ran { false };
        std::atomic<int> result { 0 };
        std::thread worker([&] {
            result = dispatcher.Call(
                [&] {
                    ran = true;
                    return 1;
                },
                -1);
        });
        // Lets the worker queue its call and start waiting. qSleep() handles no events, so the
        // call stays in the queue.
        QTest::qSleep(100);
        QElapsedTimer timer;
        timer.start();
        dispatcher.Shutdown();
        worker.join();
        QVERIFY(timer.elapsed() < 1000);
        QCOMPARE(result.load(), -1);
        // Now the loop does turn: a call still left in the queue would run here and set ran.
        QCoreApplication::processEvents();
        QVERIFY(!ran);
        QCOMPARE(dispatcher.Call([] { return 5; }, -2), -2); // nothing runs after shutdown
    }
};

QTEST_GUILESS_MAIN(tst_UiDispatcher)
#include "tst_UiDispatcher.moc"
