/*
 * Runs CSession on a QGuiApplication against data files in a temporary directory and compares what
 * it leaves behind: requests at a loopback server, lines told to the attached RecordingView, the
 * order of its signals, and the log file. Both tests write the files first, attach the view before
 * Load, and let the session go before they read the log, because its closing lines are written
 * last.
 */
#include "session/Session.h"
#include "support/platform/LogMessages.h"
#include "support/platform/RunFiles.h"
#include "support/platform/TempDataDir.h"
#include "support/platform/TestHttpServer.h"
#include "support/session/RecordingView.h"

#include <QGuiApplication>
#include <QtTest>

// The session alone, as headless mode has it: a pass on a QGuiApplication, where constructing any
// widget would abort.
class tst_Session : public QObject {
    Q_OBJECT

private slots:
    void passWithoutAWindow()
    {
        QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
        TestHttpServer server;
        TestHttpServer::Response accepted;
        accepted.body = "<p>PAD successfully added</p>";
        TestHttpServer::Response rejected;
        rejected.body = "<p>Sorry, no.</p>";
        server.SetHandler("/yes.php", accepted);
        server.SetHandler("/no.php", rejected);
        TempDataDir dir;
        RunFiles files;
        files.scriptUrls = QStringList { server.Url("/yes.php"), server.Url("/no.php") };
        files.delay = 0;
        files.Write(dir);
        const QByteArray settings = dir.Read(QStringLiteral("settings.ini"));

        RecordingView view;
        {
            // The inner block ends the session before the view and the log are compared: the two
            // "saved" lines and "Application closed" are expected there, and they come only when
            // the session goes away.
            CSession session;
            view.Attach(session);
            session.Load();
            session.Start();
            // Start only sets the pass going. This wait runs the event loop until the outcome
            // arrives; the 60000 ms are a limit, not a pause.
            QTRY_COMPARE_WITH_TIMEOUT(view.Outcome(), int(CSession::OutcomeFinished), 60000);
            QVERIFY(!session.LastReportPath().isEmpty());
            QCOMPARE(server.RequestsTo("/yes.php").size(), size_t(1));
            QCOMPARE(server.RequestsTo("/no.php").size(), size_t(1));
            // A pass saves no setting.
            QCOMPARE(dir.Read(QStringLiteral("settings.ini")), settings);
        }
        const QString yes = files.scriptUrls.at(0);
        const QString no = files.scriptUrls.at(1);
        QCOMPARE(view.Told(),
            QStringList({ "SUBMITTING " + yes, "DONE " + yes + " accepted", "SUBMITTING " + no,
                "ERROR " + no + " rejected", "Information: " + RunFiles::SummaryText(2, 1, 1) }));
        QCOMPARE(LogMessages(dir.FilePath(RunFiles::LogName())),
            QStringList({ "Application started", "Servers description database loaded", "Categories database loaded",
                "Submission process started", RunFiles::NoVersionNote(), "SUBMITTING: " + yes, "DONE: " + yes,
                "SUBMITTING: " + no, "ERROR: " + no, "Submission process finished",
                "Servers description database saved", "Categories database saved", "Application closed", "" }));
        // Every signal came on the user-interface thread, in the order of what happened.
        QVERIFY(view.AllOnUiThread());
        const QStringList site { "site-started", "log", "in-progress", "site-ended", "log", "in-progress" };
        // The 13 "log" signals match the 13 lines of text expected in the log: three at load, two
        // around the start, two for each of the two sites, one at the finish and three at closing.
        QCOMPARE(view.Signals(),
            QStringList({ "log", "log", "log", "commands", "log", "commands", "pass-started", "log" }) + site + site
                + QStringList({ "log", "commands", "message", "pass-ended", "log", "log", "log" }));
    }

    void loadFailureToldToTheView()
    {
        TempDataDir dir;
        RunFiles files;
        files.Write(dir);
        // Three fields where six are needed. Written after files.Write, so that this is the
        // servers.dat Load finds.
        dir.Write(QStringLiteral("servers.dat"), "http://127.0.0.1:9/x.php|GET|padurl\r\n");
        const QString error = "Database file could not be loaded because of this error: Line 1 of "
            + dir.FilePath(QStringLiteral("servers.dat"))
            + " is not a valid server description: it has fewer than six fields separated by \"|\".";
        RecordingView view;
        {
            CSession session;
            view.Attach(session);
            session.Load();
        }
        QCOMPARE(view.Told(), QStringList { "Error: " + error });
        // One broken database keeps both from being saved: the error names servers.dat alone, yet
        // the categories count as not loaded too, so closing overwrites neither file.
        QCOMPARE(LogMessages(dir.FilePath(RunFiles::LogName())),
            QStringList({ "Application started", "Error: " + error,
                "Servers description database not saved: it could not be loaded at start",
                "Categories database not saved: it could not be loaded at start", "Application closed", "" }));
    }
};

int main(int argc, char* argv[])
{
    // As main() does for headless mode.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Qt wants the attribute above set before the application object is constructed, so these two
    // steps cannot change places.
    QGuiApplication app(argc, argv);
    tst_Session test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Session.moc"
