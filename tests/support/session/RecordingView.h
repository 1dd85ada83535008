#pragma once

#include "session/ISessionPrompt.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <mutex>

class CSession;

// A session's face in a test, connected to its signals: what it was told, a line each in order
// ("SUBMITTING <url>", "DONE <url> <outcome>", "Information: <text>", "Confirmation: <text>",
// "Error: <text>"), every signal by name in the order it came, how the last pass ended, and the
// sites in progress (now and at most). "Next submission?" is answered as the test says; the
// question comes on the worker's thread.
class RecordingView : public QObject, public ISessionPrompt {
    Q_OBJECT

public:
    explicit RecordingView(bool answerYes = false)
        : m_bAnswerYes(answerYes)
    {
    }
    ~RecordingView() override;

    // Listens to `session` and answers its question.
    void Attach(CSession& session);

    bool AskYesNo(const QString& text) override;

    QStringList Told() const;
    // The signals in order: "commands", "pass-started", "site-started", "site-ended", "in-progress",
    // "log", "message", "pass-ended".
    QStringList Signals() const;
    // Whether every signal came on the user-interface thread.
    bool AllOnUiThread() const;
    // How the last pass ended; -1 before any did or after ClearOutcome.
    int Outcome() const;
    void ClearOutcome();
    int InProgress() const;
    int MaxInProgress() const;

private:
    void Add(const QString& line);
    void AddSignal(const char* name);

    const bool m_bAnswerYes;
    QPointer<CSession> m_pSession;
    mutable std::mutex m_mutex;
    QStringList m_told;
    QStringList m_signals;
    bool m_bOffThread = false;
    int m_outcome = -1;
    int m_nInProgress = 0;
    int m_nMaxInProgress = 0;
};
