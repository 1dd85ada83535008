#pragma once

#include "platform/UiDispatcher.h"
#include "session/ISessionPrompt.h"
#include "session/Session.h"
#include "widgets/StretchDialog.h"

#include <QIcon>

#include <map>

#include <memory>

class CHTMLCtrl;
class CPadCheck;
class CMenuXP;
class CPictureButton;
class QAction;
class QFrame;
class QLabel;
class QMenuBar;
class QProgressBar;
class QTableWidget;

// The main window (dialog 102): one face of a session, which owns the settings, the log, both
// databases, the request methods and the run. The window owns the browser view, shows what the
// session's signals tell, answers its question and carries out its commands: every command is a
// QAction named after its id (Ids::ControlName), in the menus; the Start, Pause and Stop buttons
// trigger the same actions.
class CMainDlg : public CStretchDialog, public ISessionPrompt {
    Q_OBJECT

public:
    // Loads `session`, which outlives the window; the window's end ends the session.
    explicit CMainDlg(CSession& session, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // The window's destruction steps: its own waits end, then the session's (every wait of a run
    // is cut short, the worker joined, the files saved, "Application closed" logged). Runs once;
    // the destructor calls it too.
    void Shutdown();
    // Closes the window as Exit does, without asking (the desktop session ends: SIGTERM, SIGHUP).
    // Whatever dialog or box is open over it is dismissed; a running pass is stopped first and ends
    // as Stop ends it, its summary box left out; no box is shown from then on, the log still says
    // everything. A second call while the pass is stopping closes at once.
    void CloseWithoutAsking();

    CSession& Session() { return m_session; }
    CHTMLCtrl* Browser() const { return m_pBrowser; }
    // The action of a command id (Ids::ID_...); nullptr for none.
    QAction* Action(int id) const;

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
    // ISessionPrompt: carried over to the user-interface thread and waited for.
    bool AskYesNo(const QString& text) override;

    // What the session's signals show.
    void ConnectSession();
    void ShowCommands(const CSession::Commands& commands);
    void ShowPassStarted(const CSession::PassStart& start);
    void ShowSiteEnded(const CSession::SiteEnd& end);
    void ShowMessage(const CMessage& message);
    void ShowPassEnded(int outcome);

    // The commands.
    void ConnectActions();
    void OnStart();
    void OnOpenLastReport();
    void OnOpenSiteHistory();
    void OnServers();
    void OnCategories();
    void OnSettings();
    void OnUpdateServers();

    void CreateControls();
    void CreateMenus();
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

    CSession& m_session;
    std::map<ESiteOutcome, int> m_failures; // of the present pass, for the Failed count's tip
    QIcon m_hIcon;
    CUiDispatcher m_dispatcher;
    bool m_bShutDown = false;
    bool m_bClosingUnasked = false; // CloseWithoutAsking was called: no box any more

    // Controls: children of the window, which deletes them.
    QMenuBar* m_pMenuBar = nullptr;
    CPictureButton* m_pStart = nullptr;
    CPictureButton* m_pPause = nullptr;
    CPictureButton* m_pStop = nullptr;
    QLabel* m_pTotal = nullptr;
    QLabel* m_pSucceeded = nullptr;
    QLabel* m_pFailed = nullptr;
    QLabel* m_pInProgress = nullptr;
    QTableWidget* m_pList = nullptr;
    QProgressBar* m_pProgress = nullptr;
    CHTMLCtrl* m_pBrowser = nullptr;
    QFrame* m_pPlaceholder = nullptr;
    std::unique_ptr<CMenuXP> m_pFileMenu;
    std::unique_ptr<CMenuXP> m_pConfigMenu;
    std::unique_ptr<CMenuXP> m_pHelpMenu;
};
