#include "platform/SignalNotifier.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace {

void Ignore(int) { }

} // namespace

class tst_SignalNotifier : public QObject {
    Q_OBJECT

private slots:
    // Each signal arrives in the event loop with its number, in order; the handlers that were
    // there before come back when the notifier goes.
    void signalsArriveInTheEventLoop()
    {
        struct sigaction before = {};
        before.sa_handler = Ignore;
        sigemptyset(&before.sa_mask);
        QCOMPARE(::sigaction(SIGHUP, &before, nullptr), 0);
        struct sigaction termBefore = {}; // the test framework's own
        QCOMPARE(::sigaction(SIGTERM, nullptr, &termBefore), 0);
        {
            CSignalNotifier notifier({ SIGTERM, SIGHUP });
            QSignalSpy raised(&notifier, &CSignalNotifier::Raised);
            QCOMPARE(::raise(SIGTERM), 0);
            QCOMPARE(::raise(SIGHUP), 0);
            QVERIFY(raised.isEmpty()); // nothing happens inside the handler
            QTRY_COMPARE(raised.size(), 2);
            QCOMPARE(raised.at(0).at(0).toInt(), SIGTERM);
            QCOMPARE(raised.at(1).at(0).toInt(), SIGHUP);
        }
        struct sigaction after = {};
        QCOMPARE(::sigaction(SIGHUP, nullptr, &after), 0);
        QVERIFY(after.sa_handler == Ignore);
        QCOMPARE(::sigaction(SIGTERM, nullptr, &after), 0);
        QVERIFY(after.sa_handler == termBefore.sa_handler);
    }
};

QTEST_GUILESS_MAIN(tst_SignalNotifier)
#include "tst_SignalNotifier.moc"
