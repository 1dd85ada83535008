#pragma once

#include "session/ISessionView.h"

#include <QStringList>

#include <mutex>

// A session's face in a test: what it was told, a line each in order ("SUBMITTING <url>",
// "DONE <url> <outcome>", "Information: <text>", "Confirmation: <text>", "Error: <text>"), how the
// last pass ended, and the sites in progress (now and at most). "Next submission?" is answered as
// the test says. Callable from any thread.
class RecordingView : public ISessionView {
public:
    explicit RecordingView(bool answerYes = false)
        : m_bAnswerYes(answerYes)
    {
    }

    void EnableCommand(Command, bool) override { }
    void SetCounterText(Counter, const QString&) override { }
    void SetProgress(int) override { }
    void DeleteAllRows() override { }
    void SetInProgress(int sites) override;
    void AppendRow(const QString& status, const QString& scriptUrl) override;
    void SiteFinished(const SiteEnd& end) override;
    void ShowInformation(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void RunEnded(Outcome outcome) override;
    void ShowError(const QString& text) override;

    QStringList Told() const;
    // How the last pass ended; -1 before any did or after ClearOutcome.
    int Outcome() const;
    void ClearOutcome();
    int InProgress() const;
    int MaxInProgress() const;

private:
    void Add(const QString& line);

    const bool m_bAnswerYes;
    mutable std::mutex m_mutex;
    QStringList m_told;
    int m_outcome = -1;
    int m_nInProgress = 0;
    int m_nMaxInProgress = 0;
};
