// quellix-test-labels: threads
#include "data/CategoryList.h"
#include "data/ServerList.h"
#include "platform/Event.h"
#include "settings/AppSettings.h"
#include "settings/EventLog.h"
#include "submission/GetMethod.h"
#include "submission/IBrowserControl.h"
#include "submission/IRunEvents.h"
#include "submission/PassSettings.h"
#include "submission/SubmissionRun.h"
#include "support/platform/LogMessages.h"
#include "support/platform/TempDataDir.h"

#include <QElapsedTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <sys/stat.h>

namespace {

// Answers every site at once with a page, or holds the one site marked `held` until
// StopAndRelease, as a page that never completes would; the page of a site marked by
// TimeOutBodyOf loads, but its text is not read before the site's time-out.
class ScriptedBrowser : public IBrowserControl {
public:
    std::int32_t NavigateAndWait(const QString& address, Wait, const std::optional<QString>&) override
    {
        // Decided under the mutex but acted on after it is released: GetBodyHtml, GetSiteState and
        // Requests take the same mutex and would otherwise block for as long as the page is held.
        bool hold = false;
        {
            std::scoped_lock guard(m_mutex);
            // Forgets a release from an earlier StopAndRelease; with it still set, the next held
            // page would return at once.
            m_released.Reset();
            // Going to the blank page wipes the last page and its time-out. It is not recorded, so
            // Requests lists submissions only.
            if (address.compare(QLatin1String("About:blank"), Qt::CaseInsensitive) == 0) {
                m_body.clear();
                m_bBodyTimedOut = false;
                return 0;
            }
            // Matches by prefix because a GET request adds its query to the script URL. Every
            // address starts with an empty prefix, so an empty mark is ruled out first.
            m_bBodyTimedOut = !m_bodyTimeOut.isEmpty() && address.startsWith(m_bodyTimeOut);
            m_requests.append(address);
            hold = !m_held.isEmpty() && address.startsWith(m_held);
            // The address of the second site contains "reject", so its page lacks the sought word
            // while those of the others have it.
            m_body = address.contains(QLatin1String("reject")) ? QStringLiteral("<body>no</body>")
                                                               : QStringLiteral("<body>successfully</body>");
        }
        if (hold) {
            // Set after the request is recorded and just before the wait, so a test that sees it
            // knows the worker is inside this navigation.
            reached.Set();
            m_released.Wait();
        }
        return 0;
    }
    QString GetBodyHtml() override
    {
        std::scoped_lock guard(m_mutex);
        // A timed-out page gives an empty text, which alone looks like an empty page; GetSiteState
        // tells the two apart.
        return m_bBodyTimedOut ? QString() : m_body;
    }
    void StopAndRelease() override { m_released.Set(); }
    void SetInputEnabled(bool) override { }
    void BeginSite(int) override { }
    SiteState EndSite() override { return GetSiteState(); }
    Navigation LastNavigation() const override { return {}; }
    SiteState GetSiteState() const override
    {
        std::scoped_lock guard(m_mutex);
        return m_bBodyTimedOut ? SiteTimedOut : SiteRunning;
    }

    void Hold(const QString& urlPrefix)
    {
        std::scoped_lock guard(m_mutex);
        m_held = urlPrefix;
    }
    void TimeOutBodyOf(const QString& urlPrefix)
    {
        std::scoped_lock guard(m_mutex);
        m_bodyTimeOut = urlPrefix;
    }
    // Lets a held navigation go at the end of a test, when the run is being shut down, so that the
    // worker can finish.
    void Shutdown() { m_released.Cancel(); }
    QStringList Requests()
    {
        std::scoped_lock guard(m_mutex);
        return m_requests;
    }

    // Tells the test that a held page has been requested; it stays unset for pages that are
    // answered at once.
    CEvent reached;

private:
    // Mutable because GetSiteState is const and still has to lock. The worker navigates while the
    // test's thread sets marks and reads requests.
    mutable std::mutex m_mutex;
    CEvent m_released;
    QString m_held;
    QString m_bodyTimeOut;
    bool m_bBodyTimedOut = false;
    QString m_body;
    QStringList m_requests;
};

// Records what the run tells; answers "Next submission?" from a queue (No when it runs dry).
class RecordingView : public IRunEvents {
public:
    enum Command { CommandStart, CommandPause, CommandStop };
    enum Counter { CounterTotal, CounterSucceeded, CounterFailed };

