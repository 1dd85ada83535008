// quellix-test-labels: threads
#include "history/History.h"
#include "report/RunRecord.h"
#include "submission/PassInfo.h"
#include "submission/SiteOutcome.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// twoWritersLoseNoRow starts this same program again with this word as the first argument, and
// main() then runs Writer() instead of the tests.
constexpr char kWriterSwitch[] = "--history-writer";

CSiteResult Site(const QString& url, ESiteOutcome outcome, int status = 0)
{
    CSiteResult result;
    result.scriptUrl = url;
    result.method = QStringLiteral("GET");
    result.outcome = outcome;
    result.httpStatus = status;
    result.started = QDateTime::currentDateTime();
    return result;
}

// The rows of a table, through a connection of the test's own.
int Count(const QString& dataDir, const QString& sql)
{
    // Stays -1 when the file does not open, the query fails or it gives no row, so such a failure
    // cannot pass for an expected count, not even for 0.
    int count = -1;
    {
        // The handle and the query live in a block of their own: removeDatabase() must run after
        // both are gone, or Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-count"));
        db.setDatabaseName(QDir(dataDir).filePath(QString::fromLatin1(CHistory::kFileName)));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-count"));
    return count;
}

QString IntegrityCheck(const QString& dataDir)
{
    // SQLite answers with the one row "ok" for a sound file and otherwise lists what it found, of
    // which the first row is kept. An empty text means that the file did not open or the query
    // failed.
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-check"));
        db.setDatabaseName(QDir(dataDir).filePath(QString::fromLatin1(CHistory::kFileName)));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                result = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-check"));
    return result;
}

// A second process: `rows` sites of one pass, each written as soon as the one before.
int Writer(const QString& dataDir, int rows, const QString& name)
{
    // The return values become the exit code of the process: 1 when the history does not open, 2
    // when a row is refused, 0 when every row went in. The parent test compares it with 0 before
    // it counts rows.
    CHistory history(dataDir);
    if (!history.Open())
        return 1;
    const qint64 pass = history.BeginPass({ QDateTime::currentDateTime(), {}, {}, {}, {}, 1 });
    for (int i = 0; i < rows; ++i) {
        // The writer's name and the row number end the URL, as in first/0 and second/0, so the two
        // processes never write the same address.
        if (!history.AddSite(
                pass, Site(QStringLiteral("http://127.0.0.1/%1/%2").arg(name).arg(i), ESiteOutcome::rejected)))
            return 2;
    }
    history.EndPass(pass, QStringLiteral("finished"));
    return 0;
}

} // namespace

