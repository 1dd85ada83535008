#pragma once

#include "browser/BrowserProfile.h"
#include "data/CategoryList.h"
#include "data/ServerList.h"
#include "platform/Lockable.h"
#include "platform/UiDispatcher.h"
#include "report/RunRecord.h"
#include "settings/AppSettings.h"
#include "settings/EventLog.h"
#include "storage/DatabaseFiles.h"
#include "submission/IRunView.h"
#include "submission/ISubmissionEvents.h"
#include "submission/StandardMethods.h"
#include "submission/SubmissionRun.h"
#include "widgets/StretchDialog.h"

#include <QHash>
#include <QIcon>
#include <QStringList>

#include <map>
#include <optional>

#include <memory>

class CHTMLCtrl;
class CPageController;
class CPadCheck;
class CMenuXP;
class CPictureButton;
class QFrame;
class QLabel;
class QMenuBar;
class QProgressBar;
class QTableWidget;

// The main window (dialog 102): owns the settings, the log, both databases, the request methods,
// the browser and the run state, and hosts the run. The run's steps live in CSubmissionRun; this
// window only carries their calls over to its controls (IRunView) and handles its commands. Given
// a view of its own (the headless console), the run reports there instead, and the window stays
// unshown around it.
class CMainDlg : public CStretchDialog, public CLockable, public ISubmissionEvents, public IRunView {
    Q_OBJECT

public:
    // `runView`, when given, must outlive the window.
    explicit CMainDlg(IRunView* runView = nullptr, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // ISubmissionEvents, called on the worker thread.
    int OnSubmissionStart() override;
    int OnSubmissionProcess() override;
    int OnSubmissionFinish() override;

    // Every menu and button command, by id.
    void OnCommand(int id);

    // The window's destruction steps: cuts every wait of a run short and waits for its worker,
    // saves the databases and logs "Application closed". Runs once; the destructor calls it too.
    void Shutdown();
    // Closes the window as Exit does, without asking (the desktop session ends: SIGTERM, SIGHUP).
    // Whatever dialog or box is open over it is dismissed; a running pass is stopped first and ends
    // as Stop ends it, its summary box left out; no box is shown from then on, the log still says
    // everything. A second call while the pass is stopping closes at once.
    void CloseWithoutAsking();

    CSubmissionRun& Run() { return m_run; }
    // The script URLs a retry pass goes to: the sites that did not end accepted in the last
    // finished or stopped pass. nullopt, with the reason in `refusal`, when there is no such pass
    // or nothing failed.
    std::optional<QStringList> FailedSitesOfLastPass(QString* refusal) const;
    // Whether Start checks the PAD file before a new pass (when the setting asks for it too).
    void SetPadCheckBeforePass(bool check) { m_bPadCheckBeforePass = check; }
    // What a pass would send: the PAD URL and the chosen category's name (empty when none).
    QString PadUrl() const;
    QString CategoryName() const;
    CAppSettings& Settings() { return m_settings; }
    CHTMLCtrl* Browser() const { return m_pBrowser; }

signals:
    // On the user-interface thread, when a run has ended (after its summary box).
    void RunFinished(int outcome);

protected:
    const LayoutMapEntry* GetLayoutMap() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Enter and Escape never close the window; only a confirmed close does.
    void accept() override { }
    void reject() override { }

private:
    // IRunView: each call is carried over to the user-interface thread and waited for.
    void EnableCommand(Command command, bool enabled) override;
    void SetCounterText(Counter counter, const QString& text) override;
    void SetProgress(int percent) override;
    void DeleteAllRows() override;
    void AppendRow(const QString& status, const QString& scriptUrl) override;
    void SiteFinished(const SiteEnd& end) override;
    void ShowInformation(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void RunEnded(Outcome outcome) override;

    void CreateControls();
    void CreateMenus();
    void LoadDatabases();
    // Saves one database file (kServersFileName, kCategoriesFileName) now. At closing the log says
    // how it went; a save after a command that changed the database logs only a failure.
    void SaveDatabase(const char* fileName, bool closing);
    void SaveSettings();
    // Closing: every file, each whatever became of the others, then "Application closed".
    void SaveDatabases();
    // A save of `name` failed: logged and shown, unless the last save of that file failed the same
    // way (a file changed by someone else conflicts at every save until the next start).
    void TellSaveFailure(const QString& name, const QString& message);
    void SetUpStatusList();
    void ApplyViewHtml();
    // The commands that change the configuration open only while no run is active.
    bool ConfigurationAllowed();
    void OnClose();
    // Open last report and Retry failed sites are enabled when there is something to open or retry.
    void UpdateReportCommands();
    void OnRetryFailed();
    // Before a new pass: checks the PAD file; false when the user cancels its fetch, or when it
    // has errors and the user cancels.
    bool CheckPadBeforePass();
    void OnCheckPad();
    // Checks the PAD of the settings with the chosen category, with a box to cancel the fetch
    // (CPadFetchDlg); false when it was cancelled.
    bool RunPadCheck(CPadCheck& check);
    void OnAbout();

    // Run state and data, in the order they are set up (and torn down in reverse).
    CStandardMethods m_methods;
    CDatabaseFiles m_files;
    CAppSettings m_settings;
    CEventLog m_log;
    CServerList m_servers;
    CCategoryList m_categories;
    CRunRecord m_record;
    std::map<ESiteOutcome, int> m_failures; // of the present pass, for the Failed count's tip
    bool m_bPadCheckBeforePass = true;
    QIcon m_hIcon;
    CUiDispatcher m_dispatcher;
    // The page the run drives, in the window's profile; both outlive the run and the view.
    CBrowserProfile m_browserProfile;
    std::unique_ptr<CPageController> m_pPageController;
    CSubmissionRun m_run;
    bool m_bShutDown = false;
    bool m_bClosingUnasked = false; // CloseWithoutAsking was called: no box any more
    QHash<QString, QString> m_saveFailures; // file name: the failure last told

    // Controls: children of the window, which deletes them.
    QMenuBar* m_pMenuBar = nullptr;
    CPictureButton* m_pStart = nullptr;
    CPictureButton* m_pPause = nullptr;
    CPictureButton* m_pStop = nullptr;
    QLabel* m_pTotal = nullptr;
    QLabel* m_pSucceeded = nullptr;
    QLabel* m_pFailed = nullptr;
    QTableWidget* m_pList = nullptr;
    QProgressBar* m_pProgress = nullptr;
    CHTMLCtrl* m_pBrowser = nullptr;
    QFrame* m_pPlaceholder = nullptr;
    std::unique_ptr<CMenuXP> m_pFileMenu;
    std::unique_ptr<CMenuXP> m_pConfigMenu;
    std::unique_ptr<CMenuXP> m_pHelpMenu;
};
