#include "app/MainApp.h"

#include "app/MainDlg.h"

bool CMainApp::InitInstance()
{
    CMainDlg dlg;
    dlg.exec();
    dlg.Shutdown();
    return false;
}
