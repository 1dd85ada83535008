// A whole headless pass through sites that misbehave in every way a site can: each must be counted
// by the same rule as a well-behaved one, and none may stop the pass or reach into the next site.
// The pass runs once (delay 1 s keeps it short); the checks look at what it left behind.
//
// Every site seeks a text of its own, and the sites (nearly) alternate between answers that must
// be accepted and answers that must be rejected, so a page, a completion or a body text that spills
// over from one site into the next changes a count. Sites whose request fails seek "<body", which
// any page that the browser still holds would contain: a failure judged by a stale page is caught.

#include "support/platform/HeadlessProcess.h"
#include "support/platform/LogMessages.h"
#include "support/platform/RunFiles.h"
#include "support/platform/TempDataDir.h"
#include "support/platform/TestHttpServer.h"
#include "support/storage/ServerLines.h"

#include "report/CsvFile.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const QString kNeverPath = QStringLiteral("/h13-never-completes");
constexpr qint64 kMemoryLimitKb = 1024 * 1024;

std::string Html(const std::string& body, const std::string& head = {})
{
    return "<!DOCTYPE html><html><head><title>PAD</title>" + head + "</head><body>" + body + "</body></html>";
}

QByteArray Png()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

struct Site {
    QString name;
    QString url;
    bool post = false;
    QString sought;
    QString expected; // "DONE", "ERROR", or empty for the site the pass is stopped at
};

} // namespace