// The tests that touch the disk each make temporary folders of their own, so none sees the rows of
// another.
class tst_History : public QObject {
    Q_OBJECT

private slots:
    // What the Servers dialog and --site-health say of a site, from its rows newest first.
    void healthTexts_data()
    {
        QTest::addColumn<QStringList>("rows"); // newest first: "<outcome> <status> <yyyy-MM-dd> <version>"
        QTest::addColumn<QString>("health");
        QTest::addColumn<QString>("lastResult");
        QTest::newRow("never sent") << QStringList() << "never sent"
                                    << "never sent";
        QTest::newRow("accepted") << QStringList { "accepted 0 2026-12-01 2.1" } << "accepted 2.1 on 2026-12-01"
                                  << "accepted 2.1 on 2026-12-01";
        QTest::newRow("accepted without a version")
            << QStringList { "accepted 0 2026-12-01 -" } << "accepted on 2026-12-01"
            << "accepted on 2026-12-01";
        // Stopped and skipped rows neither count nor end the run: timed-out, no-answer and
        // http-error 503 make 3, and the accepted row ends it. The date is that of the oldest row
        // counted, while the last result is simply the newest row.
        QTest::newRow("no page in a row, stopped and skipped between")
            << QStringList { "timed-out 0 2026-12-04 2.2", "stopped 0 2026-12-03 2.2", "no-answer 0 2026-12-02 2.2",
                   "skipped 0 2026-12-02 2.2", "http-error 503 2026-11-02 2.1", "accepted 0 2026-10-01 2.0" }
            << "no page in its last 3 passes, since 2026-11-02"
            << "timed-out on 2026-12-04";
        QTest::newRow("one pass without a page")
            << QStringList { "http-error 404 2026-12-04 2.2", "rejected 0 2026-12-01 2.1" }
            << "no page in its last pass, since 2026-12-04"
            << "http-error 404 on 2026-12-04";
        // A rejection came on a page, so the older no-page row is not reached. With no accepted
        // row behind it, the site counts as one that answers.
        QTest::newRow("a page that says no breaks the run")
            << QStringList { "rejected 0 2026-12-04 2.2", "no-page 0 2026-12-01 2.1" } << "answers, never accepted"
            << "rejected on 2026-12-04";
        // A stopped send says nothing about the site, so the health has no result, yet the last
        // result still shows it.
        QTest::newRow("only stopped") << QStringList { "stopped 0 2026-12-04 2.2" } << "no result yet"
                                      << "stopped on 2026-12-04";
        // Unlike the 404 and 503 above, a 403 does not count as a missing page, so the health goes
        // back to the last acceptance.
        QTest::newRow("403 is a page") << QStringList { "http-error 403 2026-12-04 2.2", "accepted 0 2026-11-01 2.1" }
                                       << "accepted 2.1 on 2026-11-01"
                                       << "http-error 403 on 2026-12-04";
    }
    void healthTexts()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, health);
        QFETCH(QString, lastResult);
        std::vector<CSiteHealth::Row> parsed;
        // Each row must have exactly these four parts, which is why a missing version is written
        // as "-" and turned into an empty text here. The hour is arbitrary, as the texts show only
        // the date.
        for (const QString& row : rows) {
            const QStringList parts = row.split(u' ');
            parsed.push_back(
                { parts[0], parts[1].toInt(), QDateTime(QDate::fromString(parts[2], Qt::ISODate), QTime(12, 0)),
                    parts[3] == QLatin1String("-") ? QString() : parts[3] });
        }
        const CSiteHealth site = CSiteHealth::FromRows(parsed);
        QCOMPARE(site.HealthText(), health);
        QCOMPARE(site.LastResultText(), lastResult);
    }

    // A pass and its sites go in and come back: the last accepted version, the health.
    void passesAndSitesComeBack()
    {
        QTemporaryDir data;
        // Declared after the folder, so it is destroyed before the folder is removed.
        CHistory history(data.path());
        QVERIFY2(history.Open(), qPrintable(history.Error()));
        const QString a = QStringLiteral("http://127.0.0.1/a.php");
        const QString b = QStringLiteral("http://127.0.0.1/b.php");
        const qint64 first = history.BeginPass({ QDateTime::currentDateTime(), QStringLiteral("http://me/pad.xml"),
            QStringLiteral("Tidewatch"), QStringLiteral("2.1"), QStringLiteral("Games"), 4 });
        QVERIFY(first > 0);
        QVERIFY(history.AddSite(first, Site(a, ESiteOutcome::accepted)));
        QVERIFY(history.AddSite(first, Site(b, ESiteOutcome::noAnswer)));
        history.EndPass(first, QStringLiteral("finished"));
        const qint64 second = history.BeginPass({ QDateTime::currentDateTime(), QStringLiteral("http://me/pad.xml"),
            QStringLiteral("Tidewatch"), QStringLiteral("2.2"), QStringLiteral("Games"), 4 });
        // The rejection of 2.2 must not hide the acceptance of 2.1 in the first pass:
        // LastAccepted() looks past newer rows that are not acceptances.
        QVERIFY(history.AddSite(second, Site(a, ESiteOutcome::rejected)));
        QVERIFY(history.AddSite(second, Site(b, ESiteOutcome::timedOut)));

        const std::optional<CHistory::Accepted> accepted = history.LastAccepted(a);
        QVERIFY(accepted);
        QCOMPARE(accepted->version, QStringLiteral("2.1"));
        QCOMPARE(accepted->padUrl, QStringLiteral("http://me/pad.xml"));
        QVERIFY(!history.LastAccepted(b));
        // What a pass skips: an acceptance of this PAD URL and version, whatever the site took since
        // (another program's PAD); an unknown version matches nothing.
        const qint64 other = history.BeginPass({ QDateTime::currentDateTime(), QStringLiteral("http://me/other.xml"),
            QStringLiteral("Other"), QStringLiteral("1.0"), QStringLiteral("Games"), 1 });
        QVERIFY(history.AddSite(other, Site(a, ESiteOutcome::accepted)));
        // The newest acceptance of this site is now that of the other PAD, version 1.0, and the
        // older one must still be found.
        QVERIFY(history.AcceptedWith(a, QStringLiteral("http://me/pad.xml"), QStringLiteral("2.1")));
        QVERIFY(history.AcceptedWith(a, QStringLiteral("http://me/other.xml"), QStringLiteral("1.0")));
        QVERIFY(!history.AcceptedWith(a, QStringLiteral("http://me/pad.xml"), QStringLiteral("2.2")));
        QVERIFY(!history.AcceptedWith(a, QStringLiteral("http://me/pad.xml"), QString()));
        QVERIFY(!history.AcceptedWith(b, QStringLiteral("http://me/pad.xml"), QStringLiteral("2.1")));
        // The pass before, to compare with: of the same PAD URL when there is one.
        using Outcomes = QHash<QString, QString>;
        const Outcomes before { { a, QStringLiteral("rejected") }, { b, QStringLiteral("timed-out") } };
        // The pass of the other PAD is newer, but the second pass is the last one of this PAD URL,
        // so its two outcomes are expected. It was never ended, and counts all the same.
        QCOMPARE(history.LastPassOutcomes(QStringLiteral("http://me/pad.xml")).value_or(Outcomes()), before);
        const Outcomes newest { { a, QStringLiteral("accepted") } };
        // No pass has this PAD URL, so the newest pass of any PAD stands in, and that one sent
        // only to the first site.
        QCOMPARE(history.LastPassOutcomes(QStringLiteral("http://me/new.xml")).value_or(Outcomes()), newest);
        const QHash<QString, CSiteHealth> health
            = history.Health({ a, b, QStringLiteral("http://127.0.0.1/never.php") });
        // The texts end in the date of the run, so only their beginnings are compared. The first
        // site's newest row is the acceptance of 1.0; the second has a no-answer and a timed-out
        // row, hence 2 passes.
        QVERIFY(health.value(a).HealthText().startsWith(QStringLiteral("accepted 1.0 on ")));
        QVERIFY(health.value(b).HealthText().startsWith(QStringLiteral("no page in its last 2 passes, since ")));
        QCOMPARE(health.value(QStringLiteral("http://127.0.0.1/never.php")).HealthText(), QStringLiteral("never sent"));
        // Three passes were begun, but EndPass() was called for the first alone.
        QCOMPARE(Count(data.path(), QStringLiteral("SELECT count(*) FROM passes WHERE outcome = 'finished'")), 1);
        QCOMPARE(Count(data.path(), QStringLiteral("PRAGMA user_version")), CHistory::kSchemaVersion);
        QCOMPARE(history.PassTotals().size(), std::size_t(3));
        // The totals come oldest first: only the first pass has one acceptance among two sites,
        // the second having 0 of 2 and the third 1 of 1. The sites are those added, not the 4
        // given to BeginPass().
        QCOMPARE(history.PassTotals().front().accepted, 1);
        QCOMPARE(history.PassTotals().front().sites, 2);
    }

    // A file that is not a database any more is moved aside with its companions, and a new one
    // begins; an existing file only is opened when asked so, and none is no failure.
    void damagedFileIsMovedAside()
    {
        QTemporaryDir data;
        const QString path = QDir(data.path()).filePath(QString::fromLatin1(CHistory::kFileName));
        {
            // The block closes both files before the history opens, so the bytes are on disk by
            // then.
            QFile damaged(path);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(QByteArray(8192, 'x'));
            QFile wal(path + QStringLiteral("-wal"));
            QVERIFY(wal.open(QIODevice::WriteOnly));
        }
        CHistory history(data.path());
        QVERIFY2(history.Open(), qPrintable(history.Error()));
        QVERIFY(history.MovedAside().startsWith(path + QStringLiteral(".damaged-")));
        // The full size shows that the old file was renamed or copied whole, not emptied, and its
        // companion must carry the same new name plus its own ending.
        QCOMPARE(QFile(history.MovedAside()).size(), qint64(8192));
        QVERIFY(QFileInfo::exists(history.MovedAside() + QStringLiteral("-wal")));
        QVERIFY(history.AddSite(history.BeginPass({ QDateTime::currentDateTime(), {}, {}, {}, {}, 1 }),
            Site(QStringLiteral("http://127.0.0.1/a"), ESiteOutcome::accepted)));

        QTemporaryDir empty;
        CHistory none(empty.path());
        // SQLite would normally create a missing file on opening. Here Open() must return false
        // with an empty error, which tells "no history yet" from a real failure, and must leave no
        // file behind.
        QVERIFY(!none.Open(CHistory::EOpen::Existing));
        QCOMPARE(none.Error(), QString());
        QVERIFY(!QFileInfo::exists(QDir(empty.path()).filePath(QString::fromLatin1(CHistory::kFileName))));
    }

    // The passes kept in runs/ are taken in once, when the file is made, without a version.
    void runsAreImportedOnce()
    {
        QTemporaryDir data;
        // Two runs are written, of 10 and 11 November. Begin(), Add() and Finish() return an error
        // text, so an empty one means success.
        for (int day = 10; day <= 11; ++day) {
            CRunRecord record(data.path());
            QCOMPARE(record.Begin(CPassInfo { QStringLiteral("http://me/pad.xml"), QStringLiteral("Games"), QString(),
                         QDateTime(QDate(2026, 11, day), QTime(10, 0)), 2, false, {} }),
                QString());
            QCOMPARE(record.Add(Site(QStringLiteral("http://127.0.0.1/a"), ESiteOutcome::accepted)), QString());
            QCOMPARE(record.Add(Site(QStringLiteral("http://127.0.0.1/b"), ESiteOutcome::noPage)), QString());
            // The run of the 11th is left without Finish(), and must come in as cut short.
            if (day == 10)
                QCOMPARE(record.Finish(), QString());
        }
        // The second round opens the file that the first one made. Importing again would give 4
        // passes and 8 sites instead of the 2 and 4 expected below.
        for (int open = 0; open < 2; ++open) {
            CHistory history(data.path());
            QVERIFY(history.Open());
            const std::optional<CHistory::Accepted> accepted
                = history.LastAccepted(QStringLiteral("http://127.0.0.1/a"));
            QVERIFY(accepted);
            QCOMPARE(accepted->version, QString());
        }
        QCOMPARE(Count(data.path(), QStringLiteral("SELECT count(*) FROM passes WHERE imported = 1")), 2);
        QCOMPARE(Count(data.path(), QStringLiteral("SELECT count(*) FROM sites")), 4);
        QCOMPARE(Count(data.path(), QStringLiteral("SELECT count(*) FROM passes WHERE outcome = 'cut short'")), 1);
    }

    // Two processes writing at once lose no row, and the file stays whole.
    void twoWritersLoseNoRow()
    {
        QTemporaryDir data;
        constexpr int kRows = 300;
        QProcess first, second;
        // Both are started before either is waited for, so that their writes overlap. The folder
        // is still empty, so they also compete to create the file.
        for (QProcess* process : { &first, &second })
            process->start(QCoreApplication::applicationFilePath(),
                { kWriterSwitch, data.path(), QString::number(kRows), process == &first ? "first" : "second" });
        for (QProcess* process : { &first, &second }) {
            // Also false when the program could not be started, or when it needs more than two
            // minutes.
            QVERIFY(process->waitForFinished(120000));
            QCOMPARE(process->exitCode(), 0);
        }
        QCOMPARE(Count(data.path(), QStringLiteral("SELECT count(*) FROM sites")), 2 * kRows);
        QCOMPARE(Count(data.path(), QStringLiteral("SELECT count(*) FROM passes")), 2);
        QCOMPARE(IntegrityCheck(data.path()), QStringLiteral("ok"));
    }
};

int main(int argc, char* argv[])
{
    // Must exist before arguments() is asked for, and serves both the tests and the writer.
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The five are the program, the switch, the folder, the number of rows and the writer's name.
    // Anything else goes to QTest, so its usual options keep working.
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String(kWriterSwitch))
        return Writer(arguments.at(2), arguments.at(3).toInt(), arguments.at(4));
    tst_History test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_History.moc"
