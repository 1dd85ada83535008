#pragma once

// The application object: runs the main window modally and ends when it closes.
class CMainApp
{
public:
    // Needs the QApplication. Returns false, as the program has no message loop of its own
    // after the main window.
    bool InitInstance();
};
