#pragma once

#include "browser/BrowserProfile.h"
#include "browser/PageController.h"
#include "data/CategoryList.h"
#include "data/ServerList.h"
#include "platform/Lockable.h"
#include "report/RunRecord.h"
#include "settings/AppSettings.h"
#include "settings/EventLog.h"
#include "storage/DatabaseFiles.h"
#include "submission/ISubmissionEvents.h"
#include "submission/StandardMethods.h"
#include "submission/SubmissionRun.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class CPadCheck;
class ISessionView;

// What a pass needs, owned once: the settings, the log, the database files and both databases,
// the request methods, the browser's profile and page, the record of a pass and the run. The main window and the
// headless console are two faces of it: each gives it a view (ISessionView), asks it to load, start, pause, stop, retry
// and save, and shows what it reports. It takes the worker's callbacks itself.
class CSession : public CLockable, public ISubmissionEvents {
public:
    // `view` must outlive the session; nothing is called on it before Load.
    explicit CSession(ISessionView& view);
    ~CSession() override;
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    // Logs "Application started" and loads both databases; a failure is logged and shown.
    void Load();
    // The page of a slot, which the run sends its requests through; a view may show it. Slot 0 is
    // the page of a pass of one site at a time and always exists; the others are made when a pass
    // first needs them, and kept (every pass and site reuses them).
    CPageController& Browser(int slot = 0);
    // How many slots have a page now (at least 1).
    int BrowserCount() const { return static_cast<int>(m_pages.size()); }

    // A new pass, or the paused one resumed. The face checks the PAD file first when it wants to.
    void Start();
    // A new pass over these script URLs only (the failed sites of the last pass).
    void StartRetry(const QStringList& scriptUrls);
    void Pause() { m_run.Pause(); }
    void Stop() { m_run.Stop(); }
    bool IsActive() const { return m_run.IsActive(); }
    // A pass was paused and can be resumed (or stopped).
    bool IsPaused() const { return m_run.GetPosition() >= 0; }
    // The page of the last pass that was finished or stopped; empty when none was written.
    QString LastReportPath() const { return m_run.GetLastReportPath(); }

    // The script URLs a retry pass goes to: the sites that did not end accepted in the last
    // finished or stopped pass. nullopt, with the reason in `refusal`, when there is no such pass
    // or nothing failed.
    std::optional<QStringList> FailedSitesOfLastPass(QString* refusal) const;
    // report.html of the newest ended pass; empty when there is none.
    QString LastReport() const;

    // What a pass would send: the PAD URL and the chosen category's name (empty when none); the
    // PAD check takes both.
    QString PadUrl() const;
    QString CategoryName() const;
    // Whether the settings ask for the PAD check before a new pass.
    bool PadCheckWanted() const;
    // The findings of a PAD check before a pass, one "PAD check:" line each.
    void LogPadFindings(const CPadCheck& check);

    // Saves one database file (kServersFileName, kCategoriesFileName) after a command changed it:
    // only a failure is logged and shown.
    void SaveDatabase(const char* fileName) { SaveDatabase(fileName, false); }
    void SaveSettings();

    // The end: every wait of a run is cut short and its worker joined (it says nothing more), then
    // every file is saved, each whatever became of the others, and "Application closed" is the
    // last line of the log. Runs once; the destructor calls it too.
    void Shutdown();

    CAppSettings& Settings() { return m_settings; }
    CServerList& Servers() { return m_servers; }
    CCategoryList& Categories() { return m_categories; }
    const CRequestMethodSet& Methods() const { return m_methods.Set(); }
    CDatabaseFiles& Files() { return m_files; }
    CSubmissionRun& Run() { return m_run; }

    // ISubmissionEvents, called on the worker thread.
    int OnSubmissionStart() override { return m_run.OnSubmissionStart(); }
    int OnSubmissionProcess() override { return m_run.OnSubmissionProcess(); }
    int OnSubmissionFinish() override { return m_run.OnSubmissionFinish(); }

private:
    // At closing the log says how the save went; otherwise only a failure is logged.
    void SaveDatabase(const char* fileName, bool closing);
    // Makes pages until `count` slots have one, and gives the run all of them; user-interface
    // thread, while no run is active.
    void MakePages(int count);
    // A save of `name` failed: logged and shown, unless the last save of that file failed the same
    // way (a file changed by someone else conflicts at every save until the next start).
    void TellSaveFailure(const QString& name, const QString& message);

    ISessionView& m_view;
    // In the order they are set up (and torn down in reverse).
    CStandardMethods m_methods;
    CDatabaseFiles m_files;
    CAppSettings m_settings;
    CEventLog m_log;
    CServerList m_servers;
    CCategoryList m_categories;
    CRunRecord m_record;
    // Off the record; the page goes before its profile, and both outlive the run.
    CBrowserProfile m_profile;
    std::vector<std::unique_ptr<CPageController>> m_pages; // one per slot, slot 0 from the start
    CSubmissionRun m_run;
    bool m_bShutDown = false;
    QHash<QString, QString> m_saveFailures; // file name: the failure last told
};
