#include "app/MainApp.h"

#include "app/MainDlg.h"

bool CMainApp::InitInstance()
{
    CMainDlg dlg;
    if (m_siteTimeout)
        dlg.Run().SetSiteTimeoutOverride(*m_siteTimeout);
    dlg.exec();
    dlg.Shutdown();
    return false;
}
