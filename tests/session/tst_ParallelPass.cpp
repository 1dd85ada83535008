// quellix-test-labels: threads
#include "session/Session.h"
#include "support/platform/LogMessages.h"
#include "support/platform/RunFiles.h"
#include "support/platform/TempDataDir.h"
#include "support/platform/TestHttpServer.h"
#include "support/session/RecordingView.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QtTest>

#include <QWebEnginePage>

#include <algorithm>
#include <array>
#include <csignal>
#include <memory>

namespace {

constexpr int kHosts = 4;

// Four loopback hosts, 127.0.0.2 to 127.0.0.5, and `count` sites spread over them in turn: site i
// is "/site<i>.php" on host i % 4, so neighbours in database order are on different hosts.
struct Hosts {
    std::array<std::unique_ptr<TestHttpServer>, kHosts> servers;

    Hosts()
    {
        for (int i = 0; i < kHosts; ++i)
            servers[static_cast<std::size_t>(i)]
                = std::make_unique<TestHttpServer>(TestHttpServer::Http, "127.0.0." + std::to_string(2 + i));
    }
    TestHttpServer& Of(int site) { return *servers[static_cast<std::size_t>(site % kHosts)]; }
    static std::string Path(int site) { return "/site" + std::to_string(site) + ".php"; }
    QStringList Urls(int count)
    {
        QStringList urls;
        for (int i = 0; i < count; ++i)
            urls << Of(i).Url(Path(i) + "?x=1");
        return urls;
    }
    // Every site answers: accepted, except every third one, after `delayMs`, or held.
    void Answer(int count, int delayMs, bool hold = false)
    {
        for (int i = 0; i < count; ++i) {
            TestHttpServer::Response response;
            response.body = i % 3 == 2 ? "<p>Sorry, no.</p>" : "<p>PAD successfully added</p>";
            response.delayMs = delayMs;
            response.hold = hold;
            Of(i).SetHandler(Path(i), response);
        }
    }
    std::vector<TestHttpServer::Request> RequestsOf(int site) const
    {
        return servers[static_cast<std::size_t>(site % kHosts)]->RequestsTo(Path(site));
    }
    int RequestCount(int count) const
    {
        int n = 0;
        for (int i = 0; i < count; ++i)
            n += static_cast<int>(RequestsOf(i).size());
        return n;
    }
    int Held(int count) const
    {
        int n = 0;
        for (int i = 0; i < count; ++i)
            n += servers[static_cast<std::size_t>(i % kHosts)]->HeldCount(Path(i));
        return n;
    }
    void Clear()
    {
        for (auto& server : servers)
            server->ClearRequests();
    }
};

// What is compared of a request between a pass of one site at a time and one of several.
QString RequestBytes(const TestHttpServer::Request& request)
{
    QString text = QString::fromLatin1(request.method + ' ' + request.target + '\n');
    for (const auto& [name, value] : request.headers)
        text += QString::fromStdString(name + ": " + value + "\n");
    return text + QString::fromLatin1(request.body);
}

int Count(const QStringList& lines, const QString& line)
{
    return static_cast<int>(lines.count(line));
}

// The files of a pass over `urls` at the shortest delay there is, with `parallel` sites at once (0:
// the setting left out, one at a time).
RunFiles Files(const QStringList& urls, int parallel = 4)
{
    RunFiles files;
    files.scriptUrls = urls;
    files.delay = 1;
    files.parallelSites = parallel;
    return files;
}

} // namespace

