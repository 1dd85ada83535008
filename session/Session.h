#pragma once

#include "browser/BrowserProfile.h"
#include "browser/PageController.h"
#include "data/CategoryList.h"
#include "data/ServerList.h"
#include "history/History.h"
#include "platform/FolderLock.h"
#include "platform/Lockable.h"
#include "platform/Message.h"
#include "platform/UiDispatcher.h"
#include "report/RunRecord.h"
#include "settings/AppSettings.h"
#include "settings/EventLog.h"
#include "storage/DatabaseFiles.h"
#include "submission/IRunEvents.h"
#include "submission/StandardMethods.h"
#include "submission/SubmissionRun.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CPadCheck;
class ISessionPrompt;

// What a pass needs, owned once: the settings, the log, the database files and both databases,
// the request methods, the browser's profile and pages, the record of a pass and the run. main()
// makes it for the face that runs (the main window or the headless console); the face asks it to
// load, start, pause, stop, retry and save, and connects to the signals it wants to show.
//
// Every signal goes out on the user-interface thread, in the order things happen; one that the
// worker of a pass causes is emitted while the worker waits, so a listener sees the pass as it
// stands (a row is on the screen before the next site starts). After Shutdown began, the worker
// causes none.
class CSession : public QObject, public CLockable, private IRunEvents {
    Q_OBJECT

public:
    using Commands = IRunEvents::Commands;
    using PassStart = IRunEvents::PassStart;
    using SiteEnd = IRunEvents::SiteEnd;
    using Outcome = IRunEvents::Outcome;
    static constexpr Outcome OutcomeFinished = IRunEvents::OutcomeFinished;
    static constexpr Outcome OutcomeRefused = IRunEvents::OutcomeRefused;
    static constexpr Outcome OutcomePaused = IRunEvents::OutcomePaused;
    static constexpr Outcome OutcomeStopped = IRunEvents::OutcomeStopped;

    explicit CSession(QObject* parent = nullptr);
    ~CSession() override;
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    // Who answers manual mode's question (nobody: No). Set before a pass; must outlive it.
    void SetPrompt(ISessionPrompt* prompt);

    // Logs "Application started" and loads both databases; a failure is logged and told.
    void Load();
    // The page of a slot, which the run sends its requests through; a view may show it. Slot 0
    // always exists; the others are made when a pass first needs them, once its first request went
    // out (or its first site ended), and kept (every pass and site reuses them).
    CPageController& Browser(int slot = 0);
    // How many slots have a page now (at least 1).
    int BrowserCount() const { return static_cast<int>(m_pages.size()); }

    // For this process only, in place of the settings (which are then neither used nor changed):
    // the site time-out in seconds, and the number of sites at once. nullopt: the setting's.
    void SetSiteTimeoutOverride(std::optional<int> seconds) { m_run.SetSiteTimeoutOverride(seconds); }
    void SetParallelOverride(std::optional<int> sites) { m_run.SetParallelOverride(sites); }

    // A new pass, or the paused one resumed. The face checks the PAD file first when it wants to.
    // A pass holds the data folder from its start to its end, so that two copies of the program
    // never send from one folder at once: false, with the reason told (MessageShown), when another
    // process holds it.
    bool Start();
    // A new pass over these script URLs only (the failed sites of the last pass).
    bool StartRetry(const QStringList& scriptUrls);
    void Pause() { m_run.Pause(); }
    void Stop();
    bool IsActive() const { return m_run.IsActive(); }
    // The sites of the present or last pass that accepted, or were skipped having accepted before.
    std::int32_t AcceptedOrSkipped() const { return m_run.GetAccepted() + m_run.GetSkipped(); }
    // A pass was paused and can be resumed (or stopped).
    bool IsPaused() const { return !m_run.IsActive() && m_run.GetState() == EPassState::open; }
    // The page of the last pass that was finished or stopped; empty when none was written.
    QString LastReportPath() const { return m_run.GetLastReportPath(); }

