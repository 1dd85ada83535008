/*
 * Runs a pass over the server list on a worker whose steps are OnSubmissionStart,
 * OnSubmissionProcess and OnSubmissionFinish. The first settles the site list and the progress,
 * the second hands hosts, done flags and skips to the slots, which call back SendSite per site,
 * and the third tells the end and closes the record. Pause and Stop clear the worker's continue
 * flag before they halt the slots and release the browsers, so a site that ends afterwards counts
 * as interrupted. A paused pass stays open: its progress, its skips and its record go on with the
 * next Start.
 */
#include "submission/SubmissionRun.h"

#include "platform/ControlEscape.h"
#include "settings/AppSettings.h"
#include "settings/EventLog.h"
#include "submission/IBrowserControl.h"
#include "submission/IPassRecord.h"
#include "submission/PassInfo.h"
#include "submission/RequestMethod.h"
#include "submission/SiteOutcome.h"
#include "submission/SubmissionThread.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace {

int SecondsToMs(std::int32_t seconds)
{
    // A negative delay would wait forever; a huge one would overflow.
    const long long ms = static_cast<long long>(std::max(seconds, 0)) * 1000;
    // -5 gives 0, 30 gives 30000, and 3000000 gives INT_MAX instead of 3000000000.
    return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

// What is known of a site once its SUBMITTING row is shown; `position` is 1-based.
CSiteResult StartedSite(const CServerDescription& server, std::int32_t position)
{
    CSiteResult result;
    result.position = position;
    result.scriptUrl = server.m_strScriptUrl;
    if (server.m_pMethod)
        result.method = server.m_pMethod->GetName();
    result.started = QDateTime::currentDateTime();
    return result;
}

// Sends one site through `browser` (within its BeginSite, which this ends) and fills in its result;
// 0 when the site accepted.
std::int32_t Submit(IBrowserControl& browser, const CServerDescription& server, const CPassSettings& settings,
    const QElapsedTimer& clock, CSiteResult& site)
{
    // These starting values stand when the server has no method: no request is made, and the site
    // ends as not accepted with the outcome noAnswer.
    std::int32_t result = 1;
    CJudgement judgement;
    judgement.outcome = ESiteOutcome::noAnswer;
    browser.SetInputEnabled(false);
    browser.NavigateAndWait(QStringLiteral("About:blank"), IBrowserControl::WaitForPage, std::nullopt);
    // A stop or time-out during the blank page holds for the site: the request returns at once,
    // unsent, and is judged stopped or timed out.
    if (server.m_pMethod)
        result = server.m_pMethod->Submit(browser, server, settings, &judgement);
    browser.EndSite();
    browser.SetInputEnabled(true);
    site.durationMs = clock.elapsed();
    // A return value of 0 makes the site accepted whatever outcome the judgement holds; any other
    // value takes the outcome from the judgement.
    site.outcome = result == 0 ? ESiteOutcome::accepted : judgement.outcome;
    site.httpStatus = judgement.httpStatus;
    site.detail = judgement.detail;
    site.page = std::move(judgement.page);
    return result;
}

// A pause, a stop or the shutdown came during the site: it is recorded as stopped, and sent again
// when the pass resumes.
void DropResult(CSiteResult& site)
{
    // Position, URL, method, start time and duration stay, so the record still shows which site
    // was begun and for how long.
    site.outcome = ESiteOutcome::stopped;
    site.httpStatus = 0;
    site.detail.clear();
    site.page.reset();
}

} // namespace

CSubmissionRun::CSubmissionRun(std::recursive_mutex& sessionLock, IRunEvents& events, CServerList& servers,
    CCategoryList& categories, CEventLog& log)
    : m_lock(sessionLock)
    , m_events(events)
    , m_servers(servers)
    , m_categories(categories)
    , m_log(log)
{
}

CSubmissionRun::~CSubmissionRun()
{
    // Shutdown may have run already: a second run finds no workers to join and no open record to
    // finish.
    Shutdown();
}

void CSubmissionRun::SetBrowsers(std::vector<IBrowserControl*> browsers)
{
    m_slots.SetBrowsers(std::move(browsers));
}

void CSubmissionRun::AddBrowser(IBrowserControl* browser)
{
    m_slots.AddBrowser(browser);
}

