#include "submission/SubmissionRun.h"

#include "platform/ControlEscape.h"
#include "settings/EventLog.h"
#include "submission/IBrowserControl.h"
#include "submission/IPassRecord.h"
#include "submission/PassInfo.h"
#include "submission/RequestMethod.h"
#include "submission/SiteOutcome.h"
#include "submission/SiteScheduler.h"
#include "submission/SubmissionThread.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <thread>

namespace {

QString Number(std::int32_t value)
{
    return QString::number(value);
}

int SecondsToMs(std::int32_t seconds)
{
    // A negative delay would wait forever; a huge one would overflow.
    const long long ms = static_cast<long long>(std::max(seconds, 0)) * 1000;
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
// 0 when the site accepted. Without a browser nobody answers.
std::int32_t SendSite(IBrowserControl* browser, const CServerDescription& server, const CPassSettings& settings,
    const QElapsedTimer& clock, CSiteResult& site)
{
    std::int32_t result = 1;
    CJudgement judgement;
    judgement.outcome = ESiteOutcome::noAnswer;
    if (browser) {
        browser->SetInputEnabled(false);
        browser->NavigateAndWait(QStringLiteral("About:blank"), IBrowserControl::WaitForPage, std::nullopt);
        // A stop or time-out during the blank page holds for the site: the request returns at
        // once, unsent, and is judged stopped or timed out.
        if (server.m_pMethod)
            result = server.m_pMethod->Submit(*browser, server, settings, &judgement);
        browser->EndSite();
        browser->SetInputEnabled(true);
    }
    site.durationMs = clock.elapsed();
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
    site.outcome = ESiteOutcome::stopped;
    site.httpStatus = 0;
    site.detail.clear();
    site.page.reset();
}

} // namespace

CSubmissionRun::CSubmissionRun(
    std::recursive_mutex& windowLock, IRunView& view, CServerList& servers, CCategoryList& categories, CEventLog& log)
    : m_lock(windowLock)
    , m_view(view)
    , m_servers(servers)
    , m_categories(categories)
    , m_log(log)
{
}

CSubmissionRun::~CSubmissionRun()
{
    Shutdown();
}

void CSubmissionRun::SetBrowser(IBrowserControl* browser)
{
    SetBrowsers(browser ? std::vector<IBrowserControl*> { browser } : std::vector<IBrowserControl*> {});
}

void CSubmissionRun::SetBrowsers(std::vector<IBrowserControl*> browsers)
{
    std::scoped_lock guard(m_lock);
    m_browsers = std::move(browsers);
    m_pBrowser = m_browsers.empty() ? nullptr : m_browsers.front();
}

std::int32_t CSubmissionRun::SitesAtOnce(const CPassSettings& pass) const
{
    std::int32_t sites = pass.parallelSites;
    {
        std::scoped_lock guard(m_lock);
        sites = m_parallelOverride.value_or(sites);
    }
    return pass.manualMode ? 1 : std::clamp(sites, 1, 8);
}

void CSubmissionRun::SetPassRecord(IPassRecord* record)
{
    std::scoped_lock guard(m_lock);
    m_pRecord = record;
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
    std::optional<QSet<QString>> only;
    {
        std::scoped_lock guard(m_lock);
        if (m_retryUrls)
            only = QSet<QString>(m_retryUrls->begin(), m_retryUrls->end());
    }
    std::vector<std::int32_t> sites;
    const std::int32_t count = m_servers.GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (!only || only->contains(m_servers.GetAt(i).m_strScriptUrl))
            sites.push_back(i);
    }
    return sites;
}

void CSubmissionRun::ReportRecordFailure(const QString& failure, bool quietly)
{
    if (failure.isEmpty())
        return;
    m_log.Write(failure);
    if (!quietly)
        m_view.ShowInformation(failure);
}

