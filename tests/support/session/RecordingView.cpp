#include "support/session/RecordingView.h"

#include <algorithm>

void RecordingView::SetInProgress(int sites)
{
    std::scoped_lock guard(m_mutex);
    m_nInProgress = sites;
    m_nMaxInProgress = std::max(m_nMaxInProgress, sites);
}

void RecordingView::AppendRow(const QString& status, const QString& scriptUrl)
{
    Add(status + QLatin1Char(' ') + scriptUrl);
}

void RecordingView::SiteFinished(const SiteEnd& end)
{
    Add(end.status + QLatin1Char(' ') + end.result.scriptUrl + QLatin1Char(' ') + SiteOutcomeWord(end.result.outcome));
}

void RecordingView::ShowInformation(const QString& text)
{
    Add(QStringLiteral("Information: ") + text);
}

bool RecordingView::AskYesNo(const QString& text)
{
    Add(QStringLiteral("Confirmation: ") + text);
    return m_bAnswerYes;
}

void RecordingView::RunEnded(IRunView::Outcome outcome)
{
    std::scoped_lock guard(m_mutex);
    m_outcome = outcome;
}

void RecordingView::ShowError(const QString& text)
{
    Add(QStringLiteral("Error: ") + text);
}

QStringList RecordingView::Told() const
{
    std::scoped_lock guard(m_mutex);
    return m_told;
}

int RecordingView::Outcome() const
{
    std::scoped_lock guard(m_mutex);
    return m_outcome;
}

void RecordingView::ClearOutcome()
{
    std::scoped_lock guard(m_mutex);
    m_outcome = -1;
}

int RecordingView::InProgress() const
{
    std::scoped_lock guard(m_mutex);
    return m_nInProgress;
}

int RecordingView::MaxInProgress() const
{
    std::scoped_lock guard(m_mutex);
    return m_nMaxInProgress;
}

void RecordingView::Add(const QString& line)
{
    std::scoped_lock guard(m_mutex);
    m_told << line;
}