std::int32_t CSubmissionRun::SitesAtOnce(const CPassSettings& pass) const
{
    std::int32_t sites = pass.parallelSites;
    {
        // OnSubmissionStart and OnSubmissionProcess call this with the lock already held, which
        // works because the mutex is recursive.
        std::scoped_lock guard(m_lock);
        sites = m_parallelOverride.value_or(sites);
    }
    const CAppSettings::Bounds range = CAppSettings::Range(&CAppSettings::parallelSites);
    // If the range were 1 to 8, an override of 20 would give 8; manual mode gives 1 whatever the
    // override says.
    return pass.manualMode ? 1 : std::clamp(sites, range.minimum, range.maximum);
}

void CSubmissionRun::SetPassRecord(IPassRecord* record)
{
    std::scoped_lock guard(m_lock);
    m_pRecord = record;
}

void CSubmissionRun::SetPassOver(PassOver passOver)
{
    std::scoped_lock guard(m_lock);
    m_nextPassOver = std::move(passOver);
}

void CSubmissionRun::SetRetry(std::optional<QStringList> scriptUrls)
{
    std::scoped_lock guard(m_lock);
    m_nextRetry = std::move(scriptUrls);
}

QString CSubmissionRun::GetLastReportPath() const
{
    std::scoped_lock guard(m_lock);
    return m_strLastReport;
}

std::vector<std::int32_t> CSubmissionRun::PassSites() const
{
    // Unset means that there is no retry and every URL qualifies, which is not the same as a retry
    // with an empty list, where none does. A site set aside is left out even when the retry names
    // it. For the URLs A, B, C, B, a retry of B and C with C set aside gives the positions 1 and
    // 3.
    std::optional<QSet<QString>> only;
    QSet<QString> setAside;
    {
        std::scoped_lock guard(m_lock);
        if (m_retryUrls)
            only = QSet<QString>(m_retryUrls->begin(), m_retryUrls->end());
        setAside = m_passOver.setAside;
    }
    std::vector<std::int32_t> sites;
    const std::int32_t count = m_servers.GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const QString url = m_servers.GetAt(i).m_strScriptUrl;
        if ((!only || only->contains(url)) && !setAside.contains(url))
            sites.push_back(i);
    }
    return sites;
}

QString CSubmissionRun::GetRecordFailure() const
{
    std::scoped_lock guard(m_lock);
    return m_strRecordFailure;
}

void CSubmissionRun::ReportRecordFailure(const QString& failure, bool quietly)
{
    if (failure.isEmpty())
        return;
    {
        std::scoped_lock guard(m_lock);
        m_strRecordFailure = failure;
    }
    m_log.Write(failure);
    // The quiet calls come from the shutdown: the text is still kept and logged, but no message is
    // shown.
    if (!quietly)
        m_events.ShowInformation(failure);
}

void CSubmissionRun::FinishRecord(bool quietly)
{
    IPassRecord* record = nullptr;
    {
        std::scoped_lock guard(m_lock);
        if (!m_bRecordOpen || !m_pRecord)
            return;
        // Cleared under the same lock as the test, so the record is finished once, although
        // OnSubmissionFinish, Stop and Shutdown can all come here for the same pass.
        m_bRecordOpen = false;
        record = m_pRecord;
    }
    const QString failure = record->Finish();
    const QString path = record->ReportPath();
    {
        std::scoped_lock guard(m_lock);
        // When no page was written, the path of an earlier pass stays in place.
        if (!path.isEmpty())
            m_strLastReport = path;
    }
    ReportRecordFailure(failure, quietly);
}

QString CSubmissionRun::SummaryText(
    std::int32_t total, std::int32_t accepted, std::int32_t rejected, std::int32_t skipped)
{
    // The counts 10, 7, 2 and 1 end in "7 sites accepted, 2 sites rejected the pad, 1 sites
    // skipped."; with 0 skipped the sentence ends after "the pad".
    const QString skippedText = skipped > 0 ? QStringLiteral(", %1 sites skipped").arg(skipped) : QString();
    return QStringLiteral("Submission to %1 sites completed!\n%2 sites accepted, %3 sites rejected the pad%4.")
        .arg(QString::number(total), QString::number(accepted), QString::number(rejected), skippedText);
}

