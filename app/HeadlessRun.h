#pragma once

#include <QObject>

#include <functional>
#include <memory>

class CMainDlg;
class QSocketNotifier;

// `quellix --headless`: one pass through the main window's own code and files, without showing
// it. Status rows and message boxes go to standard output; "Next submission?" is answered from
// standard input. Ctrl-C stops the pass as the Stop command does; a second one closes at once.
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

    std::unique_ptr<CMainDlg> m_pDlg;
    QSocketNotifier* m_pInterrupts = nullptr;
    int m_nInterrupts = 0;
    int m_nExitCode = ExitFinished;
    bool m_bDone = false;
    std::function<void()> m_pQuit;
};