void CSubmissionRun::FinishRecord(bool quietly)
{
    IPassRecord* record = nullptr;
    {
        std::scoped_lock guard(m_lock);
        if (!m_bRecordOpen || !m_pRecord)
            return;
        m_bRecordOpen = false;
        record = m_pRecord;
    }
    const QString failure = record->Finish();
    const QString path = record->ReportPath();
    {
        std::scoped_lock guard(m_lock);
        if (!path.isEmpty())
            m_strLastReport = path;
    }
    ReportRecordFailure(failure, quietly);
}

QString CSubmissionRun::SummaryText(std::int32_t total, std::int32_t accepted, std::int32_t rejected)
{
    return QStringLiteral("Submission to %1 sites completed!\n%2 sites accepted, %3 sites rejected the pad.")
        .arg(Number(total), Number(accepted), Number(rejected));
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
    return m_pThread && m_pThread->CanContinue();
}

std::int32_t CSubmissionRun::GetPosition() const
{
    std::scoped_lock guard(m_lock);
    return m_nPosition;
}

std::int32_t CSubmissionRun::GetAccepted() const
{
    std::scoped_lock guard(m_lock);
    return m_nAccepted;
}

std::int32_t CSubmissionRun::GetRejected() const
{
    std::scoped_lock guard(m_lock);
    return m_nRejected;
}

int CSubmissionRun::OnSubmissionStart()
{
    if (IsShuttingDown())
        return 1;
    m_log.Write(QStringLiteral("Submission process started"));
    m_view.EnableCommand(IRunView::CommandStart, false);
    m_view.EnableCommand(IRunView::CommandPause, true);
    m_view.EnableCommand(IRunView::CommandStop, true);
    bool newPass = false;
    {
        std::scoped_lock guard(m_lock);
        m_bRefused = false;
        if (m_nPosition < 0) {
            newPass = true;
            m_nPosition = 0;
            m_nAccepted = 0;
            m_nRejected = 0;
            m_retryUrls = std::move(m_nextRetry);
            m_nextRetry.reset();
            m_siteDone.clear();
            m_bSlotPass = false;
        }
    }
    m_view.SetCounterText(IRunView::CounterTotal, Number(static_cast<std::int32_t>(PassSites().size())));
    if (newPass) {
        m_view.SetCounterText(IRunView::CounterSucceeded, QStringLiteral("0"));
        m_view.SetCounterText(IRunView::CounterFailed, QStringLiteral("0"));
        m_view.SetProgress(0);
        m_view.DeleteAllRows();
    }
    return 1;
}