    // Keeps only the latest state of each command; the tests look at it once a pass has ended or
    // paused.
    void OnCommandsChanged(const Commands& commands) override
    {
        std::scoped_lock guard(m_mutex);
        enabled_[CommandStart] = commands.start;
        enabled_[CommandPause] = commands.pause;
        enabled_[CommandStop] = commands.stop;
    }
    void OnPassStarted(const PassStart& start) override
    {
        // Called before the mutex is taken: the hook may call into the run, which can report back
        // to this view, and the mutex is not recursive.
        if (onPassStarted)
            onPassStarted();
        std::scoped_lock guard(m_mutex);
        counters[CounterTotal] = QString::number(start.total);
        // A resumed pass goes on with the rows, counts and progress of its first part; only the
        // total is set again.
        if (start.resumed)
            return;
        // Only the counters, rows and progress start afresh with a new pass. The results, boxes
        // and outcomes of earlier passes stay, so tests take the last one or read them before the
        // next Start.
        counters[CounterSucceeded] = counters[CounterFailed] = QStringLiteral("0");
        progress.append(0);
        rows.clear();
    }
    void OnInProgress(int) override { }
    void OnSiteStarted(const CSiteResult& site, int) override
    {
        std::scoped_lock guard(m_mutex);
        rows.append(QStringLiteral("SUBMITTING ") + site.scriptUrl);
    }
    void OnSiteEnded(const SiteEnd& end) override
    {
        std::scoped_lock guard(m_mutex);
        counters[CounterSucceeded] = QString::number(end.accepted);
        counters[CounterFailed] = QString::number(end.rejected);
        // The row begins with the status word as the run gave it, such as "DONE" or "ERROR", so
        // the tests check that word too.
        rows.append(end.status + QLatin1Char(' ') + end.result.scriptUrl);
        progress.append(end.percent);
        results.append(end.result);
    }
    void ShowInformation(const QString& text) override
    {
        std::scoped_lock guard(m_mutex);
        boxes.append(text);
    }
    bool AskYesNo(const QString& text) override
    {
        std::scoped_lock guard(m_mutex);
        boxes.append(text);
        // With no answers queued the reply is No, so a question that a test did not expect cannot
        // keep the pass waiting.
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void OnPassEnded(Outcome outcome) override
    {
        {
            std::scoped_lock guard(m_mutex);
            outcomes.append(outcome);
        }
        // Set last, after the outcome is stored and the mutex released, so a test woken by it
        // finds the record of the pass complete and can read it without locking.
        ended.Set();
    }

    // For looking at the record while the worker may still be writing to it. The function runs
    // with the mutex held, so it must not call a method of this class that locks.
    template <typename F> auto Read(F f)
    {
        std::scoped_lock guard(m_mutex);
        return f();
    }

    bool enabled_[3] = { true, false, false };
    QString counters[3];
    QList<int> progress;
    QStringList rows;
    QList<CSiteResult> results;
    QStringList boxes;
    std::deque<bool> answers;
    QList<Outcome> outcomes;
    // One wait has to use up the signal, since tests wait for several passes in turn and one of
    // them checks that no second signal comes.
    CEvent ended;
    std::function<void()> onPassStarted; // on the worker's thread, before the slots run

private:
    std::mutex m_mutex;
};

// All three share one host, so the run never has two of them under way at once, however many slots
// it has.
const QString kSite1 = QStringLiteral("http://127.0.0.1:9/one.php");
const QString kSite2 = QStringLiteral("http://127.0.0.1:9/two-reject.php");
const QString kSite3 = QStringLiteral("http://127.0.0.1:9/three.php");

// A session stand-in that owns what the real one owns.
class Fixture {
public:
    Fixture(
        int delay, int sites = 3, int categories = 1, int categoryIndex = 0, bool manual = false, int parallelSites = 1)
    {
        {
            // The settings go through the file: this object writes it and is gone before the next
            // one reads it, so the pass runs on what settings.ini really holds.
            CAppSettings written(QStringLiteral("settings.ini"));
            written.delay = delay;
            written.parallelSites = parallelSites;
            written.categoryIndex = categoryIndex;
            written.manualMode = manual;
            written.padURL = QStringLiteral("http://me.example/pad.xml");
            written.logfileName = dir.FilePath(QStringLiteral("run.log"));
            written.Save();
        }
        settings = std::make_unique<CAppSettings>(QStringLiteral("settings.ini"));
        log = std::make_unique<CEventLog>(dir.FilePath(QStringLiteral("run.log")));
        const QString urls[] = { kSite1, kSite2, kSite3 };
        // There are three URLs, so sites must be at most 3.
        for (int i = 0; i < sites; ++i) {
            CServerDescription server;
            server.m_strScriptUrl = urls[i];
            // Points at the fixture's own method object, which is declared before the servers and
            // so outlives them.
            server.m_pMethod = &get;
            server.m_strSought = QStringLiteral("successfully");
            servers.Add(server);
        }
        for (int i = 0; i < categories; ++i)
            this->categories.Add(CCategory(QStringLiteral("Games")));
        // Takes references to the lock, view, lists and log of the fixture, so these must exist
        // for as long as the run does.
        run = std::make_unique<CSubmissionRun>(lock, view, servers, this->categories, *log);
        // Slot 0 uses the named browser and the others get their own: with parallelSites 3 the
        // list holds three. Growing a deque at its end leaves its elements where they are, so the
        // pointers collected here stay valid.
        std::vector<IBrowserControl*> all { &browser };
        for (int i = 1; i < parallelSites; ++i)
            all.push_back(&slotBrowsers.emplace_back());
        run->SetBrowsers(all);
    }
    ~Fixture()
    {
        // The order matters: first the run is told to shut down, then held pages are let go so
        // that the worker can return from them, and only then is the run destroyed, while the
        // view, log and browsers it uses still exist.
        run->BeginShutdown();
        browser.Shutdown();
        for (ScriptedBrowser& slot : slotBrowsers)
            slot.Shutdown();
        run.reset();
    }

