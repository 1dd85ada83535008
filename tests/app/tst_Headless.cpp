#include "resources/Version.h"
#include "support/platform/HeadlessProcess.h"
#include "support/platform/LogMessages.h"
#include "support/platform/RunFiles.h"
#include "support/platform/TempDataDir.h"
#include "support/platform/TestHttpServer.h"
#include "support/storage/ServerLines.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

#include <csignal>
#include <memory>
#include <unistd.h>

using Response = TestHttpServer::Response;

namespace {

const char kAccepted[] = "<html><body><p>PAD successfully added</p></body></html>";
const char kRejected[] = "<html><body><p>Sorry, no.</p></body></html>";
const char kRootRefusal[] = "Quellix: running as root, where the browser's sandbox cannot work. Run Quellix as an "
                            "ordinary user, or add --no-sandbox.\n";

} // namespace

namespace {

// A PAD that passes the check when it is published at `url`; its download is /tide.zip beside it.
QString GoodPad(const QString& url)
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_DIZ_INFO>"
        "<MASTER_PAD_VERSION_INFO><MASTER_PAD_VERSION>3.11</MASTER_PAD_VERSION></MASTER_PAD_VERSION_INFO>"
        "<Company_Info><Company_Name>Tide Works</Company_Name><Contact_Info>"
        "<Author_Email>me@me.example</Author_Email><Contact_Email>me@me.example</Contact_Email>"
        "</Contact_Info></Company_Info><Program_Info><Program_Name>Tidewatch</Program_Name>"
        "<Program_Version>2.1</Program_Version><Program_Release_Month>01</Program_Release_Month>"
        "<Program_Release_Day>15</Program_Release_Day><Program_Release_Year>2020</Program_Release_Year>"
        "<Program_Type>Shareware</Program_Type><Program_Release_Status>Major Update</Program_Release_Status>"
        "<Program_Category_Class>Games &amp; Entertainment::Other</Program_Category_Class></Program_Info>"
        "<Program_Descriptions><English><Keywords>tide, moon</Keywords>"
        "<Char_Desc_45>Tide tables for sailors</Char_Desc_45></English></Program_Descriptions>"
        "<Web_Info><Application_URLs><Application_XML_File_URL>%1</Application_XML_File_URL></Application_URLs>"
        "<Download_URLs><Primary_Download_URL>%2</Primary_Download_URL></Download_URLs>"
        "</Web_Info></XML_DIZ_INFO>\n")
        .arg(url, QUrl(url).resolved(QUrl("/tide.zip")).toString());
}

// The events of a --json command's standard output, after checking every line against the events'
// schema (a fault fails the test that calls it, with the line).
QList<QJsonObject> JsonEvents(const QByteArray& out)
{
    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(QT_TESTCASE_SOURCEDIR "/support/check-json-lines"),
            QStringLiteral(QT_TESTCASE_SOURCEDIR "/../doc/quellix-events.schema.json") });
    check.write(out);
    check.closeWriteChannel();
    if (!check.waitForFinished(30000) || check.exitCode() != 0) {
        QTest::qFail(check.readAllStandardError() + "\n" + out, __FILE__, __LINE__);
        return {};
    }
    QList<QJsonObject> events;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.isEmpty())
            events << QJsonDocument::fromJson(line).object();
    }
    return events;
}

QStringList EventNames(const QList<QJsonObject>& events)
{
    QStringList names;
    for (const QJsonObject& event : events)
        names << event.value("event").toString();
    return names;
}

} // namespace