bool CSubmissionRun::FindRefusal(QString* boxText, QString* logLine) const
{
    const std::int32_t categoryCount = m_categories.GetCount();
    std::int32_t categoryIndex = -1;
    {
        std::scoped_lock guard(m_lock);
        categoryIndex = m_pass.categoryIndex;
    }
    if (m_servers.GetCount() == 0) {
        *boxText = QStringLiteral("Servers database is empty. Please add at least one server description.");
        *logLine = QStringLiteral("ERROR: Servers database is empty");
    } else if (categoryCount == 0) {
        *boxText = QStringLiteral("Categories database is empty. Please add at least one category.");
        *logLine = QStringLiteral("ERROR: Categories database is empty");
    } else if (categoryIndex < 0 || categoryIndex >= categoryCount) {
        *boxText = QStringLiteral("You need to select PAD category in application settings window.");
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
    QString boxText, logLine;
    if (FindRefusal(&boxText, &logLine)) {
        {
            std::scoped_lock guard(m_lock);
            m_bRefused = true;
        }
        m_view.ShowInformation(boxText);
        m_log.Write(logLine);
        return 1;
    }

    const std::vector<std::int32_t> sites = PassSites();
    const std::int32_t total = static_cast<std::int32_t>(sites.size());
    std::int32_t i = 0;
    IPassRecord* record = nullptr;
    bool beginRecord = false;
    bool retry = false;
    CPassSettings settings;
    {
        std::scoped_lock guard(m_lock);
        settings = m_pass;
        i = m_nPosition;
        record = m_pRecord;
        beginRecord = record && !m_bRecordOpen;
        m_bRecordOpen = m_bRecordOpen || record;
        retry = m_retryUrls.has_value();
    }
    if (beginRecord) {
        CPassInfo pass;
        pass.padUrl = settings.padUrl;
        pass.email = settings.email;
        pass.category = settings.categoryName;
        pass.start = QDateTime::currentDateTime();
        pass.totalSites = total;
        pass.retry = retry;
        ReportRecordFailure(record->Begin(pass));
    }
    std::size_t slotCount = 0;
    {
        std::scoped_lock guard(m_lock);
        const std::int32_t done
            = m_bSlotPass ? static_cast<std::int32_t>(std::ranges::count(m_siteDone, true)) : m_nPosition;
        slotCount = std::min({ static_cast<std::size_t>(std::max(total - done, 1)), m_browsers.size(),
            static_cast<std::size_t>(settings.manualMode ? 1 : std::clamp(settings.parallelSites, 1, 8)) });
        // A pass once sent by slots goes on so, to keep its sites done.
        if (!m_bSlotPass && slotCount <= 1)
            slotCount = 0;
    }
    if (slotCount > 0) {
        RunSlots(sites, settings, record, slotCount);
        return 1;
    }
    const int siteTimeoutMs = SecondsToMs(settings.siteTimeout);

    while (i < total) {
        if (i != 0) {
            // Pause and Stop do not shorten the delay; only the window's shutdown does.
            m_hShutdown.Wait(SecondsToMs(settings.delay));
            {
                std::scoped_lock guard(m_lock);
                if (!CanContinueLocked() || IsShuttingDown())
                    break;
            }
            if (settings.manualMode && !m_view.AskYesNo(QStringLiteral("Next submission?")))
                break;
        }

        if (sites[static_cast<size_t>(i)] >= m_servers.GetCount())
            break; // the database lost sites while the pass was paused
        const CServerDescription server = m_servers.GetAt(sites[static_cast<size_t>(i)]);
        // From here a Stop or Pause holds for this site, however many requests it still makes; one
        // that came earlier has cleared the continue flag.
        if (m_pBrowser)
            m_pBrowser->BeginSite(siteTimeoutMs);
        {
            std::scoped_lock guard(m_lock);
            if (!CanContinueLocked() || IsShuttingDown()) {
                if (m_pBrowser)
                    m_pBrowser->EndSite();
                break;
            }
        }
        m_view.AppendRow(QStringLiteral("SUBMITTING"), server.m_strScriptUrl);
        m_view.SetInProgress(1);
        IRunView::SiteEnd end;
        CSiteResult& site = end.result;
        site = StartedSite(server, sites[static_cast<size_t>(i)] + 1);
        QElapsedTimer clock;
        clock.start();
        m_log.Write(QStringLiteral("SUBMITTING: ") + EscapeControls(server.m_strScriptUrl));

        const std::int32_t result = SendSite(m_pBrowser, server, settings, clock, site);

        bool interrupted = false;
        {
            std::scoped_lock guard(m_lock);
            // A pause, a stop or the shutdown came during this site: its result is dropped and
            // the position still names it, so a resumed run submits it again.
            interrupted = !CanContinueLocked();
        }
        if (interrupted) {
            AnnounceDropped(site, record, 0);
            break;
        }
        {
            std::scoped_lock guard(m_lock);
            ++i;
            m_nPosition = i;
            CountLocked(result, end);
        }
        AnnounceEnd(end, result, i, total, record, 0);
    }
    return 1;
}

int CSubmissionRun::OnSubmissionFinish()
{
    bool paused = false;
    std::int32_t total = 0;
    std::int32_t accepted = 0;
    std::int32_t rejected = 0;
    IRunView::Outcome outcome = IRunView::OutcomeFinished;
    {
        std::scoped_lock guard(m_lock);
        if (IsShuttingDown()) {
            // The window is going away: it hears nothing more from this worker.
            m_pThread = nullptr;
            return 1;
        }
        QString text;
        if (CanContinueLocked()) {
            m_nPosition = -2;
            text = QStringLiteral("Submission process finished");
            outcome = m_bRefused ? IRunView::OutcomeRefused : IRunView::OutcomeFinished;
        } else if (m_nPosition == -1) {
            text = QStringLiteral("Submission process stopped");
            outcome = IRunView::OutcomeStopped;
        } else {
            text = QStringLiteral("Submission process paused");
            outcome = IRunView::OutcomePaused;
        }
        m_log.Write(text);
        if (m_pThread)
            m_pThread->RequestStop();
        m_pThread = nullptr;
        paused = m_nPosition >= 0;
        total = static_cast<std::int32_t>(PassSites().size());
        accepted = m_nAccepted;
        rejected = m_nRejected;
    }
    if (!paused)
        FinishRecord(false);
    m_view.EnableCommand(IRunView::CommandStop, paused);
    m_view.EnableCommand(IRunView::CommandStart, true);
    m_view.EnableCommand(IRunView::CommandPause, false);
    if (!paused)
        m_view.ShowInformation(SummaryText(total, accepted, rejected));
    m_view.RunEnded(outcome);
    return 1;
}

void CSubmissionRun::Start(ISubmissionEvents* events, const CPassSettings& pass)
{
    bool active = false;
    {
        std::scoped_lock guard(m_lock);
        active = IsActiveLocked();
    }
    m_view.EnableCommand(IRunView::CommandStart, false);
    if (active || IsShuttingDown())
        return;
    ReapWorkers();
    std::scoped_lock guard(m_lock);
    m_pass = pass;
    m_pass.siteTimeout = m_siteTimeoutOverride.value_or(pass.siteTimeout);
    m_pass.parallelSites = m_parallelOverride.value_or(pass.parallelSites);
    m_workers.push_back(CSubmissionThread::Launch(events));
    m_pThread = m_workers.back().get();
}

void CSubmissionRun::Pause()
{
    bool active = false;
    {
        std::scoped_lock guard(m_lock);
        active = IsActiveLocked();
        if (active)
            m_pThread->RequestStop();
    }
    m_view.EnableCommand(IRunView::CommandPause, false);
    // The continue flag is already cleared, so the released sites are seen as interrupted.
    if (active) {
        HaltSlots();
        StopAndReleaseAll();
    }
}

void CSubmissionRun::Stop()
{
    bool active = false;
    std::int32_t total = 0;
    {
        std::scoped_lock guard(m_lock);
        active = IsActiveLocked();
        m_nPosition = -1;
        total = static_cast<std::int32_t>(PassSites().size());
        if (active)
            m_pThread->RequestStop();
    }
    m_view.EnableCommand(IRunView::CommandStop, false);
    m_view.EnableCommand(IRunView::CommandPause, false);
    if (active) {
        HaltSlots();
        StopAndReleaseAll();
        return;
    }
    m_log.Write(QStringLiteral("Submission process stopped"));
    FinishRecord(false);
    std::int32_t accepted = 0;
    std::int32_t rejected = 0;
    {
        std::scoped_lock guard(m_lock);
        accepted = m_nAccepted;
        rejected = m_nRejected;
    }
    m_view.ShowInformation(SummaryText(total, accepted, rejected));
}

void CSubmissionRun::SetSiteTimeoutOverride(std::optional<std::int32_t> seconds)
{
    std::scoped_lock guard(m_lock);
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
    // that is still finishing (its summary box open, say) is kept until later.
    std::vector<std::unique_ptr<CSubmissionThread>> ended;
    {
        std::scoped_lock guard(m_lock);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if ((*it)->IsAlive() || it->get() == m_pThread) {
                ++it;
            } else {
                ended.push_back(std::move(*it));
                it = m_workers.erase(it);
            }
        }
    }
    ended.clear();
}

