#pragma once

#include "platform/Message.h"
#include "session/ISessionPrompt.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

#include <cstdio>
#include <mutex>

class CSession;
struct CSiteResult;

// What headless mode prints of a session: each status row (`SUBMITTING`, `DONE` or `ERROR`, a TAB,
// the script URL) and each message (its caption, `: `, its text) on standard output, as the
// session's signals come; and the answer to "Next submission?", read from standard input (`y` or
// `yes`; anything else or the end of input is No) on the worker's thread, which waits for it.
class CConsoleView : public QObject, public ISessionPrompt {
    Q_OBJECT

public:
    // Connects to `session`'s signals and answers its question.
    explicit CConsoleView(CSession& session);
    ~CConsoleView() override;

    // Ctrl-C: the pending question and every later one are answered No at once.
    void Interrupt();
    // From now on only error messages are printed (the session's own closing may report a
    // failure), and questions are answered No at once.
    void Shutdown();

    // --quiet: only the messages and the summary, no status rows.
    void SetQuiet(bool quiet) { m_bQuiet = quiet; }
    // --json: standard output is the events', so the rows and messages go to standard error,
    // without colour or status line.
    void SetToStandardError() { m_pStream = stderr; }
    // Where the rows and messages go.
    std::FILE* Stream() const { return m_pStream; }

    // ISessionPrompt
    bool AskYesNo(const QString& text) override;

private:
    void OnSiteStarted(const CSiteResult& site);
    void OnMessage(const CMessage& message);
    // Prints the line unless shut down (`always`: even then).
    bool PrintLine(const QString& line, bool always);
    // One line of standard input; false at its end or once a question is cut short.
    bool ReadAnswerLine(QByteArray* line);

    // On a terminal: the status line at the bottom, drawn again as the pass goes.
    void ShowStatus();

    std::mutex m_mutex;
    bool m_bShutDown = false;
    bool m_bQuiet = false;
    std::FILE* m_pStream = stdout;
    // The pass as the status line shows it (the user-interface thread).
    int m_nTotal = 0;
    int m_nDone = 0;
    int m_nAccepted = 0;
    int m_nFailed = 0;
    int m_nInProgress = 0;
    QElapsedTimer m_clock; // since the pass started
    // Written to (never read) to cut a question short: it stays readable.
    int m_cutFds[2] = { -1, -1 };
};
