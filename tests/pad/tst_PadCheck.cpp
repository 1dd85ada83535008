/*
 * Runs CPadCheck from its start to its Finished signal against a local HTTP server, files in a
 * temporary directory and special files, and compares the findings, the verdict and the state left
 * behind. GoodPad() supplies a document without findings; a test then breaks one thing in it or in
 * the way it is delivered. Most tests go through Run(), which starts a check, waits for its end
 * and returns the findings as printable lines. Tests that must act while a request is still open
 * let the server hold its answer, wait until it is held, and then abort the check or switch its
 * links off. The server is rebuilt for each data row, so handlers and request counts do not carry
 * over.
 */
#include "pad/PadCheck.h"
#include "support/platform/TempDataDir.h"
#include "support/platform/TestHttpServer.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

using Response = TestHttpServer::Response;

namespace {

// A fixed date passed to Start(), so the results do not depend on the day the tests run.
const QDate kToday(2024, 6, 1);
// Must equal the Program_Category_Class of GoodPad() after XML decoding: the document writes
// "&amp;" where this holds "&". If the two drift apart, the tests that expect no findings fail.
const QString kCategory = QStringLiteral("Business::Office Suites & Tools");

// A PAD without findings when it is fetched from `ownUrl`.
std::string GoodPad(const QString& ownUrl)
{
    // "%1" is the one placeholder that arg() fills. ownUrl goes in without XML escaping, so an
    // address with "&" in it would have to be escaped by the caller.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<XML_DIZ_INFO>
 <Company_Info>
  <Company_Name>Quill Works</Company_Name>
  <Contact_Info><Author_Email>author@quill.example.com</Author_Email></Contact_Info>
 </Company_Info>
 <Program_Info>
  <Program_Name>QuillPad</Program_Name>
  <Program_Version>1.2</Program_Version>
  <Program_Type>Shareware</Program_Type>
  <Program_Category_Class>Business::Office Suites &amp; Tools</Program_Category_Class>
 </Program_Info>
 <Program_Descriptions><English><Char_Desc_45>An outliner for notes</Char_Desc_45></English></Program_Descriptions>
 <Web_Info>
  <Application_URLs><Application_XML_File_URL>%1</Application_XML_File_URL></Application_URLs>
  <Download_URLs><Primary_Download_URL>http://quill.example.com/quill.zip</Primary_Download_URL></Download_URLs>
 </Web_Info>
</XML_DIZ_INFO>
)")
        .arg(ownUrl)
        .toStdString();
}

// A 302 answer with an empty body. location is sent as given, so a caller can pass an absolute
// address, a relative one or another scheme.
Response Redirect(const std::string& location)
{
    return { 302, "text/html", "", { { "Location", location } }, 0, false };
}

} // namespace

class tst_PadCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;

    // Runs a check of `url` to its end and returns the check's findings as "error [field] sentence".
    QStringList Run(CPadCheck& check, const QString& url)
    {
        // The spy has to exist before Start(), or a signal emitted during Start() would go
        // uncounted and the check below for an early Finished would prove nothing.
        QSignalSpy finished(&check, &CPadCheck::Finished);
        check.Start(url, kCategory, kToday);
        // QCOMPARE leaves the enclosing function with a plain return, which does not compile in a
        // function that returns a QStringList; the void lambda gives it one to leave. A mismatch
        // is still recorded as a failure, but Run() goes on.
        [&] { QCOMPARE(finished.count(), 0); }(); // never before Start has returned
        check.WaitForFinished();
        [&] { QCOMPARE(finished.count(), 1); }();
        QStringList lines;
        for (const CPadFinding& f : check.GetFindings())
            lines << CPadCheck::FindingLine(f);
        return lines;
    }