    // Reads the settings object anew for each pass, so a test can change a value between a pause
    // and the next Start.
    void Start() { run->Start(CPassSettings::Read(*settings, categories)); }
    // Gives up after 10 seconds, so a pass that hangs fails the test instead of blocking it. A
    // pause ends the wait too, as the run reports it as an outcome.
    bool WaitEnded() { return view.ended.Wait(10000); }
    // A pass paused while the second site's request is held; the browser still holds it.
    bool PauseAtTheSecondSite()
    {
        // The mark has to be in place before Start, or the second site could be answered before it
        // is seen.
        browser.Hold(kSite2);
        Start();
        if (!browser.reached.Wait(10000))
            return false;
        // By now the second request is known to be under way, so the pause always hits the same
        // point: one site done, one interrupted, one not begun.
        run->Pause();
        return WaitEnded();
    }
    QStringList Log() const { return LogMessages(dir.FilePath(QStringLiteral("run.log"))); }

    // Declared first so that it is destroyed last, after the settings and the log whose files lie
    // in it.
    TempDataDir dir;
    std::recursive_mutex lock;
    CGetMethod get;
    CServerList servers;
    CCategoryList categories;
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CEventLog> log;
    RecordingView view;
    ScriptedBrowser browser;
    std::deque<ScriptedBrowser> slotBrowsers; // slots 1 and up, when several sites go at once
    std::unique_ptr<CSubmissionRun> run;
};

// The arguments are the total, the accepted and the rejected sites. The total also covers sites
// that were never reached, as in a stopped pass.
QString Summary(int n, int a, int r)
{
    return QStringLiteral("Submission to %1 sites completed!\n%2 sites accepted, %3 sites rejected the pad.")
        .arg(n)
        .arg(a)
        .arg(r);
}

} // namespace

namespace {

// The rows and the log of a pass over the three sites, the second rejecting.
QStringList ThreeSitesRows()
{
    // The rows are spelled without the colon that the log lines have.
    return { "SUBMITTING " + kSite1, "DONE " + kSite1, "SUBMITTING " + kSite2, "ERROR " + kSite2,
        "SUBMITTING " + kSite3, "DONE " + kSite3 };
}
QStringList ThreeSitesLog()
{
    return { "Submission process started", "SUBMITTING: " + kSite1, "DONE: " + kSite1, "SUBMITTING: " + kSite2,
        "ERROR: " + kSite2, "SUBMITTING: " + kSite3, "DONE: " + kSite3, "Submission process finished" };
}

} // namespace

class tst_SubmissionRun : public QObject {
    Q_OBJECT

private slots:
    void threeSitesRunToTheEnd()
    {
        // No delay, so the three requests to the one host follow each other directly.
        Fixture f(0);
        f.Start();
        QVERIFY(f.WaitEnded());
        QCOMPARE(f.view.rows, ThreeSitesRows());
        // The percentages are cut, not rounded: 2 of 3 is 66. The leading 0 is the entry made when
        // a new pass starts.
        QCOMPARE(f.view.progress, QList<int>({ 0, 33, 66, 100 }));
        QCOMPARE(f.view.counters[RecordingView::CounterTotal], QStringLiteral("3"));
        QCOMPARE(f.view.counters[RecordingView::CounterSucceeded], QStringLiteral("2"));
        QCOMPARE(f.view.counters[RecordingView::CounterFailed], QStringLiteral("1"));
        QCOMPARE(f.view.boxes, QStringList({ Summary(3, 2, 1) }));
        QCOMPARE(f.view.outcomes, QList<IRunEvents::Outcome>({ IRunEvents::OutcomeFinished }));
        // The log must hold exactly these lines, so a message added to a plain pass breaks this
        // and the other tests that compare it.
        QCOMPARE(f.Log(), ThreeSitesLog());
        QCOMPARE(f.run->GetState(), EPassState::finished);
        QVERIFY(f.view.enabled_[RecordingView::CommandStart]);
        QVERIFY(!f.view.enabled_[RecordingView::CommandPause]);
        QVERIFY(!f.view.enabled_[RecordingView::CommandStop]);
        // The names "padurl" and "cat" are the defaults of a server description, which the fixture
        // leaves alone. Only the start is compared, as more fields may follow.
        QVERIFY(f.browser.Requests().at(0).startsWith(kSite1 + "?padurl=http://me.example/pad.xml&cat=Games"));
        QStringList results;
        for (const CSiteResult& result : f.view.results) {
            results << QStringLiteral("%1 %2 %3 %4")
                           .arg(result.position)
                           .arg(result.method, result.scriptUrl, SiteOutcomeWord(result.outcome));
            // The times differ from run to run, so they are only checked to be there and not
            // negative.
            QVERIFY(result.started.isValid() && result.durationMs >= 0);
        }
        QCOMPARE(results,
            QStringList(
                { "1 GET " + kSite1 + " accepted", "2 GET " + kSite2 + " rejected", "3 GET " + kSite3 + " accepted" }));

        // Finished: the next Start begins a new pass.
        f.Start();
        QVERIFY(f.WaitEnded());
        // Six rows and not twelve: the second pass cleared the list.
        QCOMPARE(f.view.rows.size(), 6);
        QCOMPARE(f.view.boxes.last(), Summary(3, 2, 1));
    }

