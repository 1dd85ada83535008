// quellix-test-labels: threads
#include "settings/EventLog.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include <ctime>
#include <thread>

namespace {

// A file that cannot be opened gives the same empty array as a file of zero bytes, so a comparison
// with an empty array does not prove that the file exists.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills the fields by hand, without mktime, so the weekday is the one the caller passes and is not
// worked out from the date. tm_year counts from 1900 and tm_mon from 0: 2005 and 10 become 105 and
// 9, and wday 5 is Friday.
std::tm MakeTime(int year, int month, int day, int wday, int hour, int minute, int second)
{
    std::tm time {};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_wday = wday;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

QString StampAt(std::time_t when)
{
    std::tm local {};
    localtime_r(&when, &local);
    return CEventLog::FormatTimeStamp(local);
}

} // namespace

// Qt Test runs each private slot as a test; a slot with the suffix _data fills the table whose
// rows its namesake fetches by column name.
class tst_EventLog : public QObject {
    Q_OBJECT

private slots:
    void timeStamp_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("wday");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading zeros") << 2005 << 10 << 7 << 5 << 9 << 5 << 3 << "Fri Oct 07 09:05:03 2005";
        QTest::newRow("midnight") << 2006 << 1 << 1 << 0 << 0 << 0 << 0 << "Sun Jan 01 00:00:00 2006";
        QTest::newRow("last second") << 1999 << 12 << 31 << 5 << 23 << 59 << 59 << "Fri Dec 31 23:59:59 1999";
        QTest::newRow("other names") << 2024 << 5 << 14 << 2 << 12 << 30 << 45 << "Tue May 14 12:30:45 2024";
    }
    void timeStamp()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, wday);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(QString, expected);
        QCOMPARE(CEventLog::FormatTimeStamp(MakeTime(year, month, day, wday, hour, minute, second)), expected);
    }

    void lineBytes_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray stamp = "Fri Oct 07 09:05:03 2005\t";
        QTest::newRow("plain") << "Application started" << false << stamp + "Application started\r\n";
        QTest::newRow("blank line") << "Application closed" << true << stamp + "Application closed\r\n\r\n";
        // Characters up to U+00FF become the byte of the same value, control characters included:
        // U+00E9 is E9 and U+0001 is 01.
        QTest::newRow("latin-1") << "Caf\u00e9 \u00ff\u0001" << false << stamp + "Caf\xe9 \xff\x01\r\n";
        QTest::newRow("above ff") << "Error: \u20ac5 left" << false << stamp + "Error: ?5 left\r\n";
        // U+1F600 takes two UTF-16 units in the QString, yet the pair must give a single question
        // mark.
        QTest::newRow("outside bmp") << "a\U0001F600b" << false << stamp + "a?b\r\n";
        QTest::newRow("empty") << "" << false << stamp + "\r\n";
    }
    void lineBytes()
    {
        QFETCH(QString, message);
        QFETCH(bool, blank);
        QFETCH(QByteArray, expected);
        QCOMPARE(CEventLog::FormatLine("Fri Oct 07 09:05:03 2005", message, blank), expected);
    }

    void writesStampedLinesToAnEmptiedFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("padlog.log");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("lines of the previous start\r\n");
        }
        const std::time_t before = std::time(nullptr);
        {
            CEventLog log(path);
            QVERIFY(log.IsOpen());
            QCOMPARE(ReadFile(path), QByteArray());
            log.Write("Application started");
            // The 19 characters of the message and CR LF make 21 bytes; they are read while the
            // log is still open.
            QCOMPARE(ReadFile(path).right(21), QByteArray("Application started\r\n")); // not held back
            log.Write("SUBMITTING: http://127.0.0.1/submit.php");
            log.Write("Application closed", CEventLog::BlankLineAfter);
        }
        const std::time_t after = std::time(nullptr);

        const QByteArray bytes = ReadFile(path);
        QVERIFY(bytes.endsWith("Application closed\r\n\r\n"));
        const QList<QByteArray> lines = bytes.split('\n');
        const QList<QByteArray> messages { "Application started", "SUBMITTING: http://127.0.0.1/submit.php",
            "Application closed" };
        QCOMPARE(lines.size(), 5); // three lines, the blank one and what follows the last LF
        for (int i = 0; i < 3; ++i) {
            const QByteArray& line = lines.at(i);
            // The stamp is 24 characters long, so the rest starts at the tab. Splitting at LF
            // leaves the CR of each CR LF at the end of the piece.
            QCOMPARE(line.mid(24), "\t" + messages.at(i) + "\r");
            const QString stamp = QString::fromLatin1(line.left(24));
            bool inRange = false;
            // The clock may tick between the two readings and the writes, so the stamp has to
            // match one of the seconds from before to after, both included.
            for (std::time_t t = before; t <= after && !inRange; ++t)
                inRange = stamp == StampAt(t);
            QVERIFY2(inRange, qPrintable(stamp));
        }
        QCOMPARE(lines.at(3), QByteArray("\r"));
        QCOMPARE(lines.at(4), QByteArray());
    }

    void secondLogOnAHeldFileGetsNone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("padlog.log");
        CEventLog first(path);
        first.Write("first");
        {
            CEventLog second(path);
            QVERIFY(!second.IsOpen());
            // Without a file the write has to do nothing: no crash and no text in the file that
            // the first log holds.
            second.Write("second");
        }
        first.Write("first again");
        const QByteArray bytes = ReadFile(path);
        QVERIFY(bytes.contains("\tfirst\r\n")); // not emptied by the second one
        QVERIFY(bytes.contains("\tfirst again\r\n"));
        QVERIFY(!bytes.contains("second"));
    }

    void unopenableLogIsSilent()
    {
        QTemporaryDir dir;
        CEventLog log(dir.filePath("missing/padlog.log"));
        QVERIFY(!log.IsOpen());
        log.Write("nothing", CEventLog::BlankLineAfter);
        QVERIFY(!QFile::exists(dir.filePath("missing")));
    }

    // The first failure is handed over once, naming the file and the reason: at once when the log
    // could not be opened, otherwise at the write that failed.
    void firstFailureIsToldOnce()
    {
        QTemporaryDir dir;
        QStringList told;
        auto tell = [&told](const QString& failure) { told << failure; };

        const QString missing = dir.filePath("missing/padlog.log");
        CEventLog unopened(missing);
        // The failure happens at the opening, before there is a handler. It is kept until
        // SetFailureHandler and handed over there; the writes on both sides of that call must add
        // no second message.
        unopened.Write("lost");
        unopened.SetFailureHandler(tell);
        unopened.Write("lost again");
        QCOMPARE(told,
            QStringList {
                QStringLiteral("the log file %1 could not be opened: No such file or directory").arg(missing) });

        told.clear();
        const QString path = dir.filePath("padlog.log");
        CEventLog first(path);
        CEventLog held(path);
        held.SetFailureHandler(tell);
        QCOMPARE(told,
            QStringList { QStringLiteral("the log file %1 could not be opened: another program holds it").arg(path) });

        // A write past the file size limit fails (the signal it raises is ignored here).
        told.clear();
        first.SetFailureHandler(tell);
        first.Write("fits");
        QCOMPARE(told, QStringList());
        struct rlimit saved = {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // SIGXFSZ ends the process by default. Ignored, it lets the write return with EFBIG, whose
        // text is "File too large".
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered, so the process may raise it again without privileges.
        // The line "fits" takes 24 + 1 + 4 + 2 = 31 bytes and a line of 100 letters 127, so the
        // next one would end at byte 158, past the limit of 64.
        small.rlim_cur = 64;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        first.Write(QString(100, u'x'));
        first.Write(QString(100, u'y'));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // Limit and signal handling are process-wide, and a failing QCOMPARE returns from the
        // method at once, so both are put back before the next comparison.
        std::signal(SIGXFSZ, previous);
        QCOMPARE(
            told, QStringList { QStringLiteral("the log file %1 could not be written: File too large").arg(path) });
        // A failed write does not close the log: once there is room, later lines are written
        // again, and the count of messages stays at one.
        first.Write("fits again");
        QVERIFY(ReadFile(path).endsWith("\tfits again\r\n"));
        QCOMPARE(told.size(), 1);
    }

    void characterAboveFfKeepsLaterLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("padlog.log");
        {
            CEventLog log(path);
            log.Write("Error: \u4e2d\u6587 sites");
            log.Write("Application closed", CEventLog::BlankLineAfter);
        }
        const QByteArray bytes = ReadFile(path);
        QVERIFY(bytes.contains("\tError: ?? sites\r\n"));
        QVERIFY(bytes.endsWith("\tApplication closed\r\n\r\n"));
    }

    void linesFromTwoThreadsNeverMix()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("padlog.log");
        constexpr int kLines = 300;
        const QString padding(200, 'x');
        {
            CEventLog log(path);
            auto writer = [&](char name) {
                for (int i = 0; i < kLines; ++i)
                    log.Write(QStringLiteral("%1 %2 %3").arg(QChar(name)).arg(i).arg(padding));
            };
            std::thread a(writer, 'A');
            std::thread b(writer, 'B');
            // The threads use the log and the locals by reference, so both must have ended before
            // the block destroys the log.
            a.join();
            b.join();
        }
        const QList<QByteArray> lines = ReadFile(path).split('\n');
        // 600 lines end in LF, and the split adds an empty last piece: 601.
        QCOMPARE(lines.size(), 2 * kLines + 1);
        // Anchored at both ends, with all 200 letters of padding, so a line with a piece of
        // another one inside it does not match.
        const QRegularExpression pattern(
            QStringLiteral("^[A-Z][a-z]{2} [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\t([AB]) (\\d+) x{200}\r$"));
        // Next number due from each thread: index 0 for A, 1 for B, chosen by turning the
        // comparison into 0 or 1.
        int next[2] = { 0, 0 };
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(lines.at(i)));
            QVERIFY2(match.hasMatch(), lines.at(i).constData());
            int& expected = next[match.captured(1) == QLatin1String("B")];
            QCOMPARE(match.captured(2).toInt(), expected); // each thread's lines in its own order
            ++expected;
        }
        QCOMPARE(next[0], kLines);
        QCOMPARE(next[1], kLines);
    }
};

QTEST_GUILESS_MAIN(tst_EventLog)
#include "tst_EventLog.moc"
