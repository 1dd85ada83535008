#pragma once

#include "data/CategoryList.h"
#include "data/ServerList.h"
#include "platform/Event.h"
#include "submission/IRunView.h"
#include "submission/PassSettings.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CEventLog;
class CSiteScheduler;
class CSubmissionThread;
class IBrowserControl;
class IPassRecord;
class ISubmissionEvents;

// The run state of the main window and the steps of a run: the three worker callbacks and the
// Start, Pause and Stop commands. It reaches the window only through IRunView and the browser only
// through IBrowserControl, so it builds and runs without widgets.
//
// m_nPosition and m_pThread are guarded by the window's lock, which is handed in; the lock is
// never held across a view call, a wait, a navigation or a submit.
//
// Several sites at once: with a pass value of N > 1 sites at once (never in manual mode), the
// worker's process step runs N slot threads, each with a page controller of its own, and joins
// them before it returns. A slot takes the next site the CSiteScheduler allows (politeness to every
// host), sends it and announces its end; then waits the delay and takes the next. The scheduler and
// the slots' waits are under m_slotMutex; one site's announcement (counts, record, view, log) at a
// time under m_announceMutex, which is taken before the window's lock and never by the
// user-interface thread. Such a pass keeps the sites done in m_siteDone (m_nPosition then counts
// them), so a paused pass resumes with the sites that were in progress, in database order.
class CSubmissionRun {
public:
    CSubmissionRun(std::recursive_mutex& windowLock, IRunView& view, CServerList& servers, CCategoryList& categories,
        CEventLog& log);
    ~CSubmissionRun();
    CSubmissionRun(const CSubmissionRun&) = delete;
    CSubmissionRun& operator=(const CSubmissionRun&) = delete;

    // The browser comes later than the run state: the window creates it while it initialises.
    void SetBrowser(IBrowserControl* browser);
    // The page controllers of the slots, slot 0 first (a pass of one site at a time uses slot 0);
    // set while no run is active.
    void SetBrowsers(std::vector<IBrowserControl*> browsers);
    // How many sites a pass with this value has in progress at once, at most: the override or the
    // pass's own value, 1 to 8, and 1 in manual mode.
    std::int32_t SitesAtOnce(const CPassSettings& pass) const;
    // Where each pass is recorded (none: not recorded). Set before the first run.
    void SetPassRecord(IPassRecord* record);
    // The next new pass goes only to the sites of these script URLs, in database order (a retry of
    // the sites that failed); nullopt: to every site. Set before Start.
    void SetRetry(std::optional<QStringList> scriptUrls);
    // The page of the last pass that was finished or stopped; empty when none was written.
    QString GetLastReportPath() const;

    // Worker side (ISubmissionEvents of the window forwards here).
    int OnSubmissionStart();
    int OnSubmissionProcess();
    int OnSubmissionFinish();

    // User-interface side. `events` is the window the worker reports to; `pass` is what the pass
    // (a new one, or the paused one resuming) sends and needs, read from the settings just now.
    void Start(ISubmissionEvents* events, const CPassSettings& pass);
    void Pause();
    void Stop();
    // A run is active while its worker is launched and alive.
    bool IsActive() const;

    // The first step of the end, before the browser's and the view's waits are cut: the delay is
    // cut short and the worker, once released, leaves without another word (a site released by
    // the browser's stop is not reported as ended).
    void BeginShutdown();
    // The end: BeginShutdown if it was not called, then waits for the worker (milliseconds, once
    // the browser and the view have released their own waits). Nothing of the worker runs
    // afterwards.
    void Shutdown();

    std::int32_t GetPosition() const;
    std::int32_t GetAccepted() const;
    std::int32_t GetRejected() const;

    // A site time-out in seconds for this process only, in place of the setting (which is then
    // neither used nor changed): Start puts it into the pass's value. nullopt: the setting's.
    void SetSiteTimeoutOverride(std::optional<std::int32_t> seconds);
    // The number of sites in progress at once for this process only (--parallel), in place of the
    // setting; nullopt: the setting's.
    void SetParallelOverride(std::optional<std::int32_t> sites);

