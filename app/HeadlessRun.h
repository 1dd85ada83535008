#pragma once

#include "app/ConsoleView.h"

#include <QObject>

#include <functional>
#include <memory>

class CMainDlg;
class QSocketNotifier;

// `quellix --headless`: one pass with the main window's settings, databases, browser and log,
// without showing it; the run reports to a console view instead of the window. Ctrl-C stops the
// pass as the Stop command does; a second one closes at once.
class CHeadlessRun : public QObject
{
    Q_OBJECT

public:
    enum ExitCode { ExitFinished = 0, ExitRefused = 1, ExitInterrupted = 130 };

    CHeadlessRun();
    ~CHeadlessRun() override;

    // Needs a QApplication. Returns the program's exit code.
    int Exec();

private:
    void OnInterrupt();

    CConsoleView m_view; // the run's view: outlives the window
    std::unique_ptr<CMainDlg> m_pDlg;
    QSocketNotifier* m_pInterrupts = nullptr;
    int m_nInterrupts = 0;
    int m_nExitCode = ExitFinished;
    bool m_bDone = false;
    std::function<void()> m_pQuit;
};
