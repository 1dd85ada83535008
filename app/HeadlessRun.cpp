#include "app/HeadlessRun.h"

#include "console/ConsoleOutput.h"
#include "pad/PadCheck.h"
#include "session/Session.h"

#include <QDate>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

#include <csignal>
#include <optional>

CHeadlessRun::CHeadlessRun(CSession& session)
    : m_session(session)
    , m_view(session)
    , m_results(session)
    , m_signals({ SIGINT, SIGTERM, SIGHUP })
{
    connect(&m_signals, &CSignalNotifier::Raised, this, &CHeadlessRun::OnInterrupt);
}

CHeadlessRun::~CHeadlessRun() = default;

int CHeadlessRun::Exec()
{
    QEventLoop loop;
    // Nobody reads the log while it is written: a log that cannot be kept is said at once.
    m_session.SetLogFailureHandler(
        [](const QString& failure) { ConsoleOutput::Print(stderr, QStringLiteral("quellix: ") + failure); });
    m_session.Load();
    m_session.SetSiteTimeoutOverride(m_nSiteTimeout);
    m_session.SetParallelOverride(m_parallelSites);
    std::optional<QStringList> retry;
    if (m_bRetryFailed) {
        QString refusal;
        retry = m_session.FailedSitesOfLastPass(&refusal);
        if (!retry) {
            Refuse(refusal);
            return Close(ExitRefused);
        }
    }
    if (m_bPadCheck && m_session.PadCheckWanted() && !CheckPad())
        return Close(m_nInterrupts ? m_nExitCode : ExitRefused);
    connect(&m_session, &CSession::PassEnded, this, [this](int outcome, const QString& report) {
        if (m_nInterrupts == 0)
            m_nExitCode = outcome == CSession::OutcomeRefused ? ExitRefused : ExitFinished;
        if (m_nExitCode == ExitFinished && outcome == CSession::OutcomeFinished && m_minAccepted
            && m_session.AcceptedOrSkipped() < *m_minAccepted)
            m_nExitCode = ExitTooFewAccepted;
        WritePipelineFiles(report);
        // With --json the paths are in the last event.
        if (!report.isEmpty() && !m_pJson) {
            ConsoleOutput::Print(stdout, QStringLiteral("Report: ") + report);
            if (const QString page = m_session.HistoryPage(); m_session.HistoryPageWritten() && !page.isEmpty())
                ConsoleOutput::Print(stdout, QStringLiteral("History: ") + page);
        }
        m_bDone = true;
        if (m_pQuit)
            m_pQuit();
    });
    QTimer::singleShot(0, this, [this, retry] {
        if (retry ? m_session.StartRetry(*retry) : m_session.Start())
            return;
        // Another copy sends from this data folder.
        m_nExitCode = ExitRefused;
        m_bDone = true;
        if (m_pQuit)
            m_pQuit();
    });
    m_pQuit = [&loop] { loop.quit(); };
    if (!m_bDone)
        loop.exec();
    m_pQuit = nullptr;
    return Close(m_nExitCode);
}

void CHeadlessRun::SetJson(bool json)
{
    m_pJson = json ? std::make_unique<CJsonEvents>(m_session) : nullptr;
    if (json)
        m_view.SetToStandardError();
}

void CHeadlessRun::Refuse(const QString& reason, bool say)
{
    if (say)
        ConsoleOutput::Print(m_view.Stream(), reason);
    m_results.Refused(reason);
}

int CHeadlessRun::Close(int exitCode)
{
    // A pass refused or cut short before it started still leaves its files for the pipeline.
    if (!m_bPipelineFilesWritten)
        WritePipelineFiles(QString());
    // The run says nothing more; then the session's end: the worker is joined, the files saved,
    // the log closed.
    m_view.Shutdown();
    m_session.Shutdown();
    QStringList unsaved = m_session.UnsavedFiles();
    if (!m_strNotWritten.isEmpty())
        unsaved << m_strNotWritten;
    if (!unsaved.isEmpty()) {
        ConsoleOutput::Print(stderr, QStringLiteral("quellix: not saved: ") + unsaved.join(QStringLiteral(", ")));
        if (exitCode == ExitFinished || exitCode == ExitTooFewAccepted)
            exitCode = ExitNotSaved;
    }
    if (m_pJson)
        m_pJson->PassEnded(exitCode, m_results.Refusal(), unsaved);
    return exitCode;
}

void CHeadlessRun::WritePipelineFiles(const QString& reportPath)
{
    m_bPipelineFilesWritten = true;
    if (!m_strJUnitFile.isEmpty()) {
        QSaveFile file(m_strJUnitFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(m_results.JUnit(m_session.PadUrl())) < 0 || !file.commit()) {
            m_strNotWritten = m_strJUnitFile;
            ConsoleOutput::Print(stderr,
                QStringLiteral("quellix: the JUnit file %1 could not be written: %2")
                    .arg(m_strJUnitFile, file.errorString()));
        }
    }
    // The run's page of a CI system that offers one; a summary that cannot be written is only a
    // warning.
    const QString summary = qEnvironmentVariable("GITHUB_STEP_SUMMARY");
    if (summary.isEmpty())
        return;
    QFile file(summary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)
        || file.write(m_results.StepSummary(reportPath).toUtf8()) < 0 || !file.flush())
        ConsoleOutput::Print(stderr,
            QStringLiteral("quellix: warning: the step summary %1 could not be written: %2")
                .arg(summary, file.errorString()));
}

bool CHeadlessRun::CheckPad()
{
    CPadCheck check;
    check.SetRules(m_bStrict || m_session.StrictPadCheckWanted(), m_bOffline || m_session.OfflinePadCheckWanted());
    m_pPadCheck = &check;
    check.Start(m_session.PadUrl(), m_session.CategoryName(), QDate::currentDate());
    check.WaitForFinished();
    m_pPadCheck = nullptr;
    if (check.IsAborted()) {
        Refuse(QStringLiteral("Interrupted while the PAD was checked."), false);
        return false;
    }
    if (const QString text = check.GetFindingLines(); !text.isEmpty())
        ConsoleOutput::Print(m_view.Stream(), text);
    if (m_pJson) {
        for (const CPadFinding& finding : check.GetFindings())
            m_pJson->PadFinding(finding);
    }
    m_session.NotePadProgram(check);
    if (!check.HasErrors())
        return true;
    Refuse(check.GetVerdict() + QStringLiteral(" No site was contacted (--no-pad-check starts anyway)."));
    return false;
}

void CHeadlessRun::OnInterrupt(int signalNumber)
{
    ++m_nInterrupts;
    m_nExitCode = signalNumber == SIGINT ? ExitInterrupted : ExitTerminated;
    // SIGTERM and SIGHUP (the session ends, the terminal goes) do as Ctrl-C does. The first Ctrl-C stops the pass as
    // the Stop command does, and answers a pending "Next submission?" No; the summary still comes and the pass ends as
    // usual. A second one, or one without a run, closes at once.
    if (m_nInterrupts == 1 && m_session.IsActive()) {
        m_session.Stop();
        m_view.Interrupt();
        return;
    }
    m_bDone = true;
    if (m_pPadCheck)
        m_pPadCheck->Abort();
    if (m_pQuit)
        m_pQuit();
}