QString CSubmissionRun::Summary() const
{
    const auto total = static_cast<std::int32_t>(PassSites().size());
    std::scoped_lock guard(m_lock);
    return SummaryText(total, m_progress.Accepted(), m_progress.Rejected(), m_progress.SkippedCount());
}

bool CSubmissionRun::IsActiveLocked() const
{
    return m_pThread && m_pThread->IsAlive();
}

bool CSubmissionRun::IsActive() const
{
    std::scoped_lock guard(m_lock);
    return IsActiveLocked();
}

bool CSubmissionRun::CanContinueLocked() const
{
    // This is how an interruption is recognised: Pause, Stop and BeginShutdown call RequestStop,
    // and from then on this is false. It is also false when there is no worker.
    return m_pThread && m_pThread->CanContinue();
}

bool CSubmissionRun::CanGoOn() const
{
    std::scoped_lock guard(m_lock);
    return CanContinueLocked() && !IsShuttingDown();
}

EPassState CSubmissionRun::GetState() const
{
    std::scoped_lock guard(m_lock);
    return m_eState;
}

std::int32_t CSubmissionRun::GetDone() const
{
    std::scoped_lock guard(m_lock);
    return m_progress.DoneCount();
}

std::int32_t CSubmissionRun::GetAccepted() const
{
    std::scoped_lock guard(m_lock);
    return m_progress.Accepted();
}

std::int32_t CSubmissionRun::GetRejected() const
{
    std::scoped_lock guard(m_lock);
    return m_progress.Rejected();
}

std::int32_t CSubmissionRun::GetSkipped() const
{
    std::scoped_lock guard(m_lock);
    return m_progress.SkippedCount();
}

int CSubmissionRun::OnSubmissionStart()
{
    if (IsShuttingDown())
        return 1;
    m_log.Write(QStringLiteral("Submission process started"));
    m_events.OnCommandsChanged({ false, true, true });
    {
        std::scoped_lock guard(m_lock);
        // Only a new pass takes over what SetRetry and SetPassOver left, and it empties both, so
        // they hold for one pass. A resumed pass is still open here and keeps its own; what was
        // set in the meantime waits for the next new pass.
        if (m_eState != EPassState::open) {
            m_retryUrls = std::move(m_nextRetry);
            // Moving from an optional leaves it engaged, so without the reset the next new pass
            // would still count as a retry.
            m_nextRetry.reset();
            m_passOver = std::exchange(m_nextPassOver, PassOver());
        }
    }
    // Has to follow the takeover above, because PassSites filters by m_retryUrls and m_passOver.
    const std::vector<std::int32_t> sites = PassSites();
    IRunEvents::PassStart start;
    {
        std::scoped_lock guard(m_lock);
        m_bRefused = false;
        start.resumed = m_eState == EPassState::open;
        if (!start.resumed) {
            m_eState = EPassState::open;
            m_progress.Begin(sites.size());
        } else {
            // Sites added while the pass was paused are sent and counted too.
            m_progress.Fit(sites.size());
        }
        m_sites = sites;
        start.total = static_cast<std::int32_t>(sites.size());
        // With 10 sites, 8 of them done and a limit of 4, this gives 2. With all 10 done it gives
        // 1, never 0.
        start.sitesAtOnce = std::min(std::max(start.total - m_progress.DoneCount(), 1), SitesAtOnce(m_pass));
    }
    m_events.OnPassStarted(start);
    return 1;
}

bool CSubmissionRun::FindRefusal(QString* message, QString* logLine) const
{
    const std::int32_t categoryCount = m_categories.GetCount();
    std::int32_t categoryIndex = -1;
    bool categoryByName = false;
    {
        std::scoped_lock guard(m_lock);
        categoryIndex = m_pass.categoryIndex;
        categoryByName = m_pass.categoryByName;
    }
    // The first check that fails decides the message, and both texts are written only on a
    // refusal. A category given by name needs no entry in the category list, so its checks are
    // left out. An index has to lie between 0 and categoryCount - 1: with 5 categories, 5 is
    // refused.
    if (m_servers.GetCount() == 0) {
        *message = QStringLiteral("Servers database is empty. Please add at least one server description.");
        *logLine = QStringLiteral("ERROR: Servers database is empty");
    } else if (categoryByName) {
        return false;
    } else if (categoryCount == 0) {
        *message = QStringLiteral("Categories database is empty. Please add at least one category.");
        *logLine = QStringLiteral("ERROR: Categories database is empty");
    } else if (categoryIndex < 0 || categoryIndex >= categoryCount) {
        *message = QStringLiteral("You need to select PAD category in application settings window.");
        *logLine = QStringLiteral("ERROR: There is no selected category");
    } else {
        return false;
    }
    return true;
}