// `quellix --headless`: the built program itself, against sites on a local server.
class tst_Headless : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_out;

    QString Site(int n) const
    {
        static const char* const paths[] = { "/one.php", "/two.php", "/three.php" };
        return m_server->Url(paths[n - 1]);
    }
    // `environment`: NAME=value entries over the test's own.
    void Start(RunFiles files = {}, const QStringList& extra = {}, const QStringList& environment = {},
        const QStringList& command = { "--headless" })
    {
        if (files.scriptUrls.isEmpty())
            files.scriptUrls = QStringList { Site(1), Site(2), Site(3) };
        files.Write(*m_dir);
        Launch(command, environment, extra);
    }
    // The program with these arguments, the test's data folder and then `extra`; `environment` as
    // for Start.
    void Launch(const QStringList& arguments, const QStringList& environment = {}, const QStringList& extra = {})
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment)
            variables.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        m_process->setProcessEnvironment(variables);
        m_process->start(HeadlessProcess::Program(), arguments + QStringList { "--data-dir", m_dir->Path() } + extra);
        QVERIFY2(m_process->waitForStarted(10000), qPrintable(HeadlessProcess::Program()));
    }
    // The finished rows of the output: script URL (as printed) and outcome word.
    QMap<QString, QString> Outcomes() const
    {
        QMap<QString, QString> outcomes;
        for (const QByteArray& line : m_out.split('\n')) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() >= 3)
                outcomes.insert(QString::fromUtf8(parts.at(1)), QString::fromUtf8(parts.at(2)));
        }
        return outcomes;
    }
    // Reads standard output until it holds `text` (true) or the time runs out.
    bool WaitForOutput(const QByteArray& text, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_out.contains(text) && timer.elapsed() < timeoutMs) {
            m_process->waitForReadyRead(100);
            m_out += m_process->readAllStandardOutput();
            if (m_process->state() == QProcess::NotRunning) {
                m_out += m_process->readAllStandardOutput();
                break;
            }
        }
        return m_out.contains(text);
    }
    int Finish(int timeoutMs = 30000)
    {
        if (!m_process->waitForFinished(timeoutMs))
            return -1;
        m_out += m_process->readAllStandardOutput();
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -2;
    }
    void Interrupt() { Signal(SIGINT); }
    // Never to process 0, which would be the test's own process group.
    void Signal(int signalNumber)
    {
        if (const auto pid = static_cast<pid_t>(m_process->processId()); pid > 0)
            ::kill(pid, signalNumber);
    }
    // A status row; a finished site's row also says its outcome: every site here that does not
    // accept answers with a page that says no.
    QByteArray Row(const char* status, int site) const
    {
        QByteArray row = QByteArray(status) + '\t' + Site(site).toUtf8();
        if (qstrcmp(status, "DONE") == 0)
            row += "\taccepted";
        else if (qstrcmp(status, "ERROR") == 0)
            row += "\trejected";
        return row + '\n';
    }
    // The line after the summary of a pass that ended: its report in the data folder.
    QByteArray ReportLine() const
    {
        const QDir runs(m_dir->FilePath(QStringLiteral("runs")));
        const QStringList passes = runs.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (passes.isEmpty())
            return "<no pass folder>";
        const QString report = runs.filePath(passes.last() + QStringLiteral("/report.html"));
        // And the history of passes, written after it.
        const QString history = m_dir->FilePath(QStringLiteral("history.html"));
        return QFileInfo::exists(report) && QFileInfo::exists(history)
            ? "Report: " + report.toUtf8() + "\nHistory: " + history.toUtf8() + '\n'
            : "<no report.html or history.html>";
    }
    QByteArray Summary(int total, int accepted, int rejected, int skipped = 0) const
    {
        return "Information: " + RunFiles::SummaryText(total, accepted, rejected, skipped).toUtf8() + '\n';
    }
    QStringList Log() const { return LogMessages(m_dir->FilePath(RunFiles::LogName())); }
    // A pass of the three sites whose second never answers, once its request is held.
    bool StartHeldAtTheSecondSite(const RunFiles& files = {})
    {
        Response held;
        held.hold = true;
        m_server->SetHandler("/two.php", held);
        Start(files);
        return WaitForOutput(Row("SUBMITTING", 2))
            && QTest::qWaitFor([&] { return m_server->HeldCount("/two.php") > 0; }, 30000);
    }
    QStringList LogTail(int n) const
    {
        const QStringList log = Log();
        return log.mid(log.size() - n);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(HeadlessProcess::Program()).isExecutable(), qPrintable(HeadlessProcess::Program()));
        m_server = std::make_unique<TestHttpServer>();
    }
    void cleanupTestCase() { m_server.reset(); }
    void init()
    {
        m_server->SetPage("/one.php", kAccepted);
        m_server->SetPage("/two.php", kRejected);
        m_server->SetPage("/three.php", kAccepted);
        Response download;
        download.contentType = "application/zip";
        download.body = "PK\x03\x04 not much of an archive";
        m_server->SetHandler("/tide.zip", download);
        m_server->ClearRequests();
        m_dir = std::make_unique<TempDataDir>();
        m_out.clear();
    }
    void cleanup()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
        m_server->ReleaseHeld();
        m_dir.reset();
    }

    void onePassOverThreeSites()
    {
        Start();
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), 0);
        QCOMPARE(m_out,
            Row("SUBMITTING", 1) + Row("DONE", 1) + Row("SUBMITTING", 2) + Row("ERROR", 2) + Row("SUBMITTING", 3)
                + Row("DONE", 3) + Summary(3, 2, 1) + ReportLine());
        QCOMPARE(Log(),
            QStringList({ "Application started", "Servers description database loaded", "Categories database loaded",
                "Submission process started", RunFiles::NoVersionNote(), "SUBMITTING: " + Site(1), "DONE: " + Site(1),
                "SUBMITTING: " + Site(2), "ERROR: " + Site(2), "SUBMITTING: " + Site(3), "DONE: " + Site(3),
                "Submission process finished", "Application closed", "" }));
        QCOMPARE(m_dir->Read(QStringLiteral("categories.dat")), QByteArray("Games\r\n"));
    }

    void refusedPassExitsWithOne_data()
    {
        QTest::addColumn<int>("categoryIndex");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("box");
        QTest::newRow("no categories") << 0 << QStringList()
                                       << "Categories database is empty. Please add at least one category.";
        QTest::newRow("no selected category")
            << 1 << QStringList { "Games" } << "You need to select PAD category in application settings window.";
    }
    void refusedPassExitsWithOne()
    {
        QFETCH(int, categoryIndex);
        QFETCH(QStringList, categories);
        QFETCH(QString, box);
        RunFiles files;
        files.categoryIndex = categoryIndex;
        files.categories = categories;
        Start(files);
        QCOMPARE(Finish(), 1);
        QCOMPARE(m_out, "Information: " + box.toUtf8() + '\n' + Summary(3, 0, 0));
        QVERIFY(m_server->RequestsTo("/one.php").empty());
    }

    void manualModeReadsTheAnswers()
    {
        RunFiles files;
        files.manualMode = true;
        Start(files);
        m_process->write("y\n");
        m_process->closeWriteChannel(); // the second question meets the end of input: No
        QCOMPARE(Finish(), 0);
        QCOMPARE(m_out,
            Row("SUBMITTING", 1) + Row("DONE", 1) + "Confirmation: Next submission?\n" + Row("SUBMITTING", 2)
                + Row("ERROR", 2) + "Confirmation: Next submission?\n" + Summary(3, 1, 1) + ReportLine());
    }

    // Ctrl-C, the end of the session (SIGTERM) and of the terminal (SIGHUP) stop the pass as Stop
    // does; after a signal of the session the exit code is that of a terminated program.
    void interruptStopsThePass_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("Ctrl-C") << SIGINT << 130;
        QTest::newRow("SIGTERM") << SIGTERM << 143;
        QTest::newRow("SIGHUP") << SIGHUP << 143;
    }
    void interruptStopsThePass()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, exitCode);
        QVERIFY(StartHeldAtTheSecondSite());
        Signal(signalNumber);
        QCOMPARE(Finish(), exitCode);
        QVERIFY(m_out.endsWith(Row("SUBMITTING", 2) + Summary(3, 1, 0) + ReportLine()));
        QCOMPARE(LogTail(4),
            QStringList({ "SUBMITTING: " + Site(2), "Submission process stopped", "Application closed", "" }));
    }

    // The question waits on standard input, which stays open here: Ctrl-C must still get through.
    void interruptAnswersTheQuestionNo()
    {
        RunFiles files;
        files.manualMode = true;
        Start(files);
        QVERIFY(WaitForOutput("Confirmation: Next submission?\n"));
        Interrupt();
        QCOMPARE(Finish(), 130);
        QCOMPARE(m_out,
            Row("SUBMITTING", 1) + Row("DONE", 1) + "Confirmation: Next submission?\n" + Summary(3, 1, 0)
                + ReportLine());
        QCOMPARE(LogTail(3), QStringList({ "Submission process stopped", "Application closed", "" }));
    }

    // Ctrl-C the moment a site's SUBMITTING row appears holds for that site, whatever step it is
    // at: the pass ends with one Ctrl-C.
    void interruptAtTheSubmittingRow()
    {
        Response held;
        held.hold = true;
        m_server->SetHandler("/two.php", held);
        Start();
        QVERIFY(WaitForOutput(Row("SUBMITTING", 2)));
        Interrupt();
        QCOMPARE(Finish(), 130);
        QVERIFY(m_out.endsWith(Row("SUBMITTING", 2) + Summary(3, 1, 0) + ReportLine()));
    }

    // The program with its window (on Qt's offscreen platform here): SIGTERM closes it as Exit
    // does, without asking, and the program ends normally.
    void terminationClosesTheWindow()
    {
        RunFiles files;
        files.scriptUrls = QStringList { Site(1) };
        files.Write(*m_dir);
        m_process = std::make_unique<QProcess>();
        m_process->start(HeadlessProcess::Program(), QStringList { "--data-dir", m_dir->Path() });
        QVERIFY2(m_process->waitForStarted(10000), qPrintable(HeadlessProcess::Program()));
        // The handler is in place before the window loads its files.
        QVERIFY(QTest::qWaitFor([&] { return Log().contains(QStringLiteral("Categories database loaded")); }, 30000));
        Signal(SIGTERM);
        QCOMPARE(Finish(), 0);
        QCOMPARE(Log(),
            QStringList({ "Application started", "Servers description database loaded", "Categories database loaded",
                "Servers description database saved", "Categories database saved", "Application closed", "" }));
    }

    // A site that takes longer than the time-out is stopped and fails; the pass goes on.
    void siteTimeOut()
    {
        Response held;
        held.hold = true;
        m_server->SetHandler("/two.php", held);
        Start({}, { "--site-timeout", "2" });
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), 0);
        QCOMPARE(m_out,
            Row("SUBMITTING", 1) + Row("DONE", 1) + Row("SUBMITTING", 2) + "ERROR\t" + Site(2).toUtf8()
                + "\ttimed-out\n" + Row("SUBMITTING", 3) + Row("DONE", 3) + Summary(3, 2, 1) + ReportLine());
        QCOMPARE(LogTail(7).mid(0, 4),
            QStringList(
                { "SUBMITTING: " + Site(2), "ERROR: " + Site(2), "SUBMITTING: " + Site(3), "DONE: " + Site(3) }));
    }

    // --parallel 1 is a pass as without the option: the same rows, byte for byte, and the same log.
    void parallelOneIsThePassWithout()
    {
        QByteArray outputs[2];
        QStringList logs[2];
        for (int i = 0; i < 2; ++i) {
            m_dir = std::make_unique<TempDataDir>();
            m_out.clear();
            Start({}, i == 0 ? QStringList() : QStringList { "--parallel", "1" });
            m_process->closeWriteChannel();
            QCOMPARE(Finish(), 0);
            const QByteArray report = ReportLine();
            QVERIFY2(m_out.endsWith(report), m_out.constData());
            outputs[i] = m_out.chopped(report.size());
            logs[i] = Log();
        }
        QCOMPARE(outputs[1], outputs[0]);
        QCOMPARE(outputs[0],
            Row("SUBMITTING", 1) + Row("DONE", 1) + Row("SUBMITTING", 2) + Row("ERROR", 2) + Row("SUBMITTING", 3)
                + Row("DONE", 3) + Summary(3, 2, 1));
        QCOMPARE(logs[1], logs[0]);
    }

    // --retry-failed goes only to the sites that failed in the last pass; without a pass, or when
    // nothing failed, it is refused.
    void retryFailed()
    {
        Start({}, { "--retry-failed" });
        QCOMPARE(Finish(), 1);
        QCOMPARE(m_out, QByteArray("There is no finished or stopped pass whose failed sites could be tried again.\n"));
        QVERIFY(m_server->Requests().empty());

        Start();
        QCOMPARE(Finish(), 0);
        m_server->ClearRequests();
        m_out.clear();
        m_server->SetPage("/two.php", kAccepted);
        Start({}, { "--retry-failed" });
        QCOMPARE(Finish(), 0);
        QCOMPARE(m_out, Row("SUBMITTING", 2) + Row("DONE", 2) + Summary(1, 1, 0) + ReportLine());
        QVERIFY(m_server->RequestsTo("/one.php").empty());
        QVERIFY(m_server->RequestsTo("/three.php").empty());
        QCOMPARE(m_server->RequestsTo("/two.php").size(), size_t(1));

        m_out.clear();
        Start({}, { "--retry-failed" });
        QCOMPARE(Finish(), 1);
        QCOMPARE(m_out, QByteArray("No site failed in the last pass: there is nothing to try again.\n"));
    }

    // A retry takes the last pass however it ended and sends every site of it that was not
    // accepted, the one it stopped at and the one it never reached included, once each.
    void retryFinishesThePass_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("stopped") << SIGINT << 130;
        QTest::newRow("killed") << SIGKILL << -2;
    }
    void retryFinishesThePass()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, exitCode);
        QVERIFY(StartHeldAtTheSecondSite());
        Signal(signalNumber);
        QCOMPARE(Finish(), exitCode);
        m_server->ReleaseHeld();
        m_server->SetPage("/two.php", kAccepted);
        m_server->ClearRequests();
        m_out.clear();

        Start({}, { "--retry-failed" });
        QCOMPARE(Finish(), 0);
        QCOMPARE(m_out,
            Row("SUBMITTING", 2) + Row("DONE", 2) + Row("SUBMITTING", 3) + Row("DONE", 3) + Summary(2, 2, 0)
                + ReportLine());
        QVERIFY(m_server->RequestsTo("/one.php").empty());
        QCOMPARE(m_server->RequestsTo("/two.php").size(), size_t(1));
        QCOMPARE(m_server->RequestsTo("/three.php").size(), size_t(1));
    }

    // A pass that finished but could not save its files says which on stderr and exits 4: the
    // data folder is on a disk of its own that fills up during the pass (as root), or its folders
    // are made read-only (otherwise). The pass changed no database, so only its report is missing.
    void fullDiskExitsFour()
    {
        const QString folder = m_dir->Path();
        const bool root = ::geteuid() == 0;
        if (root
            && QProcess::execute(QStringLiteral("mount"), { "-t", "tmpfs", "-o", "size=1m", "tmpfs", folder }) != 0)
            QSKIP("as root, and no tmpfs could be mounted here");
        auto unmount = qScopeGuard([&] {
            if (root) {
                m_server->ReleaseHeld();
                if (m_process)
                    m_process->kill(), m_process->waitForFinished(5000);
                QProcess::execute(QStringLiteral("umount"), { folder });
            }
        });
        QVERIFY(StartHeldAtTheSecondSite());
        // Every folder of the data folder, runs/ and the pass's own included.
        QStringList folders { folder };
        for (QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();)
            folders << it.next();
        auto writable = qScopeGuard([&] {
            for (const QString& path : std::as_const(folders))
                ::chmod(QFile::encodeName(path).constData(), 0755);
        });
        if (root) {
            QFile filler(m_dir->FilePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(64 * 1024, 'x');
            while (filler.write(block) == block.size() && filler.flush()) { }
        } else {
            for (const QString& path : std::as_const(folders))
                QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0555), 0);
        }
        m_server->ReleaseHeld();
        QCOMPARE(Finish(), 4);
        const QByteArray err = m_process->readAllStandardError();
        const QByteArray notSaved = "quellix: not saved: the report of the pass in " + folder.toUtf8() + "/runs/";
        QVERIFY2(err.contains(notSaved), err.constData());
        QVERIFY2(m_out.contains("Information: Cannot keep the report of this pass: "), m_out.constData());
        QVERIFY2(m_out.contains(Row("DONE", 3)), m_out.constData());
    }

    // Under --headless a log that cannot be kept is told once on stderr; the pass goes on.
    void logThatCannotBeOpenedIsTold()
    {
        RunFiles files;
        files.scriptUrls = QStringList { Site(1) };
        files.Write(*m_dir);
        const QString log = m_dir->FilePath(QStringLiteral("missing/run.log"));
        m_dir->Write(QStringLiteral("settings.ini"),
            m_dir->Read(QStringLiteral("settings.ini"))
                .replace(m_dir->FilePath(RunFiles::LogName()).toUtf8(), log.toUtf8()));
        Launch({ "--headless" });
        QCOMPARE(Finish(), 0);
        QCOMPARE(m_process->readAllStandardError(),
            "quellix: the log file " + log.toUtf8() + " could not be opened: No such file or directory\n");
        QVERIFY(m_out.contains(Row("DONE", 1)));
    }

    // A PAD that sites would refuse stops a headless pass before any site is contacted, unless
    // --no-pad-check; --check-pad says the same on its own.
    void padCheck_data()
    {
        QTest::addColumn<QString>("pad");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("errors");
        QTest::newRow("not XML, refused") << "<html><body>Not found</body></html>" << QStringList() << 1 << true;
        QTest::newRow("not XML, --no-pad-check")
            << "<html><body>Not found</body></html>" << QStringList { "--no-pad-check" } << 0 << false;
        QTest::newRow("a good PAD") << QString() << QStringList() << 0 << false;
    }
    void padCheck()
    {
        QFETCH(QString, pad);
        QFETCH(QStringList, extra);
        QFETCH(int, exitCode);
        QFETCH(bool, errors);
        const QString padUrl = m_server->Url("/pad.xml");
        if (pad.isEmpty())
            pad = GoodPad(padUrl);
        m_server->SetPage("/pad.xml", pad.toStdString());
        RunFiles files;
        files.checkPad = true;
        files.padUrl = padUrl;
        Start(files, extra);
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), exitCode);
        QVERIFY2(m_out.startsWith("error: ") == errors, m_out.constData());
        QVERIFY2(!m_out.contains("\nerror: ") && m_out.contains("SUBMITTING\t") == (exitCode == 0), m_out.constData());
        QCOMPARE(m_server->RequestsTo("/one.php").empty(), exitCode != 0);

        m_out.clear();
        m_process = std::make_unique<QProcess>();
        m_process->start(HeadlessProcess::Program(), { "--check-pad", padUrl, "--data-dir", m_dir->Path() });
        const bool bad = pad.startsWith(QLatin1String("<html"));
        QCOMPARE(Finish(), bad ? 1 : 0);
        QVERIFY2(m_out.contains(bad ? "PAD check: 1 error" : "PAD check: no errors"), m_out.constData());
    }

    // Commands that only read or print make no file or folder: the data folder stays empty (or
    // missing), and so do the home and XDG folders.
    void readOnlyCommandsCreateNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("dataDir"); // a folder of the test's: "empty", "missing"; empty: none given
        QTest::addColumn<QByteArray>("output");
        const QString pad = QStringLiteral("<pad>");
        QTest::newRow("--check-pad, empty data folder")
            << QStringList { "--check-pad", pad } << "empty" << QByteArray("PAD check: no errors.\n");
        QTest::newRow("--check-pad, missing data folder")
            << QStringList { "--check-pad", pad } << "missing" << QByteArray("PAD check: no errors.\n");
        QTest::newRow("--help") << QStringList { "--help" } << QString() << QByteArray("Usage: quellix");
        QTest::newRow("--version") << QStringList { "--version" } << QString()
                                   << QByteArray("Norvane Quellix " QUELLIX_VERSION "\n");
    }
    void readOnlyCommandsCreateNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, dataDir);
        QFETCH(QByteArray, output);
        const QString padUrl = m_server->Url("/pad.xml");
        m_server->SetPage("/pad.xml", GoodPad(padUrl).toStdString());
        arguments.replaceInStrings(QStringLiteral("<pad>"), padUrl);
        const QString home = m_dir->FilePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const QString data = m_dir->FilePath(dataDir);
        if (dataDir == QLatin1String("empty"))
            QVERIFY(QDir().mkpath(data));
        if (!dataDir.isEmpty())
            arguments << "--data-dir" << data;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
            environment.insert(QString::fromLatin1(name), home);
        environment.remove(QStringLiteral("QUELLIX_DATA_DIR"));
        process.setProcessEnvironment(environment);
        process.start(HeadlessProcess::Program(), arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QByteArray text = process.readAllStandardOutput();
        QVERIFY2(text.startsWith(output), text.constData());
        const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(home).entryList(everything), QStringList());
        if (dataDir == QLatin1String("empty"))
            QCOMPARE(QDir(data).entryList(everything), QStringList());
        QCOMPARE(QFileInfo::exists(m_dir->FilePath(QStringLiteral("missing"))), false);
        QCOMPARE(QDir(m_dir->Path()).entryList(everything),
            dataDir == QLatin1String("empty") ? QStringList({ "empty", "home" }) : QStringList({ "home" }));
    }

    // Without a URL --check-pad checks the PAD that settings.ini names, and leaves the file as it
    // was, byte for byte (a save would rewrite its line ends).
    void checkPadReadsTheSettingsAndWritesNothing()
    {
        const QString padUrl = m_server->Url("/pad.xml");
        m_server->SetPage("/pad.xml", GoodPad(padUrl).toStdString());
        const QByteArray settings = "[Settings]\r\npadURL=" + padUrl.toUtf8() + "\r\n";
        m_dir->Write(QStringLiteral("settings.ini"), settings);
        const QFileInfo before(m_dir->FilePath(QStringLiteral("settings.ini")));
        const QDateTime modified = before.lastModified();
        Launch({ "--check-pad" });
        QCOMPARE(Finish(), 0);
        QCOMPARE(m_out, QByteArray("PAD check: no errors.\n"));
        QCOMPARE(m_server->RequestsTo("/pad.xml").size(), size_t(1));
        QCOMPARE(m_dir->Read(QStringLiteral("settings.ini")), settings);
        QCOMPARE(QFileInfo(m_dir->FilePath(QStringLiteral("settings.ini"))).lastModified(), modified);
        QCOMPARE(QDir(m_dir->Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { "settings.ini" });
    }

    // Hostile PAD files at the size cap are refused with one finding each, quickly and in little
    // memory (bench/make-hostile-pads.py makes the same shapes for measuring).
    void checkPadRefusesHostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("finding");
        const qsizetype cap = 2'000'000;
        const QByteArray root = "<XML_DIZ_INFO>";
        const QByteArray end = "</XML_DIZ_INFO>";
        const QByteArray dtd = "<!DOCTYPE XML_DIZ_INFO [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>" + root + "<a>";
        QTest::newRow("internal entity") << dtd + QByteArray("&e;").repeated((cap - dtd.size() - 19) / 3) + "</a>"
                + end << "1, column 1: it declares a DTD (<!DOCTYPE>), which a PAD file does not have.";
        const qsizetype depth = (cap - root.size() - end.size()) / 7;
        QTest::newRow("nested elements") << root + QByteArray("<a>").repeated(depth)
                + QByteArray("</a>").repeated(depth)
                + end << "1, column 314: its elements are nested more than 100 deep.";
        const QByteArray value = QByteArray(cap - 40, 'x');
        QTest::newRow("huge attribute") << "<XML_DIZ_INFO a=\"" + value + "\">" + end
                                        << "1, column 1: a tag is longer than 65536 characters.";
        QByteArray tag = "<XML_DIZ_INFO";
        for (int i = 0; tag.size() < cap - 40; ++i)
            tag += " a" + QByteArray::number(i, 16) + "=\"\"";
        QTest::newRow("tag of many attributes")
            << tag + ">" + end << "1, column 1: a tag has more than 256 attributes.";
    }
    void checkPadRefusesHostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, finding);
        QVERIFY(bytes.size() <= 2'000'000 && bytes.size() > 1'999'000);
        m_dir->Write(QStringLiteral("hostile.xml"), bytes);
        m_process = std::make_unique<QProcess>();
        m_process->start(HeadlessProcess::Program(),
            { "--check-pad", m_dir->FilePath(QStringLiteral("hostile.xml")), "--data-dir", m_dir->Path() });
        QCOMPARE(Finish(), 1);
        QCOMPARE(QString::fromUtf8(m_out),
            "error: The PAD file is not read at line " + finding + " [xml:refused]\nPAD check: 1 error.\n");
    }

    // Over https the PAD's server must be trusted: a certificate nobody signed is a fetch failure.
    void checkPadOverHttpsWithAnUntrustedCertificate()
    {
        TestHttpServer tls(TestHttpServer::Https);
        QVERIFY(tls.Port() > 0);
        tls.SetPage("/pad.xml", GoodPad(tls.Url("/pad.xml")).toStdString());
        m_process = std::make_unique<QProcess>();
        m_process->start(
            HeadlessProcess::Program(), { "--check-pad", tls.Url("/pad.xml"), "--data-dir", m_dir->Path() });
        QCOMPARE(Finish(), 1);
        QVERIFY2(m_out.startsWith("error: The PAD cannot be fetched: "), m_out.constData());
        QVERIFY(tls.Requests().empty());
    }

    // A server's reason phrase and a PAD's values reach the terminal with their control
    // characters escaped: they can neither retitle nor recolour it.
    void checkPadEscapesWhatItQuotes_data()
    {
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("pad");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("reason phrase") << QByteArray("Not Found \x1b]0;OWNED\x07 \x1b[31m") << QByteArray()
                                       << QByteArray(
                                              "error: The PAD cannot be fetched: the server answered 404 Not Found "
                                              "\\x1B]0;OWNED\\x07 \\x1B[31m. [fetch]\nPAD check: 1 error.\n");
        QTest::newRow("PAD value")
            << QByteArray()
            << QByteArray("me\x7f\xc2\x9b"
                          "31m\xc2\x9d(at)me.example")
            << QByteArray(
                   "warning: Company_Info/Contact_Info/Author_Email: Author_Email "
                   "\"me\\x7F\\x9B31m\\x9D(at)me.example\" "
                   "does not look like an e-mail address. [email:Author_Email]\nPAD check: no errors, 1 warning.\n");
    }
    void checkPadEscapesWhatItQuotes()
    {
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, pad);
        QFETCH(QByteArray, output);
        const QString padUrl = m_server->Url("/pad.xml");
        Response response;
        response.status = pad.isEmpty() ? 404 : 200;
        response.reason = reason.toStdString();
        response.body
            = GoodPad(padUrl).toUtf8().replace("me@me.example</Author_Email>", pad + "</Author_Email>").toStdString();
        m_server->SetHandler("/pad.xml", response);
        Launch({ "--check-pad", padUrl });
        QCOMPARE(Finish(), pad.isEmpty() ? 1 : 0);
        QCOMPARE(m_out, output);
    }

    // Addresses merged from a server list may hold C1 control characters (an escape can't be in an
    // address): the rows and the log show them escaped.
    void mergedAddressIsEscaped()
    {
        const QString hostile = m_server->Url("/m") + QChar(0x9B) + QStringLiteral("31m") + QChar(0x85) + ".php";
        const QString shown = m_server->Url("/m\\x9B31m\\x85.php");
        RunFiles files;
        files.scriptUrls = QStringList { Site(1) };
        files.Write(*m_dir);
        m_dir->Write(QStringLiteral("list.txt"), ServerLines({ hostile + "|GET|padurl|padcat|email|successfully" }));
        Launch({ "--update-servers", m_dir->FilePath(QStringLiteral("list.txt")) });
        QCOMPARE(Finish(), 0);
        QCOMPARE(m_out, QByteArray("Servers database updated: 1 added, 0 replaced, 1 kept.\n"));

        m_out.clear();
        Launch({ "--headless" });
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), 0);
        QCOMPARE(m_out,
            Row("SUBMITTING", 1) + Row("DONE", 1) + "SUBMITTING\t" + shown.toUtf8() + "\nERROR\t" + shown.toUtf8()
                + "\thttp-error\t404\n" + Summary(2, 1, 1) + ReportLine());
        QCOMPARE(Log().mid(7, 2), QStringList({ "SUBMITTING: " + shown, "ERROR: " + shown }));
        QVERIFY(!m_dir->Read(RunFiles::LogName()).contains('\x85'));
    }

    // With an empty sought text, which any page holds, only a page that came counts as accepted:
    // an error page, a site nobody answers at and one the browser will not contact (port 9) do not.
    void failureIsNeverAccepted()
    {
        m_server->SetHandler("/error.php", { 500, "text/html", "<h1>Internal Server Error</h1>", {} });
        const QStringList sites { m_server->Url("/error.php"), TestHttpServer::RefusedUrl("/dead.php"),
            QStringLiteral("http://127.0.0.1:9/blocked.php"), Site(2) };
        RunFiles files;
        files.scriptUrls = sites;
        files.Write(*m_dir);
        QStringList entries;
        for (const QString& site : sites)
            entries << site + QStringLiteral("|GET|padurl|padcat|email|");
        m_dir->Write(QStringLiteral("servers.dat"), ServerLines(entries));
        Launch({ "--headless" });
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), 0);
        QVERIFY2(m_out.contains(Summary(4, 1, 3)), m_out.constData());
        const QMap<QString, QString> outcomes = Outcomes();
        QCOMPARE(outcomes.value(sites[0]), QStringLiteral("http-error"));
        QCOMPARE(outcomes.value(sites[1]), QStringLiteral("no-answer"));
        QCOMPARE(outcomes.value(sites[2]), QStringLiteral("no-answer"));
        QCOMPARE(outcomes.value(sites[3]), QStringLiteral("accepted"));
        QVERIFY(m_server->RequestsTo("/blocked.php").empty());
    }

    void secondInterruptEndsAtOnce()
    {
        // The first Ctrl-C stops the pass at once now, even in the delay; a second one right behind
        // it still ends the program without waiting for anything, saving as always.
        QVERIFY(StartHeldAtTheSecondSite());
        Interrupt();
        Interrupt();
        QCOMPARE(Finish(10000), 130);
        QVERIFY(m_out.startsWith(Row("SUBMITTING", 1) + Row("DONE", 1) + Row("SUBMITTING", 2)));
        QVERIFY(!m_out.contains("\t" + Site(2).toUtf8() + "\t"));
        QCOMPARE(LogTail(2), QStringList({ "Application closed", "" }));
        QCOMPARE(m_dir->Read(QStringLiteral("categories.dat")), QByteArray("Games\r\n"));
    }

    // As root the browser starts only when the user turned its sandbox off: with --no-sandbox or Qt
    // WebEngine's own switches. Commands that start no browser run as before.
    void sandboxAsRoot_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("refused");
        const QStringList pass { "--headless" };
        QTest::newRow("pass") << pass << QStringList() << QStringList() << true;
        QTest::newRow("window") << QStringList() << QStringList() << QStringList() << true;
        QTest::newRow("pass, --no-sandbox") << pass << QStringList { "--no-sandbox" } << QStringList() << false;
        QTest::newRow("pass, QTWEBENGINE_DISABLE_SANDBOX")
            << pass << QStringList() << QStringList { "QTWEBENGINE_DISABLE_SANDBOX=1" } << false;
        QTest::newRow("pass, --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS")
            << pass << QStringList()
            << QStringList { "QTWEBENGINE_CHROMIUM_FLAGS=--disable-dev-shm-usage --no-sandbox" } << false;
        QTest::newRow("--check-pad") << QStringList { "--check-pad" } << QStringList() << QStringList() << false;
    }
    void sandboxAsRoot()
    {
        if (::geteuid() != 0)
            QSKIP("only as root");
        QFETCH(QStringList, command);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, environment);
        QFETCH(bool, refused);
        RunFiles files;
        files.padUrl = m_server->Url("/pad.xml");
        m_server->SetPage("/pad.xml", GoodPad(files.padUrl).toStdString());
        // The tests' environment turns the sandbox off; each row says how it is turned off, if at all.
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        Start(files, extra, environment, command);
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), refused ? 2 : 0);
        const QByteArray errors = m_process->readAllStandardError();
        if (refused) {
            QCOMPARE(errors, QByteArray(kRootRefusal));
            QCOMPARE(m_out, QByteArray());
            QVERIFY(m_server->Requests().empty());
            QVERIFY(!QFile::exists(m_dir->FilePath(RunFiles::LogName())));
        } else if (command.contains("--check-pad")) {
            QCOMPARE(m_out, QByteArray("PAD check: no errors.\n"));
        } else {
            QCOMPARE(m_out,
                Row("SUBMITTING", 1) + Row("DONE", 1) + Row("SUBMITTING", 2) + Row("ERROR", 2) + Row("SUBMITTING", 3)
                    + Row("DONE", 3) + Summary(3, 2, 1) + ReportLine());
        }
    }

    // A pass's stderr holds none of the engine's notices, nor the lines Chromium's own log writes
    // for a site whose certificate fails; with QT_LOGGING_RULES set the user sees them all.
    void quietStderr_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("quiet") << QStringList() << true;
        QTest::newRow("QT_LOGGING_RULES") << QStringList { "QT_LOGGING_RULES=qt.webenginecontext.debug=true" } << false;
    }
    void quietStderr()
    {
        QFETCH(QStringList, environment);
        QFETCH(bool, quiet);
        TestHttpServer tls(TestHttpServer::Https);
        QVERIFY(tls.Port() > 0);
        tls.SetPage("/four.php", kAccepted);
        // A page whose renderer runs out of its JavaScript heap: the engine's report of it stays
        // off stderr too.
        m_server->SetPage("/allocate.php",
            "<html><body><script>const keep = []; for (;;) keep.push(new Array(1000000).fill(Math.random()));"
            "</script></body></html>");
        RunFiles files;
        files.scriptUrls = QStringList { Site(1), tls.Url("/four.php"), m_server->Url("/allocate.php") };
        Start(files, {}, environment);
        m_process->closeWriteChannel();
        QCOMPARE(Finish(60000), 0);
        QVERIFY2(m_out.contains(
                     "ERROR\t" + tls.Url("/four.php").toUtf8() + "\tno-answer\tnet::ERR_CERT_AUTHORITY_INVALID\n"),
            m_out.constData());
        QVERIFY2(m_out.contains("ERROR\t" + m_server->Url("/allocate.php").toUtf8() + "\tno-page"), m_out.constData());
        const QByteArray errors = m_process->readAllStandardError();
        // The last: a line of Chromium's own log, such as "[...:ERROR:ssl_client_socket_impl.cc(999)] handshake
        // failed".
        for (const char* notice : { "qt.webenginecontext", "GL Type", "No suitable graphics backend found",
                 "Sandboxing disabled by user.", ":ERROR:" }) {
            QVERIFY2(errors.contains(notice) != quiet, errors.constData());
        }
        if (quiet)
            QCOMPARE(errors, QByteArray());
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("help") << QStringList { "--help" } << false << 0 << QByteArray("Usage: quellix");
        QTest::newRow("version") << QStringList { "--version" } << false << 0
                                 << QByteArray("Norvane Quellix " QUELLIX_VERSION "\n");
        QTest::newRow("unknown option") << QStringList { "--headless", "--fast" } << true << 2
                                        << QByteArray("quellix: unknown argument: --fast\n");
        QTest::newRow("data dir without folder") << QStringList { "--headless", "--data-dir" } << true << 2
                                                 << QByteArray("quellix: --data-dir needs a folder\n");
        QTest::newRow("parallel out of range") << QStringList { "--headless", "--parallel",
            "9" } << true << 2 << QByteArray("quellix: --parallel needs a number of sites from 1 to 8\n");
        QTest::newRow("no display") << QStringList {} << false << 2 << QByteArray("quellix: no display found");
        QTest::newRow("min-accepted not a number") << QStringList { "--headless", "--min-accepted", "-1" } << true << 2
                                                   << QByteArray("quellix: --min-accepted needs a number of sites\n");
        QTest::newRow("email without a pass") << QStringList { "--email", "me@me.example" } << true << 2
                                              << QByteArray("quellix: --email works only with --headless\n");
        QTest::newRow("json without a command") << QStringList { "--json" } << true << 2
                                                << QByteArray("quellix: --json works only with --headless, "
                                                              "--check-pad, --update-servers or --site-health\n");
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!display) {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        }
        environment.insert(QStringLiteral("QUELLIX_DATA_DIR"), m_dir->Path());
        process.setProcessEnvironment(environment);
        process.start(HeadlessProcess::Program(), arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QByteArray text = exitCode == 0 ? process.readAllStandardOutput() : process.readAllStandardError();
        QVERIFY2(text.startsWith(output), text.constData());
        QVERIFY(!QFile::exists(m_dir->FilePath(QStringLiteral("settings.ini"))));
    }

    // A pass of one site at a time waits a minute between two sites: Ctrl-C and SIGTERM end that
    // wait at once, with the summary, and nothing more is sent.
    void signalEndsTheDelay_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("Ctrl-C") << SIGINT << 130;
        QTest::newRow("SIGTERM") << SIGTERM << 143;
    }
    void signalEndsTheDelay()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, exitCode);
        RunFiles files;
        files.delay = 60;
        Start(files);
        QVERIFY(WaitForOutput(Row("DONE", 1)));
        Signal(signalNumber);
        // Well within the minute the delay would have taken.
        QCOMPARE(Finish(20000), exitCode);
        QVERIFY(m_out.endsWith(Row("DONE", 1) + Summary(3, 1, 0) + ReportLine()));
        QCOMPARE(m_server->RequestsTo("/two.php").size(), size_t(0));
    }

    // A usage error says what is wrong and where help is, in two lines on standard error.
    void usageErrorIsShort_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("repeated") << QStringList { "--headless", "--parallel", "2", "--parallel", "3" }
                                  << QByteArray("--parallel is given more than once");
        QTest::newRow("spaces") << QStringList { "--headless", "--parallel", " 2" }
                                << QByteArray("--parallel needs a number of sites from 1 to 8");
        QTest::newRow("a file for a folder") << QStringList { "--headless", "--data-dir", "/dev/null" }
                                             << QByteArray("--data-dir needs a folder: \"/dev/null\" is a file");
        QTest::newRow("unknown") << QStringList { "--fast" } << QByteArray("unknown argument: --fast");
    }
    void usageErrorIsShort()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, reason);
        QProcess process;
        process.start(HeadlessProcess::Program(), arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(process.readAllStandardError(), "quellix: " + reason + "\nTry 'quellix --help'.\n");
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    // A PAD path that names a pipe is refused at once, by --check-pad and before a pass.
    void padPathThatIsAPipe_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("--check-pad") << QStringList { "--check-pad" };
        QTest::newRow("headless pass") << QStringList { "--headless" };
    }
    void padPathThatIsAPipe()
    {
        QFETCH(QStringList, command);
        const QString pipe = m_dir->FilePath(QStringLiteral("pad.xml"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        RunFiles files;
        files.padUrl = pipe;
        files.checkPad = true;
        Start(files, {}, {}, command);
        QCOMPARE(Finish(20000), 1);
        QVERIFY2(m_out.contains("is not a regular file (a pipe, a device or a socket)"), m_out.constData());
        QVERIFY(m_server->RequestsTo("/one.php").empty());
    }

    // Ctrl-C and SIGTERM before the first site, while the PAD file is being fetched, end the
    // program at once with their exit codes; no site is contacted.
    void signalDuringThePadCheck_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("Ctrl-C") << SIGINT << 130;
        QTest::newRow("SIGTERM") << SIGTERM << 143;
    }
    void signalDuringThePadCheck()
    {
        QFETCH(int, signalNumber);
        QFETCH(int, exitCode);
        Response held;
        held.hold = true;
        m_server->SetHandler("/pad.xml", held);
        RunFiles files;
        files.checkPad = true;
        files.padUrl = m_server->Url("/pad.xml");
        Start(files);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->HeldCount("/pad.xml") > 0, 30000);
        Signal(signalNumber);
        QCOMPARE(Finish(10000), exitCode);
        QVERIFY(m_server->RequestsTo("/one.php").empty());
        QCOMPARE(LogTail(2), QStringList({ "Application closed", "" }));
    }

    // A pass killed outright leaves a whole history that holds every site whose end was shown; the
    // next pass adds to it.
    void historyKeepsEveryShownSite()
    {
        QVERIFY(StartHeldAtTheSecondSite());
        Signal(SIGKILL);
        QCOMPARE(Finish(), -2);
        QVERIFY(m_out.contains(Row("DONE", 1)));
        // --site-health reads it as the kill left it, journal and all, and changes none of it.
        const QStringList left = QDir(m_dir->Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        const QByteArray main = m_dir->Read(QStringLiteral("history.sqlite"));
        const QByteArray wal = m_dir->Read(QStringLiteral("history.sqlite-wal"));
        QProcess health;
        health.start(HeadlessProcess::Program(), { "--site-health", "--data-dir", m_dir->Path() });
        QVERIFY(health.waitForFinished(30000));
        QCOMPARE(health.exitCode(), 0);
        QVERIFY(health.readAllStandardOutput().startsWith(Site(1).toUtf8() + "\taccepted on "));
        QCOMPARE(m_dir->Read(QStringLiteral("history.sqlite")), main);
        QVERIFY(!wal.isEmpty());
        QCOMPARE(m_dir->Read(QStringLiteral("history.sqlite-wal")), wal);
        QCOMPARE(QDir(m_dir->Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' '), left.join(u' '));
        const QString file = m_dir->FilePath(QStringLiteral("history.sqlite"));
        auto ask = [&](const QString& sql) {
            QString answer;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ask"));
                db.setDatabaseName(file);
                QSqlQuery query(db);
                if (db.open() && query.exec(sql) && query.next())
                    answer = query.value(0).toString();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("ask"));
            return answer;
        };
        QCOMPARE(ask(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(ask(QStringLiteral("SELECT group_concat(script_url || ' ' || outcome) FROM sites")),
            Site(1) + QStringLiteral(" accepted"));
        QCOMPARE(ask(QStringLiteral("SELECT count(*) FROM passes WHERE ended IS NULL")), QStringLiteral("1"));

        m_server->ReleaseHeld();
        m_server->SetPage("/two.php", kRejected);
        m_out.clear();
        Start();
        QCOMPARE(Finish(), 0);
        QCOMPARE(ask(QStringLiteral("SELECT count(*) FROM sites")), QStringLiteral("4"));
        QCOMPARE(
            ask(QStringLiteral("SELECT outcome FROM passes ORDER BY id DESC LIMIT 1")), QStringLiteral("finished"));
    }

    // A site that accepted this PAD URL and version gets nothing more: its turn comes as a SKIPPED
    // row; --resend sends to it anyway, a new version goes to every site, a retry leaves it out,
    // and a site set aside gets no request at all.
    void noDuplicateSubmission()
    {
        const QString padUrl = m_server->Url("/pad.xml");
        m_server->SetPage("/pad.xml", GoodPad(padUrl).toStdString());
        RunFiles files;
        files.checkPad = true;
        files.padUrl = padUrl;
        const auto requests = [this] {
            return QList<std::size_t> { m_server->RequestsTo("/one.php").size(),
                m_server->RequestsTo("/two.php").size(), m_server->RequestsTo("/three.php").size() };
        };
        const auto pass = [&](const QStringList& extra = {}) {
            m_out.clear();
            Start(files, extra);
            m_process->closeWriteChannel();
            return Finish();
        };
        QCOMPARE(pass(), 0);
        QCOMPARE(requests(), QList<std::size_t>({ 1, 1, 1 }));

        // The two sites skipped count as accepted.
        QCOMPARE(pass({ "--min-accepted", "2" }), 0);
        QCOMPARE(requests(), QList<std::size_t>({ 1, 2, 1 }));
        const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toUtf8();
        const auto skipped
            = [&](int site) { return "SKIPPED\t" + Site(site).toUtf8() + "\talready accepted 2.1 on " + today + "\n"; };
        // After the PAD check's warning (the category differs from the PAD's).
        QVERIFY2(m_out.startsWith("warning: "), m_out.constData());
        QCOMPARE(m_out.mid(m_out.indexOf('\n') + 1),
            skipped(1) + Row("SUBMITTING", 2) + Row("ERROR", 2) + skipped(3) + Summary(3, 0, 1, 2) + ReportLine());
        QVERIFY(Log().contains("SKIPPED: " + Site(1) + " (already accepted 2.1 on " + today + ")"));
        QFile reportFile(QString::fromUtf8(ReportLine().mid(8, ReportLine().indexOf('\n') - 8)));
        QVERIFY(reportFile.open(QIODevice::ReadOnly));
        const QByteArray report = reportFile.readAll();
        QVERIFY2(report.contains("<h2>Since the last pass</h2>\n<h3>Skipped (2)</h3>"), report.constData());
        QVERIFY(m_dir
                    ->Read(QStringLiteral("runs/")
                        + QDir(m_dir->FilePath("runs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).last()
                        + QStringLiteral("/report.csv"))
                    .contains(",skipped,"));

        QCOMPARE(pass({ "--retry-failed", "--no-pad-check" }), 0);
        QCOMPARE(requests(), QList<std::size_t>({ 1, 3, 1 }));

        QCOMPARE(pass({ "--resend" }), 0);
        QCOMPARE(requests(), QList<std::size_t>({ 2, 4, 2 }));

        m_server->SetPage(
            "/pad.xml", GoodPad(padUrl).replace("<Program_Version>2.1<", "<Program_Version>2.2<").toStdString());
        QCOMPARE(pass(), 0);
        QCOMPARE(requests(), QList<std::size_t>({ 3, 5, 3 }));

        // Set aside (as the Servers dialog of another copy does): no request, no row.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("aside"));
            db.setDatabaseName(m_dir->FilePath(QStringLiteral("history.sqlite")));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("INSERT INTO set_aside(script_url, since) VALUES('" + Site(2) + "', '')"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("aside"));
        QCOMPARE(pass({ "--resend" }), 0);
        QCOMPARE(requests(), QList<std::size_t>({ 4, 5, 4 }));
        QVERIFY2(!m_out.contains(Site(2).toUtf8()), m_out.constData());
        QProcess health;
        health.start(HeadlessProcess::Program(), { "--site-health", "--data-dir", m_dir->Path() });
        QVERIFY(health.waitForFinished(30000));
        const QByteArray printed = health.readAllStandardOutput();
        QVERIFY2(printed.contains(Site(2).toUtf8() + "\tanswers, never accepted (set aside)\trejected on "),
            printed.constData());
    }

    // The PAD check opens the PAD's links (here on the test's server): a download that is gone
    // refuses the pass; a page in its place is a warning, which lets the pass go on, and an error
    // with --strict; --offline asks for no link at all.
    void padLinks_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("finding");
        QTest::newRow("a file") << 200 << "application/zip" << QStringList() << 0 << QByteArray();
        QTest::newRow("gone") << 404 << "text/html" << QStringList() << 1 << QByteArray("error: [link:download-gone]");
        QTest::newRow("a page") << 200 << "text/html" << QStringList() << 0
                                << QByteArray("warning: [link:download-is-page]");
        QTest::newRow("a page, strict") << 200 << "text/html" << QStringList { "--strict" } << 1
                                        << QByteArray("error: [link:download-is-page]");
        QTest::newRow("offline") << 404 << "text/html" << QStringList { "--offline" } << 0 << QByteArray();
    }
    void padLinks()
    {
        QFETCH(int, status);
        QFETCH(QString, type);
        QFETCH(QStringList, extra);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, finding);
        const QString padUrl = m_server->Url("/pad.xml");
        m_server->SetPage("/pad.xml", GoodPad(padUrl).toStdString());
        Response download;
        download.status = status;
        download.contentType = type.toStdString();
        download.body = "PK\x03\x04 not much of an archive";
        m_server->SetHandler("/tide.zip", download);
        m_server->ClearRequests();
        RunFiles files;
        files.checkPad = true;
        files.openPadLinks = true;
        files.padUrl = padUrl;
        Start(files, extra);
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), exitCode);
        QCOMPARE(m_out.contains("SUBMITTING\t"), exitCode == 0);
        // The line of the link's finding: its severity first, its rule id last.
        QByteArray line;
        for (const QByteArray& printed : m_out.split('\n')) {
            if (printed.contains("[link:"))
                line = printed;
        }
        if (finding.isEmpty()) {
            QVERIFY2(line.isEmpty(), m_out.constData());
        } else {
            const QByteArray severity = finding.left(finding.indexOf(' ') + 1);
            const QByteArray rule = finding.mid(finding.indexOf(' ') + 1);
            QVERIFY2(line.startsWith(severity + "Web_Info/Download_URLs/Primary_Download_URL: ") && line.endsWith(rule),
                m_out.constData());
        }
        QCOMPARE(m_server->RequestsTo("/tide.zip").empty(), extra.contains("--offline"));
    }

    // A pipeline drives a pass with options or environment variables alone: from a data folder that
    // holds only its servers, the requests are byte for byte those of a pass set up in settings.ini
    // and categories.dat, and no settings, categories or servers file is written. An option wins
    // over the environment, which wins over the settings.
    void drivenByOptionsAndEnvironment_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::newRow("options") << QStringList { "--pad-url", "http://me.example/pad 1.xml", "--email",
            "me+1@me.example", "--category", "Games & Fun: Arcade" }
                                 << QStringList();
        QTest::newRow("environment") << QStringList()
                                     << QStringList { "QUELLIX_PAD_URL=http://me.example/pad 1.xml",
                                            "QUELLIX_EMAIL=me+1@me.example", "QUELLIX_CATEGORY=Games & Fun: Arcade" };
        QTest::newRow("options over the environment")
            << QStringList { "--pad-url", "http://me.example/pad 1.xml", "--email", "me+1@me.example", "--category",
                   "Games & Fun: Arcade" }
            << QStringList { "QUELLIX_PAD_URL=http://other.example/x.xml", "QUELLIX_EMAIL=other@other.example",
                   "QUELLIX_CATEGORY=Other" };
    }
    void drivenByOptionsAndEnvironment()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        const QByteArray servers = ServerLines(
            { Site(1) + "|GET|padurl|padcat|email|successfully", Site(3) + "|POST|pad|cat|mail|successfully" });
        const auto requests = [this] {
            QList<QByteArray> sent;
            for (const char* path : { "/one.php", "/three.php" }) {
                for (const TestHttpServer::Request& request : m_server->RequestsTo(path))
                    sent << request.method + ' ' + request.target + ' ' + request.body;
            }
            m_server->ClearRequests();
            return sent;
        };

        // The same pass set up in the files.
        m_dir->Write(QStringLiteral("servers.dat"), servers);
        m_dir->Write(QStringLiteral("categories.dat"), "Other\r\nGames & Fun: Arcade\r\n");
        m_dir->Write(QStringLiteral("settings.ini"),
            "[Settings]\r\npadURL=http://me.example/pad 1.xml\r\nemail=me+1@me.example\r\ncategoryIndex=1\r\n"
            "delay=1\r\ncheckPad=0\r\n");
        Launch({ "--headless" });
        QCOMPARE(Finish(), 0);
        const QList<QByteArray> expected = requests();
        QCOMPARE(expected.size(), 2);

        m_dir = std::make_unique<TempDataDir>();
        m_dir->Write(QStringLiteral("servers.dat"), servers);
        m_out.clear();
        Launch(QStringList { "--headless", "--no-pad-check" } + arguments, environment);
        QCOMPARE(Finish(), 0);
        QCOMPARE(requests(), expected);
        QVERIFY2(m_out.contains(Summary(2, 2, 0)), m_out.constData());
        const QStringList files = QDir(m_dir->Path()).entryList(QDir::Files);
        QVERIFY2(!files.contains("settings.ini") && !files.contains("categories.dat"), qPrintable(files.join(' ')));
        QCOMPARE(m_dir->Read(QStringLiteral("servers.dat")), servers);
    }

    // --min-accepted: a finished pass with fewer sites accepted exits 3; a refused one still 1.
    void minAccepted_data()
    {
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<int>("categoryIndex");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("enough") << "2" << 0 << 0;
        QTest::newRow("too few") << "3" << 0 << 3;
        QTest::newRow("refused goes first") << "3" << -1 << 1;
    }
    void minAccepted()
    {
        QFETCH(QString, minimum);
        QFETCH(int, categoryIndex);
        QFETCH(int, exitCode);
        RunFiles files;
        files.categoryIndex = categoryIndex;
        Start(files, { "--min-accepted", minimum });
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), exitCode);
    }

    // For a pipeline: --junit writes a JUnit XML file that CI systems read (checked against their
    // schema), and GITHUB_STEP_SUMMARY gets the totals, the failed sites and the report's path.
    void pipelineFiles()
    {
        const QString schema = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../shared/reference/junit-10.xsd");
        const QString junit = m_dir->FilePath(QStringLiteral("junit.xml"));
        const QString summary = m_dir->FilePath(QStringLiteral("summary.md"));
        m_dir->Write(QStringLiteral("summary.md"), "earlier step\n");
        Start({}, { "--junit", junit }, { "GITHUB_STEP_SUMMARY=" + summary });
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), 0);
        const QByteArray xml = m_dir->Read(QStringLiteral("junit.xml"));
        QVERIFY2(xml.contains("tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"0\""), xml.constData());
        QVERIFY2(xml.contains("<testcase classname=\"127.0.0.1\" name=\"" + Site(2).toUtf8() + "\" time=\""),
            xml.constData());
        QVERIFY2(xml.contains("<failure type=\"rejected\" message=\"rejected\""), xml.constData());
        const auto valid = [&] {
            if (!QFileInfo::exists(schema))
                return QByteArray("no JUnit schema at " + schema.toUtf8());
            QProcess lint;
            lint.start(QStringLiteral("xmllint"), { "--noout", "--schema", schema, junit });
            return lint.waitForFinished(30000) && lint.exitCode() == 0 ? QByteArray() : lint.readAllStandardError();
        };
        QVERIFY2(valid().isEmpty(), valid().constData());

        const QByteArray markdown = m_dir->Read(QStringLiteral("summary.md"));
        const QByteArray report = ReportLine().mid(8, ReportLine().indexOf('\n') - 8);
        QCOMPARE(markdown,
            "earlier step\n### Quellix pass\n\n3 sites: 2 accepted, 1 failed, 0 skipped.\n\n| Site | Outcome | Detail "
            "|\n|---|---|---|\n| "
                + Site(2).toUtf8() + " | rejected |  |\n\nReport: `" + report + "`\n\n");

        // A pass refused before any site: one test case in error, and the reason in the summary.
        RunFiles refused;
        refused.categoryIndex = -1;
        m_dir->Write(QStringLiteral("summary.md"), "");
        Start(refused, { "--junit", junit }, { "GITHUB_STEP_SUMMARY=" + summary });
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), 1);
        const QByteArray refusal = "You need to select PAD category in application settings window.";
        QVERIFY2(
            m_dir->Read(QStringLiteral("junit.xml")).contains("tests=\"1\" failures=\"0\" errors=\"1\" skipped=\"0\""),
            m_dir->Read(QStringLiteral("junit.xml")).constData());
        QVERIFY(
            m_dir->Read(QStringLiteral("junit.xml")).contains("<error type=\"refused\" message=\"" + refusal + "\"/>"));
        QVERIFY2(valid().isEmpty(), valid().constData());
        QCOMPARE(m_dir->Read(QStringLiteral("summary.md")), "### Quellix pass\n\nRefused: " + refusal + "\n\n");
    }

    // --json: standard output is JSON Lines that the events' schema accepts; each site ends once (a
    // site passed over by site-skipped), pass-ended comes last with the totals and the report, and
    // the rows for people go to standard error. A pass refused before it starts ends the same way.
    void jsonEvents()
    {
        const QString padUrl = m_server->Url("/pad.xml");
        m_server->SetPage("/pad.xml", GoodPad(padUrl).toStdString());
        RunFiles files;
        files.checkPad = true;
        files.padUrl = padUrl;
        Start(files);
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), 0);

        m_out.clear();
        Start(files, { "--json" });
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), 0);
        const QList<QJsonObject> events = JsonEvents(m_out);
        QCOMPARE(EventNames(events),
            QStringList({ "pad-finding", "pass-started", "site-skipped", "site-started", "site-ended", "site-skipped",
                "message", "pass-ended" }));
        QCOMPARE(events[0].value("severity").toString(), "warning");
        QCOMPARE(events[1].value("sites").toInt(), 3);
        QCOMPARE(events[2].value("scriptUrl").toString(), Site(1));
        QCOMPARE(events[4].value("scriptUrl").toString(), Site(2));
        QCOMPARE(events[4].value("outcome").toString(), "rejected");
        QCOMPARE(events[4].value("counts").toObject(),
            QJsonObject({ { "done", 2 }, { "accepted", 0 }, { "failed", 1 }, { "skipped", 1 } }));
        const QJsonObject end = events.last();
        QCOMPARE(end.value("outcome").toString(), "finished");
        QCOMPARE(end.value("exitCode").toInt(), 0);
        QCOMPARE(end.value("totals").toObject(),
            QJsonObject({ { "sites", 3 }, { "done", 3 }, { "accepted", 0 }, { "failed", 1 }, { "skipped", 2 },
                { "stopped", 0 } }));
        QVERIFY(QFileInfo(end.value("report").toString()).isFile());
        QCOMPARE(end.value("history").toString(), m_dir->FilePath(QStringLiteral("history.html")));
        const QByteArray err = m_process->readAllStandardError();
        QVERIFY2(err.contains(Row("ERROR", 2)) && err.contains("SKIPPED\t" + Site(3).toUtf8()), err.constData());

        // Refused: no category.
        files.categoryIndex = -1;
        files.checkPad = false;
        m_out.clear();
        Start(files, { "--json" });
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), 1);
        const QList<QJsonObject> refused = JsonEvents(m_out);
        QVERIFY2(EventNames(refused).join(u' ') == "pass-started message message pass-ended", m_out.constData());
        QCOMPARE(refused.last().value("outcome").toString(), "refused");
        QCOMPARE(refused.last().value("reason").toString(), refused[1].value("text").toString());
        QCOMPARE(refused.last().value("exitCode").toInt(), 1);
    }

    // --json, cut short by a second Ctrl-C while a site is in progress: that site still ends (as
    // stopped), and pass-ended comes last with the exit status.
    void jsonCutShort()
    {
        Response held;
        held.hold = true;
        m_server->SetHandler("/two.php", held);
        Start({}, { "--json" });
        QVERIFY(WaitForOutput("\"event\":\"site-started\",\"position\":2,"));
        QVERIFY(QTest::qWaitFor([&] { return m_server->HeldCount("/two.php") > 0; }, 30000));
        Interrupt();
        Interrupt();
        QCOMPARE(Finish(10000), 130);
        const QList<QJsonObject> events = JsonEvents(m_out);
        QStringList started;
        QStringList ended;
        for (const QJsonObject& event : events) {
            const QString position = QString::number(event.value("position").toInt());
            if (event.value("event") == "site-started")
                started << position;
            else if (event.value("event") == "site-ended")
                ended << position;
        }
        QCOMPARE(ended, started);
        QCOMPARE(started, QStringList({ "1", "2" }));
        QCOMPARE(events.last().value("event").toString(), "pass-ended");
        QCOMPARE(events.last().value("outcome").toString(), "stopped");
        QCOMPARE(events.last().value("exitCode").toInt(), 130);
    }

    // --json of the other commands: --check-pad gives its findings and a verdict, --site-health one
    // object per site, --update-servers one object whether or not the list was taken.
    void jsonOfTheOtherCommands()
    {
        const QString padUrl = m_server->Url("/pad.xml");
        m_server->SetPage("/pad.xml", GoodPad(padUrl).toStdString());
        RunFiles files;
        files.scriptUrls = QStringList { Site(1), Site(2), Site(3) };
        files.Write(*m_dir);
        const auto run = [this](const QStringList& arguments) {
            Launch(arguments + QStringList { "--json" });
            m_process->closeWriteChannel();
            const int code = Finish();
            QList<QJsonObject> events = JsonEvents(m_out);
            m_out.clear();
            return std::make_pair(code, events);
        };
        const auto [padCode, pad] = run({ "--check-pad", padUrl, "--category", "Other" });
        QCOMPARE(padCode, 0);
        QCOMPARE(EventNames(pad).last(), "pad-verdict");
        QCOMPARE(pad.last().value("errors").toInt(), 0);
        QCOMPARE(pad.last().value("warnings").toInt(), pad.size() - 1);

        const auto [healthCode, health] = run({ "--site-health" });
        QCOMPARE(healthCode, 0);
        QCOMPARE(EventNames(health), QStringList(3, "site-health"));
        QCOMPARE(health[1].value("scriptUrl").toString(), Site(2));
        QCOMPARE(health[1].value("lastOutcome"), QJsonValue(QJsonValue::Null));

        m_dir->Write(QStringLiteral("list.txt"), "not a server line\n");
        const auto [badCode, bad] = run({ "--update-servers", m_dir->FilePath(QStringLiteral("list.txt")) });
        QCOMPARE(badCode, 1);
        QCOMPARE(bad.size(), qsizetype(1));
        QCOMPARE(bad[0].value("updated").toBool(), false);
        m_dir->Write(QStringLiteral("list.txt"), ServerLines({ m_server->Url("/four.php") + "|GET|a|b|c|ok" }));
        const auto [goodCode, good] = run({ "--update-servers", m_dir->FilePath(QStringLiteral("list.txt")) });
        QCOMPARE(goodCode, 0);
        QCOMPARE(good.size(), qsizetype(1));
        QCOMPARE(good[0].value("added").toInt(), 1);
    }

    // On a terminal (here a pseudo-terminal made by script(1)): the outcome words are coloured and a
    // status line is drawn in place, cleared before each row; NO_COLOR and TERM=dumb take the colour
    // away; --quiet leaves the rows out. In a pipe none of this appears (every other test here).
    void terminal_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<bool>("rows");
        QTest::newRow("colour") << QStringList { "TERM=xterm", "NO_COLOR=" } << QStringList() << true << true;
        QTest::newRow("NO_COLOR") << QStringList { "TERM=xterm", "NO_COLOR=1" } << QStringList() << false << true;
        QTest::newRow("TERM=dumb") << QStringList { "TERM=dumb", "NO_COLOR=" } << QStringList() << false << true;
        QTest::newRow("quiet") << QStringList { "TERM=xterm", "NO_COLOR=" } << QStringList { "--quiet" } << false
                               << false;
    }
    void terminal()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, extra);
        QFETCH(bool, colour);
        QFETCH(bool, rows);
        RunFiles files;
        files.scriptUrls = QStringList { Site(1), Site(2), Site(3) };
        files.Write(*m_dir);
        const QString command
            = (QStringList { HeadlessProcess::Program(), "--headless", "--data-dir", m_dir->Path() } + extra)
                  .join(u' ');
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment)
            variables.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        m_process->setProcessEnvironment(variables);
        m_process->start(QStringLiteral("script"), { "-q", "-e", "-c", command, "/dev/null" });
        QVERIFY(m_process->waitForStarted(10000));
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), 0);
        QVERIFY2(m_out.contains("\r\x1b[K1 of 3 done, "), m_out.constData());
        QVERIFY2(m_out.contains("Submission to 3 sites completed!"), m_out.constData());
        QCOMPARE(m_out.contains("\x1b[32maccepted\x1b[0m") && m_out.contains("\x1b[31mrejected\x1b[0m"), colour);
        QCOMPARE(m_out.contains("\x1b[3"), colour);
        QCOMPARE(m_out.contains("SUBMITTING\t" + Site(2).toUtf8()), rows);
    }

    // A history that is no database any more is moved aside, said once, and the pass goes on with
    // a new one, sending to every site.
    void damagedHistoryIsMovedAside()
    {
        m_dir->Write(QStringLiteral("history.sqlite"), QByteArray(8192, 'x'));
        Start();
        m_process->closeWriteChannel();
        QCOMPARE(Finish(), 0);
        QVERIFY2(
            m_out.startsWith("Information: The history of passes (history.sqlite) was damaged: it was moved aside as "
                + m_dir->FilePath(QStringLiteral("history.sqlite.damaged-")).toUtf8()),
            m_out.constData());
        QCOMPARE(m_out.count("Information: The history"), qsizetype(1));
        QVERIFY(m_out.contains(Row("DONE", 3)));
        QCOMPARE(m_server->RequestsTo("/one.php").size(), std::size_t(1));
        const QStringList aside = QDir(m_dir->Path()).entryList({ "history.sqlite.damaged-*" }, QDir::Files);
        QCOMPARE(aside.size(), qsizetype(1));
        QCOMPARE(m_dir->Read(aside.first()), QByteArray(8192, 'x'));
    }

    // --site-health prints every site with its health and last result, before any pass ("never
    // sent") and after one, and writes nothing.
    void siteHealth()
    {
        RunFiles files;
        files.scriptUrls = QStringList { Site(1), Site(2), Site(3) };
        files.Write(*m_dir);
        auto health = [this] {
            QProcess process;
            process.start(HeadlessProcess::Program(), { "--site-health", "--data-dir", m_dir->Path() });
            process.waitForFinished(30000);
            return std::make_pair(process.exitCode(), process.readAllStandardOutput());
        };
        const QStringList before = QDir(m_dir->Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const auto [neverCode, never] = health();
        QCOMPARE(neverCode, 0);
        QByteArray expected;
        for (int i = 1; i <= 3; ++i)
            expected += Site(i).toUtf8() + "\tnever sent\tnever sent\n";
        QCOMPARE(never, expected);
        QCOMPARE(QDir(m_dir->Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

        Start(files);
        QCOMPARE(Finish(), 0);
        const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toUtf8();
        const QByteArray history = m_dir->Read(QStringLiteral("history.sqlite"));
        const auto [code, out] = health();
        QCOMPARE(code, 0);
        QCOMPARE(out,
            Site(1).toUtf8() + "\taccepted on " + today + "\taccepted on " + today + "\n" + Site(2).toUtf8()
                + "\tanswers, never accepted\trejected on " + today + "\n" + Site(3).toUtf8() + "\taccepted on " + today
                + "\taccepted on " + today + "\n");
        QCOMPARE(m_dir->Read(QStringLiteral("history.sqlite")), history);
    }

    // Two passes on one data folder: the second is refused and names the first, so every site gets
    // one request; a pass killed outright leaves the folder free for the next.
    void onePassPerDataFolder()
    {
        QVERIFY(StartHeldAtTheSecondSite());
        const auto first = static_cast<pid_t>(m_process->processId());
        auto pass = [this] {
            QProcess process;
            process.start(HeadlessProcess::Program(), { "--headless", "--data-dir", m_dir->Path() });
            process.waitForFinished(60000);
            return std::make_pair(process.exitCode(), process.readAllStandardOutput());
        };
        const auto [refusedCode, refusedOut] = pass();
        QCOMPARE(refusedCode, 1);
        QCOMPARE(refusedOut,
            QByteArray("Information: Another Quellix (process ") + QByteArray::number(first)
                + ") is sending from this data folder.\n");
        QCOMPARE(m_server->RequestsTo("/one.php").size(), size_t(1));

        QCOMPARE(::kill(first, SIGKILL), 0);
        QCOMPARE(Finish(), -2);
        m_server->ReleaseHeld();
        m_server->SetPage("/two.php", kRejected);
        const auto [code, out] = pass();
        QCOMPARE(code, 0);
        QVERIFY2(out.contains(Row("DONE", 3)), out.constData());
        QCOMPARE(m_server->RequestsTo("/one.php").size(), size_t(2));
    }
};

QTEST_MAIN(tst_Headless)
#include "tst_Headless.moc"
