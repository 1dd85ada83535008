/*
 * Checks how past passes are found on disk and how the sites of the last one that did not end
 * accepted are collected. Most folders come from driving a real CRunRecord through Pass, so the
 * reader is tried on what the writer leaves; odd names and spoiled reports are made by hand. Each
 * test has its own temporary data directory and builds a CRunHistory on it, which looks in its
 * runs subfolder. Failures come back as strings, and an empty one means success.
 */
#include "report/RunHistory.h"
#include "report/RunRecord.h"
#include "submission/PassInfo.h"
#include "submission/SiteOutcome.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A failed check returns from this helper only: the test is marked failed, but its caller runs on.
// The file closes on return, so the bytes are flushed before anything reads the path.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The start is the current time, so no test here may compare it. Two results with the same
// position stand for two attempts at one site.
CSiteResult Result(int position, const QString& url, ESiteOutcome outcome, const QString& detail = QString())
{
    CSiteResult result;
    result.position = position;
    result.scriptUrl = url;
    result.method = QStringLiteral("GET");
    result.outcome = outcome;
    result.detail = detail;
    result.started = QDateTime::currentDateTime();
    return result;
}

// A pass through the real record that set out to do `sites` (its results' script URLs when
// empty); `ended` writes its report.html.
QString Pass(const QString& dataDir, int day, const QList<CSiteResult>& results, bool ended, QStringList sites = {})
{
    // This gives one entry per result, so a site attempted twice would be listed twice. A test
    // that resumes a site has to give its own list.
    if (sites.isEmpty()) {
        for (const CSiteResult& result : results)
            sites.append(result.scriptUrl);
    }
    CRunRecord record(dataDir);
    // The time of day is fixed, so the day alone decides which pass is the last: day 10 sorts
    // before day 11. The count is that of the sites set out to do, which may exceed the results.
    CPassInfo pass { QStringLiteral("http://127.0.0.1/pad.xml"), QStringLiteral("Games"), QString(),
        QDateTime(QDate(2024, 5, day), QTime(10, 30)), int(sites.size()), false, sites };
    // A record reports a failure once and then returns empty strings, so a failed Begin is held
    // here and returned at the end in place of the folder.
    const QString failure = record.Begin(pass);
    for (const CSiteResult& result : results) {
        if (QString error = record.Add(result); !error.isEmpty())
            return error;
    }
    // Without Finish the record just goes out of scope, which leaves the folder as a killed pass
    // would.
    if (ended) {
        if (QString error = record.Finish(); !error.isEmpty())
            return error;
    }
    return failure.isEmpty() ? record.Folder() : failure;
}

} // namespace

class tst_RunHistory : public QObject {
    Q_OBJECT

private slots:
    // The folders are made out of order, so creation order cannot pass for sorting. Suffixes
    // compare as numbers: _2 comes before _10, though as text it would come after, and the bare
    // name precedes both. The suffix _0, a foreign name and a plain file with a good name are left
    // out.
    void listsPassFoldersOldestFirst()
    {
        QTemporaryDir data;
        const QDir runs(data.filePath(QStringLiteral("runs")));
        QVERIFY(runs.mkpath(QStringLiteral(".")));
        for (const char* name : { "2024-05-14_103000_10", "2024-05-14_103000_2", "2024-05-14_103000",
                 "2024-05-13_235959", "2024-05-14_103000_0", "other" })
            QVERIFY(runs.mkdir(QString::fromLatin1(name)));
        WriteFile(runs.filePath(QStringLiteral("2024-05-15_000000")), "a file");

        QStringList expected;
        for (const char* name :
            { "2024-05-13_235959", "2024-05-14_103000", "2024-05-14_103000_2", "2024-05-14_103000_10" })
            expected << runs.filePath(QString::fromLatin1(name));
        QCOMPARE(CRunHistory(data.path()).Folders(), expected);
    }

    // The last pass counts however it ended: finished, or cut short (no report.html). Its sites that
    // did not end accepted are listed in its order, the ones it never reached included.
    void failedSitesOfTheLastPass_data()
    {
        QTest::addColumn<bool>("ended");
        QTest::newRow("finished") << true;
        QTest::newRow("killed") << false;
    }
    void failedSitesOfTheLastPass()
    {
        QFETCH(bool, ended);
        QTemporaryDir data;
        const QString a = QStringLiteral("http://127.0.0.1/a.php?x=1,2&y=\"q\"");
        const QString b = QStringLiteral("http://127.0.0.1/b.php");
        const QString c = QStringLiteral("http://127.0.0.1/c.php");
        const QString d = QStringLiteral("http://127.0.0.1/d.php");
        const QString e = QStringLiteral("http://127.0.0.1/e.php");
        const QString f = QStringLiteral("http://127.0.0.1/f.php");
        // This older pass also has a failed site, which must not get into the list of the last
        // one.
        Pass(data.path(), 10, { Result(1, QStringLiteral("http://127.0.0.1/older"), ESiteOutcome::rejected) }, true);
        const QString last = Pass(data.path(), 11,
            {
                Result(1, b, ESiteOutcome::accepted),
                Result(2, a, ESiteOutcome::noAnswer, QStringLiteral("Connection\r\nrefused, \"x\"")),
                // Paused, then resumed: the last attempt counts.
                Result(3, c, ESiteOutcome::stopped),
                Result(3, c, ESiteOutcome::accepted),
                Result(4, d, ESiteOutcome::stopped),
                Result(4, d, ESiteOutcome::timedOut),
                Result(5, a, ESiteOutcome::rejected),
                Result(6, b, ESiteOutcome::httpError, QStringLiteral("HTTP 500")),
            },
            ended, { b, a, c, d, e, a, b, f });

        const CRunHistory history(data.path());
        QCOMPARE(history.Folders().size(), 2);
        // For the killed pass this only asks that the path is not in its folder; what else may be
        // returned is left open.
        QCOMPARE(history.LastReport().startsWith(last), ended);
        const CRunHistory::CFailedSites failed = history.LastFailedSites();
        QCOMPARE(failed.error, QString());
        QCOMPARE(failed.folder, last);
        // Rows are matched to the list by URL, not position: row 5 names a, while the fifth listed
        // site is e. One failed row is enough, so b, accepted at 1 but failed at 6, is in, and
        // stands where the list first names it. The last attempt at c was accepted, so c drops
        // out; e and f have no row and count as failed. Each URL appears once.
        QCOMPARE(failed.scriptUrls, (QStringList { b, a, d, e, f }));
    }

