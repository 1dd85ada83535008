#include "app/MainApp.h"

#include "app/MainDlg.h"
#include "platform/SignalNotifier.h"

#include <csignal>

bool CMainApp::InitInstance()
{
    // The end of the desktop session (SIGTERM) or of the terminal it was started from (SIGHUP)
    // closes the window as Exit does: caught before the window exists, acted on once it runs.
    CSignalNotifier sessionEnd({ SIGTERM, SIGHUP });
    CMainDlg dlg;
    QObject::connect(&sessionEnd, &CSignalNotifier::Raised, &dlg, &CMainDlg::CloseWithoutAsking);
    if (m_siteTimeout)
        dlg.Run().SetSiteTimeoutOverride(*m_siteTimeout);
    dlg.exec();
    dlg.Shutdown();
    return false;
}
