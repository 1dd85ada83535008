/*
 * Drives the real main window through whole submission passes against a local HTTP server and
 * checks what a user would see: rows, counts, buttons, message boxes and log. The server lives for
 * the whole run, while init and cleanup give each test its own data folder and throw away its
 * window. A test usually changes the server's answers first, then calls Open, which writes the
 * files and builds the window, then clicks and waits for RunFinished. Message boxes go to a
 * handler that answers from m_answers, so they do not block; real dialogs are closed by a timer or
 * a ModalDriver.
 */
#include "app/HTMLCtrl.h"
#include "app/MainDlg.h"
#include "platform/FolderLock.h"
#include "platform/SignalNotifier.h"
#include "resources/ResourceIds.h"
#include "resources/Version.h"
#include "support/app/SessionWindow.h"
#include "support/platform/LogMessages.h"
#include "support/platform/RunFiles.h"
#include "support/platform/TempDataDir.h"
#include "support/platform/TestHttpServer.h"
#include "support/widgets/ModalDriver.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <csignal>
#include <deque>
#include <memory>
#include <unistd.h>

using Response = TestHttpServer::Response;

namespace {

const QString kAccepted = QStringLiteral("<html><body><p>PAD successfully added</p></body></html>");
const QString kRejected = QStringLiteral("<html><body><p>Sorry, no.</p></body></html>");

// Finds a control by the object name derived from its id. The result is null when no child of type
// T has that name, and many callers use it unchecked, so the type has to fit the control.
template <typename T> T* Control(QWidget* window, int id)
{
    return window->findChild<T*>(Ids::ControlName(id));
}

} // namespace