    static QString SummaryText(std::int32_t total, std::int32_t accepted, std::int32_t rejected);

private:
    bool IsActiveLocked() const;
    bool IsShuttingDown() const { return m_hShutdown.IsCancelled(); }
    bool CanContinueLocked() const;
    // Joins workers whose threads have ended.
    void ReapWorkers();
    // The first pre-check that refuses the run, with its box text and log line; false when none.
    bool FindRefusal(QString* boxText, QString* logLine) const;
    // The database positions the present pass goes to, in order.
    std::vector<std::int32_t> PassSites() const;
    // Shows and logs a failure of the pass record (it reports only its first one).
    void ReportRecordFailure(const QString& failure, bool quietly = false);
    // Under the lock: the site counts as accepted or rejected, and `end` carries both counts.
    void CountLocked(std::int32_t result, IRunView::SiteEnd& end);
    // A site that ended: its record row, its row, counters and progress (`done` of `total` sites),
    // its log line, then the number of sites still in progress. One site's end is told at a time.
    void AnnounceEnd(IRunView::SiteEnd& end, std::int32_t result, std::int32_t done, std::int32_t total,
        IPassRecord* record, int inProgress);
    // A site a pause, stop or shutdown cut short: recorded as stopped (quietly at shutdown), sent
    // again when the pass resumes; only the number in progress is shown.
    void AnnounceDropped(CSiteResult& site, IPassRecord* record, int inProgress);
    // The record of the present pass is complete: report.html is written.
    void FinishRecord(bool quietly);
    bool CanGoOn() const;
    // The pass sent by `slotCount` slot threads from the sites not yet done; returns once all have ended.
    void RunSlots(const std::vector<std::int32_t>& sites, const CPassSettings& settings, IPassRecord* record,
        std::size_t slotCount);
    void RunSlot(int slot, IBrowserControl* browser, const std::vector<std::int32_t>& sites,
        const CPassSettings& settings, IPassRecord* record);
    // One site in a slot; false when a pause, a stop or the shutdown interrupted it (not done).
    bool RunSlotSite(int slot, IBrowserControl& browser, std::int32_t position, std::size_t index, std::int32_t total,
        const CPassSettings& settings, IPassRecord* record);
    // Wakes every slot waiting for its delay or a site: they look at the continue flag again.
    void HaltSlots();
    // Every slot's controller: Pause and Stop release them all.
    void StopAndReleaseAll();
    std::recursive_mutex& m_lock;
    IRunView& m_view;
    CServerList& m_servers;
    CCategoryList& m_categories;
    CEventLog& m_log;
    IBrowserControl* m_pBrowser = nullptr; // slot 0's
    std::vector<IBrowserControl*> m_browsers;

    std::int32_t m_nPosition = -1;
    std::int32_t m_nAccepted = 0;
    std::int32_t m_nRejected = 0;
    bool m_bRefused = false;
    std::optional<std::int32_t> m_siteTimeoutOverride;
    std::optional<std::int32_t> m_parallelOverride;
    CPassSettings m_pass; // of the present start, the override applied
    IPassRecord* m_pRecord = nullptr;
    std::optional<QStringList> m_retryUrls; // of the present pass, or the next one
    std::optional<QStringList> m_nextRetry; // set by SetRetry for the next new pass
    bool m_bRecordOpen = false; // a pass record has begun and is not finished
    QString m_strLastReport;
    CSubmissionThread* m_pThread = nullptr; // the active run's worker, owned by m_workers
    std::vector<std::unique_ptr<CSubmissionThread>> m_workers;
    // A pass sent by slots: its sites done, in pass order (empty for a pass of one site at a time).
    std::vector<bool> m_siteDone;
    bool m_bSlotPass = false;
    std::mutex m_slotMutex;
    std::condition_variable m_slotWake;
    bool m_bSlotsHalted = false; // under m_slotMutex
    std::unique_ptr<CSiteScheduler> m_pScheduler; // under m_slotMutex, while slots run
    std::mutex m_announceMutex;
    int m_nInProgress = 0; // under m_announceMutex
    // Never set; cancelled at shutdown, which ends the delay between two sites.
    CEvent m_hShutdown { false };
};
