#pragma once

#include "session/ISessionView.h"
#include "widgets/MessageBox.h"

#include <QByteArray>
#include <QObject>

#include <mutex>

// The session's view in headless mode: prints each status row (`SUBMITTING`, `DONE` or `ERROR`, a
// TAB, the script URL) and each message (the caption of the window's box, `: `, text) on standard
// output, and reads the answer to "Next submission?" from standard input (`y` or `yes`; anything
// else or the end of input is No). The run calls it from its worker thread; nothing here needs the
// user-interface thread, so every line is printed at once, in the order of the calls.
class CConsoleView : public QObject, public ISessionView {
    Q_OBJECT

public:
    CConsoleView();
    ~CConsoleView() override;

    // Ctrl-C: the pending question and every later one are answered No at once.
    void Interrupt();
    // The run's calls print nothing from now on and its questions are answered No at once.
    void Shutdown();

    // IRunView. The counters, the progress and the command states have no place on the console.
    void EnableCommand(Command, bool) override { }
    void SetCounterText(Counter, const QString&) override { }
    void SetProgress(int) override { }
    void DeleteAllRows() override { }
    void SetInProgress(int) override { }
    void AppendRow(const QString& status, const QString& scriptUrl) override;
    void SiteFinished(const SiteEnd& end) override;
    void ShowInformation(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void RunEnded(Outcome outcome) override;
    // ISessionView: printed after Shutdown too (the session's own closing may report a failure).
    void ShowError(const QString& text) override;

signals:
    // The run has ended; emitted on the calling thread (the worker's).
    void Ended(int outcome);

private:
    // Prints the box and reads the answer to a question; `always` as for PrintLine.
    CMessageBox::Answer Answer(const CMessageBox::Box& box, bool always);
    // Prints the line unless the run's calls were shut off (`always` for the window's boxes).
    bool PrintLine(const QString& line, bool always);
    // One line of standard input; false at its end or once a question is cut short.
    bool ReadAnswerLine(QByteArray* line);

    std::mutex m_mutex;
    bool m_bShutDown = false;
    // Written to (never read) to cut a question short: it stays readable.
    int m_cutFds[2] = { -1, -1 };
};
