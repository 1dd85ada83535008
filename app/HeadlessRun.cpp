#include "app/HeadlessRun.h"

#include "app/ConsoleOutput.h"
#include "app/MainDlg.h"
#include "pad/PadCheck.h"
#include "resources/ResourceIds.h"
#include "widgets/MessageBox.h"

#include <QDate>
#include <QEventLoop>
#include <QTimer>

#include <csignal>

CHeadlessRun::CHeadlessRun()
    : m_signals({ SIGINT, SIGTERM, SIGHUP })
{
    connect(&m_signals, &CSignalNotifier::Raised, this, &CHeadlessRun::OnInterrupt);
    CMessageBox::SetHandler([this](QWidget*, const CMessageBox::Box& box) { return m_view.ShowBox(box); });
}

CHeadlessRun::~CHeadlessRun()
{
    CMessageBox::SetHandler({});
}

int CHeadlessRun::Exec()
{
    QEventLoop loop;
    m_pDlg = std::make_unique<CMainDlg>(&m_view);
    m_pDlg->Run().SetSiteTimeoutOverride(m_nSiteTimeout);
    if (m_bRetryFailed) {
        QString refusal;
        const std::optional<QStringList> sites = m_pDlg->FailedSitesOfLastPass(&refusal);
        if (!sites) {
            ConsoleOutput::Print(stdout, refusal);
            return CloseWindow(ExitRefused);
        }
        m_pDlg->Run().SetRetry(*sites);
    }
    m_pDlg->SetPadCheckBeforePass(false);
    if (m_bPadCheck && m_pDlg->Settings().checkPad && !CheckPad())
        return CloseWindow(m_nInterrupts ? m_nExitCode : ExitRefused);
    // Queued from the worker; the loop may be gone by the time it comes.
    connect(&m_view, &CConsoleView::Ended, this, [this](int outcome) {
        if (m_nInterrupts == 0)
            m_nExitCode = outcome == IRunView::OutcomeRefused ? ExitRefused : ExitFinished;
        if (const QString report = m_pDlg->Run().GetLastReportPath();
            outcome != IRunView::OutcomeRefused && !report.isEmpty())
            ConsoleOutput::Print(stdout, QStringLiteral("Report: ") + report);
        m_bDone = true;
        if (m_pQuit)
            m_pQuit();
    });
    QTimer::singleShot(0, m_pDlg.get(), [this] { m_pDlg->OnCommand(Ids::ID_START_SUBMISSION); });
    m_pQuit = [&loop] { loop.quit(); };
    if (!m_bDone)
        loop.exec();
    m_pQuit = nullptr;
    return CloseWindow(m_nExitCode);
}

int CHeadlessRun::CloseWindow(int exitCode)
{
    // The run says nothing more; then the window's own destruction: the worker is joined, the
    // databases saved, the log closed.
    m_view.Shutdown();
    m_pDlg->Shutdown();
    m_pDlg.reset();
    return exitCode;
}

bool CHeadlessRun::CheckPad()
{
    CPadCheck check;
    m_pPadCheck = &check;
    check.Start(m_pDlg->PadUrl(), m_pDlg->CategoryName(), QDate::currentDate());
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
    // usual. A second one, or one without a run, closes the window at once.
    if (m_nInterrupts == 1 && m_pDlg && m_pDlg->Run().IsActive()) {
        m_pDlg->OnCommand(Ids::ID_STOP_SUBMISSION);
        m_view.Interrupt();
        return;
    }
    m_bDone = true;
    if (m_pPadCheck)
        m_pPadCheck->Abort();
    if (m_pQuit)
        m_pQuit();
}
