#include "app/MainApp.h"

#include "app/MainDlg.h"
#include "platform/SignalNotifier.h"

#include <QTimer>

#include <csignal>

bool CMainApp::InitInstance()
{
    // The end of the desktop session (SIGTERM) or of the terminal it was started from (SIGHUP)
    // closes the window as Exit does. Caught from before the window exists: one that comes while it
    // loads (a box about a database may be open then) closes it as soon as it runs.
    CSignalNotifier sessionEnd({ SIGTERM, SIGHUP });
    CMainDlg* window = nullptr;
    bool ended = false;
    QObject::connect(&sessionEnd, &CSignalNotifier::Raised, [&] {
        ended = true;
        if (window)
            window->CloseWithoutAsking();
    });
    CMainDlg dlg(m_session);
    window = &dlg;
    if (ended)
        QTimer::singleShot(0, &dlg, &CMainDlg::CloseWithoutAsking);
    dlg.exec();
    window = nullptr;
    dlg.Shutdown();
    return false;
}