int CSubmissionRun::OnSubmissionProcess()
{
    if (IsShuttingDown())
        return 1;
    QString message, logLine;
    if (FindRefusal(&message, &logLine)) {
        {
            std::scoped_lock guard(m_lock);
            // A refusal leaves the continue flag set, so OnSubmissionFinish goes through its
            // finished branch; this flag is what makes it report OutcomeRefused there.
            m_bRefused = true;
        }
        m_events.ShowInformation(message);
        m_log.Write(logLine);
        return 1;
    }

    QString note;
    {
        std::scoped_lock guard(m_lock);
        // Once, when the pass begins (not again when it resumes).
        if (m_progress.DoneCount() == 0)
            note = std::exchange(m_passOver.note, QString());
    }
    // The exchange emptied the stored note, so a pass that is paused and resumed before its first
    // site is done does not log it twice.
    if (!note.isEmpty())
        m_log.Write(note);

    IPassRecord* record = nullptr;
    bool beginRecord = false;
    CPassInfo pass;
    CPassSlots::Plan plan;
    std::vector<std::int32_t> sites;
    {
        std::scoped_lock guard(m_lock);
        sites = m_sites;
    }
    const std::int32_t count = m_servers.GetCount();
    for (const std::int32_t position : sites) {
        // A position past the end of the server list gives empty strings instead of being left
        // out. The plan's indexes must match those of m_sites, because SendSite looks the site up
        // by the same index.
        const QString scriptUrl = position < count ? m_servers.GetAt(position).m_strScriptUrl : QString();
        plan.hosts.push_back(QUrl(scriptUrl).host());
        pass.scriptUrls.append(scriptUrl);
    }
    {
        std::scoped_lock guard(m_lock);
        record = m_pRecord;
        // A resumed pass finds its record still open and goes on adding to it. Only a new record
        // clears the last failure and is begun below.
        beginRecord = record && !m_bRecordOpen;
        if (beginRecord)
            m_strRecordFailure.clear();
        m_bRecordOpen = m_bRecordOpen || record;
        pass.padUrl = m_pass.padUrl;
        pass.email = m_pass.email;
        pass.category = m_pass.categoryName;
        pass.totalSites = static_cast<std::int32_t>(sites.size());
        pass.retry = m_retryUrls.has_value();
        pass.lastPass = m_passOver.lastPass;
        plan.done = m_progress.DoneSites();
        plan.done.resize(sites.size(), false);
        for (qsizetype i = 0; i < pass.scriptUrls.size(); ++i)
            plan.passOver.push_back(m_passOver.skipped.contains(pass.scriptUrls[i]));
        plan.delay = std::chrono::milliseconds(SecondsToMs(m_pass.delay));
        plan.manual = m_pass.manualMode;
        // Sites skipped sent nothing: a pass resumed before its first request waits no delay.
        plan.resumed = m_progress.DoneCount() > m_progress.SkippedCount();
        const auto left = static_cast<std::int32_t>(std::ranges::count(plan.done, false));
        // With a limit of 5, 12 sites left give 5 slots and 3 left give 3; with none left there is
        // still 1.
        plan.slotCount = static_cast<std::size_t>(std::clamp(left, 1, SitesAtOnce(m_pass)));
    }
    if (beginRecord) {
        pass.start = QDateTime::currentDateTime();
        // Begin comes before the slots run, so that the record is open before SendSite or SkipSite
        // adds a site to it.
        ReportRecordFailure(record->Begin(pass));
    }
    m_slots.Run(*this, std::move(plan));
    return 1;
}

bool CSubmissionRun::AskNext()
{
    return m_events.AskYesNo(QStringLiteral("Next submission?"));
}

