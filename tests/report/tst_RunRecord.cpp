/*
 * Checks what a pass leaves on disk: report.csv growing with each Add, a file under pages for each
 * result that brought a page, and report.html once Finish is called. The tests drive a CRunRecord
 * through Begin, Add and Finish in that order, and Add and Finish may follow again when a pass
 * goes on. Files are mostly compared byte for byte, so a change of format has to be made here too.
 * Other tests break the disk at a chosen step or fill the runs folder to see what pruning removes.
 */
#include "report/RunHistory.h"
#include "report/RunRecord.h"
#include "submission/PassInfo.h"
#include "submission/SiteOutcome.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace {

// Begin writes this line before any site has ended, so even a pass without results has a
// report.csv with its columns.
const QByteArray kHeader = "position,script_url,method,outcome,http_status,detail,started,duration_ms\r\n";
// What every kept page starts with: opened from disk, it may load and run nothing.
const QByteArray kPageHead = "<meta charset=\"utf-8\">\n<meta http-equiv=\"Content-Security-Policy\" "
                             "content=\"default-src 'none'; img-src data:; style-src 'unsafe-inline'; font-src "
                             "data:; form-action 'none'; base-uri 'none'; frame-src 'none'\">\n";

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
// Where the difference matters, the tests ask for the file's existence as well.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check ends only this helper, not the test that called it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The value is in local time, so its offset comes from the zone set in initTestCase.
QDateTime Local(int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute, second, ms));
}

// No page and an empty page are different: nullopt leaves no file, while an empty string still
// gets one. The position doubles as the second of the start, so position 3 starts at 10:30:03;
// from 60 on there is no such second, and a test using such a position must not compare its time.
CSiteResult Result(int position, const QString& url, ESiteOutcome outcome, std::optional<QString> page = std::nullopt)
{
    CSiteResult result;
    result.position = position;
    result.scriptUrl = url;
    result.method = QStringLiteral("GET");
    result.outcome = outcome;
    result.started = Local(5, 14, 10, 30, position);
    result.durationMs = 1000;
    result.page = std::move(page);
    return result;
}

// Where the disk is broken: before Begin, between Begin and the first Add, or between Add and
// Finish.
enum EBreak { runsIsAFile, pageOnAFullDisk, folderGoneBeforeFinish };

// Adds `count` finished passes to `runs`, a minute apart from 2020-01-01 00:00, oldest first.
void AddOldPasses(const QDir& runs, int count, QStringList* old)
{
    // Names rise with i, from 2020-01-01_000000 for 0 to 2020-01-01_000100 for 1, so the list is
    // already in the order in which Folders returns it.
    for (int i = 0; i < count; ++i) {
        const QString name
            = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(i * 60).toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
        QVERIFY(runs.mkdir(name));
        WriteFile(runs.filePath(name + "/report.csv"), kHeader);
        *old << runs.filePath(name);
    }
}

} // namespace