    // Sites passed over take no delay: with a minute between two requests, a pass whose first and
    // last sites are skipped and whose middle one is set aside sends once and ends at once, with
    // their rows in database order and the skipped ones counted in the progress.
    void sitesPassedOverTakeNoDelay_data()
    {
        QTest::addColumn<int>("parallel");
        QTest::newRow("one site at a time") << 1;
        QTest::newRow("three at once") << 3;
    }
    void sitesPassedOverTakeNoDelay()
    {
        QFETCH(int, parallel);
        // The delay is in seconds. Waiting it out even once would outlast the 10 seconds of
        // WaitEnded, so a skipped site that started a delay would show up as a failure.
        Fixture f(60, 3, 1, 0, false, parallel);
        // A copy of the first server, so it has a method and the sought text; only the URL is
        // changed.
        CServerDescription fourth = f.servers.GetAt(0);
        fourth.m_strScriptUrl = QStringLiteral("http://127.0.0.1:9/four.php");
        f.servers.Add(fourth);
        CSubmissionRun::PassOver over;
        // The text is the reason for skipping; it is expected in brackets in the log line and as
        // the detail of the site's result.
        over.skipped.insert(kSite1, QStringLiteral("already accepted 2.1 on 2026-12-01"));
        over.skipped.insert(kSite3, QStringLiteral("already accepted 2.1 on 2026-12-02"));
        // A site set aside leaves no trace: no row, no request and no place in the total, which is
        // 3 for the four servers.
        over.setAside.insert(kSite2);
        f.run->SetPassOver(over);
        f.Start();
        QVERIFY(f.WaitEnded());
        // Several slots tell their sites as they go; one goes in database order.
        QStringList rows = f.view.rows;
        QStringList expected { "SKIPPED " + kSite1, "SKIPPED " + kSite3, "SUBMITTING " + fourth.m_strScriptUrl,
            "DONE " + fourth.m_strScriptUrl };
        // With several slots only the set of rows is fixed, not their order, so both sides are
        // sorted before they are compared.
        if (parallel > 1) {
            rows.sort();
            expected.sort();
        }
        QCOMPARE(rows, expected);
        // The two skipped sites move the progress on just as the one that was sent does: 1, 2 and
        // 3 of 3.
        QCOMPARE(f.view.progress, QList<int>({ 0, 33, 66, 100 }));
        QCOMPARE(f.view.counters[RecordingView::CounterTotal], QStringLiteral("3"));
        QCOMPARE(f.view.boxes,
            QStringList({ "Submission to 3 sites completed!\n1 sites accepted, 0 sites rejected the pad, 2 sites "
                          "skipped." }));
        // One request, through whichever slot took the site.
        qsizetype requests = f.browser.Requests().size();
        for (ScriptedBrowser& slot : f.slotBrowsers)
            requests += slot.Requests().size();
        QCOMPARE(requests, qsizetype(1));
        QVERIFY(f.Log().contains("SKIPPED: " + kSite3 + " (already accepted 2.1 on 2026-12-02)"));
        QCOMPARE(f.view.results.first().detail, QStringLiteral("already accepted 2.1 on 2026-12-01"));

        // The next pass passes over nothing that was not set for it (its first request comes at
        // once; the pass is then stopped in its delay).
        f.Start();
        // After the first site the pass waits a minute for the shared host, so the two rows stay
        // as they are while they are compared. The worker is still alive, hence the reads under
        // the lock.
        QVERIFY(QTest::qWaitFor([&] { return f.view.Read([&] { return f.view.rows.size() == 2; }); }, 10000));
        QCOMPARE(f.view.Read([&] { return f.view.rows; }), QStringList({ "SUBMITTING " + kSite1, "DONE " + kSite1 }));
        // Stop has to cut the delay short; otherwise the wait below would run out.
        f.run->Stop();
        QVERIFY(f.WaitEnded());
    }

