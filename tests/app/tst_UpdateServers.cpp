/*
 * Checks how new entries get into the servers list, at three levels: the command with its dialog
 * in this process, the fetch object by itself, and the built program run as a child. A fresh local
 * HTTP server is made before each test row, and a test sets up the server's answers before it
 * starts a fetch. The in-process tests then look at the list in memory and the message boxes
 * shown. The child-process tests look at the exit code, the output and the bytes of servers.dat.
 */
#include "app/UpdateServersCommand.h"
#include "data/BuiltInServers.h"
#include "resources/ResourceIds.h"
#include "storage/ServerEntry.h"
#include "storage/ServerListFetch.h"
#include "submission/StandardMethods.h"
#include "support/platform/TempDataDir.h"
#include "support/platform/TestHttpServer.h"
#include "support/storage/ServerLines.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using Response = TestHttpServer::Response;

namespace {

// An entry is known by its first field, the address. kB and kBNew share theirs and differ in the
// rest, so merging one over the other is a replacement, while kA and kD match no other entry here.
const QString kA = QStringLiteral("http://a.example/addpad.php|GET|padurl|padcat|email|successfully");
const QString kB = QStringLiteral("http://b.example/addpad.php|GET|padurl|padcat|email|successfully");
const QString kBNew = QStringLiteral("http://b.example/addpad.php|POST|pad|cat|mail|Thank you");
const QString kD = QStringLiteral("https://d.example/pad/addpad.php|GET|padurl|padcat|email|accepted");

// An exit code of -1 means that the program did not finish and -2 that it crashed; neither can be
// mistaken for the 0 and 1 the tests expect.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// The built program, as a user runs it.
Outcome RunProgram(const QStringList& arguments)
{
    QProcess process;
    // QUELLIX_BUILD_DIR has to name the folder that holds the built program.
    process.setProgram(QDir(qEnvironmentVariable("QUELLIX_BUILD_DIR")).filePath("quellix"));
    process.setArguments(arguments);
    process.start();
    Outcome outcome;
    // Also false when the program could not be started. The second wait lets the killed child end
    // before the QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    // QProcess gives a meaningful exit code only after a normal exit.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

} // namespace

class tst_UpdateServers : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;

private slots:
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->Port() > 0);
        // Drops messages left by an earlier test, so that the counts below start from none.
        CMessageBox::TakeShown();
    }
    void cleanup() { m_server.reset(); }

    // The menu command's path: dialog 152 reads the list, the merge changes the database in memory.
    void commandMergesFileAndDownload_data()
    {
        QTest::addColumn<bool>("download");
        QTest::newRow("file") << false;
        QTest::newRow("http") << true;
    }
    void commandMergesFileAndDownload()
    {
        QFETCH(bool, download);
        CStandardMethods methods;
        CServerList servers;
        servers.Add(ParseServerEntry(kA, methods.Set()));
        servers.Add(ParseServerEntry(kB, methods.Set()));
        // The new entry comes before the replacement on purpose: from A, B and the update D, B'
        // the result must be A, B', D. A replaced entry keeps its place and an added one goes to
        // the end.
        const QByteArray list = ServerLines({ kD, kBNew });
        TempDataDir dir;
        dir.Write("list.txt", list);
        m_server->SetHandler("/list.txt", { 200, "text/plain", list.toStdString(), {}, 0, false });

        const QString source = download ? m_server->Url("/list.txt") : dir.FilePath("list.txt");
        // Set beforehand, because the message is shown inside the call below.
        CMessageBox::SetNextAnswer(CMessageBox::AnswerOk);
        QVERIFY(UpdateServersDatabase(nullptr, methods.Set(), servers, source));

        QCOMPARE(ServerEntries(servers), (QStringList { kA, kBNew, kD }));
        const auto shown = CMessageBox::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).caption, QString("Information"));
        QCOMPARE(shown.at(0).text, QString("Servers database updated: 1 added, 1 replaced, 1 kept."));
    }

    void cancelDuringDownloadChangesNothing()
    {
        CStandardMethods methods;
        CServerList servers;
        servers.Add(ParseServerEntry(kA, methods.Set()));
        // The last value, true, makes the server hold its answer, so the download is still open
        // when the cancel comes.
        m_server->SetHandler("/list.txt", { 200, "text/plain", ServerLines({ kD }).toStdString(), {}, 0, true });

        bool clicked = false;
        // The call under test returns only when its dialog is done, so the click has to come from
        // a timer that runs in the dialog's event loop.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            // Before the request has reached the server there is no download to cancel.
            if (m_server->HeldCount("/list.txt") == 0)
                return;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* cancel = window->findChild<QPushButton*>(Ids::ControlName(Ids::IDC_UPDATE_CANCEL));
                if (cancel && window->isVisible() && !clicked) {
                    clicked = true;
                    cancel->click();
                }
            }
        });
        poll.start(20);

        QVERIFY(!UpdateServersDatabase(nullptr, methods.Set(), servers, m_server->Url("/list.txt")));
        QVERIFY(clicked);
        m_server->ReleaseHeld();
        QCOMPARE(ServerEntries(servers), QStringList { kA });
        QVERIFY(CMessageBox::TakeShown().isEmpty()); // a cancel is not an error
    }

    // Every way a fetch can fail ends with a message that says what went wrong, and no data.
    void fetchFailures_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << TestHttpServer::RefusedUrl("/list.txt") << "Connection refused";
        QTest::newRow("not found") << "SERVER/missing.txt"
                                   << "Not Found";
        QTest::newRow("redirect") << "SERVER/moved.txt"
                                  << "sends it on to \"http://127.0.0.1";
        // The 2 seconds here and the 3 in the next row repeat the limits set in the test body;
        // change them together.
        QTest::newRow("time-out") << "SERVER/silent.txt"
                                  << "did not answer within 2 seconds";
        QTest::newRow("past the deadline") << "SERVER/trickle.txt"
                                           << "it took longer than 3 seconds.";
        QTest::newRow("no host") << "http:///list.txt"
                                 << "\"http:///list.txt\" is not a valid web address.";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/list.txt"
                                      << "is neither a file nor an http or https address.";
        QTest::newRow("missing file") << "/nonexistent/list.txt"
                                      << "Could not read \"/nonexistent/list.txt\"";
        QTest::newRow("folder") << "/tmp"
                                << "Could not read \"/tmp\": it is a folder.";
    }
    void fetchFailures()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        // The rows cannot hold the server's address: Qt Test calls the _data function before init
        // has made the server.
        source.replace("SERVER", m_server->Url(""));
        m_server->SetHandler("/moved.txt", { 302, "text/plain", "", { { "Location", "/elsewhere.txt" } }, 0, false });
        m_server->SetHandler("/silent.txt", { 200, "text/plain", "", {}, 0, true });
        Response trickle { 200, "text/plain", "\r\n", {}, 0, false };
        trickle.endless = true;
        // A line end every 100 ms keeps the 2 second limit on silence from running out, so only
        // the 3 second deadline can end this fetch.
        trickle.intervalMs = 100;
        m_server->SetHandler("/trickle.txt", trickle);

        CServerListFetch fetch;
        fetch.SetTimeout(2);
        fetch.SetDeadline(std::chrono::seconds(3));
        // Attached before Start, so that a signal sent too early would be counted.
        QSignalSpy finished(&fetch, &CServerListFetch::Finished);
        fetch.Start(source);
        QCOMPARE(finished.count(), 0); // never before Start has returned
        QVERIFY(finished.wait(15000));
        QCOMPARE(fetch.GetState(), CServerListFetch::Failed);
        QVERIFY2(fetch.GetErrorText().contains(message), qPrintable(fetch.GetErrorText()));
        QVERIFY(fetch.GetData().isEmpty());
        QVERIFY(m_server->RequestsTo("/elsewhere.txt").empty()); // only the address given
        m_server->ReleaseHeld();
    }

    // quellix --update-servers: the built-in list plus the update lands in servers.dat.
    void commandLineWritesServersDat()
    {
        QTemporaryDir data;
        QStringList builtIn = CBuiltInServers::GetEntries();
        // Keeps the address of the fifth built-in entry and changes all other fields, so the merge
        // must replace it.
        const QString replacement = builtIn.at(4).section('|', 0, 0) + "|POST|pad|cat|mail|Thanks";
        m_server->SetPage("/list.txt", ServerLines({ replacement, kD }).toStdString());

        const Outcome outcome
            = RunProgram({ "--update-servers", m_server->Url("/list.txt"), "--data-dir", data.path() });

        QCOMPARE(outcome.exitCode, 0);
        // 1 replaced and 59 kept make 60 built-in entries; this text has to follow when that list
        // grows or shrinks.
        QCOMPARE(outcome.out, QString("Servers database updated: 1 added, 1 replaced, 59 kept.\n"));
        builtIn[4] = replacement;
        builtIn << kD;
        QFile file(data.filePath("servers.dat"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), ServerLines(builtIn));
    }

    void commandLineFailureChangesNothing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad line") << "SERVER/bad.txt"
                                  << "Line 2 of SERVER/bad.txt is not a valid server description";
        QTest::newRow("refused connection") << TestHttpServer::RefusedUrl("/list.txt") << "Connection refused";
    }
    void commandLineFailureChangesNothing()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        source.replace("SERVER", m_server->Url(""));
        // The message quotes the address, so it needs the same replacement as the source.
        message.replace("SERVER", m_server->Url(""));
        // The first line is valid and the second stops after three of six fields. The valid one
        // must not be merged either.
        m_server->SetPage("/bad.txt", ServerLines({ kD, "http://e.example/a.php|GET|padurl" }).toStdString());
        QTemporaryDir data;
        const QByteArray before = ServerLines({ kA, kB });
        QFile file(data.filePath("servers.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        // Closing writes the bytes out before the program reads them, and lets the same object be
        // opened again for reading.
        file.close();

        const Outcome outcome = RunProgram({ "--update-servers", source, "--data-dir", data.path() });

        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
        QVERIFY(outcome.err.contains("The servers database was not changed."));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // No second file, such as a temporary copy, may stay behind; hidden files are not listed
        // here.
        QCOMPARE(QDir(data.path()).entryList(QDir::Files), QStringList { "servers.dat" });
    }
};

// The command test shows a dialog, so it needs the QApplication that this macro creates when built
// with Qt Widgets.
QTEST_MAIN(tst_UpdateServers)
#include "tst_UpdateServers.moc"