bool CSubmissionRun::SendSite(int slot, IBrowserControl& browser, std::size_t index)
{
    std::int32_t position = 0;
    CPassSettings settings;
    IPassRecord* record = nullptr;
    {
        std::scoped_lock guard(m_lock);
        // `index` counts within the pass, `position` within the server list. If the pass goes to
        // the positions 1, 4 and 6, index 2 is position 6, and the row shows it as 7.
        position = m_sites[index];
        settings = m_pass;
        record = m_bRecordOpen ? m_pRecord : nullptr;
    }
    if (position >= m_servers.GetCount())
        return true; // the database lost sites since the pass's sites were listed
    const CServerDescription server = m_servers.GetAt(position);
    QString skipReason;
    {
        std::scoped_lock guard(m_lock);
        // A URL that is not in the hash gives an empty reason, and the site is then sent as usual.
        skipReason = m_passOver.skipped.value(server.m_strScriptUrl);
    }
    if (!skipReason.isEmpty())
        return SkipSite(slot, index, server, skipReason);
    // From here a Stop or Pause holds for this site, however many requests it still makes; one
    // that came earlier has cleared the continue flag.
    browser.BeginSite(SecondsToMs(settings.siteTimeout));
    if (!CanGoOn()) {
        // Submit ends the site on the normal way; this way out never reaches it and has to close
        // BeginSite itself.
        browser.EndSite();
        return false;
    }
    IRunEvents::SiteEnd end;
    end.slot = slot;
    CSiteResult& site = end.result;
    site = StartedSite(server, position + 1);
    {
        // Covers the row, the log line and the count together, and is released before the submit
        // so that other slots can tell their own sites while this one is sent.
        std::scoped_lock announce(m_announceMutex);
        m_events.OnSiteStarted(site, slot);
        m_log.Write(QStringLiteral("SUBMITTING: ") + EscapeControls(server.m_strScriptUrl));
        m_events.OnInProgress(++m_nInProgress);
    }
    QElapsedTimer clock;
    // Started after the announcement, so the duration leaves out the wait for m_announceMutex but
    // includes the blank page that Submit loads first.
    clock.start();
    const std::int32_t result = Submit(browser, server, settings, clock, site);

    // Taken before the counting and held until the last event. If a slot counted first and locked
    // later, the one with 3 sites done could tell its row after the one with 4, and the percentage
    // would go backwards.
    std::scoped_lock announce(m_announceMutex);
    bool interrupted = false;
    std::int32_t total = 0;
    std::int32_t done = 0;
    {
        std::scoped_lock guard(m_lock);
        // A pause, a stop or the shutdown came during this site: its result is dropped and it is
        // not done, so a resumed pass sends it again.
        interrupted = !CanContinueLocked();
        if (!interrupted) {
            m_progress.Done(index, result == 0);
            end.accepted = m_progress.Accepted();
            end.rejected = m_progress.Rejected();
            done = m_progress.DoneCount();
            total = static_cast<std::int32_t>(m_sites.size());
        }
    }
    --m_nInProgress;
    if (interrupted) {
        // An interrupted site still goes into the record, as stopped, but the progress stays as it
        // was and OnSiteEnded is not called for it.
        DropResult(site);
        if (record)
            ReportRecordFailure(record->Add(site), IsShuttingDown());
        m_events.OnInProgress(m_nInProgress);
        return false;
    }
    if (record)
        ReportRecordFailure(record->Add(site));
    end.status = result == 0 ? QStringLiteral("DONE") : QStringLiteral("ERROR");
    // The cast drops the fraction: 2 of 3 sites give 66. The total is at least 1 here, since this
    // site is itself an entry of m_sites.
    end.percent = static_cast<int>(static_cast<double>(done) / total * 100);
    m_events.OnSiteEnded(end);
    m_log.Write(end.status + QStringLiteral(": ") + EscapeControls(site.scriptUrl));
    m_events.OnInProgress(m_nInProgress);
    return true;
}