    // The script URLs a retry pass goes to: the sites of the last pass, however it ended
    // (finished, stopped, cut short by a kill), that did not end accepted, the ones it never
    // reached included. nullopt, with the reason in `refusal`, when there is no pass or nothing
    // is left.
    std::optional<QStringList> FailedSitesOfLastPass(QString* refusal) const;
    // report.html of the newest ended pass; empty when there is none.
    QString LastReport() const;
    // history.html in the data folder, written after every pass that ended; empty when there is none.
    QString HistoryPage() const;
    // The last pass that ended wrote history.html (it may have failed to, or had no history).
    bool HistoryPageWritten() const { return m_bHistoryPageWritten; }

    // What a pass would send: the PAD URL and the chosen category's name (empty when none); the
    // PAD check takes both.
    QString PadUrl() const;
    QString CategoryName() const;
    // Whether the settings ask for the PAD check before a new pass, and for the answer page shown.
    bool PadCheckWanted() const;
    // The settings of the PAD check: the format's rules as errors; no link opened (the window's).
    bool StrictPadCheckWanted() const;
    bool OfflinePadCheckWanted() const;
    // The window's check box was set to open the links, or not: kept for the next check.
    void SetOfflinePadCheck(bool offline);
    bool ViewHtmlWanted() const;
    // The findings of a PAD check before a pass, one "PAD check:" line each.
    void LogPadFindings(const CPadCheck& check);
    // For this process: the sites that already accepted the version are sent to all the same
    // (--resend), whatever the setting says.
    void SetResend(bool resend) { m_bResend = resend; }
    // For this process, in place of the settings (which are neither used nor changed): the PAD
    // URL, the e-mail address and the category, by name (it need not be in the categories
    // database). nullopt: the setting's.
    struct PassValues {
        std::optional<QString> padUrl;
        std::optional<QString> email;
        std::optional<QString> category;
    };
    void SetPassValues(PassValues values) { m_passValues = std::move(values); }
    // For this process the settings and databases are read, never written (a headless pass
    // changes none of them): no file is made or saved at the end.
    void SetFilesReadOnly()
    {
        m_bFilesReadOnly = true;
        m_files.SetReadOnly();
    }
    // The history of passes, opened (made, when there is none) on first use; nullptr when it cannot
    // be used, which is told once.
    CHistory* History();
    // The PAD check before the next new pass read this program name and version: the history keeps
    // them with the pass. Without such a check (or when it could not read the file) they are empty.
    void NotePadProgram(const CPadCheck& check);

    // Why a database file (kServersFileName, kCategoriesFileName) was not loaded; nullopt when it
    // was. A list that was not loaded is shown read-only and never saved.
    std::optional<QString> NotLoaded(const char* fileName) const;
    // Saves one database file after a command changed it: only a failure is logged and told.
    void SaveDatabase(const char* fileName) { SaveDatabase(fileName, false); }
    // Saves the settings when one changed: a failure is logged and told as a database's is.
    void SaveSettings();
    // What is not on the disk as it should be: the path of every file (a database, the settings)
    // whose last save failed, and the report of the last pass when it could not be kept in full.
    // Empty when everything was saved.
    QStringList UnsavedFiles() const;
    // Called once, from the thread that met it, when the log cannot be opened or written (see
    // CEventLog::SetFailureHandler).
    void SetLogFailureHandler(CEventLog::FailureHandler handler) { m_log.SetFailureHandler(std::move(handler)); }

    // The end: every wait of a run is cut short and its worker joined (it causes no signal any
    // more), then every file is saved, each whatever became of the others, and "Application
    // closed" is the last line of the log. Runs once; the destructor calls it too.
    void Shutdown();

