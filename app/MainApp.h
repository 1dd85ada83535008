#pragma once

class CSession;

// The application object: runs the main window over a session modally and ends when it closes.
class CMainApp {
public:
    explicit CMainApp(CSession& session)
        : m_session(session)
    {
    }

    // Needs the QApplication. Returns false, as the program has no message loop of its own
    // after the main window.
    bool InitInstance();

private:
    CSession& m_session;
};
