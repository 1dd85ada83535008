/*
 * Drives the site scheduler through scripted sequences of calls and checks each answer. The time
 * is passed in with a call rather than read by the test at each step, so delays of a second are
 * tested without sleeping. A site that is taken keeps its host busy until End is called for it,
 * and the delay for that host counts from the start of the site, not from its end. Sites marked as
 * passed over are exempt from both rules.
 */
#include "submission/SiteScheduler.h"

#include <QtTest>

// Which site a free slot takes: a table of steps, each "<ms> <what> <value>" at that many ms after
// the start: "take N" (Take gives site N, or "-" for none), "end N" (site N done), "drop N" (site N
// interrupted: to be sent again), "next MS" (NextEligible, or "-"), "left 0|1" (AnyLeft), "over N"
// (TakePassedOver gives site N, or "-"). `passOver` marks the sites passed over with "s".
class tst_SiteScheduler : public QObject {
    Q_OBJECT

private slots:
    void take_data()
    {
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QString>("done");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("passOver");
        const QStringList abc { "a", "b", "c" };
        // The three hosts differ, so the delay of 1000 ms does not hold them apart. AnyLeft is
        // already false although no site has ended: it asks about sites still to be taken.
        QTest::newRow("the first sites at once, in order")
            << abc << "" << 1000 << QStringList { "0 take 0", "0 take 1", "0 take 2", "0 take -", "0 left 0" }
            << QString();
        // While site 0 runs there is no time to give for site 1, because its host comes free only
        // with End. NextEligible is therefore empty although AnyLeft is true.
        QTest::newRow("a busy host is passed over, its site goes to the next free slot")
            << QStringList { "a", "a", "b" } << "" << 0
            << QStringList { "0 take 0", "0 take 2", "0 take -", "0 next -", "0 left 1", "5 end 0", "5 take 1" }
            << QString();
        // Host "a" started at 0 and ended at 100, yet site 1 may go at 1000, which is 0 plus the
        // delay: 999 is still too early. Sites 2 and 3 go ahead of it meanwhile.
        QTest::newRow("a host started less than the delay ago waits")
            << QStringList { "a", "a", "b", "c" } << "" << 1000
            << QStringList { "0 take 0", "100 end 0", "200 take 2", "300 end 2", "300 take 3", "400 take -",
                   "400 next 1000", "999 take -", "1000 take 1", "1000 next -" }
            << QString();
        QTest::newRow("hosts compared without regard to case")
            << QStringList { "Example.COM", "example.com", "other" } << "" << 0
            << QStringList { "0 take 0", "0 take 2", "0 take -" } << QString();
        // "x.x" marks sites 0 and 2 as done, so site 1 is the only one to give out.
        QTest::newRow("the sites done before a pause are skipped")
            << abc << "x.x" << 0 << QStringList { "0 take 1", "0 take -", "0 left 0", "0 end 1", "0 left 0" }
            << QString();
        // Site 1 is dropped before site 0, but they come back as 0 and then 1, ahead of site 2,
        // which was not yet taken.
        QTest::newRow("interrupted sites are sent again, in database order")
            << abc << "" << 0
            << QStringList { "0 take 0", "0 take 1", "0 drop 1", "0 drop 0", "0 left 1", "0 take 0", "0 take 1",
                   "0 take 2" }
            << QString();
        // Site 1 goes while site 0 keeps the host busy, and its end does not free the host. Site 2
        // waits until 1000, counted from the start of site 0.
        QTest::newRow("a site passed over holds no host: taken while its host is busy, no delay started")
            << QStringList { "a", "a", "a" } << "" << 1000
            << QStringList { "0 take 0", "0 take 1", "0 end 1", "0 take -", "0 end 0", "500 take -", "500 next 1000",
                   "1000 take 2" }
            << ".s.";
        // The first "over" gives nothing because site 0 could go now and comes first. Once it is
        // taken, site 1 is next in line; site 2 is not marked, so the following "over" is empty
        // again.
        QTest::newRow("a site passed over is taken without a wait, but not before a site that may go now")
            << abc << "" << 1000
            << QStringList { "0 over -", "0 take 0", "0 over 1", "0 over -", "0 end 1", "0 take 2", "0 left 0" }
            << ".s.";
        // Site 1 comes before site 2 but its host is busy, so it does not hold site 2 back.
        QTest::newRow("a site passed over behind one whose host is busy or waits is taken at once")
            << QStringList { "a", "a", "b", "c" } << "" << 1000
            << QStringList { "0 take 0", "0 over 2", "0 end 2", "0 end 0", "500 over -", "500 take 3", "1000 take 1" }
            << "..s.";
    }
    void take()
    {
        QFETCH(QStringList, hosts);
        QFETCH(QString, done);
        QFETCH(int, delayMs);
        QFETCH(QStringList, steps);
        QFETCH(QString, passOver);
        // An empty string gives an empty vector, so the scheduler must read missing flags as not
        // done and, below, as not passed over.
        std::vector<bool> doneSites;
        for (const QChar c : done)
            doneSites.push_back(c == 'x');
        std::vector<bool> passedOver;
        for (const QChar c : passOver)
            passedOver.push_back(c == 's');
        CSiteScheduler scheduler(std::vector<QString>(hosts.begin(), hosts.end()), doneSites,
            std::chrono::milliseconds(delayMs), passedOver);
        // All step times are offsets from this one instant, so the result does not depend on how
        // fast the test runs.
        const auto start = CSiteScheduler::Clock::now();
        for (const QString& step : steps) {
            const QStringList parts = step.split(' ');
            const auto at = start + std::chrono::milliseconds(parts[0].toInt());
            const QString& what = parts[1];
            const QString& value = parts[2];
            if (what == "take" || what == "over") {
                const std::optional<std::size_t> site
                    = what == "take" ? scheduler.Take(at) : scheduler.TakePassedOver(at);
                QCOMPARE(site ? QString::number(*site) : QStringLiteral("-"), value);
            } else if (what == "end" || what == "drop") {
                // The second argument tells a finished site from an interrupted one, which goes
                // back among the sites to be sent.
                scheduler.End(value.toUInt(), what == "end");
            } else if (what == "next") {
                const auto next = scheduler.NextEligible(at);
                const QString got = next
                    ? QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(*next - start).count())
                    : QStringLiteral("-");
                QCOMPARE(got, value);
            } else {
                // Takes every other word, so a mistyped step ends up here as a "left" check.
                QCOMPARE(scheduler.AnyLeft(), value == "1");
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_SiteScheduler)
#include "tst_SiteScheduler.moc"