private slots:
    void init()
    {
        // Qt Test calls init() for each row, after the _data function has already run. m_server is
        // therefore null inside the _data functions, which is why their tables hold placeholders
        // instead of server addresses.
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->Port() > 0);
    }
    void cleanup() { m_server.reset(); }

    // A good PAD from every kind of source; the sites' address is compared only for a web address.
    void goodPad_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("http") << "http";
        QTest::newRow("local path") << "path";
        QTest::newRow("file URL") << "file";
    }
    void goodPad()
    {
        QFETCH(QString, source);
        TempDataDir dir;
        // This copy names an address it is not read from. The two file rows still expect no
        // findings, which shows that the address comparison is skipped for local sources.
        dir.Write("pad.xml", QByteArray::fromStdString(GoodPad("http://quill.example.com/pad.xml")));
        // The served copy has to name the very address it is fetched from, and the port is known
        // only once the server runs, so the document is built here and not in the table.
        m_server->SetHandler("/pad.xml", { 200, "text/xml", GoodPad(m_server->Url("/pad.xml")), {}, 0, false });
        const QString url = source == "http" ? m_server->Url("/pad.xml")
            : source == "path"               ? dir.FilePath("pad.xml")
                                             : QUrl::fromLocalFile(dir.FilePath("pad.xml")).toString();

        CPadCheck check;
        QCOMPARE(Run(check, url), QStringList());
        QVERIFY(check.IsPadRead());
        QVERIFY(!check.HasErrors());
        QCOMPARE(check.GetVerdict(), QString("PAD check: no errors."));
        QCOMPARE(check.GetPad().GetEmail(), QString("author@quill.example.com"));
        QCOMPARE(check.GetPad().GetCategoryClass(), kCategory);
    }

    // Up to five redirects are followed, each checked before it is followed; the PAD's own address
    // is compared with the address the sites get, not with where it was sent on to.
    void redirects_data()
    {
        QTest::addColumn<int>("chain");
        QTest::addColumn<QString>("finding");
        QTest::newRow("one") << 1 << "";
        QTest::newRow("five") << 5 << "";
        QTest::newRow("six") << 6
                             << "error: The PAD cannot be fetched: the server redirected it more than 5 times. [fetch]";
    }
    void redirects()
    {
        QFETCH(int, chain);
        QFETCH(QString, finding);
        // With chain 1, /r1.php leads straight to /pad.xml. With chain 6, /r1.php to /r5.php use
        // up the five allowed redirects and the one from /r6.php is refused, so /pad.xml is not
        // requested.
        for (int i = 1; i <= chain; ++i) {
            // Named as a PAD address may be (the format's mask): a script or an .xml file.
            const std::string next = i == chain ? "/pad.xml" : "/r" + std::to_string(i + 1) + ".php";
            // Absolute and relative addresses alike.
            m_server->SetHandler(
                "/r" + std::to_string(i) + ".php", Redirect(i % 2 ? m_server->Url(next).toStdString() : next));
        }
        // The document names the first address of the chain as its own. If the check compared it
        // with the final /pad.xml instead, the rows "one" and "five" would report a mismatch.
        m_server->SetHandler("/pad.xml", { 200, "text/xml", GoodPad(m_server->Url("/r1.php")), {}, 0, false });

        CPadCheck check;
        const QStringList findings = Run(check, m_server->Url("/r1.php"));
        QCOMPARE(findings, finding.isEmpty() ? QStringList() : QStringList { finding });
        // Counting requests proves that the check stopped before the target, and not merely that
        // it threw the fetched document away.
        QCOMPARE(m_server->RequestsTo("/pad.xml").size(), size_t(finding.isEmpty() ? 1 : 0));
        QCOMPARE(check.IsPadRead(), finding.isEmpty());
    }

    // Every way a fetch fails is one error finding about the whole file, and nothing was read.
    void fetchFailures_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("reason");
        // SERVER and DIR stand for the server's base address and the temporary directory;
        // fetchFailures() fills them in, in both columns, once the two exist.
        QTest::newRow("redirect to ftp")
            << "SERVER/to-ftp"
            << "the server redirected it to \"ftp://127.0.0.1/pad.xml\", which is not an http or https address.";
        QTest::newRow("3 MB download") << "SERVER/huge.xml"
                                       << "it is larger than 2 MB, too large for a PAD file.";
        QTest::newRow("3 MB file") << "DIR/huge.xml"
                                   << "it is larger than 2 MB, too large for a PAD file.";
        QTest::newRow("never ends") << "SERVER/endless.xml"
                                    << "the server sent no data for 1 second.";
        QTest::newRow("trickles past the deadline") << "SERVER/trickle.xml"
                                                    << "the download took longer than 2 seconds.";
        QTest::newRow("not found") << "SERVER/missing.xml"
                                   << "the server answered 404 Not Found.";
        QTest::newRow("refused") << TestHttpServer::RefusedUrl("/pad.xml")
                                 << "the download failed (Connection refused).";
        QTest::newRow("no URL") << ""
                                << "no PAD URL is given.";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/pad.xml"
                                      << "\"ftp://127.0.0.1/pad.xml\" is neither a file nor an http or https address.";
        // The expected text stops at the opening bracket because the system's own error message
        // follows; the test compares with startsWith() for this reason.
        QTest::newRow("missing file") << "DIR/missing.xml"
                                      << "\"DIR/missing.xml\" cannot be read (";
        // Opening a pipe would wait for a writer, and reading it for its end: neither is waited for.
        QTest::newRow("a pipe") << "DIR/pipe.xml"
                                << "\"DIR/pipe.xml\" is not a regular file (a pipe, a device or a socket).";
        QTest::newRow("a device") << "/dev/zero"
                                  << "\"/dev/zero\" is not a regular file (a pipe, a device or a socket).";
    }
    void fetchFailures()
    {
        QFETCH(QString, source);
        QFETCH(QString, reason);
        TempDataDir dir;
        // 3,000,000 bytes are over the limit whether 2 MB is taken as 2,000,000 or as 2,097,152
        // bytes. The same data serves the file row and the download row.
        const std::string huge(3'000'000, 'x');
        dir.Write("huge.xml", QByteArray::fromStdString(huge));
        // A pipe that nobody writes to: opening it for reading in the ordinary blocking way would
        // hang the test. The 0 compared here is mkfifo's success code.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.FilePath(QStringLiteral("pipe.xml"))).constData(), 0600), 0);
        const std::string pad = GoodPad(m_server->Url("/endless.xml"));
        m_server->SetHandler("/to-ftp", Redirect("ftp://127.0.0.1/pad.xml"));
        m_server->SetHandler("/huge.xml", { 200, "text/xml", huge, {}, 0, false });
        // Half a document and then silence, with the response left open, so the idle time-out has
        // to end the fetch.
        Response endless { 200, "text/xml", pad.substr(0, pad.size() / 2), {}, 0, false };
        endless.endless = true;
        m_server->SetHandler("/endless.xml", endless);
        // Data well within the idle time-out, for ever.
        Response trickle { 200, "text/xml", "<!-- -->", {}, 0, false };
        trickle.endless = true;
        // A piece every 100 ms keeps the 1000 ms idle time-out from expiring, so the 2000 ms
        // deadline is what must end this fetch. About 20 pieces of 8 bytes fit in that time, far
        // below the size limit.
        trickle.intervalMs = 100;
        m_server->SetHandler("/trickle.xml", trickle);
        // Both texts need the replacement, since some reasons quote the path that was asked for.
        // Rows without a placeholder pass through unchanged.
        for (QString* text : { &source, &reason }) {
            text->replace("SERVER", m_server->Url(""));
            text->replace("DIR", dir.Path());
        }

        CPadCheck check;
        // Both limits are set before the check starts. The expected sentences quote them as "1
        // second" and "2 seconds", so a change here needs the same change in the table.
        check.SetIdleTimeout(std::chrono::milliseconds(1000));
        check.SetDeadline(std::chrono::milliseconds(2000));
        QElapsedTimer clock;
        clock.start();
        const QStringList findings = Run(check, source);
        QCOMPARE(findings.size(), 1);
        const QString expected = "error: The PAD cannot be fetched: " + reason;
        QVERIFY2(findings.first().startsWith(expected), qPrintable(findings.first()));
        QCOMPARE(check.GetVerdict(), QString("PAD check: 1 error."));
        QVERIFY(check.HasErrors());
        QVERIFY(!check.IsPadRead());
        QVERIFY(check.GetPad().GetPaths().isEmpty());
        // The lower bounds leave 100 ms for timer inaccuracy and prove that the check really
        // waited. There is no upper bound, so a slow machine does not fail the test.
        if (QTest::currentDataTag() == QLatin1String("never ends"))
            QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed()))); // after the time-out
        if (QTest::currentDataTag() == QLatin1String("trickles past the deadline"))
            QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
    }

    // A page that is not a PAD is fetched, but reading it gives one error and no field findings.
    void notAPad_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("finding");
        // The unclosed <br> makes </p> a mismatched end tag. The next row has the same page
        // without it, which is well-formed and so gets as far as the check of the root element.
        QTest::newRow("not XML") << QByteArray("<html><body><p>Moved<br></body></html>")
                                 << "error: The PAD file is not well-formed XML at line 1";
        QTest::newRow("other XML") << QByteArray("<html><body><p>Moved</p></body></html>")
                                   << "error: The root element is <html>, not <XML_DIZ_INFO>";
    }
    void notAPad()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, finding);
        m_server->SetPage("/pad.xml", body.toStdString());
        CPadCheck check;
        const QStringList findings = Run(check, m_server->Url("/pad.xml"));
        QCOMPARE(findings.size(), 1);
        QVERIFY2(findings.first().startsWith(finding), qPrintable(findings.first()));
        QVERIFY(!check.IsPadRead());
    }

    void abortEndsWithoutFindings()
    {
        // The last value makes the server hold its answer, which keeps the fetch open until
        // ReleaseHeld().
        m_server->SetHandler("/pad.xml", { 200, "text/xml", GoodPad(m_server->Url("/pad.xml")), {}, 0, true });
        CPadCheck check;
        QSignalSpy finished(&check, &CPadCheck::Finished);
        check.Start(m_server->Url("/pad.xml"), kCategory, kToday);
        // Runs the event loop until the request has reached the server. Without this wait, Abort()
        // could come before there is a request to abort.
        QTRY_COMPARE(m_server->HeldCount("/pad.xml"), 1);
        check.Abort();
        // No event loop runs between Abort() and this line, so Finished has to be emitted inside
        // Abort() itself.
        QCOMPARE(finished.count(), 1);
        QVERIFY(check.IsAborted());
        QVERIFY(!check.WaitForFinished());
        QVERIFY(check.GetFindings().empty());
        m_server->ReleaseHeld();

        // The same check runs again to its end.
        m_server->SetHandler("/pad.xml", { 200, "text/xml", GoodPad(m_server->Url("/pad.xml")), {}, 0, false });
        // Run() attaches its own spy, so its count starts at zero although this check has already
        // finished once. Starting again must also clear the aborted state.
        QCOMPARE(Run(check, m_server->Url("/pad.xml")), QStringList());
        QVERIFY(!check.IsAborted());
    }

    // The lines and the verdict the console prints.
    void verdictAndLines_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<QString>("verdict");
        // Zero errors are spelled out as "no errors", while zero warnings are left out altogether.
        // The rows with 1, 2 and 3 cover singular and plural.
        QTest::newRow("clean") << 0 << 0 << "PAD check: no errors.";
        QTest::newRow("warning") << 0 << 1 << "PAD check: no errors, 1 warning.";
        QTest::newRow("mixed") << 2 << 1 << "PAD check: 2 errors, 1 warning.";
        QTest::newRow("errors") << 1 << 3 << "PAD check: 1 error, 3 warnings.";
    }
    void verdictAndLines()
    {
        QFETCH(int, errors);
        QFETCH(int, warnings);
        QFETCH(QString, verdict);
        std::vector<CPadFinding> findings;
        // The warnings go in ahead of the errors, so the verdict must count by severity and cannot
        // rely on errors being first.
        for (int i = 0; i < warnings; ++i)
            findings.push_back({ CPadFinding::warning, "Program_Info/Program_Name", "w", "mask:Program_Name" });
        for (int i = 0; i < errors; ++i)
            findings.push_back({ CPadFinding::error, "", "e", "xml:malformed" });
        QCOMPARE(CPadCheck::Verdict(findings), verdict);

        QCOMPARE(CPadCheck::FindingLine(
                     { CPadFinding::warning, "Program_Info/Program_Name", "Too long.", "mask:Program_Name" }),
            QString("warning: Program_Info/Program_Name: Too long. [mask:Program_Name]"));
        // An empty field drops out of the line together with its colon. FetchFailure() adds the
        // opening words, the full stop and the rule "fetch".
        QCOMPARE(CPadCheck::FindingLine(CPadFinding::FetchFailure("the server answered 404 Not Found")),
            QString("error: The PAD cannot be fetched: the server answered 404 Not Found. [fetch]"));
    }

    // With the links: their findings come after the fields', --strict makes the warnings among them
    // errors; left offline while a link is still open (the window's checkbox), the check ends with
    // the fields' findings alone, and Cancel then ends it without any.
    void links_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("answered") << "answered";
        QTest::newRow("strict") << "strict";
        QTest::newRow("offline meanwhile") << "offline";
        QTest::newRow("cancelled meanwhile") << "cancel";
    }
    void links()
    {
        QFETCH(QString, how);
        std::string pad = GoodPad(m_server->Url("/pad.xml"));
        const std::string download = "http://quill.example.com/quill.zip";
        // Points the download at the local server, so the link check stays on this machine. Both
        // texts replaced here must occur in GoodPad(): find() would otherwise return npos and
        // replace() would throw.
        pad.replace(pad.find(download), download.size(), m_server->Url("/quill.zip").toStdString());
        // 20 is the length of the text searched for, 17 characters of tag and 3 of "1.2". The word
        // "beta" breaks the version's mask, which yields the one field finding these rows expect.
        pad.replace(pad.find("<Program_Version>1.2"), 20, "<Program_Version>1.2 beta");
        m_server->SetPage("/pad.xml", pad);
        Response page;
        page.hold = how == "offline" || how == "cancel";
        // An HTML page where the program file should be is what leads to link:download-is-page.
        page.body = "<html>not the file</html>";
        m_server->SetHandler("/quill.zip", page);

        CPadCheck check;
        check.SetLinks(CPadCheck::ELinks::online);
        check.SetStrict(how == "strict");
        QSignalSpy finished(&check, &CPadCheck::Finished);
        check.Start(m_server->Url("/pad.xml"), kCategory, kToday);
        if (page.hold) {
            // Once the link's request is held, the field checks are done and the links alone keep
            // the check running. Switching or aborting earlier would test a different moment.
            QVERIFY(QTest::qWaitFor([&] { return m_server->HeldCount("/quill.zip") > 0; }, 10000));
            QVERIFY(check.IsRunning());
            if (how == "offline")
                check.SetLinks(CPadCheck::ELinks::offline);
            else
                check.Abort();
            // Counted directly after the call, so both ways of ending must emit Finished at once
            // and not wait for the held answer.
            QCOMPARE(finished.count(), 1);
        }
        QCOMPARE(check.WaitForFinished(), how != "cancel");
        QStringList rules;
        for (const CPadFinding& f : check.GetFindings())
            rules << CPadCheck::SeverityName(f.severity) + ' ' + f.rule;
        const QString severity = how == "strict" ? "Error" : "Warning";
        QStringList expected;
        if (how == "offline")
            expected = QStringList { "Warning mask:Program_Version" };
        else if (how != "cancel")
            expected = QStringList { severity + " mask:Program_Version", severity + " link:download-is-page" };
        // Compares the order as well, fields before links. The answer is still held at this point,
        // so a late reply cannot have added to the findings.
        QCOMPARE(rules, expected);
        m_server->ReleaseHeld();
    }

    // What a server or a PAD says goes into a finding's line with its control characters escaped:
    // printed on a terminal or kept in the log, it can neither retitle nor recolour the terminal.
    void outsideTextIsEscapedInTheLine()
    {
        Response hostile;
        hostile.status = 404;
        // ESC ]0; up to BEL sets a terminal's title, and ESC [31m turns its text red. The expected
        // line shows each control byte as a backslash, "x" and two upper-case hex digits.
        hostile.reason = "Not Found \x1b]0;OWNED\x07 \x1b[31m";
        m_server->SetHandler("/pad.xml", hostile);
        CPadCheck check;
        QCOMPARE(Run(check, m_server->Url("/pad.xml")),
            QStringList { "error: The PAD cannot be fetched: the server answered 404 Not Found \\x1B]0;OWNED\\x07 "
                          "\\x1B[31m. [fetch]" });

        std::string pad = GoodPad(m_server->Url("/pad.xml"));
        const std::string email = "author@quill.example.com";
        // C2 9B and C2 85 are the UTF-8 forms of U+009B and U+0085, control characters above
        // ASCII; U+009B alone can open a terminal sequence. The literal is split because "\x9b31"
        // would be read as one longer hex escape.
        pad.replace(pad.find(email), email.size(),
            "author\t\xc2\x9b"
            "31m\xc2\x85@quill");
        m_server->SetPage("/pad.xml", pad);
        QCOMPARE(Run(check, m_server->Url("/pad.xml")),
            QStringList {
                "warning: Company_Info/Contact_Info/Author_Email: Author_Email \"author\\x09\\x9B31m\\x85@quill\" "
                "does not look like an e-mail address. [email:Author_Email]" });
    }
};

// Runs with a QCoreApplication, which provides the event loop the network needs and no display.
// The .moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_PadCheck)
#include "tst_PadCheck.moc"
