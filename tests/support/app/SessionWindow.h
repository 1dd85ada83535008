#pragma once

#include "app/MainDlg.h"
#include "session/Session.h"

// The main window over a session of its own, as main() makes them: the session first, the window
// over it; the window goes first.
struct SessionOfWindow {
    CSession session;
};

class SessionWindow : private SessionOfWindow, public CMainDlg {
public:
    SessionWindow()
        : CMainDlg(session)
    {
    }
    CSession& Session() { return session; }
};
