#include "app/HeadlessRun.h"

#include "app/ConsoleOutput.h"
#include "pad/PadCheck.h"
#include "session/Session.h"

#include <QDate>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <optional>

CHeadlessRun::CHeadlessRun()
    : m_signals({ SIGINT, SIGTERM, SIGHUP })
{
    connect(&m_signals, &CSignalNotifier::Raised, this, &CHeadlessRun::OnInterrupt);
}

CHeadlessRun::~CHeadlessRun() = default;

int CHeadlessRun::Exec()
{
    QEventLoop loop;
    m_pSession = std::make_unique<CSession>(m_view);
    m_pSession->Load();
    m_pSession->Run().SetSiteTimeoutOverride(m_nSiteTimeout);
    m_pSession->Run().SetParallelOverride(m_parallelSites);
    std::optional<QStringList> retry;
    if (m_bRetryFailed) {
        QString refusal;
        retry = m_pSession->FailedSitesOfLastPass(&refusal);
        if (!retry) {
            ConsoleOutput::Print(stdout, refusal);
            return Close(ExitRefused);
        }
    }
    if (m_bPadCheck && m_pSession->PadCheckWanted() && !CheckPad())
        return Close(m_nInterrupts ? m_nExitCode : ExitRefused);
    // Queued from the worker; the loop may be gone by the time it comes.
    connect(&m_view, &CConsoleView::Ended, this, [this](int outcome) {
        if (m_nInterrupts == 0)
            m_nExitCode = outcome == IRunView::OutcomeRefused ? ExitRefused : ExitFinished;
        if (const QString report = m_pSession->LastReportPath();
            outcome != IRunView::OutcomeRefused && !report.isEmpty())
            ConsoleOutput::Print(stdout, QStringLiteral("Report: ") + report);
        m_bDone = true;
        if (m_pQuit)
            m_pQuit();
    });
    QTimer::singleShot(0, this, [this, retry] {
        if (retry)
            m_pSession->StartRetry(*retry);
        else
            m_pSession->Start();
    });
    m_pQuit = [&loop] { loop.quit(); };
    if (!m_bDone)
        loop.exec();
    m_pQuit = nullptr;
    return Close(m_nExitCode);
}

int CHeadlessRun::Close(int exitCode)
{
    // The run says nothing more; then the session's end: the worker is joined, the files saved,
    // the log closed.
    m_view.Shutdown();
    m_pSession->Shutdown();
    m_pSession.reset();
    return exitCode;
}

bool CHeadlessRun::CheckPad()
{
    CPadCheck check;
    m_pPadCheck = &check;
    check.Start(m_pSession->PadUrl(), m_pSession->CategoryName(), QDate::currentDate());
    check.WaitForFinished();
    m_pPadCheck = nullptr;
    if (check.IsAborted())
        return false;
    if (const QString text = check.GetFindingLines(); !text.isEmpty())
        ConsoleOutput::Print(stdout, text);
    if (!check.HasErrors())
        return true;
    ConsoleOutput::Print(
        stdout, check.GetVerdict() + QStringLiteral(" No site was contacted (--no-pad-check starts anyway)."));
    return false;
}

void CHeadlessRun::OnInterrupt(int signalNumber)
{
    ++m_nInterrupts;
    m_nExitCode = signalNumber == SIGINT ? ExitInterrupted : ExitTerminated;
    // SIGTERM and SIGHUP (the session ends, the terminal goes) do as Ctrl-C does. The first Ctrl-C stops the pass as
    // the Stop command does, and answers a pending "Next submission?" No; the summary still comes and the pass ends as
    // usual. A second one, or one without a run, closes at once.
    if (m_nInterrupts == 1 && m_pSession && m_pSession->IsActive()) {
        m_pSession->Stop();
        m_view.Interrupt();
        return;
    }
    m_bDone = true;
    if (m_pPadCheck)
        m_pPadCheck->Abort();
    if (m_pQuit)
        m_pQuit();
}