// The tests share no files, but two things hold for the whole process: the time zone, set once
// before the first test, and the prune hook, which the test that sets it has to clear.
class tst_RunRecord : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Central European time without the zone database: +02:00 in May.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // This makes the C library take up the new zone. The sign in TZ counts westward, so CET-1
        // is one hour ahead of UTC. Without a fixed zone the offsets in the expected rows would
        // depend on the machine.
        tzset();
    }

    void writesCsvPagesAndReport()
    {
        QTemporaryDir data;
        CRunRecord record(data.path());
        QCOMPARE(record.Begin(
                     CPassInfo { QStringLiteral("http://127.0.0.1/pad.xml?a=1&b=<2>"), QStringLiteral("Games & Fun"),
                         QStringLiteral("me@example.org"), Local(5, 14, 10, 30, 0), 4, false, {} }),
            QString());
        // The record stays on until its first failure, after which it keeps nothing more.
        QVERIFY(record.IsOn());
        const QDir folder(data.filePath(QStringLiteral("runs/2024-05-14_103000")));
        QCOMPARE(record.Folder(), folder.path());
        const QString csvPath = folder.filePath(QStringLiteral("report.csv"));
        QCOMPARE(ReadFile(csvPath), kHeader);

        // The comma and quotes force the CSV field into quotes with the inner ones doubled, and
        // the 250 ms must show up as .250. The detail stays empty, which gives an empty field.
        CSiteResult quoted = Result(1, QStringLiteral("http://127.0.0.1/add.php?name=a,b&q=\"x\""),
            ESiteOutcome::accepted, QStringLiteral("<html><body>Thank you \u2713</body></html>"));
        quoted.httpStatus = 200;
        quoted.started = Local(5, 14, 10, 30, 1, 250);
        quoted.durationMs = 1234;
        // Angle brackets and ampersands mean nothing in CSV and stay as they are there, but must
        // be escaped in report.html.
        CSiteResult escaped = Result(
            2, QStringLiteral("http://127.0.0.1/<b>&c=1"), ESiteOutcome::httpError, QStringLiteral("<p>busy</p>"));
        escaped.method = QStringLiteral("POST");
        escaped.httpStatus = 503;
        escaped.detail = QStringLiteral("HTTP 503");
        // A start given in UTC keeps its own offset: it is written as 08:30:05 with +00:00, not
        // turned into 10:30:05 local time.
        escaped.started = QDateTime(QDate(2024, 5, 14), QTime(8, 30, 5), Qt::UTC);
        escaped.durationMs = 2500;
        // With no answer there is neither a status nor a page: the http_status field is left
        // empty, and no page file is made.
        CSiteResult noPage = Result(3, QStringLiteral("http://127.0.0.1/c"), ESiteOutcome::noAnswer);
        noPage.detail = QStringLiteral("Connection refused, \"peer\"");
        noPage.durationMs = 30000;

        const QList<QByteArray> lines {
            "1,\"http://127.0.0.1/"
            "add.php?name=a,b&q=\"\"x\"\"\",GET,accepted,200,,2024-05-14T10:30:01.250+02:00,1234\r\n",
            "2,http://127.0.0.1/<b>&c=1,POST,http-error,503,HTTP 503,2024-05-14T08:30:05.000+00:00,2500\r\n",
            "3,http://127.0.0.1/c,GET,no-answer,,\"Connection refused, \"\"peer\"\"\",2024-05-14T10:30:03.000+02:00,"
            "30000\r\n",
        };
        QByteArray expected = kHeader;
        const QList<CSiteResult> results { quoted, escaped, noPage };
        // The whole file is compared after every Add, so a row that is late, lost or changes an
        // earlier one shows at the site that caused it.
        for (qsizetype i = 0; i < results.size(); ++i) {
            QCOMPARE(record.Add(results[i]), QString());
            // On the disk as soon as the site has ended, with the record still open.
            expected += lines[i];
            QCOMPARE(ReadFile(csvPath), expected);
        }
        QCOMPARE(ReadFile(folder.filePath(QStringLiteral("pages/001.html"))), kPageHead + quoted.page->toUtf8());
        QCOMPARE(ReadFile(folder.filePath(QStringLiteral("pages/002.html"))), kPageHead + "<p>busy</p>");
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pages/003.html"))));

        // The path stays empty until report.html has been written, so a caller can take a
        // non-empty path as a report that is there.
        QCOMPARE(record.ReportPath(), QString());
        QCOMPARE(record.Finish(), QString());
        QCOMPARE(record.ReportPath(), folder.filePath(QStringLiteral("report.html")));
        const QString html = QString::fromUtf8(ReadFile(record.ReportPath()));
        // The texts cover the escaping, the count of each outcome, with rejected shown even at 0,
        // and durations in seconds to one decimal: 2500 ms is 2.5 s and 30000 ms is 30.0 s. The
        // last one is the site without a page, whose link cell is empty.
        for (const char* text : {
                 "2024-05-14 10:30:00",
                 "http://127.0.0.1/pad.xml?a=1&amp;b=&lt;2&gt;",
                 "Games &amp; Fun",
                 "http://127.0.0.1/add.php?name=a,b&amp;q=&quot;x&quot;",
                 "http://127.0.0.1/&lt;b&gt;&amp;c=1",
                 "Connection refused, &quot;peer&quot;",
                 "<td class=\"accepted\">accepted</td><td class=\"n\">1</td>",
                 "<td class=\"http-error\">http-error</td><td class=\"n\">1</td>",
                 "<td class=\"rejected\">rejected</td><td class=\"n\">0</td>",
                 "<td class=\"n\">503</td><td class=\"n\">2.5 s</td><td><a href=\"pages/002.html\">page</a></td>",
                 "<td class=\"n\"></td><td class=\"n\">30.0 s</td><td></td>",
             })
            QVERIFY2(html.contains(QString::fromUtf8(text)), text);
        // Three sites but two links: only kept pages are linked, never the sites' own URLs.
        QCOMPARE(html.count(QStringLiteral("<a href=")), 2);
        QVERIFY(html.contains(QStringLiteral("<a href=\"pages/001.html\">")));
        // Nothing but the text itself: no markup from the sites, nothing that runs or loads.
        for (const char* text : { "<b>", "<script", "<link", "src=", "url(", "@import" })
            QVERIFY2(!html.contains(QString::fromUtf8(text)), text);

        // The pass went on after a stop: the file is written again, whole.
        QCOMPARE(
            record.Add(Result(4, QStringLiteral("http://127.0.0.1/d"), ESiteOutcome::rejected, QString())), QString());
        QCOMPARE(record.Finish(), QString());
        const QString again = QString::fromUtf8(ReadFile(record.ReportPath()));
        QVERIFY(again.contains(QStringLiteral("<td class=\"rejected\">rejected</td><td class=\"n\">1</td>")));
        // Site 4 brought an empty page, not none, so it gets the third link and a file that holds
        // the page head alone.
        QCOMPARE(again.count(QStringLiteral("<a href=")), 3);
        QCOMPARE(ReadFile(folder.filePath(QStringLiteral("pages/004.html"))), kPageHead);
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("pages/004.html"))));
    }

    // report.csv is a log and keeps a row for each attempt, while report.html shows one result for
    // each position, the last one added.
    void siteAddedAgainShowsItsLastResult()
    {
        QTemporaryDir data;
        CRunRecord record(data.path());
        QCOMPARE(record.Begin(CPassInfo { QStringLiteral("http://127.0.0.1/pad.xml"), QStringLiteral("Games"),
                     QString(), Local(5, 14, 10, 30, 0), 1, false, {} }),
            QString());
        const QDir folder(record.Folder());
        QCOMPARE(
            record.Add(Result(1, QStringLiteral("http://127.0.0.1/a"), ESiteOutcome::stopped, QStringLiteral("x"))),
            QString());
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("pages/001.html"))));
        // The second attempt brings no page, so Add also has to remove the file that the first one
        // left under the same name.
        QCOMPARE(record.Add(Result(1, QStringLiteral("http://127.0.0.1/a"), ESiteOutcome::noPage)), QString());
        QCOMPARE(record.Finish(), QString());

        QCOMPARE(ReadFile(folder.filePath(QStringLiteral("report.csv"))),
            kHeader + "1,http://127.0.0.1/a,GET,stopped,,,2024-05-14T10:30:01.000+02:00,1000\r\n"
                + "1,http://127.0.0.1/a,GET,no-page,,,2024-05-14T10:30:01.000+02:00,1000\r\n");
        // The page of the stopped attempt is not the site's page any more.
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pages/001.html"))));
        const QString html = QString::fromUtf8(ReadFile(record.ReportPath()));
        // Two rows, one site: the outcome counts and the number done go by the last result, so the
        // stopped attempt counts nowhere.
        QVERIFY(html.contains(QStringLiteral("<td class=\"no-page\">no-page</td><td class=\"n\">1</td>")));
        QVERIFY(html.contains(QStringLiteral("<td class=\"stopped\">stopped</td><td class=\"n\">0</td>")));
        QVERIFY(html.contains(QStringLiteral("1 of 1 done")));
        QVERIFY(!html.contains(QStringLiteral("<a href=")));
    }

    void writesALargePageWhole()
    {
        // More than 20 MB; a piece the page is written in may end between the halves of a
        // surrogate pair, since the pattern's length shares no factor with the piece size.
        const QString pattern = QStringLiteral("<p>\u00e9\U0001F600&amp;</p>x\n");
        // Lengths count UTF-16 units, two of them for the emoji: the pattern has 17. Being odd, it
        // shifts against any piece size that is a power of two, so piece ends reach every offset
        // of the pattern, the middle of the pair included.
        QCOMPARE(pattern.size() % 2, 1);
        const QString page = pattern.repeated(1'100'000);
        const QByteArray expected = kPageHead + page.toUtf8();
        // In UTF-8 the pattern takes 20 bytes, which makes 22,000,000 in all against a limit of
        // 20,971,520. Fewer repeats could slip below it.
        QVERIFY(expected.size() > 20 * 1024 * 1024);

        QTemporaryDir data;
        CRunRecord record(data.path());
        QCOMPARE(record.Begin(CPassInfo { QStringLiteral("http://127.0.0.1/pad.xml"), QStringLiteral("Games"),
                     QString(), Local(5, 14, 10, 30, 0), 1234, false, {} }),
            QString());
        // The position need not follow on from earlier results: the first one added here is 1234,
        // and the page is named after it.
        QCOMPARE(
            record.Add(Result(1234, QStringLiteral("http://127.0.0.1/big"), ESiteOutcome::rejected, page)), QString());
        const QByteArray written = ReadFile(QDir(record.Folder()).filePath(QStringLiteral("pages/1234.html")));
        // Sizes are compared first, so that a page cut short fails with two readable numbers. The
        // contents are then checked without printing them.
        QCOMPARE(written.size(), expected.size());
        QVERIFY(written == expected);
    }

    // A kept page reads as the site wrote it, but no meta tag in it may move the browser on: every
    // http-equiv of a meta tag is renamed, wherever the tag stands and however it is written.
    void keptPageIsInert_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("kept");
        // Only the attribute's name changes. A browser gives a data- attribute no meaning of its
        // own, so the refresh is gone while its value can still be read in the source.
        QTest::newRow("refresh")
            << "<body><meta http-equiv=\"refresh\" content=\"0; url=http://x.example/\">Hi</body>"
            << "<body><meta data-http-equiv=\"refresh\" content=\"0; url=http://x.example/\">Hi</body>";
        // The prefix goes in front of the name as the site wrote it, so its case is kept, and a
        // slash may separate attributes as a space does.
        QTest::newRow("any case, unquoted, after a slash")
            << "<META content=0;url=/x HTTP-EQUIV=Refresh><Meta/Http-Equiv='refresh'/>"
            << "<META content=0;url=/x data-HTTP-EQUIV=Refresh><Meta/data-Http-Equiv='refresh'/>";
        // A scan that ended the tag at the first closing bracket would miss the attribute after
        // it, in double quotes and single quotes alike.
        QTest::newRow("\">\" inside a value does not end the tag")
            << "<meta content=\"a>b\" http-equiv=\"refresh\"><meta x='>' http-equiv=refresh>"
            << "<meta content=\"a>b\" data-http-equiv=\"refresh\"><meta x='>' data-http-equiv=refresh>";
        // Read as a tag, the text in the script opens a quote that closes only at the real tag's
        // content value, which would hide the real http-equiv inside it. That one has to be
        // renamed all the same.
        QTest::newRow("a quote in another tag's text")
            << "<script>var s = '<meta a=\"';</script><meta http-equiv=refresh content=\"0\">"
            << "<script>var s = '<meta a=\"';</script><meta data-http-equiv=refresh content=\"0\">";
        // A browser with scripting off parses what stands in a noscript as markup, so a tag in
        // there counts too.
        QTest::newRow("in a noscript's raw text") << "<noscript><meta http-equiv=refresh content=0></noscript>"
                                                  << "<noscript><meta data-http-equiv=refresh content=0></noscript>";
        // Nothing may change here: the word stands in a value, in plain text, in a tag whose name
        // merely begins with meta, and as the value of another attribute.
        QTest::newRow("text and other tags stay")
            << "<p title=\"http-equiv\">http-equiv=refresh</p><metadata http-equiv=x><meta name=http-equiv>"
            << "<p title=\"http-equiv\">http-equiv=refresh</p><metadata http-equiv=x><meta name=http-equiv>";
        // The page ends right after the name, so renaming must not wait for an equals sign or the
        // end of the tag.
        QTest::newRow("a tag cut off") << "<p>x</p><meta http-equiv"
                                       << "<p>x</p><meta data-http-equiv";
    }
    void keptPageIsInert()
    {
        QFETCH(QString, page);
        QFETCH(QString, kept);
        QTemporaryDir data;
        CRunRecord record(data.path());
        QCOMPARE(record.Begin(CPassInfo { QStringLiteral("http://127.0.0.1/pad.xml"), QStringLiteral("Games"),
                     QString(), Local(5, 14, 10, 30, 0), 1, false, {} }),
            QString());
        QCOMPARE(record.Add(Result(1, QStringLiteral("http://127.0.0.1/a"), ESiteOutcome::accepted, page)), QString());
        // The whole file is compared, so any other change to the page would show as well.
        QCOMPARE(ReadFile(QDir(record.Folder()).filePath(QStringLiteral("pages/001.html"))), kPageHead + kept.toUtf8());
    }

    // Renamed attributes across the pieces a long page is written in, and a site's control
    // characters in the detail of report.csv.
    void longPageAndDetailFromOutside()
    {
        // The pattern has 45 UTF-16 units and is repeated to 900,000, so a piece may end inside an
        // emoji or inside an attribute name. A search that looked at each piece by itself would
        // miss a name split between two.
        const QString pattern = QStringLiteral("<p>\U0001F600</p><meta http-equiv=refresh content=1>\n");
        const QString page = pattern.repeated(20'000);
        QTemporaryDir data;
        CRunRecord record(data.path());
        QCOMPARE(record.Begin(CPassInfo { QStringLiteral("http://127.0.0.1/pad.xml"), QStringLiteral("Games"),
                     QString(), Local(5, 14, 10, 30, 0), 1, false, {} }),
            QString());
        CSiteResult result = Result(1, QStringLiteral("http://127.0.0.1/a"), ESiteOutcome::noAnswer, page);
        // An escape character, a tab and U+009B, which terminals may take as the start of a
        // control sequence. Each is written as visible text, such as \x1B, so showing report.csv
        // in a terminal does not set it off.
        result.detail = QStringLiteral("net::ERR_X \x1b[31m\tred\u009b");
        QCOMPARE(record.Add(result), QString());
        const QDir folder(record.Folder());
        // A plain replace gives the right expectation only because the pattern has the word
        // nowhere but in its meta tag.
        QVERIFY(ReadFile(folder.filePath(QStringLiteral("pages/001.html")))
            == kPageHead
                + QString(page).replace(QStringLiteral("http-equiv"), QStringLiteral("data-http-equiv")).toUtf8());
        QCOMPARE(ReadFile(folder.filePath(QStringLiteral("report.csv"))),
            kHeader
                + "1,http://127.0.0.1/a,GET,no-answer,,net::ERR_X \\x1B[31m\\x09red\\x9B,"
                  "2024-05-14T10:30:01.000+02:00,1000\r\n");
    }

    // Numbers are padded to three digits and never cut: 42 becomes 042, while 1000 keeps its four.
    // Names therefore stay distinct however long the pass is.
    void pageLink_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("link");
        QTest::newRow("1") << 1 << "pages/001.html";
        QTest::newRow("42") << 42 << "pages/042.html";
        QTest::newRow("999") << 999 << "pages/999.html";
        QTest::newRow("1000") << 1000 << "pages/1000.html";
        QTest::newRow("123456") << 123456 << "pages/123456.html";
    }
    // The link is relative to the pass folder, where report.html lies, so the folder can be moved
    // as a whole without breaking it.
    void pageLink()
    {
        QFETCH(int, position);
        QFETCH(QString, link);
        QCOMPARE(CReportPage::PageLink(position), link);
    }

    // The first pass takes the bare name. The second finds that taken and _2 blocked by a file, so
    // it gets _3, and the third gets _4. A name in use is passed over whatever holds it, and
    // nothing is overwritten.
    void passesOfOneSecondGetSuffixes()
    {
        QTemporaryDir data;
        const QString base = data.filePath(QStringLiteral("runs/2024-05-14_103000"));
        QVERIFY(QDir(data.path()).mkdir(QStringLiteral("runs")));
        WriteFile(base + "_2", "a file in the way");
        QStringList folders;
        for (int i = 0; i < 3; ++i) {
            CRunRecord record(data.path());
            // The 400 ms do not show in the folder name, which goes down to seconds only; hence
            // the need for suffixes.
            QCOMPARE(record.Begin(CPassInfo { QStringLiteral("http://127.0.0.1/pad.xml"), QStringLiteral("Games"),
                         QString(), Local(5, 14, 10, 30, 0, 400), 1, false, {} }),
                QString());
            folders << record.Folder();
        }
        QCOMPARE(folders, (QStringList { base, base + "_3", base + "_4" }));
        QCOMPARE(CRunHistory(data.path()).Folders(), folders);
    }

    // The second column is what the message must contain: the path that failed and, for the full
    // disk, the system's reason too.
    void failureIsReportedOnceAndThePassGoesOn_data()
    {
        QTest::addColumn<int>("breakAt");
        QTest::addColumn<QString>("named");
        QTest::newRow("a file in the place of runs/") << int(runsIsAFile) << "/runs: ";
        QTest::newRow("page on a full disk") << int(pageOnAFullDisk) << "/pages/001.html: No space left on device";
        QTest::newRow("pass folder gone before the end") << int(folderGoneBeforeFinish) << "/report.html";
    }
    // The first failure turns the record off. Later calls write nothing and return an empty
    // string, so a caller can go on with the pass and pass on every message without repeating
    // itself.
    void failureIsReportedOnceAndThePassGoesOn()
    {
        QFETCH(int, breakAt);
        QFETCH(QString, named);
        QTemporaryDir data;
        CRunRecord record(data.path());
        QStringList failures;
        // Collects only real failures, so the size of the list is the number of reports over all
        // five calls.
        const auto call = [&failures](const QString& failure) {
            if (!failure.isEmpty())
                failures << failure;
        };

        if (breakAt == runsIsAFile)
            WriteFile(data.filePath(QStringLiteral("runs")), "not a folder");
        call(record.Begin(CPassInfo { QStringLiteral("http://127.0.0.1/pad.xml"), QStringLiteral("Games"), QString(),
            Local(5, 14, 10, 30, 0), 2, false, {} }));
        // Opening /dev/full works, but writing to it fails for lack of space, so the link makes
        // this one page fail. It can only be placed after Begin, which creates the pages folder.
        if (breakAt == pageOnAFullDisk)
            QVERIFY(QFile::link(
                QStringLiteral("/dev/full"), QDir(record.Folder()).filePath(QStringLiteral("pages/001.html"))));
        call(record.Add(Result(1, QStringLiteral("http://127.0.0.1/a"), ESiteOutcome::accepted, QStringLiteral("ok"))));
        // The file put in the folder's place keeps Finish from simply creating the folder again.
        if (breakAt == folderGoneBeforeFinish) {
            QVERIFY(QDir(record.Folder()).removeRecursively());
            WriteFile(record.Folder(), "not a folder");
        }
        // The calls go on as if nothing had happened, since a second message or a later write
        // would only show up here.
        call(record.Finish());
        call(record.Add(Result(2, QStringLiteral("http://127.0.0.1/b"), ESiteOutcome::rejected, QStringLiteral("no"))));
        call(record.Finish());

        QCOMPARE(failures.size(), 1);
        QVERIFY2(
            failures[0].startsWith(QStringLiteral("Cannot keep the report of this pass: ")), qPrintable(failures[0]));
        QVERIFY2(failures[0].contains(named), qPrintable(failures[0]));
        QVERIFY(!record.IsOn());
        QCOMPARE(record.ReportPath(), QString());

        switch (breakAt) {
        case runsIsAFile:
            QCOMPARE(ReadFile(data.filePath(QStringLiteral("runs"))), QByteArray("not a folder"));
            break;
        case pageOnAFullDisk: {
            // What was written before the failure stays; nothing after it.
            const QDir folder(record.Folder());
            // The row of site 1 is there although its page failed, because Add writes the row
            // before the page. Site 2, added after the failure, has none.
            QCOMPARE(ReadFile(folder.filePath(QStringLiteral("report.csv"))),
                kHeader + "1,http://127.0.0.1/a,GET,accepted,,,2024-05-14T10:30:01.000+02:00,1000\r\n");
            QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("report.html"))));
            QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pages/002.html"))));
            break;
        }
        // The pass folder was replaced by a file in this case, so there is nothing left in it to
        // check.
        default:
            break;
        }
    }

    void keepsTheLastFiftyPasses()
    {
        QTemporaryDir data;
        const QDir runs(data.filePath(QStringLiteral("runs")));
        QVERIFY(runs.mkpath(QStringLiteral(".")));
        QStringList old;
        AddOldPasses(runs, 55, &old);
        // Not passes, though some look close: all of them stay.
        const QStringList others { QStringLiteral("notes"), QStringLiteral("2019-01-01_0000"),
            QStringLiteral("2019-01-01_000000_x") };
        for (const QString& name : others)
            QVERIFY(runs.mkdir(name));
        // This file and the link below have names that fit a pass and sort before all the real
        // ones, so pruning by name alone would take them first.
        WriteFile(runs.filePath(QStringLiteral("2019-01-01_000000")), "a file");
        QVERIFY(QDir(data.path()).mkdir(QStringLiteral("elsewhere")));
        WriteFile(data.filePath(QStringLiteral("elsewhere/precious")), "kept");
        QVERIFY(QFile::link(
            data.filePath(QStringLiteral("elsewhere")), runs.filePath(QStringLiteral("2019-01-01_000000_2"))));

        CRunRecord record(data.path());
        QCOMPARE(record.Begin(CPassInfo { QStringLiteral("http://127.0.0.1/pad.xml"), QStringLiteral("Games"),
                     QString(), Local(5, 14, 10, 30, 0), 1, false, {} }),
            QString());
        const CRunHistory history(data.path());
        // 55 old passes and the new one make 56, and 50 are kept, so the six oldest go: 49 old
        // ones and the new one remain.
        QCOMPARE(history.Folders(), old.mid(6) << record.Folder());
        for (const QString& gone : old.mid(0, 6))
            QVERIFY2(!QFileInfo::exists(gone), qPrintable(gone));

        // With the clock set back, the new pass sorts first and is still kept.
        CRunRecord earlier(data.path());
        QCOMPARE(earlier.Begin(CPassInfo { QStringLiteral("http://127.0.0.1/pad.xml"), QStringLiteral("Games"),
                     QString(), QDateTime(QDate(2018, 1, 1), QTime(9, 0)), 1, false, {} }),
            QString());
        // The new pass dates from 2018 and would be the first to go, but the pass just begun is
        // spared. Of the 51 there now, the next oldest goes instead, which leaves 48 of the old
        // ones. The same history object sees this, as Folders reads the disk at each call.
        QCOMPARE(history.Folders(), QStringList { earlier.Folder() } << old.mid(7) << record.Folder());

        for (const QString& name : others)
            QVERIFY2(QFileInfo(runs.filePath(name)).isDir(), qPrintable(name));
        QCOMPARE(ReadFile(runs.filePath(QStringLiteral("2019-01-01_000000"))), QByteArray("a file"));
        QVERIFY(QFileInfo(runs.filePath(QStringLiteral("2019-01-01_000000_2"))).isSymLink());
        QCOMPARE(ReadFile(data.filePath(QStringLiteral("elsewhere/precious"))), QByteArray("kept"));
    }

    // A pass folder swapped for a link after it was listed for pruning: what the link points at
    // stays, the link stays where it was, and the other old passes still go.
    void pruningFollowsNoSwappedLink()
    {
        QTemporaryDir data;
        const QDir runs(data.filePath(QStringLiteral("runs")));
        QVERIFY(runs.mkpath(QStringLiteral(".")));
        QStringList old;
        // With the new pass there are two more than are kept, so two have to go: the one that gets
        // swapped and one after it, which shows that pruning carries on.
        AddOldPasses(runs, CRunRecord::kKeptPasses + 1, &old);
        QVERIFY(QDir(data.path()).mkdir(QStringLiteral("elsewhere")));
        WriteFile(data.filePath(QStringLiteral("elsewhere/precious")), "kept");

        QStringList pruned;
        // The hook is called with each folder just before its removal, so the swap falls between
        // listing and removing. It belongs to the class, not to one record, and holds references
        // to this test's variables.
        CRunRecord::SetBeforePruneHook([&](const QString& folder) {
            pruned << folder;
            if (folder == old.first()) {
                QVERIFY(QDir(folder).removeRecursively());
                QVERIFY(QFile::link(data.filePath(QStringLiteral("elsewhere")), folder));
            }
        });
        CRunRecord record(data.path());
        const QString error = record.Begin(CPassInfo { QStringLiteral("http://127.0.0.1/pad.xml"),
            QStringLiteral("Games"), QString(), Local(5, 14, 10, 30, 0), 1, false, {} });
        // Cleared before the next check, because a failing check returns at once and would leave
        // later tests a hook that refers to variables already gone.
        CRunRecord::SetBeforePruneHook({});
        QCOMPARE(error, QString());

        // Both folders came up for removal, oldest first, so the swap did not end the pruning.
        QCOMPARE(pruned, old.mid(0, 2));
        QCOMPARE(ReadFile(data.filePath(QStringLiteral("elsewhere/precious"))), QByteArray("kept"));
        QVERIFY(QFileInfo(old.first()).isSymLink());
        QVERIFY(!QFileInfo::exists(old.at(1)));
        // The link has the name of a pass but is not listed as one.
        QCOMPARE(CRunHistory(data.path()).Folders(), old.mid(2) << record.Folder());
        // Nothing is left under another name.
        QCOMPARE(runs.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
            CRunRecord::kKeptPasses + 1);
    }
};

// No GUI application is created, so the tests need no display.
QTEST_GUILESS_MAIN(tst_RunRecord)
#include "tst_RunRecord.moc"
