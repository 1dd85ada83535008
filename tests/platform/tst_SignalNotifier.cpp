#include "platform/SignalNotifier.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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

    // A process whose event loop never comes round (stuck in a read, say) still ends: the first
    // two signals are kept for the loop, the third ends it as a signal without a handler does.
    void stuckEventLoopStillEnds()
    {
        int told[2] = { -1, -1 };
        QCOMPARE(::pipe(told), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(told[0]);
            // SIGTERM comes only inside sigsuspend, so none is handled before the wait begins.
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, SIGTERM);
            sigset_t waiting;
            ::sigprocmask(SIG_BLOCK, &blocked, &waiting);
            sigdelset(&waiting, SIGTERM);
            CSignalNotifier notifier({ SIGTERM });
            const char ready = 'r';
            [[maybe_unused]] ssize_t n = ::write(told[1], &ready, 1);
            // Never back in the event loop: each handled signal only wakes this up.
            for (;;) {
                ::sigsuspend(&waiting);
                const char handled = 'h';
                n = ::write(told[1], &handled, 1);
            }
        }
        ::close(told[1]);
        // Whatever fails below, the child does not outlive the test.
        auto reap = qScopeGuard([&] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ::close(told[0]);
        });
        auto next = [&] {
            char byte = 0;
            return ::read(told[0], &byte, 1) == 1 ? byte : '\0';
        };
        QCOMPARE(next(), 'r');
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(::kill(child, SIGTERM), 0);
            QCOMPARE(next(), 'h');
        }
        QCOMPARE(::kill(child, SIGTERM), 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        reap.dismiss();
        ::close(told[0]);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGTERM);
    }
};

QTEST_GUILESS_MAIN(tst_SignalNotifier)
#include "tst_SignalNotifier.moc"