    // A pass kept before passes listed their sites: the sites of its rows that were not accepted.
    void passWithoutItsListOfSites()
    {
        QTemporaryDir data;
        const QString a = QStringLiteral("http://127.0.0.1/a");
        const QString b = QStringLiteral("http://127.0.0.1/b");
        const QString last = Pass(data.path(), 11,
            { Result(1, a, ESiteOutcome::rejected), Result(2, b, ESiteOutcome::accepted),
                Result(3, a, ESiteOutcome::timedOut) },
            true);
        // With sites.csv gone only the rows of report.csv are left to go by. Both rows of a
        // failed, yet it is listed once.
        QVERIFY(QFile::remove(QDir(last).filePath(QStringLiteral("sites.csv"))));
        const CRunHistory::CFailedSites failed = CRunHistory(data.path()).LastFailedSites();
        QCOMPARE(failed.folder, last);
        QCOMPARE(failed.scriptUrls, QStringList { a });
    }

    // The folder is still named here, which tells a pass with nothing to repeat from no pass at
    // all.
    void nothingFailedGivesAnEmptyList()
    {
        QTemporaryDir data;
        const QString ended = Pass(data.path(), 11,
            { Result(1, QStringLiteral("http://127.0.0.1/a"), ESiteOutcome::accepted),
                Result(2, QStringLiteral("http://127.0.0.1/b"), ESiteOutcome::accepted) },
            true);
        const CRunHistory::CFailedSites failed = CRunHistory(data.path()).LastFailedSites();
        QCOMPARE(failed.folder, ended);
        QCOMPARE(failed.scriptUrls, QStringList());
        QCOMPARE(failed.error, QString());
    }

    void noPass()
    {
        QTemporaryDir data;
        const CRunHistory none(data.path());
        QCOMPARE(none.Folders(), QStringList());
        QCOMPARE(none.LastReport(), QString());
        QCOMPARE(none.LastFailedSites().folder, QString());

        // A folder whose pass never got as far as its report.csv is none either.
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("runs/2024-05-14_103000")));
        const CRunHistory::CFailedSites failed = CRunHistory(data.path()).LastFailedSites();
        QCOMPARE(failed.folder, QString());
        QCOMPARE(failed.scriptUrls, QStringList());
        QCOMPARE(failed.error, QString());
    }

    // Only the first row has a sound report.csv, so there the blame must fall on sites.csv.
    void unreadableReport_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("sites"); // sites.csv; empty: none
        QTest::newRow("sites.csv with a quote never closed")
            << QByteArray("position,script_url,outcome\r\n1,http://127.0.0.1/a,rejected\r\n")
            << "sites.csv is not a report of a pass" << QByteArray("script_url\r\n\"http://127.0.0.1/a\r\n");
        QTest::newRow("no outcome column") << QByteArray("position,script_url\r\n1,http://127.0.0.1/a\r\n")
                                           << "is not a report of a pass" << QByteArray();
        QTest::newRow("quote never closed")
            << QByteArray("position,script_url,outcome\r\n1,\"http://127.0.0.1/a,rejected\r\n")
            << "is not a report of a pass" << QByteArray();
        QTest::newRow("short row") << QByteArray("position,script_url,outcome\r\n1,http://127.0.0.1/a\r\n")
                                   << "is not a report of a pass" << QByteArray();
        QTest::newRow("position not a number")
            << QByteArray("position,script_url,outcome\r\nx,http://127.0.0.1/a,rejected\r\n")
            << "is not a report of a pass" << QByteArray();
    }
    // A folder with a report.csv is a pass even if it cannot be read: the folder is named, the
    // error is set, and no URLs are returned, not even those read before the bad spot.
    void unreadableReport()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, error);
        QFETCH(QByteArray, sites);
        QTemporaryDir data;
        const QDir folder(data.filePath(QStringLiteral("runs/2024-05-14_103000")));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        WriteFile(folder.filePath(QStringLiteral("report.html")), "<!DOCTYPE html>");
        WriteFile(folder.filePath(QStringLiteral("report.csv")), csv);
        if (!sites.isEmpty())
            WriteFile(folder.filePath(QStringLiteral("sites.csv")), sites);

        const CRunHistory::CFailedSites failed = CRunHistory(data.path()).LastFailedSites();
        QCOMPARE(failed.folder, folder.path());
        QVERIFY2(failed.error.contains(error), qPrintable(failed.error));
        QVERIFY2(failed.error.contains(sites.isEmpty() ? QStringLiteral("report.csv") : QStringLiteral("sites.csv")),
            qPrintable(failed.error));
        QCOMPARE(failed.scriptUrls, QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_RunHistory)
#include "tst_RunHistory.moc"