bool CSubmissionRun::SkipSite(int slot, std::size_t index, const CServerDescription& server, const QString& reason)
{
    IRunEvents::SiteEnd end;
    end.slot = slot;
    CSiteResult& site = end.result;
    // The position is only a placeholder until m_sites can be read under the lock below.
    site = StartedSite(server, 0);
    std::scoped_lock announce(m_announceMutex);
    IPassRecord* record = nullptr;
    std::int32_t done = 0;
    std::int32_t total = 0;
    {
        std::scoped_lock guard(m_lock);
        // Nothing has been counted or told at this point, so the site stays undone and a resumed
        // pass comes to it again.
        if (!CanContinueLocked())
            return false;
        site.position = m_sites[index] + 1;
        record = m_bRecordOpen ? m_pRecord : nullptr;
        m_progress.Skipped(index);
        end.accepted = m_progress.Accepted();
        end.rejected = m_progress.Rejected();
        done = m_progress.DoneCount();
        total = static_cast<std::int32_t>(m_sites.size());
    }
    site.outcome = ESiteOutcome::skipped;
    site.detail = reason;
    if (record)
        ReportRecordFailure(record->Add(site));
    end.status = QStringLiteral("SKIPPED");
    end.percent = static_cast<int>(static_cast<double>(done) / total * 100);
    // A skipped site had no OnSiteStarted, so this is its only row, and m_nInProgress is not
    // touched.
    m_events.OnSiteEnded(end);
    m_log.Write(QStringLiteral("SKIPPED: ") + EscapeControls(site.scriptUrl) + QStringLiteral(" (")
        + EscapeControls(reason) + QStringLiteral(")"));
    return true;
}

int CSubmissionRun::OnSubmissionFinish()
{
    IRunEvents::Outcome outcome = IRunEvents::OutcomeFinished;
    QString text;
    {
        std::scoped_lock guard(m_lock);
        if (IsShuttingDown()) {
            // The session is ending: it hears nothing more from this worker.
            m_pThread = nullptr;
            // The record is left open on this way out; Shutdown finishes it once the workers have
            // been joined.
            return 1;
        }
        // The continue flag separates a pass that ran to its end from an interrupted one. For an
        // interrupted one m_eState separates Stop from Pause, since Pause leaves it open. A Stop
        // that follows a Pause while the worker is still ending is therefore told as stopped.
        if (CanContinueLocked()) {
            m_eState = EPassState::finished;
            text = QStringLiteral("Submission process finished");
            outcome = m_bRefused ? IRunEvents::OutcomeRefused : IRunEvents::OutcomeFinished;
        } else if (m_eState == EPassState::stopped) {
            text = QStringLiteral("Submission process stopped");
            outcome = IRunEvents::OutcomeStopped;
        } else {
            text = QStringLiteral("Submission process paused");
            outcome = IRunEvents::OutcomePaused;
        }
        if (m_pThread)
            m_pThread->RequestStop();
        // From here IsActive is false, so a new Start can be accepted while this worker is still
        // telling its end. m_workers goes on owning it until ReapWorkers or Shutdown removes it.
        m_pThread = nullptr;
    }
    m_log.Write(text);
    const bool paused = outcome == IRunEvents::OutcomePaused;
    // A paused pass keeps its record open for the resume. Otherwise the record is finished first,
    // so GetLastReportPath already gives the new page, if one was written, when OnPassEnded
    // arrives.
    if (!paused)
        FinishRecord(false);
    m_events.OnCommandsChanged({ true, false, paused });
    if (!paused)
        m_events.ShowInformation(Summary());
    m_events.OnPassEnded(outcome);
    return 1;
}

void CSubmissionRun::Start(const CPassSettings& pass)
{
    bool active = false;
    bool paused = false;
    {
        std::scoped_lock guard(m_lock);
        active = IsActiveLocked();
        // An open pass without an active worker is a paused one, and the launch below resumes it
        // instead of beginning a new one.
        paused = !active && m_eState == EPassState::open;
    }
    m_events.OnCommandsChanged({ false, active, active || paused });
    if (active || IsShuttingDown())
        return;
    // Called before the lock is taken below, because it joins threads.
    ReapWorkers();
    // From here a Pause or Stop holds for the run being launched, even before its slots run.
    m_slots.Rearm();
    std::scoped_lock guard(m_lock);
    m_pass = pass;
    // The override goes into the run's own copy; the caller's settings stay unchanged.
    m_pass.siteTimeout = m_siteTimeoutOverride.value_or(pass.siteTimeout);
    m_pass.parallelSites = m_parallelOverride.value_or(pass.parallelSites);
    // The lock is held across the launch, so the worker cannot get past its first locked step
    // before m_pThread points to it. Otherwise it could find no active worker and take itself for
    // interrupted.
    m_workers.push_back(CSubmissionThread::Launch(this));
    m_pThread = m_workers.back().get();
}