class tst_HostileSites : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestHttpServer> m_tls; // https, with a certificate made for this run
    std::unique_ptr<HeadlessProcess> m_run;
    std::vector<Site> m_sites;
    std::unique_ptr<TempDataDir> m_data;
    QString m_home;
    bool m_bExited = false;

    void AddSite(const QString& path, bool post, const QString& sought, const QString& expected)
    {
        const QString name = path.mid(path.indexOf(QLatin1Char('-')) + 1);
        m_sites.push_back({ name, m_server->Url(path.toStdString()), post, sought, expected });
    }

    // The sites, in the order the pass visits them: answers to accept and to reject alternate,
    // but for the plain text and the XML.
    void SetUpSites()
    {
        TestHttpServer& s = *m_server;
        // Dialogs while loading, dialogs on a timer that keeps firing, and "leave this page?".
        s.SetPage("/h0-dialogs",
            Html("accepted-0<script>for (var i = 0; i < 200; ++i) { alert(i); confirm('sure?');"
                 " prompt('name?', 'x'); }"
                 "setInterval(function () { alert('again'); confirm('really?'); prompt('and?'); }, 5);"
                 "window.onbeforeunload = function (e) { e.preventDefault(); return 'stay'; };</script>"));
        AddSite(QStringLiteral("/h0-dialogs"), false, QStringLiteral("accepted-0"), QStringLiteral("DONE"));

        s.SetHandler("/h1-download",
            { 200, "application/octet-stream", Html("accepted-1"),
                { { "Content-Disposition", "attachment; filename=\"quellix-setup.exe\"" } } });
        AddSite(QStringLiteral("/h1-download"), true, QStringLiteral("<body"), QStringLiteral("ERROR"));

        s.SetPage("/h2-popups",
            Html("accepted-2<a id=\"a\" href=\"/h2-popup-link\" target=\"_blank\">x</a><script>"
                 "for (var i = 0; i < 100; ++i) window.open('/h2-popup?' + i, '_blank');"
                 "document.getElementById('a').click();"
                 "setInterval(function () { window.open('/h2-popup?again'); }, 10);</script>"));
        AddSite(QStringLiteral("/h2-popups"), true, QStringLiteral("accepted-2"), QStringLiteral("DONE"));

        s.SetHandler("/h3-no-content", { 204, "text/html", {}, {} });
        AddSite(QStringLiteral("/h3-no-content"), false, QStringLiteral("<body"), QStringLiteral("ERROR"));

        // An HTTP error is a failure, even when its page holds the sought text.
        s.SetHandler("/h4-server-error", { 500, "text/html", Html("<h1>Internal Server Error</h1>accepted-4"), {} });
        AddSite(QStringLiteral("/h4-server-error"), false, QStringLiteral("accepted-4"), QStringLiteral("ERROR"));

        s.SetHandler("/h5-redirect-loop", { 302, "text/html", Html("moved"), { { "Location", "/h5-redirect-loop" } } });
        AddSite(QStringLiteral("/h5-redirect-loop"), true, QStringLiteral("<body"), QStringLiteral("ERROR"));

        // Moves on from its load event to a result page: the engine reports both as one load,
        // which ends on the result page, and that page is the answer. The result page moves on
        // again from a timer, to a slow page that arrives about when the next site begins and
        // holds the next sites' texts: neither of them may be judged by it. (A page that is not
        // shown has its timers throttled, so that last move comes at some time within a second,
        // or not before the next site stops it.)
        s.SetPage("/h6-navigates-away",
            Html("redirecting<script>window.addEventListener('load', function () {"
                 " location.href = '/h6-result'; });</script>"));
        s.SetPage("/h6-result",
            Html("accepted-6<script>setTimeout(function () { location.href = '/h6-elsewhere'; }, 300);</script>"));
        s.SetHandler("/h6-elsewhere", { 200, "text/html", Html("accepted-7 accepted-8"), {}, 1000 });
        AddSite(QStringLiteral("/h6-navigates-away"), true, QStringLiteral("accepted-6"), QStringLiteral("DONE"));

        const QByteArray png = Png();
        s.SetHandler("/h7-image", { 200, "image/png", png.toStdString(), {} });
        AddSite(QStringLiteral("/h7-image"), false, QStringLiteral("accepted-7"), QStringLiteral("ERROR"));

        // The browser shows plain text inside a body of its own making, so the text is judged.
        s.SetHandler("/h8-plain-text", { 200, "text/plain", "Your PAD was <b>accepted-8</b>.", {} });
        AddSite(QStringLiteral("/h8-plain-text"), false, QStringLiteral("accepted-8"), QStringLiteral("DONE"));

        // XML without a stylesheet: the browser shows it as a tree in a page of its own, whose
        // body holds the document's text, and that page is what is judged.
        s.SetHandler("/h9-xml",
            { 200, "application/xml", "<?xml version=\"1.0\"?><result><status>accepted-9</status></result>", {} });
        AddSite(QStringLiteral("/h9-xml"), true, QStringLiteral("accepted-9"), QStringLiteral("DONE"));

        s.SetPage("/h10-slow-iframe", Html("accepted-10<iframe src=\"/h10-frame\"></iframe>"));
        s.SetHandler("/h10-frame", { 200, "text/html", Html("frame"), {}, 2500 });
        AddSite(QStringLiteral("/h10-slow-iframe"), true, QStringLiteral("accepted-10"), QStringLiteral("DONE"));

        // No browser trusts the certificate: the page (which holds the sought text) is never reached.
        m_tls->SetPage("/h11-certificate", Html("accepted-11 <p>certificate accepted</p>"));
        m_sites.push_back({ QStringLiteral("certificate-error"), m_tls->Url("/h11-certificate"), false,
            QStringLiteral("accepted-11"), QStringLiteral("ERROR") });

        // 20 MB of markup in the body, with the sought text at its very end. Hidden: laying out
        // 20 MB of visible text is the engine's own minute of work, which would only slow the suite;
        // the body text still carries all of it.
        std::string huge = "<div style=\"display:none\">";
        const std::string line
            = "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.</p>\n";
        while (huge.size() < 20u * 1024 * 1024)
            huge += line;
        s.SetHandler("/h12-huge", { 200, "text/html", Html(huge + "</div>accepted-12"), {} });
        AddSite(QStringLiteral("/h12-huge"), false, QStringLiteral("accepted-12"), QStringLiteral("DONE"));

        // The outcomes that no site above gives: an error page without the text, nobody at the
        // address, and a site that outlasts the time-out.
        s.SetHandler("/h14-broken-script", { 500, "text/html", Html("<h1>Internal Server Error</h1>"), {} });
        AddSite(QStringLiteral("/h14-broken-script"), false, QStringLiteral("accepted-14"), QStringLiteral("ERROR"));
        m_sites.push_back({ QStringLiteral("dead-port"), TestHttpServer::RefusedUrl("/h15-dead"), false,
            QStringLiteral("accepted-15"), QStringLiteral("ERROR") });
        s.SetHandler("/h16-too-slow", { 200, "text/html", Html("accepted-16"), {}, 0, true });
        AddSite(QStringLiteral("/h16-too-slow"), false, QStringLiteral("accepted-16"), QStringLiteral("ERROR"));

        s.SetHandler(kNeverPath.toStdString(), { 200, "text/html", Html("accepted-13"), {}, 0, true });
        AddSite(kNeverPath, true, QStringLiteral("accepted-13"), QString());
    }

    // The statuses that the pass printed for one site, in order.
    // The outcome words of the site's finished rows.
    QStringList OutcomesOf(const QString& url) const
    {
        QStringList outcomes;
        for (const HeadlessProcess::Line& line : m_run->Lines()) {
            const QStringList parts = line.text.split(QLatin1Char('\t'));
            if (parts.size() >= 3 && parts.at(1) == url)
                outcomes << parts.at(2);
        }
        return outcomes;
    }

    QStringList StatusesOf(const QString& url) const
    {
        QStringList statuses;
        for (const HeadlessProcess::Line& line : m_run->Lines()) {
            const QStringList parts = line.text.split(QLatin1Char('\t'));
            if (parts.size() >= 2 && parts.at(1) == url)
                statuses << parts.at(0);
        }
        return statuses;
    }

    // On a failure, the pass's output in full on the test's own output (a failure message would
    // cut it short).
    bool Explained(bool ok) const
    {
        if (!ok)
            qWarning().noquote() << "quellix printed:\n"
                                 << m_run->Output() << "\n--- and on stderr (end):\n"
                                 << QString::fromLocal8Bit(m_run->ErrorOutput().right(4000));
        return ok;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_server = std::make_unique<TestHttpServer>();
        m_tls = std::make_unique<TestHttpServer>(TestHttpServer::Https);
        QVERIFY2(m_tls->Port() > 0, "no https server");
        SetUpSites();

        m_data = std::make_unique<TempDataDir>();
        RunFiles().Write(*m_data);
        QStringList entries;
        for (const Site& site : m_sites)
            entries << site.url + (site.post ? QStringLiteral("|POST") : QStringLiteral("|GET"))
                    + QStringLiteral("|padurl|padcat|email|") + site.sought;
        m_data->Write(QStringLiteral("servers.dat"), ServerLines(entries));
        m_home = m_folder.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(m_home));

        // A home of its own, so that a download that got through would be found there. The time-out
        // is generous: the 20 MB page takes two seconds alone and several more on a loaded machine.
        m_run = std::make_unique<HeadlessProcess>(HeadlessProcess::Program(),
            QStringList { QStringLiteral("--headless"), QStringLiteral("--site-timeout"), QStringLiteral("15"),
                QStringLiteral("--data-dir"), m_data->Path() },
            QStringList { QStringLiteral("HOME=") + m_home, QStringLiteral("XDG_CONFIG_HOME=") + m_home + "/.config",
                QStringLiteral("XDG_DATA_HOME=") + m_home + "/.local/share",
                QStringLiteral("XDG_CACHE_HOME=") + m_home + "/.cache",
                QStringLiteral("XDG_DOWNLOAD_DIR=") + m_home + "/Downloads" });
        QVERIFY(m_run->Start());

        // The last site never answers: once its request hangs at the server, Ctrl-C.
        const QString lastRow = QStringLiteral("SUBMITTING\t") + m_sites.back().url;
        QVERIFY(Explained(m_run->WaitForLine([&](const QString& line) { return line == lastRow; }, 90000)));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->HeldCount(kNeverPath.toStdString()) > 0, 20000);
        m_run->Interrupt();
        m_bExited = m_run->WaitForExit(30000);
        QVERIFY(Explained(m_bExited));
    }

    void cleanupTestCase()
    {
        m_run.reset();
        m_server.reset();
        m_tls.reset();
        m_data.reset();
    }

    void eachSiteCountedByItsOwnPage_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < static_cast<int>(m_sites.size()) - 1; ++i)
            QTest::newRow(qPrintable(m_sites[i].name)) << i;
    }
    void eachSiteCountedByItsOwnPage()
    {
        QFETCH(int, index);
        const Site& site = m_sites.at(index);
        QCOMPARE(StatusesOf(site.url), (QStringList { QStringLiteral("SUBMITTING"), site.expected }));
    }

    // The outcome of each site, in its row and in the pass's report.csv: every outcome word of a
    // pass shows up here, the stopped one (the site Ctrl-C ended) in report.csv only.
    void eachSiteHasItsOutcome()
    {
        const std::map<QString, QString> expected {
            { "dialogs", "accepted" },
            { "download", "no-page" },
            { "popups", "accepted" },
            { "no-content", "no-page" },
            { "server-error", "http-error" },
            { "navigates-away", "accepted" },
            { "image", "rejected" },
            { "plain-text", "accepted" },
            { "xml", "accepted" },
            { "slow-iframe", "accepted" },
            { "certificate-error", "no-answer" },
            { "huge", "accepted" },
            { "broken-script", "http-error" },
            { "dead-port", "no-answer" },
            { "too-slow", "timed-out" },
        };
        for (const Site& site : m_sites) {
            const auto it = expected.find(site.name);
            if (it != expected.end())
                QVERIFY2(OutcomesOf(site.url) == QStringList { it->second }, qPrintable(site.name));
        }

        // report.csv: one row per finished site, as printed, and the stopped site last.
        const QDir runs(m_data->FilePath(QStringLiteral("runs")));
        const QStringList passes = runs.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(passes.size(), 1);
        QFile csv(runs.filePath(passes.first() + QStringLiteral("/report.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QList<QStringList> rows;
        const QString text = QString::fromUtf8(csv.readAll());
        QVERIFY(CCsvFile::Read(text, rows));
        QCOMPARE(rows.size(), qsizetype(m_sites.size() + 1));
        for (size_t i = 0; i + 1 < m_sites.size(); ++i) {
            const QStringList& row = rows.at(qsizetype(i + 1));
            QCOMPARE(row.at(0), QString::number(i + 1));
            QCOMPARE(row.at(1), m_sites[i].url);
            QCOMPARE(QStringList { row.at(3) }, OutcomesOf(m_sites[i].url));
        }
        QCOMPARE(rows.back().at(3), QStringLiteral("stopped"));
        QVERIFY(QFileInfo::exists(runs.filePath(passes.first() + QStringLiteral("/report.html"))));
        // The 20 MB page is kept as it was judged.
        const int huge = static_cast<int>(std::find_if(m_sites.begin(), m_sites.end(),
                                              [](const Site& site) { return site.name == QLatin1String("huge"); })
                             - m_sites.begin())
            + 1;
        const QFileInfo page(
            runs.filePath(passes.first() + QStringLiteral("/pages/%1.html").arg(huge, 3, 10, QLatin1Char('0'))));
        QVERIFY(page.size() > 20 * 1024 * 1024);
    }

    void neverCompletingPageIsStoppedByCtrlC()
    {
        QVERIFY(m_bExited);
        QCOMPARE(m_run->ExitCode(), 130);
        QCOMPARE(StatusesOf(m_sites.back().url), QStringList { QStringLiteral("SUBMITTING") });
        int accepted = 0, rejected = 0;
        for (const Site& site : m_sites) {
            accepted += site.expected == QLatin1String("DONE");
            rejected += site.expected == QLatin1String("ERROR");
        }
        const QString summary
            = QStringLiteral("Information: ") + RunFiles::SummaryText(m_sites.size(), accepted, rejected);
        QVERIFY(Explained(m_run->Output().contains(summary)));

        // The log: the stopped site's line is followed by the stop, as for a Stop command.
        const QStringList messages = LogMessages(m_data->FilePath(RunFiles::LogName()));
        const qsizetype at = messages.indexOf(QStringLiteral("SUBMITTING: ") + m_sites.back().url);
        QVERIFY2(at >= 0, qPrintable(messages.join(QLatin1Char('\n'))));
        QCOMPARE(messages.value(at + 1), QStringLiteral("Submission process stopped"));
    }

    void nothingGetsOutOfThePage()
    {
        // New windows are refused before they ask for anything; downloads are cancelled; the
        // certificate is refused before a request is sent.
        QVERIFY(m_server->RequestsTo("/h2-popup").empty());
        QVERIFY(m_server->RequestsTo("/h2-popup-link").empty());
        QCOMPARE(m_tls->Requests().size(), size_t(0));
        for (const QString& folder : { m_folder.path(), m_data->Path() }) {
            QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                QVERIFY2(!path.contains(QLatin1String("quellix-setup")) && !path.endsWith(QLatin1String(".crdownload")),
                    qPrintable(path));
            }
        }
        // The page that moved on from its load event did ask for its result page.
        QVERIFY(!m_server->RequestsTo("/h6-result").empty());
    }

    void memoryStaysBounded()
    {
        const HeadlessProcess::Memory peak = m_run->PeakMemory();
        QVERIFY(peak.processes > 0);
        qInfo("peak memory of the process tree: %lld MB (sum of RSS), %lld MB (PSS), %d processes", peak.rssKb / 1024,
            peak.pssKb / 1024, peak.processes);
        QVERIFY(peak.rssKb < kMemoryLimitKb);
    }
};

QTEST_GUILESS_MAIN(tst_HostileSites)
#include "tst_HostileSites.moc"