    // Three slots, but every site on one host: politeness sends them one at a time, in database
    // order, through the slots' browsers, with the same rows, log and counts as one slot.
    void slotsOfOneHostGoOneAtATime()
    {
        Fixture f(0, 3, 1, 0, false, 3);
        f.Start();
        QVERIFY(f.WaitEnded());
        QCOMPARE(f.view.rows, ThreeSitesRows());
        QCOMPARE(f.view.progress, QList<int>({ 0, 33, 66, 100 }));
        QCOMPARE(f.view.boxes, QStringList({ Summary(3, 2, 1) }));
        QCOMPARE(f.view.outcomes, QList<IRunEvents::Outcome>({ IRunEvents::OutcomeFinished }));
        QCOMPARE(f.Log(), ThreeSitesLog());
        QCOMPARE(f.run->GetState(), EPassState::finished);
        // Any slot may have taken a site, so the requests of all the browsers are added up; a sum
        // of three means that no site was sent twice.
        qsizetype requests = f.browser.Requests().size();
        for (ScriptedBrowser& slot : f.slotBrowsers)
            requests += slot.Requests().size();
        QCOMPARE(requests, qsizetype(3));
    }

    // A pass reads the settings when it starts and writes none of them: settings.ini is the same
    // file with the same bytes afterwards, and one that went missing is not made again.
    void passLeavesTheSettingsFileAlone_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("file present") << true;
        QTest::newRow("file gone") << false;
    }
    void passLeavesTheSettingsFileAlone()
    {
        QFETCH(bool, present);
        Fixture f(0);
        const QString path = f.dir.FilePath(QStringLiteral("settings.ini"));
        // Removed only after the fixture has loaded the settings, so the pass can still run; what
        // is tested is that nothing writes the file back.
        if (!present)
            QVERIFY(QFile::remove(path));
        const QByteArray bytes = f.dir.Read(QStringLiteral("settings.ini"));
        struct stat before { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before) == 0, present);
        f.Start();
        QVERIFY(f.WaitEnded());
        QCOMPARE(f.view.rows.size(), 6);
        struct stat after { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after) == 0, present);
        if (present) {
            QCOMPARE(f.dir.Read(QStringLiteral("settings.ini")), bytes);
            // Equal bytes alone would not reveal a rewrite. A file replaced by a new one gets
            // another inode, and one written in place gets another modification time.
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        }
        QStringList files { QStringLiteral("run.log") };
        if (present)
            files << QStringLiteral("settings.ini");
        // The exact list in name order also rules out extra files left behind by a pass.
        QCOMPARE(QDir(f.dir.Path()).entryList(QDir::Files, QDir::Name), files);
    }

    // With an empty sought text every page that came counts as accepted, but a site whose page
    // could not be read before its time-out (its text is empty, which "holds" the empty text) is
    // timed out.
    void timeOutIsNeverAccepted()
    {
        Fixture f(0);
        for (std::int32_t i = 0; i < f.servers.GetCount(); ++i) {
            CServerDescription server = f.servers.GetAt(i);
            // Every text contains the empty one, so the comparison alone would accept a page that
            // was never read.
            server.m_strSought.clear();
            f.servers.SetAt(i, server);
        }
        f.browser.TimeOutBodyOf(kSite2);
        f.Start();
        QVERIFY(f.WaitEnded());
        // The rows are the usual ones because a time-out shows as ERROR, like a rejection; only
        // the outcomes below tell them apart.
        QCOMPARE(f.view.rows, ThreeSitesRows());
        QStringList outcomes;
        for (const CSiteResult& result : f.view.results)
            outcomes << SiteOutcomeWord(result.outcome);
        QCOMPARE(outcomes, QStringList({ "accepted", "timed-out", "accepted" }));
    }

    void pauseDropsTheSiteAndStartSubmitsItAgainAfterTheDelay()
    {
        Fixture f(1);
        QVERIFY(f.PauseAtTheSecondSite());
        QCOMPARE(f.view.outcomes.last(), IRunEvents::OutcomePaused);
        // The second site has its starting row but no end row, and it counts neither as accepted
        // nor as failed.
        QCOMPARE(f.view.rows, QStringList({ "SUBMITTING " + kSite1, "DONE " + kSite1, "SUBMITTING " + kSite2 }));
        QCOMPARE(f.view.counters[RecordingView::CounterFailed], QStringLiteral("0"));
        QCOMPARE(f.view.boxes, QStringList());
        QCOMPARE(f.Log().last(), QStringLiteral("Submission process paused"));
        QCOMPARE(f.run->GetState(), EPassState::open);
        // Only the first site is done; the interrupted one is still to be sent.
        QCOMPARE(f.run->GetDone(), 1);
        QVERIFY(f.view.enabled_[RecordingView::CommandStart]);
        QVERIFY(!f.view.enabled_[RecordingView::CommandPause]);
        // A paused pass is still open, so it can be stopped as well as started again.
        QVERIFY(f.view.enabled_[RecordingView::CommandStop]);

        // An empty prefix holds nothing, so the second site is answered this time.
        f.browser.Hold(QString());
        QElapsedTimer resumed;
        resumed.start();
        f.Start();
        QVERIFY(f.WaitEnded());
        QVERIFY(resumed.elapsed() >= 1000); // a resumed run waits before its first site
        QCOMPARE(f.view.outcomes.last(), IRunEvents::OutcomeFinished);
        // The second site is announced twice, once before the pause and once after it, while the
        // first is not sent again.
        QCOMPARE(f.view.rows,
            QStringList({ "SUBMITTING " + kSite1, "DONE " + kSite1, "SUBMITTING " + kSite2, "SUBMITTING " + kSite2,
                "ERROR " + kSite2, "SUBMITTING " + kSite3, "DONE " + kSite3 }));
        QCOMPARE(f.view.boxes, QStringList({ Summary(3, 2, 1) }));
        // The 0 and 33 come from before the pause and the rest from after it; resuming does not
        // add another 0.
        QCOMPARE(f.view.progress, QList<int>({ 0, 33, 66, 100 }));
    }

    // A pause that comes after the worker started but before its slots run holds for them: a
    // resumed pass, which would wait the delay (a minute here) before its first site, ends at once.
    void pauseBeforeTheSlotsRunHolds()
    {
        Fixture f(1);
        QVERIFY(f.PauseAtTheSecondSite());
        f.browser.Hold(QString());
        // Changed only after the first part has ended, so the pass resumed below is the one that
        // gets the long delay.
        f.settings->delay = 60;
        // Runs on the worker's thread as the pass is announced, which places the pause exactly
        // between the start of the worker and that of its slots.
        f.view.onPassStarted = [&f] { f.run->Pause(); };
        f.Start();
        QVERIFY(f.WaitEnded()); // within its 10 s, not the minute
        QCOMPARE(f.view.outcomes.last(), IRunEvents::OutcomePaused);
        // Both requests date from before the first pause, so the resumed pass sent none.
        QCOMPARE(f.browser.Requests().size(), qsizetype(2));
    }

    void stopDuringASubmitEndsThePass()
    {
        Fixture f(0);
        f.browser.Hold(kSite2);
        f.Start();
        // Without this wait the stop could come before the second request, and the log below would
        // end differently.
        QVERIFY(f.browser.reached.Wait(10000));
        f.run->Stop();
        QVERIFY(f.WaitEnded());
        QCOMPARE(f.view.outcomes.last(), IRunEvents::OutcomeStopped);
        // No line for the result follows the interrupted site; the pass goes straight to its
        // closing line.
        QCOMPARE(
            f.Log().mid(f.Log().size() - 2), QStringList({ "SUBMITTING: " + kSite2, "Submission process stopped" }));
        // The total stays 3 although only one site has a result; the interrupted site is not
        // counted as rejected.
        QCOMPARE(f.view.boxes, QStringList({ Summary(3, 1, 0) }));
        QCOMPARE(f.run->GetState(), EPassState::stopped);
        QVERIFY(!f.view.enabled_[RecordingView::CommandStop]);
        QVERIFY(f.view.enabled_[RecordingView::CommandStart]);
    }

    void stopWhilePausedEndsThePassAtOnce()
    {
        Fixture f(0);
        QVERIFY(f.PauseAtTheSecondSite());
        // No pass is running now, so there is no end to wait for: the log line and the summary
        // must be there when Stop returns.
        f.run->Stop();
        QCOMPARE(f.Log().mid(f.Log().size() - 2),
            QStringList({ "Submission process paused", "Submission process stopped" }));
        QCOMPARE(f.view.boxes, QStringList({ Summary(3, 1, 0) }));
        QVERIFY(!f.view.enabled_[RecordingView::CommandStop]);
        QVERIFY(!f.view.enabled_[RecordingView::CommandPause]);

        f.browser.Hold(QString());
        // The stopped pass cannot be resumed, so all three sites are sent again, including the one
        // already accepted.
        f.Start(); // a new pass: the list starts empty
        QVERIFY(f.WaitEnded());
        QCOMPARE(f.view.rows.size(), 6);
        QCOMPARE(f.view.boxes.last(), Summary(3, 2, 1));
    }

    void preChecksRefuseTheRun_data()
    {
        QTest::addColumn<int>("sites");
        QTest::addColumn<int>("categories");
        QTest::addColumn<int>("categoryIndex");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("total");
        // The total is the number of servers, so it is 0 here and 3 in the rows where the servers
        // exist and something else is wrong.
        QTest::newRow("no servers") << 0 << 1 << 0
                                    << "Servers database is empty. Please add at least one server description."
                                    << "ERROR: Servers database is empty" << 0;
        QTest::newRow("no categories") << 3 << 0 << 0
                                       << "Categories database is empty. Please add at least one category."
                                       << "ERROR: Categories database is empty" << 3;
        // With two categories the valid indexes are 0 and 1, so 2 is the first one past the end.
        QTest::newRow("index past the end")
            << 3 << 2 << 2 << "You need to select PAD category in application settings window."
            << "ERROR: There is no selected category" << 3;
        QTest::newRow("negative index") << 3 << 2 << -1
                                        << "You need to select PAD category in application settings window."
                                        << "ERROR: There is no selected category" << 3;
    }
    void preChecksRefuseTheRun()
    {
        QFETCH(int, sites);
        QFETCH(int, categories);
        QFETCH(int, categoryIndex);
        QFETCH(QString, box);
        QFETCH(QString, line);
        QFETCH(int, total);
        Fixture f(0, sites, categories, categoryIndex);
        f.Start();
        QVERIFY(f.WaitEnded());
        QCOMPARE(f.view.outcomes, QList<IRunEvents::Outcome>({ IRunEvents::OutcomeRefused }));
        // A refused run shows two boxes: the reason, then the usual summary with nothing accepted
        // or rejected.
        QCOMPARE(f.view.boxes, QStringList({ box, Summary(total, 0, 0) }));
        QCOMPARE(f.Log(), QStringList({ "Submission process started", line, "Submission process finished" }));
        // Nothing may be announced, let alone sent, before the checks have passed.
        QCOMPARE(f.view.rows, QStringList());
        // The state is finished rather than open, so the next Start begins a new pass instead of
        // resuming this one.
        QCOMPARE(f.run->GetState(), EPassState::finished);
    }

    void manualModeAsksBeforeEveryLaterSite()
    {
        Fixture f(0, 3, 1, 0, true);
        // The first site goes without a question. Yes sends the second, which rejects, and No ends
        // the pass before the third: hence 1 accepted, 1 rejected and four rows.
        f.view.answers = { true, false };
        f.Start();
        QVERIFY(f.WaitEnded());
        QCOMPARE(f.view.boxes, QStringList({ "Next submission?", "Next submission?", Summary(3, 1, 1) }));
        QCOMPARE(f.view.rows.size(), 4);
        // Answering No ends the pass as finished, not as stopped.
        QCOMPARE(f.view.outcomes.last(), IRunEvents::OutcomeFinished);
        QCOMPARE(f.run->GetState(), EPassState::finished);
    }

    void startWhileActiveLaunchesNothing()
    {
        Fixture f(0);
        // Holding the first site keeps the first pass active for certain when the second Start is
        // called.
        f.browser.Hold(kSite1);
        f.Start();
        f.Start();
        QVERIFY(f.browser.reached.Wait(10000));
        f.run->Stop();
        QVERIFY(f.WaitEnded());
        QCOMPARE(f.Log().count(QStringLiteral("Submission process started")), 1);
        // A second pass would signal its own end, so this wait has to run out after 300 ms.
        QVERIFY(!f.view.ended.Wait(300));
    }

    void shutdownCutsAPageAndTheDelayShort_data()
    {
        QTest::addColumn<bool>("duringPage");
        QTest::newRow("page never answers") << true;
        QTest::newRow("long delay") << false;
    }
    void shutdownCutsAPageAndTheDelayShort()
    {
        QFETCH(bool, duringPage);
        // An hour's delay or a page that never completes: in both cases the worker would sit far
        // longer than the test allows unless the shutdown wakes it.
        Fixture f(duringPage ? 0 : 3600);
        if (duringPage)
            f.browser.Hold(kSite1);
        f.Start();
        if (duringPage)
            QVERIFY(f.browser.reached.Wait(10000));
        else
            QTRY_COMPARE(f.view.Read([&] { return f.view.rows.size(); }), 2);
        const QStringList before = f.Log();
        QElapsedTimer timer;
        timer.start();
        // Called before the page is released, so the run already knows that it is shutting down
        // when the held navigation returns.
        f.run->BeginShutdown();
        f.browser.Shutdown();
        f.run->Shutdown();
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(!f.run->IsActive());
        QCOMPARE(f.Log(), before); // the worker said nothing more
        // A shutdown is not reported as an end of the pass, so waiting for the ended event here
        // would only time out.
        QVERIFY(f.view.Read([&] { return f.view.outcomes.isEmpty(); }));
    }
};

// Supplies a main without a GUI application. The moc output is included after it because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_SubmissionRun)
#include "tst_SubmissionRun.moc"
