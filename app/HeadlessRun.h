#pragma once

#include "console/ConsoleView.h"
#include "console/JsonEvents.h"
#include "console/PassResults.h"
#include "platform/SignalNotifier.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class CPadCheck;
class CSession;

// `quellix --headless`: one pass of a session (the window's settings, databases and log) whose
// face is a console view; no window. Ctrl-C stops the pass as the Stop command does; a second one
// closes at once. SIGTERM and SIGHUP do the same and end the program with the exit code of a
// terminated one.
class CHeadlessRun : public QObject {
    Q_OBJECT

public:
    // ExitTooFewAccepted: the pass finished with fewer sites accepted than --min-accepted asks.
    // ExitNotSaved: the pass finished, but its report could not be kept in full (the program says
    // why on stderr); it goes before ExitTooFewAccepted.
    enum ExitCode {
        ExitFinished = 0,
        ExitRefused = 1,
        ExitTooFewAccepted = 3,
        ExitNotSaved = 4,
        ExitInterrupted = 130,
        ExitTerminated = 143
    };

    // `session` outlives the run; nothing of it is used before Exec.
    explicit CHeadlessRun(CSession& session);
    ~CHeadlessRun() override;

    // Loads the session, runs the pass and ends the session. Returns the program's exit code.
    int Exec();

    // Nobody is there to press Stop: a site that takes longer than this is stopped.
    static constexpr int kDefaultSiteTimeout = 120;
    void SetSiteTimeout(int seconds) { m_nSiteTimeout = seconds; }
    // --parallel: the number of sites in progress at once for this pass, in place of the setting.
    void SetParallelSites(std::optional<int> sites) { m_parallelSites = sites; }
    // A pass over only the sites that failed in the last finished or stopped pass.
    void SetRetryFailed(bool retry) { m_bRetryFailed = retry; }
    // Checks the PAD file first (when the setting asks for it) and refuses a PAD with errors.
    void SetPadCheck(bool check) { m_bPadCheck = check; }
    // --min-accepted: the sites a finished pass must have accepted (or skipped, having accepted
    // before) to exit 0.
    void SetMinAccepted(std::optional<int> sites) { m_minAccepted = sites; }
    // --junit: the JUnit XML file written when the pass ends (empty: none). One that cannot be
    // written is told on stderr and makes a finished pass exit ExitNotSaved.
    void SetJUnitFile(const QString& path) { m_strJUnitFile = path; }
    // --quiet: only the messages and the summary.
    void SetQuiet(bool quiet) { m_view.SetQuiet(quiet); }
    // --json: the events on standard output as JSON Lines, the text for people on standard error.
    void SetJson(bool json);
    // --strict (also the setting) and --offline, for the PAD check before the pass.
    void SetPadCheckRules(bool strict, bool offline)
    {
        m_bStrict = strict;
        m_bOffline = offline;
    }

private:
    void OnInterrupt(int signalNumber);
    // Prints the findings; false (the pass must not start) on an error or a Ctrl-C.
    bool CheckPad();
    // The pass ended or was refused: the JUnit file and the step summary of the run's page
    // (GITHUB_STEP_SUMMARY).
    void WritePipelineFiles(const QString& reportPath);
    // The run refuses the pass itself: said (unless `say` is false), and kept for the pipeline's
    // files and the last event.
    void Refuse(const QString& reason, bool say = true);
    // Ends the session as the program's end does and gives `exitCode` back.
    int Close(int exitCode);

    CSession& m_session;
    CConsoleView m_view;
    CPassResults m_results;
    std::unique_ptr<CJsonEvents> m_pJson; // with --json
    bool m_bPipelineFilesWritten = false;
    CSignalNotifier m_signals;
    int m_nInterrupts = 0;
    int m_nSiteTimeout = kDefaultSiteTimeout;
    std::optional<int> m_parallelSites;
    bool m_bRetryFailed = false;
    bool m_bPadCheck = true;
    bool m_bStrict = false;
    bool m_bOffline = false;
    std::optional<int> m_minAccepted;
    QString m_strJUnitFile;
    QString m_strNotWritten; // the JUnit file, when it could not be written
    CPadCheck* m_pPadCheck = nullptr; // while the PAD is being checked
    int m_nExitCode = ExitFinished;
    bool m_bDone = false;
    std::function<void()> m_pQuit;
};