void CSubmissionRun::BeginShutdown()
{
    {
        std::scoped_lock guard(m_lock);
        if (m_pThread)
            m_pThread->RequestStop();
    }
    // After the stop request, so a worker woken from its delay sees it and leaves.
    m_hShutdown.Cancel();
    HaltSlots();
}

void CSubmissionRun::Shutdown()
{
    BeginShutdown();
    std::vector<std::unique_ptr<CSubmissionThread>> workers;
    {
        std::scoped_lock guard(m_lock);
        workers.swap(m_workers);
    }
    // Joined without the window's lock: a worker may still need it on its way out.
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

void CSubmissionRun::StopAndReleaseAll()
{
    std::vector<IBrowserControl*> browsers;
    {
        std::scoped_lock guard(m_lock);
        browsers = m_browsers;
    }
    for (IBrowserControl* browser : browsers)
        browser->StopAndRelease();
}

void CSubmissionRun::HaltSlots()
{
    {
        std::scoped_lock guard(m_slotMutex);
        m_bSlotsHalted = true;
    }
    m_slotWake.notify_all();
}

bool CSubmissionRun::CanGoOn() const
{
    std::scoped_lock guard(m_lock);
    return CanContinueLocked() && !IsShuttingDown();
}

void CSubmissionRun::RunSlots(
    const std::vector<std::int32_t>& sites, const CPassSettings& settings, IPassRecord* record, std::size_t slotCount)
{
    std::vector<QString> hosts;
    hosts.reserve(sites.size());
    const std::int32_t count = m_servers.GetCount();
    for (const std::int32_t position : sites)
        hosts.push_back(position < count ? QUrl(m_servers.GetAt(position).m_strScriptUrl).host() : QString());
    std::vector<bool> done;
    std::vector<IBrowserControl*> browsers;
    {
        std::scoped_lock guard(m_lock);
        if (!m_bSlotPass) {
            // The sites a pass of one site at a time had done before it paused.
            m_siteDone.assign(sites.size(), false);
            std::fill_n(m_siteDone.begin(), std::clamp<std::size_t>(std::max(m_nPosition, 0), 0, sites.size()), true);
            m_bSlotPass = true;
        }
        m_siteDone.resize(sites.size(), false);
        done = m_siteDone;
        browsers = m_browsers;
    }
    {
        std::scoped_lock guard(m_slotMutex);
        m_pScheduler = std::make_unique<CSiteScheduler>(
            std::move(hosts), std::move(done), std::chrono::milliseconds(SecondsToMs(settings.delay)));
        // A pause that came before this has cleared the continue flag, which each slot reads first.
        m_bSlotsHalted = false;
    }
    {
        std::scoped_lock guard(m_announceMutex);
        m_nInProgress = 0;
    }
    std::vector<std::thread> threads;
    for (std::size_t slot = 0; slot < slotCount && slot < browsers.size(); ++slot) {
        threads.emplace_back([this, slot, browser = browsers[slot], &sites, &settings, record] {
            RunSlot(static_cast<int>(slot), browser, sites, settings, record);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::scoped_lock guard(m_slotMutex);
    m_pScheduler.reset();
}

void CSubmissionRun::RunSlot(int slot, IBrowserControl* browser, const std::vector<std::int32_t>& sites,
    const CPassSettings& settings, IPassRecord* record)
{
    const auto total = static_cast<std::int32_t>(sites.size());
    for (bool first = true;; first = false) {
        if (!first) {
            std::unique_lock lock(m_slotMutex);
            m_slotWake.wait_for(
                lock, std::chrono::milliseconds(SecondsToMs(settings.delay)), [this] { return m_bSlotsHalted; });
        }
        if (!CanGoOn())
            return;
        std::optional<std::size_t> index;
        {
            std::unique_lock lock(m_slotMutex);
            while (!m_bSlotsHalted && m_pScheduler->AnyLeft()) {
                const auto now = CSiteScheduler::Clock::now();
                index = m_pScheduler->Take(now);
                if (index)
                    break;
                // A host frees when its delay runs out, or when another slot ends its site.
                if (const auto at = m_pScheduler->NextEligible(now))
                    m_slotWake.wait_until(lock, *at);
                else
                    m_slotWake.wait(lock);
            }
        }
        if (!index)
            return;
        const bool done = RunSlotSite(slot, *browser, sites[*index], *index, total, settings, record);
        {
            std::scoped_lock guard(m_slotMutex);
            m_pScheduler->End(*index, done);
        }
        m_slotWake.notify_all();
        if (!done)
            return;
    }
}

bool CSubmissionRun::RunSlotSite(int slot, IBrowserControl& browser, std::int32_t position, std::size_t index,
    std::int32_t total, const CPassSettings& settings, IPassRecord* record)
{
    if (position >= m_servers.GetCount())
        return true; // the database lost sites while the pass was paused
    const CServerDescription server = m_servers.GetAt(position);
    // From here a Stop or Pause holds for this site, as in a pass of one site at a time.
    browser.BeginSite(SecondsToMs(settings.siteTimeout));
    if (!CanGoOn()) {
        browser.EndSite();
        return false;
    }
    {
        std::scoped_lock announce(m_announceMutex);
        m_view.SetInProgress(++m_nInProgress);
        m_view.AppendRow(QStringLiteral("SUBMITTING"), server.m_strScriptUrl);
        m_log.Write(QStringLiteral("SUBMITTING: ") + EscapeControls(server.m_strScriptUrl));
    }
    IRunView::SiteEnd end;
    end.slot = slot;
    CSiteResult& site = end.result;
    site = StartedSite(server, position + 1);
    QElapsedTimer clock;
    clock.start();
    const std::int32_t result = SendSite(&browser, server, settings, clock, site);

    std::scoped_lock announce(m_announceMutex);
    bool interrupted = false;
    std::int32_t done = 0;
    {
        std::scoped_lock guard(m_lock);
        interrupted = !CanContinueLocked();
        if (!interrupted) {
            m_siteDone[index] = true;
            done = ++m_nPosition;
            CountLocked(result, end);
        }
    }
    --m_nInProgress;
    if (interrupted) {
        AnnounceDropped(site, record, m_nInProgress);
        return false;
    }
    AnnounceEnd(end, result, done, total, record, m_nInProgress);
    return true;
}

void CSubmissionRun::CountLocked(std::int32_t result, IRunView::SiteEnd& end)
{
    if (result == 0)
        ++m_nAccepted;
    else
        ++m_nRejected;
    end.accepted = m_nAccepted;
    end.rejected = m_nRejected;
}

void CSubmissionRun::AnnounceEnd(IRunView::SiteEnd& end, std::int32_t result, std::int32_t done, std::int32_t total,
    IPassRecord* record, int inProgress)
{
    if (record)
        ReportRecordFailure(record->Add(end.result));
    end.status = result == 0 ? QStringLiteral("DONE") : QStringLiteral("ERROR");
    end.percent = static_cast<int>(static_cast<double>(done) / total * 100);
    m_view.SiteFinished(end);
    m_log.Write(end.status + QStringLiteral(": ") + EscapeControls(end.result.scriptUrl));
    m_view.SetInProgress(inProgress);
}

void CSubmissionRun::AnnounceDropped(CSiteResult& site, IPassRecord* record, int inProgress)
{
    DropResult(site);
    if (record)
        ReportRecordFailure(record->Add(site), IsShuttingDown());
    m_view.SetInProgress(inProgress);
}
