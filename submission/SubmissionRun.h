#pragma once

#include "data/CategoryList.h"
#include "data/ServerList.h"
#include "platform/Event.h"
#include "submission/IRunEvents.h"
#include "submission/ISubmissionEvents.h"
#include "submission/PassProgress.h"
#include "submission/PassSettings.h"
#include "submission/PassSlots.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CEventLog;
class CSubmissionThread;
class IBrowserControl;
class IPassRecord;

// The run of a pass: Start, Pause and Stop, and the worker's three steps (prepare, send to the
// sites through the slots of a CPassSlots, tell how it ended). It tells what happens through
// IRunEvents and reaches the browser only through IBrowserControl, so it builds and runs without
// widgets.
//
// The state of the pass, its progress and the worker are guarded by the session's lock, which is
// handed in; the lock is never held across an event, a wait, a navigation or a submit. One site's
// start or end is told at a time (m_announceMutex, taken before the session's lock and never by
// the user-interface thread), so every line is whole and the counts follow the rows.
class CSubmissionRun : private ISubmissionEvents, private CPassSlots::ISites {
public:
    CSubmissionRun(std::recursive_mutex& sessionLock, IRunEvents& events, CServerList& servers,
        CCategoryList& categories, CEventLog& log);
    ~CSubmissionRun();
    CSubmissionRun(const CSubmissionRun&) = delete;
    CSubmissionRun& operator=(const CSubmissionRun&) = delete;

    // The pages of the slots, slot 0 first; more may be added while a pass runs (a slot waits for
    // its page).
    void SetBrowsers(std::vector<IBrowserControl*> browsers);
    void AddBrowser(IBrowserControl* browser);
    // How many sites a pass with this value has in progress at once, at most: the override or the
    // pass's own value, within the settings' range, and 1 in manual mode.
    std::int32_t SitesAtOnce(const CPassSettings& pass) const;
    // Where each pass is recorded (none: not recorded). Set before the first run.
    void SetPassRecord(IPassRecord* record);
    // The next new pass goes only to the sites of these script URLs, in database order (a retry of
    // the sites that failed); nullopt: to every site. Set before Start.
    void SetRetry(std::optional<QStringList> scriptUrls);
    // The sites the next new pass passes over, by script URL.
    struct PassOver {
        // Skipped at their turn, each with its row and the reason ("already accepted 2.1 on
        // 2026-12-01"), but no request and no delay.
        QHash<QString, QString> skipped;
        // Left out of the pass altogether (set aside by the user).
        QSet<QString> setAside;
        // A line for the log after the pass started (why nothing is skipped); empty: none.
        QString note;
        // What the pass before did, for the report to compare (CPassInfo::lastPass).
        std::optional<QHash<QString, QString>> lastPass;
    };
    // Set before Start; a paused pass resumes with what it started with.
    void SetPassOver(PassOver passOver);
    // The page of the last pass that was finished or stopped; empty when none was written.
    QString GetLastReportPath() const;
    // Why the record of the present or last pass could not be kept in full; empty when it was.
    QString GetRecordFailure() const;

    // User-interface side. `pass` is what the pass (a new one, or the paused one resuming) sends
    // and needs, read from the settings just now.
    void Start(const CPassSettings& pass);
    void Pause();
    void Stop();
    // A run is active while its worker is launched and alive.
    bool IsActive() const;

    // The first step of the end, before the browser's and the events' waits are cut: every wait
    // of the slots is cut short and the worker, once released, leaves without another word (a
    // site released by the browser's stop is not told as ended).
    void BeginShutdown();
    // The end: BeginShutdown if it was not called, then waits for the worker (milliseconds, once
    // the browser and the events have released their own waits). Nothing of the worker runs
    // afterwards.
    void Shutdown();

    EPassState GetState() const;
    // The sites of the open pass that are done, and how they counted.
    std::int32_t GetDone() const;
    std::int32_t GetAccepted() const;
    std::int32_t GetRejected() const;
    std::int32_t GetSkipped() const;

    // A site time-out in seconds for this process only, in place of the setting (which is then
    // neither used nor changed): Start puts it into the pass's value. nullopt: the setting's.
    void SetSiteTimeoutOverride(std::optional<std::int32_t> seconds);
    // The number of sites in progress at once for this process only (--parallel), in place of the
    // setting; nullopt: the setting's.
    void SetParallelOverride(std::optional<std::int32_t> sites);

    // ", S sites skipped" only when some were.
    static QString SummaryText(
        std::int32_t total, std::int32_t accepted, std::int32_t rejected, std::int32_t skipped = 0);

private:
    // ISubmissionEvents: the worker's steps.
    int OnSubmissionStart() override;
    int OnSubmissionProcess() override;
    int OnSubmissionFinish() override;
    // CPassSlots::ISites
    bool CanGoOn() const override;
    bool AskNext() override;
    bool SendSite(int slot, IBrowserControl& browser, std::size_t index) override;
    // SendSite of a site passed over: its row and log line, no request.
    bool SkipSite(int slot, std::size_t index, const CServerDescription& server, const QString& reason);

    bool IsActiveLocked() const;
    bool IsShuttingDown() const { return m_hShutdown.IsCancelled(); }
    bool CanContinueLocked() const;
    // Joins workers whose threads have ended.
    void ReapWorkers();
    // The first pre-check that refuses the run, with its message and log line; false when none.
    bool FindRefusal(QString* message, QString* logLine) const;
    // The database positions the present pass goes to, in order.
    std::vector<std::int32_t> PassSites() const;
    // Tells and logs a failure of the pass record (it reports only its first one).
    void ReportRecordFailure(const QString& failure, bool quietly = false);
    // The record of the present pass is complete: report.html is written.
    void FinishRecord(bool quietly);
    // The summary of the pass as it stands.
    QString Summary() const;
    // The commands the state allows: none may start while the worker runs.
    void TellCommands(const IRunEvents::Commands& commands);

    std::recursive_mutex& m_lock;
    IRunEvents& m_events;
    CServerList& m_servers;
    CCategoryList& m_categories;
    CEventLog& m_log;
    CPassSlots m_slots;

    EPassState m_eState = EPassState::none;
    CPassProgress m_progress;
    std::vector<std::int32_t> m_sites; // the open pass's database positions, in pass order
    bool m_bRefused = false;
    std::optional<std::int32_t> m_siteTimeoutOverride;
    std::optional<std::int32_t> m_parallelOverride;
    CPassSettings m_pass; // of the present start, the overrides applied
    IPassRecord* m_pRecord = nullptr;
    std::optional<QStringList> m_retryUrls; // of the present pass
    std::optional<QStringList> m_nextRetry; // set by SetRetry for the next new pass
    PassOver m_passOver; // of the present pass
    PassOver m_nextPassOver; // set by SetPassOver for the next new pass
    bool m_bRecordOpen = false; // a pass record has begun and is not finished
    QString m_strLastReport;
    QString m_strRecordFailure; // of the present or last pass
    CSubmissionThread* m_pThread = nullptr; // the active run's worker, owned by m_workers
    std::vector<std::unique_ptr<CSubmissionThread>> m_workers;
    std::mutex m_announceMutex;
    int m_nInProgress = 0; // under m_announceMutex
    // Never set; cancelled at shutdown.
    CEvent m_hShutdown { false };
};