class tst_MainDlg : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<SessionWindow> m_dlg;
    // Records RunFinished, which comes for a paused or refused pass as well as for a finished one.
    // It watches m_dlg and is therefore dropped before it.
    std::unique_ptr<QSignalSpy> m_ended;
    // The progress bar's values in order of change. Only init clears it, so a pass that is paused
    // and resumed adds to the same list.
    QList<int> m_progress;
    std::deque<CMessageBox::Answer> m_answers; // for Yes/No boxes, in order; No when empty

    // Sites count from 1: Site(2) is /two.php. Only 1 to 3 are valid, as the index is not checked.
    QString Site(int n) const
    {
        static const char* const paths[] = { "/one.php", "/two.php", "/three.php" };
        return m_server->Url(paths[n - 1]);
    }
    // Without script URLs of its own, a test gets the three standard sites. Passing false for
    // threeSites keeps an empty list empty, which the test of an empty servers database needs.
    void Open(RunFiles files = {}, bool threeSites = true)
    {
        if (threeSites && files.scriptUrls.isEmpty())
            files.scriptUrls = QStringList { Site(1), Site(2), Site(3) };
        // The files have to be in the folder before the window is built, because opening it
        // already loads the databases and writes the first log lines.
        files.Write(*m_dir);
        m_dlg = std::make_unique<SessionWindow>();
        m_dlg->show();
        m_ended = std::make_unique<QSignalSpy>(m_dlg.get(), &CMainDlg::RunFinished);
        connect(Control<QProgressBar>(m_dlg.get(), Ids::IDC_PROGRESS), &QProgressBar::valueChanged, this,
            [this](int value) { m_progress.append(value); });
        // Drops the record of boxes from before this point, so that Shown reports only what the
        // test itself causes.
        CMessageBox::TakeShown();
    }
    // A whole pass over the three sites of which the second rejects: its rows and its log lines.
    QStringList SecondSiteFailsRows() const
    {
        // A site leaves two rows, one when it begins and one with its result, so three finished
        // sites make six rows.
        return { "SUBMITTING " + Site(1), "DONE " + Site(1), "SUBMITTING " + Site(2), "ERROR " + Site(2),
            "SUBMITTING " + Site(3), "DONE " + Site(3) };
    }
    QStringList SecondSiteFailsLog() const
    {
        // Starts with the pass itself. The three lines that opening the window writes are not
        // included, so callers compare it with Log().mid(3).
        return { "Submission process started", RunFiles::NoVersionNote(), "SUBMITTING: " + Site(1), "DONE: " + Site(1),
            "SUBMITTING: " + Site(2), "ERROR: " + Site(2), "SUBMITTING: " + Site(3), "DONE: " + Site(3),
            "Submission process finished" };
    }
    QPushButton* Button(int id) { return Control<QPushButton>(m_dlg.get(), id); }
    QAction* MenuItem(int id) { return m_dlg->findChild<QAction*>(Ids::ControlName(id)); }
    // Clicks as a user would, so a disabled button fails the test. The check returns from this
    // helper only, and the calling test goes on after it.
    void Click(int id)
    {
        QPushButton* button = Button(id);
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The count runs from Open, not from the last call: after a pause, which is one end, the
    // resumed pass is awaited with 2.
    bool WaitRunEnded(int runs = 1)
    {
        return QTest::qWaitFor([&] { return m_ended->count() >= runs; }, 30000);
    }
    // Needs at least one recorded end, so call it only after the wait for that end has succeeded.
    int LastOutcome() { return m_ended->last().at(0).toInt(); }
    QStringList Rows()
    {
        auto* list = Control<QTableWidget>(m_dlg.get(), Ids::IDC_STATUS_LIST);
        QStringList rows;
        for (int r = 0; r < list->rowCount(); ++r)
            rows << list->item(r, 0)->text() + QLatin1Char(' ') + list->item(r, 1)->text();
        return rows;
    }
    QString Text(int id) { return Control<QLabel>(m_dlg.get(), id)->text(); }
    QStringList Log() const { return LogMessages(m_dir->FilePath(RunFiles::LogName())); }
    QStringList LogTail(int n) const
    {
        const QStringList log = Log();
        return log.mid(log.size() - n);
    }
    // Taking the boxes also empties the record, so each call returns what was shown since the one
    // before. An empty list thus proves that nothing new appeared.
    QStringList Shown()
    {
        QStringList texts;
        for (const CMessageBox::Box& box : CMessageBox::TakeShown())
            texts << box.text;
        return texts;
    }
    // Start, Pause and Stop as buttons and as menu items: they always agree.
    void VerifyCommands(bool start, bool pause, bool stop)
    {
        const std::pair<int, int> pairs[] = { { Ids::IDC_START, Ids::ID_START_SUBMISSION },
            { Ids::IDC_PAUSE, Ids::ID_PAUSE_SUBMISSION }, { Ids::IDC_STOP, Ids::ID_STOP_SUBMISSION } };
        const bool expected[] = { start, pause, stop };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Button(pairs[i].first)->isEnabled(), expected[i]);
            QCOMPARE(MenuItem(pairs[i].second)->isEnabled(), expected[i]);
        }
    }
    // Makes the second site's request hang until ReleaseHeld, which gives a test a fixed point
    // within the pass. The held body is the rejecting page, so a released request still ends in
    // ERROR as in an ordinary pass.
    void HoldSecondSite()
    {
        Response held;
        held.body = kRejected.toStdString();
        held.hold = true;
        m_server->SetHandler("/two.php", held);
    }
    // True once a request is held at the server. From then on the site is known to be in flight,
    // which the SUBMITTING row alone would not prove.
    bool WaitHeld(const char* path)
    {
        return QTest::qWaitFor([&] { return m_server->HeldCount(path) > 0; }, 30000);
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TestHttpServer>();
        // Replaces the message boxes for all tests here, as a real box would wait for a user.
        // Boxes other than Yes/No get OK; Yes/No boxes take the next queued answer.
        CMessageBox::SetHandler([this](QWidget*, const CMessageBox::Box& box) {
            if (box.buttons != CMessageBox::YesNo)
                return CMessageBox::AnswerOk;
            // With nothing queued the answer is No, so an unexpected question never closes the
            // window or carries a pass further.
            if (m_answers.empty())
                return CMessageBox::AnswerNo;
            const CMessageBox::Answer answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    void cleanupTestCase()
    {
        // The handler captures this object, so it is removed before the object goes away.
        CMessageBox::SetHandler({});
        m_server.reset();
    }
    void init()
    {
        // The server outlives the tests and some of them replace these answers, so all three pages
        // are set again and the old requests are forgotten.
        m_server->SetPage("/one.php", kAccepted.toStdString());
        m_server->SetPage("/two.php", kRejected.toStdString());
        m_server->SetPage("/three.php", kAccepted.toStdString());
        m_server->ClearRequests();
        m_dir = std::make_unique<TempDataDir>();
        m_progress.clear();
        m_answers.clear();
    }
    void cleanup()
    {
        // The order matters: the spy goes before the window it watches, and the window before the
        // data folder it works in. Releasing held requests keeps them from reaching into the next
        // test.
        m_ended.reset();
        m_dlg.reset();
        m_server->ReleaseHeld();
        m_dir.reset();
        CMessageBox::TakeShown();
    }

    void windowAtRest()
    {
        Open();
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Norvane Quellix " QUELLIX_VERSION));
        VerifyCommands(true, false, false);
        // The window opens at its smallest allowed size, so it can grow but not shrink.
        QCOMPARE(m_dlg->minimumSize(), m_dlg->size());
        auto* list = Control<QTableWidget>(m_dlg.get(), Ids::IDC_STATUS_LIST);
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Status"));
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("Submission"));
        // Rows are read by position as the order of events, and sorting would break that.
        QVERIFY(!list->isSortingEnabled());
        const int w = list->contentsRect().width();
        // The status column takes a quarter of the inner width, cut to whole pixels: a width of
        // 203 gives 50.
        QCOMPARE(list->columnWidth(0), static_cast<int>(w * 0.25));
        QVERIFY(Control<QWidget>(m_dlg.get(), Ids::IDC_BROWSER)->isVisible());
        QVERIFY(!Control<QWidget>(m_dlg.get(), Ids::IDC_PLACEHOLDER)->isVisible());

        // The list and the browser follow the window as it grows.
        auto* browser = Control<QWidget>(m_dlg.get(), Ids::IDC_BROWSER);
        const QRect listRect = list->geometry();
        const QRect browserRect = browser->geometry();
        m_dlg->resize(m_dlg->size() + QSize(100, 50));
        // The new layout arrives through the event loop, so the first comparison is retried. The
        // list grows only downwards by 50, while the browser takes the extra 100 in width as well.
        QTRY_COMPARE(list->geometry(), listRect.adjusted(0, 0, 0, 50));
        QCOMPARE(browser->geometry(), browserRect.adjusted(0, 0, 100, 50));

        // Enter and Escape leave the window open; Exit asks first, and No keeps it.
        QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
        QTest::keyClick(m_dlg.get(), Qt::Key_Return);
        QVERIFY(m_dlg->isVisible());
        // No answer is queued, so the handler says No to the question.
        MenuItem(Ids::ID_EXIT)->trigger();
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(Shown(), QStringList { "Are you sure?" });

        QStringList log = Log();
        // These three lines begin the log of every opened window, which is why the other tests
        // skip them with mid(3).
        QCOMPARE(log,
            QStringList(
                { "Application started", "Servers description database loaded", "Categories database loaded" }));
    }

    void placeholderWhenPagesAreNotShown()
    {
        RunFiles files;
        files.viewHtml = false;
        Open(files);
        QVERIFY(!Control<QWidget>(m_dlg.get(), Ids::IDC_BROWSER)->isVisible());
        QVERIFY(Control<QWidget>(m_dlg.get(), Ids::IDC_PLACEHOLDER)->isVisible());
    }

    void aboutBoxFromTheHelpMenu()
    {
        Open();
        QString title;
        // The menu command does not return while the About box is open, so the click on OK is
        // scheduled beforehand and runs in the box's own event loop.
        QTimer::singleShot(0, this, [&] {
            // The timer may fire before the box is up, so the lambda waits for it first.
            QTRY_VERIFY(QApplication::activeModalWidget());
            title = QApplication::activeModalWidget()->windowTitle();
            QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton*>(Ids::ControlName(Ids::IDOK)),
                Qt::LeftButton);
        });
        MenuItem(Ids::ID_ABOUT)->trigger();
        QCOMPARE(title, QStringLiteral("About Quellix"));
    }

    void threeSitesInOrder()
    {
        Open();
        Click(Ids::IDC_START);
        QVERIFY(WaitRunEnded());
        QCOMPARE(LastOutcome(), int(CSession::OutcomeFinished));
        QCOMPARE(Rows(), SecondSiteFailsRows());
        // The share of finished sites in percent, rounded down: 1 of 3 gives 33, 2 of 3 gives 66
        // and 3 of 3 gives 100. A failed site counts as finished too.
        QCOMPARE(m_progress, QList<int>({ 33, 66, 100 }));
        QCOMPARE(Text(Ids::IDC_TOTAL), QStringLiteral("3"));
        QCOMPARE(Text(Ids::IDC_SUCCEEDED), QStringLiteral("2"));
        QCOMPARE(Text(Ids::IDC_FAILED), QStringLiteral("1"));
        QCOMPARE(Shown(), QStringList { RunFiles::SummaryText(3, 2, 1) });
        QCOMPARE(Log().mid(3), SecondSiteFailsLog());
        VerifyCommands(true, false, false);
        QCOMPARE(m_server->RequestsTo("/two.php").size(), size_t(1));
        // The query holds the field names of the servers.dat entry with the values from the
        // settings, in the entry's order. The addresses go out as they are, with ':', '/' and '@'
        // unescaped.
        QCOMPARE(m_server->RequestsTo("/two.php").at(0).target,
            QByteArray("/two.php?padurl=http://me.example/pad.xml&padcat=Games&email=me@me.example"));
    }

    // Each finished site's row tells its outcome; the Failed count's tip counts the failures.
    void resultColumn()
    {
        Open();
        Click(Ids::IDC_START);
        QVERIFY(WaitRunEnded());
        auto* list = Control<QTableWidget>(m_dlg.get(), Ids::IDC_STATUS_LIST);
        QCOMPARE(list->columnCount(), 3);
        QCOMPARE(list->horizontalHeaderItem(2)->text(), QStringLiteral("Result"));
        QStringList results;
        // A SUBMITTING row may have no item at all in the result column, and this reads the same
        // as an empty one.
        for (int r = 0; r < list->rowCount(); ++r)
            results << (list->item(r, 2) ? list->item(r, 2)->text() : QString());
        QCOMPARE(results, QStringList({ "", "accepted", "", "rejected", "", "accepted" }));
        QCOMPARE(Control<QLabel>(m_dlg.get(), Ids::IDC_FAILED)->toolTip(),
            QStringLiteral("Failed by outcome:\nrejected: 1"));
        QVERIFY(MenuItem(Ids::ID_OPEN_LAST_REPORT)->isEnabled());
        QVERIFY(MenuItem(Ids::ID_RETRY_FAILED)->isEnabled());
        // The manual's picture of the window after a pass, when asked for.
        if (const QString shot = qEnvironmentVariable("QUELLIX_MANUAL_SHOT"); !shot.isEmpty())
            QVERIFY(m_dlg->grab().save(shot));
    }

    void pauseDropsTheSiteAndStartResubmitsIt()
    {
        HoldSecondSite();
        Open();
        Click(Ids::IDC_START);
        QVERIFY(WaitHeld("/two.php"));
        VerifyCommands(false, true, true);
        Click(Ids::IDC_PAUSE);
        QVERIFY(WaitRunEnded());
        QCOMPARE(LastOutcome(), int(CSession::OutcomePaused));
        // The interrupted site keeps its SUBMITTING row but gets no result row, and it counts
        // neither as failed nor as progress.
        QCOMPARE(Rows(), QStringList({ "SUBMITTING " + Site(1), "DONE " + Site(1), "SUBMITTING " + Site(2) }));
        QCOMPARE(Text(Ids::IDC_FAILED), QStringLiteral("0"));
        QCOMPARE(m_progress, QList<int>({ 33 }));
        QCOMPARE(Log().last(), QStringLiteral("Submission process paused"));
        QCOMPARE(Shown(), QStringList());
        // While paused, Start resumes the pass and Stop ends it for good, so both are enabled.
        VerifyCommands(true, false, true);

        // The page is replaced before Start, so the second request is answered at once. Releasing
        // the held one only lets go of the request that Pause gave up.
        m_server->SetPage("/two.php", kRejected.toStdString());
        m_server->ReleaseHeld();
        QElapsedTimer resumed;
        resumed.start();
        Click(Ids::IDC_START);
        // The server has seen the site twice: the request dropped by Pause and the one sent again
        // on resuming.
        QVERIFY(QTest::qWaitFor([&] { return m_server->RequestsTo("/two.php").size() == 2; }, 30000));
        QVERIFY(resumed.elapsed() >= 1000); // the delay comes before the resumed site
        QVERIFY(WaitRunEnded(2));
        QCOMPARE(LastOutcome(), int(CSession::OutcomeFinished));
        // Resuming keeps the list, so the second site has two SUBMITTING rows and the total is
        // seven rows, not six.
        QCOMPARE(Rows(),
            QStringList({ "SUBMITTING " + Site(1), "DONE " + Site(1), "SUBMITTING " + Site(2), "SUBMITTING " + Site(2),
                "ERROR " + Site(2), "SUBMITTING " + Site(3), "DONE " + Site(3) }));
        // The 33 stems from before the pause; resuming continues from there and does not start
        // again at 0.
        QCOMPARE(m_progress, QList<int>({ 33, 66, 100 }));
        QCOMPARE(Shown(), QStringList { RunFiles::SummaryText(3, 2, 1) });
    }

    // The statistics' "In progress" line counts the sites in flight; with one site at a time the
    // answer view stays on the session's one page.
    void inProgressCount()
    {
        HoldSecondSite();
        Open();
        QCOMPARE(Text(Ids::IDC_IN_PROGRESS), QStringLiteral("0"));
        Click(Ids::IDC_START);
        QVERIFY(WaitHeld("/two.php"));
        // The label is polled because the request may be seen at the server before the window has
        // updated its count.
        QTRY_COMPARE(Text(Ids::IDC_IN_PROGRESS), QStringLiteral("1"));
        m_server->ReleaseHeld();
        QVERIFY(WaitRunEnded());
        QCOMPARE(LastOutcome(), int(CSession::OutcomeFinished));
        QCOMPARE(Text(Ids::IDC_IN_PROGRESS), QStringLiteral("0"));
        QCOMPARE(Rows(), SecondSiteFailsRows());
        // Compares the two pointers: the view must show the very page object that the session
        // uses, not one like it.
        QCOMPARE(m_dlg->Browser()->Controller(), &m_dlg->Session().Browser());
    }

    void stopWhilePaused()
    {
        HoldSecondSite();
        Open();
        Click(Ids::IDC_START);
        QVERIFY(WaitHeld("/two.php"));
        Click(Ids::IDC_PAUSE);
        QVERIFY(WaitRunEnded());
        Click(Ids::IDC_STOP);
        QCOMPARE(
            Log().mid(Log().size() - 2), QStringList({ "Submission process paused", "Submission process stopped" }));
        // Three sites in total, one accepted and none failed. The site that was paused and the one
        // never reached appear only in the total.
        QCOMPARE(Shown(), QStringList { RunFiles::SummaryText(3, 1, 0) });
        VerifyCommands(true, false, false);

        // The pass is over: the next Start begins a new one with an empty list.
        m_server->SetPage("/two.php", kRejected.toStdString());
        m_server->ReleaseHeld();
        Click(Ids::IDC_START);
        QVERIFY(WaitRunEnded(2));
        // Six rows, not nine: the three from the stopped pass are gone.
        QCOMPARE(Rows().size(), 6);
        QCOMPARE(Shown(), QStringList { RunFiles::SummaryText(3, 2, 1) });
    }

    // A pass of one site at a time waits a minute between two sites: Pause and Stop end that wait
    // at once, and nothing more is sent.
    void pauseAndStopEndTheDelay_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("outcome");
        QTest::newRow("Pause") << int(Ids::IDC_PAUSE) << int(CSession::OutcomePaused);
        QTest::newRow("Stop") << int(Ids::IDC_STOP) << int(CSession::OutcomeStopped);
    }
    void pauseAndStopEndTheDelay()
    {
        QFETCH(int, button);
        QFETCH(int, outcome);
        RunFiles files;
        // A delay of 60 seconds, far above the 20 seconds allowed below, so a pass that waited it
        // out would fail the test.
        files.delay = 60;
        Open(files);
        Click(Ids::IDC_START);
        // Two rows mean that the first site is done, so the pass is now between two sites.
        QVERIFY(QTest::qWaitFor([&] { return Rows().size() == 2; }, 30000));
        Click(button);
        // Well within the minute the delay would have taken.
        QVERIFY(QTest::qWaitFor([&] { return m_ended->count() >= 1; }, 20000));
        QCOMPARE(LastOutcome(), outcome);
        QCOMPARE(Rows(), QStringList({ "SUBMITTING " + Site(1), "DONE " + Site(1) }));
        // The second site must not have been asked, even though its turn was next.
        QCOMPARE(m_server->RequestsTo("/two.php").size(), size_t(0));
    }

    // Another copy of the program sending from the same data folder: Start is refused with a
    // message that names it, and nothing is sent; once it is gone, Start sends.
    void startRefusedWhileAnotherSends()
    {
        Open();
        CFolderLock other;
        pid_t holder = 0;
        // The test takes the folder's lock itself, so the process named in the refusal is this
        // very one, and the expected text uses getpid.
        QVERIFY(other.TryLock(m_dir->Path(), &holder));
        Click(Ids::IDC_START);
        QCOMPARE(Shown(),
            QStringList {
                QStringLiteral("Another Quellix (process %1) is sending from this data folder.").arg(::getpid()) });
        // A refused Start leaves the commands as at rest, so the user can try again without
        // reopening the window.
        VerifyCommands(true, false, false);
        QVERIFY(m_server->RequestsTo("/one.php").empty());
        other.Unlock();
        Click(Ids::IDC_START);
        QVERIFY(WaitRunEnded());
        QCOMPARE(Rows(), SecondSiteFailsRows());
    }

    void stopDuringASubmit()
    {
        HoldSecondSite();
        Open();
        MenuItem(Ids::ID_START_SUBMISSION)->trigger();
        QVERIFY(WaitHeld("/two.php"));
        MenuItem(Ids::ID_STOP_SUBMISSION)->trigger();
        QVERIFY(WaitRunEnded());
        QCOMPARE(LastOutcome(), int(CSession::OutcomeStopped));
        QCOMPARE(Log().mid(Log().size() - 2), QStringList({ "SUBMITTING: " + Site(2), "Submission process stopped" }));
        QCOMPARE(Shown(), QStringList { RunFiles::SummaryText(3, 1, 0) });
        // Two rows from the first site and the SUBMITTING row of the second. The stopped site gets
        // no result row.
        QCOMPARE(Rows().size(), 3);
        VerifyCommands(true, false, false);
    }

    // A site that takes longer than the site time-out is stopped and counts as failed; the pass
    // goes on. A slow site within the limit is judged as usual.
    void siteTimeOutEndsOnlyThatSite()
    {
        HoldSecondSite();
        Response slow;
        slow.body = kAccepted.toStdString();
        slow.delayMs = 300;
        m_server->SetHandler("/three.php", slow);
        RunFiles files;
        // Five seconds lie between the two cases: the second site is held and can only end by the
        // time-out, while the third answers after 300 ms and must still be accepted.
        files.siteTimeout = 5;
        Open(files);
        Click(Ids::IDC_START);
        QVERIFY(WaitRunEnded());
        QCOMPARE(LastOutcome(), int(CSession::OutcomeFinished));
        QCOMPARE(Rows(), SecondSiteFailsRows());
        QCOMPARE(Log().mid(3), SecondSiteFailsLog());
        QCOMPARE(Shown(), QStringList { RunFiles::SummaryText(3, 2, 1) });
        m_server->ReleaseHeld();
    }

    // A stop that comes before the site's first request holds for the whole site: nothing of it
    // is sent and the pass ends as for a stop during the request.
    void stopBeforeTheRequestHolds()
    {
        HoldSecondSite();
        Open();
        // Stopped from the SUBMITTING row of the second site, before its request can go out.
        auto* list = Control<QTableWidget>(m_dlg.get(), Ids::IDC_STATUS_LIST);
        // The model reports a new row before its cells are filled, so the items are still null
        // here. The check is put off to the next turn of the event loop, when the texts can be
        // read.
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [this, list](const QModelIndex&, int first) {
            if (list->item(first, 0) == nullptr)
                QTimer::singleShot(0, this, [this, list, first] {
                    // Only the second site's SUBMITTING row triggers Stop; the rows of the first
                    // site come through here too and must pass.
                    if (list->item(first, 1) && list->item(first, 1)->text() == Site(2)
                        && list->item(first, 0)->text() == QLatin1String("SUBMITTING"))
                        MenuItem(Ids::ID_STOP_SUBMISSION)->trigger();
                });
        });
        Click(Ids::IDC_START);
        QVERIFY(WaitRunEnded());
        QCOMPARE(LastOutcome(), int(CSession::OutcomeStopped));
        QCOMPARE(Log().mid(Log().size() - 2), QStringList({ "SUBMITTING: " + Site(2), "Submission process stopped" }));
        QCOMPARE(Rows().size(), 3);
        QCOMPARE(Shown(), QStringList { RunFiles::SummaryText(3, 1, 0) });
        m_server->ReleaseHeld();
    }

    // A PAD with errors opens the findings before a new pass: Cancel sends nothing, Start anyway
    // runs the pass; the findings are in the log.
    void padWithErrorsAsksBeforeThePass_data()
    {
        QTest::addColumn<bool>("startAnyway");
        QTest::newRow("cancel") << false;
        QTest::newRow("start anyway") << true;
    }
    void padWithErrorsAsksBeforeThePass()
    {
        QFETCH(bool, startAnyway);
        // An HTML page in place of the PAD's XML is what gives the check its error.
        m_server->SetPage("/pad.xml", "<html><body>Not found</body></html>");
        RunFiles files;
        files.checkPad = true;
        files.padUrl = m_server->Url("/pad.xml");
        Open(files);
        bool listed = false;
        ModalDriver driver(
            [&](QWidget* dialog) {
                listed = dialog->objectName() == Ids::ControlName(Ids::IDD_PAD_FINDINGS);
                // Should the button be missing, the dialog is closed instead, so that the test
                // does not hang in it.
                auto* button = dialog->findChild<QPushButton*>(
                    Ids::ControlName(startAnyway ? Ids::IDC_PAD_START_ANYWAY : Ids::IDC_CANCEL_BUTTON));
                if (button)
                    button->click();
                else
                    dialog->close();
            },
            30000);
        Click(Ids::IDC_START);
        QVERIFY(QTest::qWaitFor([&] { return driver.Opened(); }, 30000));
        QVERIFY(listed);
        QVERIFY(Log().join(QLatin1Char('\n')).contains(QStringLiteral("PAD check: error: ")));
        if (startAnyway) {
            QVERIFY(WaitRunEnded());
            QCOMPARE(Rows().size(), 6);
        } else {
            // That no pass starts can only be seen by giving it time to do so, hence the half
            // second before the checks.
            QTest::qWait(500);
            QCOMPARE(m_ended->count(), 0);
            QVERIFY(m_server->RequestsTo("/one.php").empty());
            VerifyCommands(true, false, false);
        }
    }

    // A PAD server that never answers holds nothing up: the fetch's box is cancelled, and then no
    // pass starts, nothing is logged and nothing more is shown.
    void padFetchCancelled_data()
    {
        QTest::addColumn<bool>("beforeAPass");
        QTest::newRow("before a pass") << true;
        QTest::newRow("Check PAD file") << false;
    }
    void padFetchCancelled()
    {
        QFETCH(bool, beforeAPass);
        // The last two values are the delay and the hold flag: the request is accepted but gets no
        // answer until ReleaseHeld.
        m_server->SetHandler("/silent-pad.xml", { 200, "text/xml", "", {}, 0, true });
        RunFiles files;
        files.checkPad = true;
        files.padUrl = m_server->Url("/silent-pad.xml");
        Open(files);
        // Taken after Open, so that the lines written on opening are not mistaken for lines of the
        // fetch.
        const QStringList logBefore = Log();
        QStringList opened;
        ModalDriver driver(
            [&](QWidget* dialog) {
                opened << dialog->objectName();
                // Cancel is pressed only when the request is at the server. Earlier, the test
                // would cancel a fetch that had not begun.
                QTRY_VERIFY(m_server->HeldCount("/silent-pad.xml") == 1);
                if (auto* cancel = dialog->findChild<QPushButton*>(Ids::ControlName(Ids::IDC_PAD_FETCH_CANCEL)))
                    cancel->click();
                else
                    dialog->close();
            },
            30000);
        if (beforeAPass)
            Click(Ids::IDC_START);
        else
            MenuItem(Ids::ID_CHECK_PAD)->trigger();
        QVERIFY(driver.Opened());
        QCOMPARE(opened, QStringList { Ids::ControlName(Ids::IDD_PAD_FETCH) });
        // The box must be gone from the window's children, not merely hidden.
        QVERIFY(!m_dlg->findChild<QDialog*>(Ids::ControlName(Ids::IDD_PAD_FETCH)));
        QCOMPARE(Shown(), QStringList());
        QCOMPARE(Log(), logBefore);
        QCOMPARE(m_ended->count(), 0);
        QVERIFY(m_server->RequestsTo("/one.php").empty());
        VerifyCommands(true, false, false);
        m_server->ReleaseHeld();
    }

    // What a server or a PAD says reaches the log with its control characters escaped.
    void padFindingsFromOutsideAreEscapedInTheLog_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("pad");
        QTest::addColumn<QString>("line");
        // The reason phrase carries the control characters ESC and BEL. The log must show them as
        // the visible text \x1B and \x07, with the harmless characters around them unchanged.
        QTest::newRow("reason phrase") << 404 << QByteArray("Not Found \x1b]0;OWNED\x07 \x1b[31m") << QByteArray()
                                       << "PAD check: error: The PAD cannot be fetched: the server answered 404 Not "
                                          "Found \\x1B]0;OWNED\\x07 \\x1B[31m. [fetch]";
        // The bytes c2 9b and c2 85 are the UTF-8 form of the control characters U+009B and
        // U+0085. The literal is split after \x9b because the compiler would otherwise read the
        // digits 31 as part of the same hex escape.
        QTest::newRow("PAD value")
            << 200 << QByteArray()
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><XML_DIZ_INFO><Web_Info>"
                          "<Application_URLs><Application_XML_File_URL>http://me.example/pad"
                          "\xc2\x9b"
                          "31m\xc2\x85.xml</Application_XML_File_URL></Application_URLs>"
                          "</Web_Info></XML_DIZ_INFO>")
            << "PAD check: error: Web_Info/Application_URLs/Application_XML_File_URL: "
               "Application_XML_File_URL is \"http://me.example/pad\\x9B31m\\x85.xml\", not the "
               "submitted PAD URL \"%1\": the sites would fetch that file instead. [address:pad-url-differs]";
    }
    void padFindingsFromOutsideAreEscapedInTheLog()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, pad);
        QFETCH(QString, line);
        Response response;
        response.status = status;
        response.reason = reason.toStdString();
        response.contentType = "text/xml";
        response.body = pad.toStdString();
        m_server->SetHandler("/pad.xml", response);
        RunFiles files;
        files.checkPad = true;
        files.padUrl = m_server->Url("/pad.xml");
        Open(files);
        ModalDriver driver([](QWidget* dialog) { dialog->close(); }, 30000); // the findings: Cancel
        Click(Ids::IDC_START);
        QVERIFY(QTest::qWaitFor([&] { return driver.Opened(); }, 30000));
        // The server's port is known only at run time, so the expected line holds %1 where the
        // submitted address belongs. The row without %1 stays as it is.
        line.replace(QLatin1String("%1"), files.padUrl);
        QVERIFY2(Log().contains(line), qPrintable(Log().join(QLatin1Char('\n'))));
        // The raw file is searched as well: an unescaped U+009B would leave a 9b byte in it,
        // however the log reader decodes the text.
        const QByteArray bytes = m_dir->Read(RunFiles::LogName());
        for (const char control : { '\x1b', '\x07', '\x9b', '\x85' })
            QVERIFY(!bytes.contains(control));
        QVERIFY(m_server->RequestsTo("/one.php").empty());
    }

    void configurationRefusedDuringARun()
    {
        HoldSecondSite();
        Open();
        Click(Ids::IDC_START);
        QVERIFY(WaitHeld("/two.php"));
        MenuItem(Ids::ID_SERVERS)->trigger();
        MenuItem(Ids::ID_CATEGORIES)->trigger();
        // The setting is changed directly, as the Settings dialog is refused during the pass. This
        // shows that the command applies the page view even then.
        m_dlg->Session().Settings().viewHTML = false;
        MenuItem(Ids::ID_SETTINGS)->trigger();
        const QString refusal
            = QStringLiteral("You can access application configuration only when submission process is not active.");
        // One refusal for each of the three commands, in the order they were triggered.
        QCOMPARE(Shown(), QStringList({ refusal, refusal, refusal }));
        // Refused or not, the settings command shows the page view as the setting says.
        QVERIFY(!Control<QWidget>(m_dlg.get(), Ids::IDC_BROWSER)->isVisible());
        QVERIFY(Control<QWidget>(m_dlg.get(), Ids::IDC_PLACEHOLDER)->isVisible());
        Click(Ids::IDC_STOP);
        QVERIFY(WaitRunEnded());
    }

    void configurationOpensWhilePaused()
    {
        HoldSecondSite();
        Open();
        Click(Ids::IDC_START);
        QVERIFY(WaitHeld("/two.php"));
        Click(Ids::IDC_PAUSE);
        QVERIFY(WaitRunEnded());
        const int commands[] = { Ids::ID_SERVERS, Ids::ID_CATEGORIES, Ids::ID_SETTINGS };
        QStringList titles;
        for (int command : commands) {
            QString opened;
            // Each command blocks in its dialog, so the closing is scheduled first. The lambda may
            // write to opened by reference because trigger returns only after the dialog has
            // closed.
            QTimer::singleShot(0, this, [&] {
                QDialog* dialog = nullptr;
                [[maybe_unused]] const bool found = QTest::qWaitFor([&] {
                    for (QWidget* widget : QApplication::topLevelWidgets()) {
                        // The main window is a visible dialog itself and has to be left out, or it
                        // would be closed instead.
                        if (widget != m_dlg.get() && widget->isVisible() && qobject_cast<QDialog*>(widget))
                            dialog = qobject_cast<QDialog*>(widget);
                    }
                    return dialog != nullptr;
                });
                // If no dialog appears, opened stays empty and the comparison of the titles fails.
                if (!dialog)
                    return;
                opened = dialog->windowTitle();
                dialog->close(); // as the close box does: some of them ignore Escape
            });
            MenuItem(command)->trigger();
            titles << opened;
        }
        QCOMPARE(titles, QStringList({ "Servers", "Categories", "Settings" }));
        QCOMPARE(Shown(), QStringList());
    }

    void preChecksRefuseTheRun_data()
    {
        QTest::addColumn<int>("sites");
        QTest::addColumn<int>("categories");
        QTest::addColumn<int>("categoryIndex");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("line");
        QTest::newRow("no servers") << 0 << 1 << 0
                                    << "Servers database is empty. Please add at least one server description."
                                    << "ERROR: Servers database is empty";
        QTest::newRow("no categories") << 3 << 0 << 0
                                       << "Categories database is empty. Please add at least one category."
                                       << "ERROR: Categories database is empty";
        // One category allows only index 0, so index 1 selects nothing although the database is
        // not empty.
        QTest::newRow("no selected category")
            << 3 << 1 << 1 << "You need to select PAD category in application settings window."
            << "ERROR: There is no selected category";
    }
    void preChecksRefuseTheRun()
    {
        QFETCH(int, sites);
        QFETCH(int, categories);
        QFETCH(int, categoryIndex);
        QFETCH(QString, box);
        QFETCH(QString, line);
        RunFiles files;
        // A count of 0 cuts the list to nothing and 3 keeps it whole; the same is done with the
        // categories.
        files.scriptUrls = QStringList { Site(1), Site(2), Site(3) }.mid(0, sites);
        files.categories = QStringList { "Games" }.mid(0, categories);
        files.categoryIndex = categoryIndex;
        // With false, the empty site list of the first row is not filled up with the standard
        // sites.
        Open(files, false);
        Click(Ids::IDC_START);
        // A refused pass still reports its end, shows the summary and writes its start and finish
        // to the log; only the list stays empty, as no site was begun.
        QVERIFY(WaitRunEnded());
        QCOMPARE(LastOutcome(), int(CSession::OutcomeRefused));
        QCOMPARE(Shown(), QStringList({ box, RunFiles::SummaryText(sites, 0, 0) }));
        QCOMPARE(Log().mid(3), QStringList({ "Submission process started", line, "Submission process finished" }));
        QVERIFY(Rows().isEmpty());
        VerifyCommands(true, false, false);
    }

    void manualModeNoEndsThePass()
    {
        RunFiles files;
        files.manualMode = true;
        Open(files);
        m_answers = { CMessageBox::AnswerNo };
        Click(Ids::IDC_START);
        QVERIFY(WaitRunEnded());
        QCOMPARE(LastOutcome(), int(CSession::OutcomeFinished));
        // The question comes after the first site. No ends the pass as finished, not stopped, and
        // the two sites left over count only in the total.
        QCOMPARE(Shown(), QStringList({ "Next submission?", RunFiles::SummaryText(3, 1, 0) }));
        QCOMPARE(Rows(), QStringList({ "SUBMITTING " + Site(1), "DONE " + Site(1) }));
        QCOMPARE(Log().last(), QStringLiteral("Submission process finished"));
    }

    void closingDuringASiteThatNeverAnswers()
    {
        Response never;
        never.hold = true;
        m_server->SetHandler("/one.php", never);
        Open();
        // Kept for the comparison at the end: closing saves the database, and saving unchanged
        // entries must give the same bytes.
        const QByteArray servers = m_dir->Read(QStringLiteral("servers.dat"));
        Click(Ids::IDC_START);
        QVERIFY(WaitHeld("/one.php"));

        // Closing asks first, and without this queued Yes the default No would keep the window
        // open.
        m_answers = { CMessageBox::AnswerYes };
        QElapsedTimer timer;
        timer.start();
        m_dlg->close();
        QVERIFY(!m_dlg->isVisible());
        m_ended.reset();
        m_dlg.reset();
        // The time covers closing and destroying the window. Neither may wait for the hanging
        // request, which would go on until the site time-out.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QTest::qWait(200); // nothing of the worker may reach the destroyed window

        QCOMPARE(Shown(), QStringList { "Are you sure?" });
        const QStringList log = Log();
        // Unlike after Stop, no line about the end of the pass follows SUBMITTING: the log goes
        // straight on to saving and closing. The last entry is an empty message written after the
        // closing line.
        QCOMPARE(log.mid(log.size() - 5),
            QStringList({ "SUBMITTING: " + Site(1), "Servers description database saved", "Categories database saved",
                "Application closed", "" }));
        QCOMPARE(m_dir->Read(QStringLiteral("categories.dat")), QByteArray("Games\r\n"));
        QCOMPARE(m_dir->Read(QStringLiteral("servers.dat")), servers);
        QVERIFY(m_dir->Read(QStringLiteral("settings.ini")).contains("delay=1"));
    }

    // The desktop session ends during a pass (SIGTERM, or SIGHUP from the terminal), wired as the
    // program wires it: the pass stops as Stop stops it, nothing is asked or shown, and the window
    // closes with the log ending as after Stop and Exit.
    void sessionEndDuringAPass_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void sessionEndDuringAPass()
    {
        QFETCH(int, signalNumber);
        HoldSecondSite();
        Open();
        // Has to exist before the signal is sent, since the default action of SIGTERM and SIGHUP
        // would end the test program itself.
        CSignalNotifier sessionEnd({ SIGTERM, SIGHUP });
        connect(&sessionEnd, &CSignalNotifier::Raised, m_dlg.get(), &CMainDlg::CloseWithoutAsking);
        // The window closes only after the pass has ended, so the test waits for the dialog's
        // finished signal and not for RunFinished.
        QSignalSpy finished(m_dlg.get(), &QDialog::finished);
        Click(Ids::IDC_START);
        QVERIFY(WaitHeld("/two.php"));

        // The signal goes to the test's own process, the same way as one from the desktop session
        // would arrive.
        QCOMPARE(::kill(::getpid(), signalNumber), 0);
        QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 30000));
        QVERIFY(!m_dlg->isVisible());
        // Read before the spy is reset below, as the outcome is held there.
        QCOMPARE(LastOutcome(), int(CSession::OutcomeStopped));
        m_ended.reset();
        m_dlg.reset();

        // Neither the question about closing nor the summary of the stopped pass may appear, as
        // nobody may be there to answer.
        QCOMPARE(Shown(), QStringList());
        QCOMPARE(LogTail(6),
            QStringList({ "SUBMITTING: " + Site(2), "Submission process stopped", "Servers description database saved",
                "Categories database saved", "Application closed", "" }));
    }
};

// The tests need real widgets and so a full QApplication, which this macro creates.
QTEST_MAIN(tst_MainDlg)
#include "tst_MainDlg.moc"