void CSubmissionRun::Pause()
{
    bool active = false;
    bool stoppable = false;
    {
        std::scoped_lock guard(m_lock);
        active = IsActiveLocked();
        // Without a worker there is nothing to interrupt, but a pass that is already paused can
        // still be stopped.
        stoppable = active || m_eState == EPassState::open;
        if (active)
            m_pThread->RequestStop();
    }
    m_events.OnCommandsChanged({ !active, false, stoppable });
    // The continue flag is already cleared, so the released sites are seen as interrupted.
    if (active) {
        m_slots.Halt();
        // Runs without the session's lock, which SendSite needs in order to see that its site was
        // interrupted.
        for (IBrowserControl* browser : m_slots.Browsers())
            browser->StopAndRelease();
    }
}

void CSubmissionRun::Stop()
{
    bool active = false;
    {
        std::scoped_lock guard(m_lock);
        active = IsActiveLocked();
        // Set under the same lock as the stop request, so OnSubmissionFinish cannot see the
        // request without the state and tell a pause instead.
        m_eState = EPassState::stopped;
        if (active)
            m_pThread->RequestStop();
    }
    m_events.OnCommandsChanged({ !active, false, false });
    if (active) {
        m_slots.Halt();
        for (IBrowserControl* browser : m_slots.Browsers())
            browser->StopAndRelease();
        // The worker finishes the record and shows the summary itself, in OnSubmissionFinish.
        return;
    }
    // A paused pass ends here; its worker has gone already, and told its end when it paused.
    m_log.Write(QStringLiteral("Submission process stopped"));
    FinishRecord(false);
    m_events.ShowInformation(Summary());
}

void CSubmissionRun::SetSiteTimeoutOverride(std::optional<std::int32_t> seconds)
{
    std::scoped_lock guard(m_lock);
    // Start copies the value into m_pass, so a pass that is running keeps the time-out it was
    // started with.
    m_siteTimeoutOverride = seconds;
}

void CSubmissionRun::SetParallelOverride(std::optional<std::int32_t> sites)
{
    std::scoped_lock guard(m_lock);
    m_parallelOverride = sites;
}

void CSubmissionRun::ReapWorkers()
{
    // A worker that is no longer alive has left its last step; joining it takes no time. One
    // that is still finishing (its summary still being told, say) is kept until later.
    std::vector<std::unique_ptr<CSubmissionThread>> ended;
    {
        std::scoped_lock guard(m_lock);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            // The worker m_pThread points to is kept even when its thread has ended, because the
            // pointer would otherwise dangle.
            if ((*it)->IsAlive() || it->get() == m_pThread) {
                ++it;
            } else {
                ended.push_back(std::move(*it));
                it = m_workers.erase(it);
            }
        }
    }
    // The workers are destroyed here, after the lock has been released, so no thread is joined
    // while it is held.
    ended.clear();
}

void CSubmissionRun::BeginShutdown()
{
    {
        std::scoped_lock guard(m_lock);
        if (m_pThread)
            m_pThread->RequestStop();
    }
    // After the stop request, so a slot woken from its delay sees it and leaves.
    m_hShutdown.Cancel();
    m_slots.Halt();
}

void CSubmissionRun::Shutdown()
{
    BeginShutdown();
    std::vector<std::unique_ptr<CSubmissionThread>> workers;
    {
        std::scoped_lock guard(m_lock);
        // The swap leaves m_workers empty, so from here only this call owns the workers and joins
        // them.
        workers.swap(m_workers);
    }
    // Joined without the session's lock: a worker may still need it on its way out.
    for (auto& worker : workers)
        worker->Terminate();
    workers.clear();
    {
        std::scoped_lock guard(m_lock);
        m_pThread = nullptr;
    }
    // The program closes during a pass: its page is written with what was done.
    FinishRecord(true);
}
