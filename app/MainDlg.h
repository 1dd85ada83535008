#pragma once

#include "platform/UiDispatcher.h"
#include "session/ISessionView.h"
#include "session/Session.h"
#include "widgets/StretchDialog.h"

#include <QIcon>

#include <map>

#include <memory>

class CHTMLCtrl;
class CPadCheck;
class CMenuXP;
class CPictureButton;
class QFrame;
class QLabel;
class QMenuBar;
class QProgressBar;
class QTableWidget;

// The main window (dialog 102): one face of a session, which owns the settings, the log, both
// databases, the request methods and the run. The window owns the browser view, carries the run's
// calls over to its controls (ISessionView) and handles its commands.
class CMainDlg : public CStretchDialog, public ISessionView {
    Q_OBJECT

public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Every menu and button command, by id.
    void OnCommand(int id);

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
    CSubmissionRun& Run() { return m_session.Run(); }
    CAppSettings& Settings() { return m_session.Settings(); }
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
    // ISessionView: each call is carried over to the user-interface thread and waited for.
    void EnableCommand(Command command, bool enabled) override;
    void SetCounterText(Counter counter, const QString& text) override;
    void SetProgress(int percent) override;
    void DeleteAllRows() override;
    void AppendRow(const QString& status, const QString& scriptUrl) override;
    void SiteFinished(const SiteEnd& end) override;
    void SetInProgress(int sites) override;
    void ShowInformation(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void RunEnded(Outcome outcome) override;
    void ShowError(const QString& text) override;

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

    CSession m_session;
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
