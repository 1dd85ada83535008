// quellix-test-labels: threads
#include "platform/Event.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

class tst_Event : public QObject {
    Q_OBJECT

private slots:
    void autoResetReleasesOneWait()
    {
        CEvent event;
        // A timeout of 0 polls: a new event is not set, so this returns false without blocking.
        QVERIFY(!event.Wait(0));
        event.Set();
        event.Set(); // a second Set on a set event adds nothing
        QVERIFY(event.Wait(0));
        QVERIFY(!event.IsSet());
        // If the two Sets were counted, this wait would succeed; instead it runs out after 10 ms.
        QVERIFY(!event.Wait(10));
    }

    void manualResetStaysSetUntilReset()
    {
        CEvent event(false);
        event.Set();
        QVERIFY(event.Wait(0));
        QVERIFY(event.Wait(0));
        event.Reset();
        QVERIFY(!event.Wait(0));
    }

    void setWakesAWaitingThread()
    {
        CEvent event;
        std::atomic<int> result { -1 };
        std::thread waiter([&] { result = event.Wait(10000) ? 1 : 0; });
        // Gives the waiter time to block first. If it is later than that, the result is the same,
        // as the event stays set until a wait takes it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event.Set();
        waiter.join();
        QCOMPARE(result.load(), 1);
        QVERIFY(!event.IsSet()); // the wait consumed it
    }

    void cancelEndsEveryWait()
    {
        CEvent event;
        std::atomic<int> released { 0 };
        std::atomic<int> succeeded { 0 };
        auto wait = [&] {
            // Only a wait that ends by Set() counts here, while released rises either way; 2
            // released and 0 succeeded thus mean that both threads came back through the cancel.
            if (event.Wait())
                ++succeeded;
            ++released;
        };
        std::thread a(wait);
        std::thread b(wait);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event.Cancel();
        // The waits have no timeout, so a cancel that woke only one thread would hang in these
        // joins.
        a.join();
        b.join();
        QCOMPARE(released.load(), 2);
        QCOMPARE(succeeded.load(), 0);
        event.Set();
        QVERIFY(!event.Wait()); // later waits end at once too, even when set
        QVERIFY(event.IsCancelled());
    }
};

QTEST_GUILESS_MAIN(tst_Event)
#include "tst_Event.moc"