    // The stores the configuration dialogs edit.
    CAppSettings& Settings() { return m_settings; }
    CServerList& Servers() { return m_servers; }
    CCategoryList& Categories() { return m_categories; }
    const CRequestMethodSet& Methods() const { return m_methods.Set(); }

signals:
    // A run's worker began: a new pass, or the paused one resuming.
    void PassStarted(const CSession::PassStart& start);
    // A site's request is about to go (its SUBMITTING row).
    void SiteStarted(const CSiteResult& site, int slot);
    void SiteEnded(const CSession::SiteEnd& end);
    // The number of sites in progress now.
    void InProgressChanged(int sites);
    // A line of the log, as written.
    void LogLineWritten(const QString& message);
    // A message for the user: a refusal, a failure, the summary of a pass.
    void MessageShown(const CMessage& message);
    // What may be started, paused or stopped now.
    void CommandsChanged(const CSession::Commands& commands);
    // The last signal of a run: how it ended, and report.html of the pass when one was written
    // (empty when paused or refused).
    void PassEnded(int outcome, const QString& reportPath);

private:
    // IRunEvents, called by the run (its worker, or the user-interface thread).
    void OnCommandsChanged(const Commands& commands) override;
    void OnPassStarted(const PassStart& start) override;
    void OnSiteStarted(const CSiteResult& site, int slot) override;
    void OnSiteEnded(const SiteEnd& end) override;
    void OnInProgress(int sites) override;
    void ShowInformation(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void OnPassEnded(Outcome outcome) override;

    // Runs `emitter` on the user-interface thread: at once there, otherwise carried over and
    // waited for (cut short by Shutdown).
    void Emit(const std::function<void()>& emitter);
    // At closing the log says how the save went; otherwise only a failure is logged.
    void SaveDatabase(const char* fileName, bool closing);
    // Makes the pages a pass of `count` slots still lacks, one at a time on the user-interface
    // thread, and gives each to the run.
    void MakePages(int count);
    // A save of `name` failed: logged and told, unless the last save of that file failed the same
    // way (a file changed by someone else conflicts at every save until the next start).
    void TellSaveFailure(const QString& name, const QString& message);
    void TellError(const QString& text);
    void TellMessage(const CMessage& message);
    // Opens history.sqlite for the pass about to start, once; a history that cannot be used is
    // told once and never stops the pass.
    void OpenHistory();
    // The history cannot be opened or written: told once for the life of the session.
    void TellHistoryFailure(const QString& reason);
    // The history follows the pass (on the user-interface thread, before any face hears of it).
    void RecordPassStarted(const PassStart& start);
    void RecordPassEnded(int outcome);
    // What the new pass about to start passes over: the sites set aside, and (when the setting
    // asks for it) those that already accepted its PAD URL and version.
    CSubmissionRun::PassOver PassOverFor(const CPassSettings& pass);
    // history.html again, after a pass ended; a failure is logged once.
    void WriteHistoryPage();

    ISessionPrompt* m_pPrompt = nullptr;
    CUiDispatcher m_dispatcher;
    // In the order they are set up (and torn down in reverse).
    CStandardMethods m_methods;
    CDatabaseFiles m_files;
    CAppSettings m_settings;
    CEventLog m_log;
    CServerList m_servers;
    CCategoryList m_categories;
    CRunRecord m_record;
    // Off the record; the pages go before their profile, and both outlive the run.
    CBrowserProfile m_profile;
    std::vector<std::unique_ptr<CPageController>> m_pages; // one per slot, slot 0 from the start
    int m_nPagesWanted = 1; // by the present pass
    bool m_bMakingPages = false; // a page is about to be made
    CSubmissionRun m_run;
    CFolderLock m_passLock; // held while a pass is open
    CHistory m_history;
    bool m_bHistoryTold = false; // a history that cannot be used was told
    qint64 m_nHistoryPass = 0; // the present pass's id in the history; 0: none
    QString m_strPadProgramName; // from the PAD check before the next new pass
    QString m_strPadProgramVersion;
    QString m_strPassProgramName; // of the pass started last
    QString m_strPassProgramVersion;
    bool m_bResend = false;
    PassValues m_passValues;
    bool m_bFilesReadOnly = false;
    bool m_bHistoryPageWritten = false;
    bool m_bHistoryPageTold = false; // history.html could not be written, and the log said so
    bool m_bShutDown = false;
    QHash<QString, QString> m_saveFailures; // file name: the failure last told
};