class tst_ParallelPass : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Hosts probe;
        for (const auto& server : probe.servers) {
            if (server->Port() == 0)
                QSKIP("127.0.0.2 to 127.0.0.5 cannot be listened on here");
        }
    }

    // Twelve sites over four hosts, four at once: the same requests as one at a time, never two at
    // once to one host, and every row, log line and report row once per site.
    void fourAtOnce()
    {
        constexpr int sites = 12;
        Hosts hosts;
        hosts.Answer(sites, 200);
        const QStringList urls = hosts.Urls(sites);

        QStringList sequential;
        {
            TempDataDir dir;
            Files(urls, 0).Write(dir);
            RecordingView view(true);
            CSession session;
            view.Attach(session);
            session.Load();
            session.Start();
            QTRY_COMPARE_WITH_TIMEOUT(view.Outcome(), int(CSession::OutcomeFinished), 120000);
            for (int i = 0; i < sites; ++i) {
                QCOMPARE(hosts.RequestsOf(i).size(), size_t(1));
                sequential << RequestBytes(hosts.RequestsOf(i).front());
            }
        }
        hosts.Clear();

        TempDataDir dir;
        Files(urls).Write(dir);
        RecordingView view(true);
        QString report;
        {
            CSession session;
            view.Attach(session);
            session.Load();
            session.Start();
            QTRY_COMPARE_WITH_TIMEOUT(view.Outcome(), int(CSession::OutcomeFinished), 120000);
            QCOMPARE(session.BrowserCount(), 4);
            report = session.LastReportPath();
        }
        std::vector<TestHttpServer::Request> all;
        for (int i = 0; i < sites; ++i) {
            QCOMPARE(hosts.RequestsOf(i).size(), size_t(1));
            QCOMPARE(RequestBytes(hosts.RequestsOf(i).front()), sequential.at(i));
            all.push_back(hosts.RequestsOf(i).front());
        }
        for (const auto& server : hosts.servers)
            QCOMPARE(server->MaxInProgress(), 1);
        // Two hosts were served at once at some point.
        bool overlap = false;
        for (int i = 0; i < sites; ++i) {
            for (int j = 0; j < sites; ++j) {
                const auto& a = all[static_cast<std::size_t>(i)];
                const auto& b = all[static_cast<std::size_t>(j)];
                if (i % kHosts != j % kHosts && a.answered && b.answered && a.received < *b.answered
                    && b.received < *a.answered)
                    overlap = true;
            }
        }
        QVERIFY(overlap);
        QCOMPARE(view.MaxInProgress(), 4);
        QCOMPARE(view.InProgress(), 0);

        const QStringList told = view.Told();
        const QStringList log = LogMessages(dir.FilePath(RunFiles::LogName()));
        QCOMPARE(told.size(), 2 * sites + 1);
        QCOMPARE(told.last(), "Information: " + RunFiles::SummaryText(sites, 8, 4));
        for (int i = 0; i < sites; ++i) {
            const QString url = urls.at(i);
            const bool accepted = i % 3 != 2;
            const QString end = accepted ? "DONE " + url + " accepted" : "ERROR " + url + " rejected";
            QCOMPARE(Count(told, "SUBMITTING " + url), 1);
            QCOMPARE(Count(told, end), 1);
            QVERIFY(told.indexOf("SUBMITTING " + url) < told.indexOf(end));
            QCOMPARE(Count(log, "SUBMITTING: " + url), 1);
            QCOMPARE(Count(log, (accepted ? "DONE: " : "ERROR: ") + url), 1);
        }
        // One whole line per event: nothing else between start and finish (but the line that says
        // nothing is skipped: the pass had no PAD check).
        const qsizetype first = log.indexOf("Submission process started") + 1;
        QCOMPARE(log.value(first), RunFiles::NoVersionNote());
        QCOMPARE(log.indexOf("Submission process finished") - first - 1, qsizetype(2 * sites));

        // report.csv has a row per site; report.html lists them in database order.
        QVERIFY(!report.isEmpty());
        QFile csv(QFileInfo(report).dir().filePath(QStringLiteral("report.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = csv.readAll().trimmed().split('\n');
        QCOMPARE(rows.size(), sites + 1);
        for (int i = 0; i < sites; ++i)
            QCOMPARE(std::ranges::count_if(
                         rows, [&](const QByteArray& row) { return row.startsWith(QByteArray::number(i + 1) + ','); }),
                1);
        QFile html(report);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(html.readAll());
        qsizetype at = 0;
        for (const QString& url : urls) {
            const qsizetype found = page.indexOf(url.toHtmlEscaped(), at);
            QVERIFY2(found > at, qPrintable(url));
            at = found;
        }
    }

    // Stop and Pause with four sites in flight; a pause sends them again at the resume.
    void stopOrPauseInFlight_data()
    {
        QTest::addColumn<bool>("pause");
        QTest::newRow("stop") << false;
        QTest::newRow("pause, then resume") << true;
    }
    void stopOrPauseInFlight()
    {
        QFETCH(bool, pause);
        constexpr int sites = 8;
        Hosts hosts;
        hosts.Answer(sites, 0, true);
        const QStringList urls = hosts.Urls(sites);
        TempDataDir dir;
        Files(urls).Write(dir);
        RecordingView view(true);
        CSession session;
        view.Attach(session);
        session.Load();
        session.Start();
        QTRY_COMPARE_WITH_TIMEOUT(hosts.Held(sites), 4, 60000);
        QTRY_COMPARE(view.InProgress(), 4);
        if (!pause) {
            session.Stop();
            QTRY_COMPARE_WITH_TIMEOUT(view.Outcome(), int(CSession::OutcomeStopped), 60000);
            for (auto& server : hosts.servers)
                server->ReleaseHeld();
            // The run has ended: no slot is left that could send anything.
            QCOMPARE(hosts.RequestCount(sites), 4);
            QVERIFY(!session.IsActive());
            QVERIFY(!session.IsPaused());
            const QStringList told = view.Told();
            QCOMPARE(Count(told, "SUBMITTING " + urls.at(4)), 0);
            QVERIFY(std::ranges::none_of(told, [](const QString& line) { return line.startsWith("DONE "); }));
            return;
        }
        session.Pause();
        QTRY_COMPARE_WITH_TIMEOUT(view.Outcome(), int(CSession::OutcomePaused), 60000);
        QVERIFY(session.IsPaused());
        QCOMPARE(hosts.RequestCount(sites), 4);
        hosts.Answer(sites, 0);
        for (auto& server : hosts.servers)
            server->ReleaseHeld();
        view.ClearOutcome();
        session.Start();
        QTRY_COMPARE_WITH_TIMEOUT(view.Outcome(), int(CSession::OutcomeFinished), 60000);
        const QStringList told = view.Told();
        for (int i = 0; i < sites; ++i) {
            QCOMPARE(hosts.RequestsOf(i).size(), size_t(i < 4 ? 2 : 1));
            const QString end = i % 3 != 2 ? "DONE " + urls.at(i) + " accepted" : "ERROR " + urls.at(i) + " rejected";
            QCOMPARE(Count(told, end), 1);
            QCOMPARE(Count(told, "SUBMITTING " + urls.at(i)), i < 4 ? 2 : 1);
        }
        // The paused sites went first at the resume, in database order.
        QCOMPARE(hosts.RequestsOf(0).at(1).received < hosts.RequestsOf(4).front().received, true);
        QCOMPARE(told.last(), "Information: " + RunFiles::SummaryText(sites, 6, 2));
    }

    // A site that never answers, or whose page spins in a script, runs out of its time in its slot
    // while the others go on (each host's pages have a renderer of their own).
    void timeOutInOneSlot_data()
    {
        QTest::addColumn<bool>("spin");
        QTest::newRow("never answers") << false;
        QTest::newRow("spins in a script") << true;
    }
    void timeOutInOneSlot()
    {
        QFETCH(bool, spin);
        constexpr int sites = 8;
        Hosts hosts;
        hosts.Answer(sites, 0);
        TestHttpServer::Response never;
        never.hold = !spin;
        never.body = "<html><body><script>for (;;) {}</script></body></html>";
        hosts.Of(1).SetHandler(Hosts::Path(1), never);
        const QStringList urls = hosts.Urls(sites);
        TempDataDir dir;
        RunFiles files = Files(urls);
        files.siteTimeout = 2;
        files.Write(dir);
        RecordingView view(true);
        CSession session;
        view.Attach(session);
        session.Load();
        session.Start();
        QTRY_COMPARE_WITH_TIMEOUT(view.Outcome(), int(CSession::OutcomeFinished), 60000);
        const QStringList told = view.Told();
        const qsizetype timedOut = told.indexOf("ERROR " + urls.at(1) + " timed-out");
        QVERIFY2(timedOut >= 0, qPrintable(told.join('\n')));
        // The sites of the other hosts all ended while it waited.
        for (int i = 0; i < sites; ++i) {
            if (i % kHosts == 1)
                continue;
            const QString end = i % 3 != 2 ? "DONE " + urls.at(i) + " accepted" : "ERROR " + urls.at(i) + " rejected";
            QVERIFY2(told.indexOf(end) >= 0 && told.indexOf(end) < timedOut, qPrintable(end));
        }
        QCOMPARE(hosts.RequestsOf(5).size(), size_t(1));
        hosts.Of(1).ReleaseHeld();
    }

    // A bad site spoils only itself. Each bad site comes first, followed by normal sites on other
    // hosts (one at a time: two; four at once: five, one of them on the bad site's host, so that it
    // waits for the bad one and a page is used again after it). The bad site gets one request and
    // its own outcome; every normal one is sent once and accepted.
    void badSiteSpoilsOnlyItself_data()
    {
        QTest::addColumn<int>("parallel");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("timeout"); // the site time-out, seconds
        for (const int parallel : { 1, 4 }) {
            const QByteArray n = parallel == 1 ? " one at a time" : " four at once";
            QTest::newRow("spinning script" + n) << parallel << "spin"
                                                 << "timed-out" << 2;
            QTest::newRow("50 MB page" + n) << parallel << "huge"
                                            << "timed-out" << 2;
            // Ends when its renderer runs out of its JavaScript heap, long before the time-out.
            QTest::newRow("allocating page" + n) << parallel << "allocate"
                                                 << "no-page" << 60;
            QTest::newRow("password asked" + n) << parallel << "401"
                                                << "http-error" << 10;
            QTest::newRow("crashed renderer" + n) << parallel << "crash"
                                                  << "no-page" << 60;
        }
    }
    void badSiteSpoilsOnlyItself()
    {
        QFETCH(int, parallel);
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        QFETCH(int, timeout);
        const int sites = parallel == 1 ? 3 : 6;
        Hosts hosts;
        for (int i = 1; i < sites; ++i) {
            TestHttpServer::Response accepted;
            accepted.body = "<p>PAD successfully added</p>";
            hosts.Of(i).SetHandler(Hosts::Path(i), accepted);
        }
        TestHttpServer::Response bad;
        if (kind == "spin") {
            bad.body = "<html><body><script>for (;;) {}</script></body></html>";
        } else if (kind == "huge") {
            bad.body = "<html><body>" + std::string(50 * 1024 * 1024, 'x') + "</body></html>";
        } else if (kind == "allocate") {
            bad.body
                = "<html><body><script>const keep = []; for (;;) keep.push(new Array(1000000).fill(Math.random()));"
                  "</script></body></html>";
        } else if (kind == "401") {
            bad.status = 401;
            bad.headers = { { "WWW-Authenticate", "Basic realm=\"submissions\"" } };
            bad.body = "<p>Who are you?</p>";
        } else {
            bad.hold = true;
        }
        hosts.Of(0).SetHandler(Hosts::Path(0), bad);
        const QStringList urls = hosts.Urls(sites);
        TempDataDir dir;
        RunFiles files = Files(urls, parallel);
        files.siteTimeout = timeout;
        files.Write(dir);
        RecordingView view(true);
        CSession session;
        view.Attach(session);
        session.Load();
        session.Start();
        if (kind == "crash") {
            // The renderer of the page that sends the bad site dies while the site holds its answer.
            QTRY_VERIFY_WITH_TIMEOUT(hosts.Of(0).HeldCount(Hosts::Path(0)) > 0, 30000);
            qint64 pid = 0;
            for (int slot = 0; slot < session.BrowserCount() && !pid; ++slot) {
                if (session.Browser(slot).Page()->requestedUrl().path() == QString::fromStdString(Hosts::Path(0)))
                    pid = session.Browser(slot).Page()->renderProcessPid();
            }
            QVERIFY(pid > 0);
            QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(view.Outcome(), int(CSession::OutcomeFinished), 120000);
        hosts.Of(0).ReleaseHeld();
        const QStringList told = view.Told();
        QVERIFY2(told.contains("ERROR " + urls.at(0) + " " + outcome), qPrintable(told.join('\n')));
        for (int i = 1; i < sites; ++i)
            QVERIFY2(told.contains("DONE " + urls.at(i) + " accepted"), qPrintable(told.join('\n')));
        for (int i = 0; i < sites; ++i)
            QCOMPARE(hosts.RequestsOf(i).size(), size_t(1));
    }

    // Manual mode asks before every site but the first and sends one site at a time, whatever N is.
    void manualModeOneAtATime()
    {
        constexpr int sites = 4;
        Hosts hosts;
        hosts.Answer(sites, 100);
        const QStringList urls = hosts.Urls(sites);
        TempDataDir dir;
        RunFiles files = Files(urls);
        files.manualMode = true;
        files.Write(dir);
        RecordingView view(true);
        CSession session;
        view.Attach(session);
        session.Load();
        session.Start();
        QTRY_COMPARE_WITH_TIMEOUT(view.Outcome(), int(CSession::OutcomeFinished), 60000);
        QCOMPARE(Count(view.Told(), "Confirmation: Next submission?"), sites - 1);
        QVERIFY(view.MaxInProgress() <= 1);
        for (int i = 1; i < sites; ++i) {
            const auto before = hosts.RequestsOf(i - 1).front();
            QVERIFY(before.answered);
            QVERIFY(*before.answered <= hosts.RequestsOf(i).front().received);
        }
    }
};

int main(int argc, char* argv[])
{
    // As main() does for headless mode.
    CBrowserProfile::PrepareEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    tst_ParallelPass test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ParallelPass.moc"
