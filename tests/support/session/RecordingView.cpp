/*
 * Hooks a view up to a session and writes down what the session emits, so a test can read it back
 * afterwards. Attach makes the view the session's prompt and connects one lambda per signal; these
 * append to a list of signal names and, for some signals, to a list of readable lines. The two
 * lists, the counters and the outcome share one mutex, because the yes/no question arrives on
 * another thread than the test's reads.
 */
#include "support/session/RecordingView.h"

#include "session/Session.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

RecordingView::~RecordingView()
{
    // The QPointer is null when nothing was attached or the session died first; otherwise the
    // session must not keep this view as its prompt.
    if (m_pSession)
        m_pSession->SetPrompt(nullptr);
}

void RecordingView::Attach(CSession& session)
{
    m_pSession = &session;
    session.SetPrompt(this);
    connect(&session, &CSession::CommandsChanged, this, [this] { AddSignal("commands"); });
    connect(&session, &CSession::PassStarted, this, [this] { AddSignal("pass-started"); });
    connect(&session, &CSession::SiteStarted, this, [this](const CSiteResult& site) {
        AddSignal("site-started");
        Add(QStringLiteral("SUBMITTING ") + site.scriptUrl);
    });
    connect(&session, &CSession::SiteEnded, this, [this](const CSession::SiteEnd& end) {
        AddSignal("site-ended");
        Add(end.status + QLatin1Char(' ') + end.result.scriptUrl + QLatin1Char(' ')
            + SiteOutcomeWord(end.result.outcome));
    });
    connect(&session, &CSession::InProgressChanged, this, [this](int sites) {
        AddSignal("in-progress");
        // Taken only after AddSignal has returned: that call locks the same non-recursive mutex,
        // so locking earlier would deadlock.
        std::scoped_lock guard(m_mutex);
        m_nInProgress = sites;
        m_nMaxInProgress = std::max(m_nMaxInProgress, sites);
    });
    connect(&session, &CSession::LogLineWritten, this, [this] { AddSignal("log"); });
    connect(&session, &CSession::MessageShown, this, [this](const CMessage& message) {
        AddSignal("message");
        Add(message.caption + QStringLiteral(": ") + message.text);
    });
    connect(&session, &CSession::PassEnded, this, [this](int outcome) {
        AddSignal("pass-ended");
        std::scoped_lock guard(m_mutex);
        m_outcome = outcome;
    });
}

bool RecordingView::AskYesNo(const QString& text)
{
    // Add takes the lock itself, so it must not be held here.
    Add(QStringLiteral("Confirmation: ") + text);
    return m_bAnswerYes;
}

QStringList RecordingView::Told() const
{
    std::scoped_lock guard(m_mutex);
    return m_told;
}

QStringList RecordingView::Signals() const
{
    std::scoped_lock guard(m_mutex);
    return m_signals;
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

void RecordingView::AddSignal(const char* name)
{
    std::scoped_lock guard(m_mutex);
    m_signals << QString::fromLatin1(name);
    // Sticky: one signal recorded off the application's thread keeps AllOnUiThread false from then
    // on.
    m_bOffThread = m_bOffThread || QThread::currentThread() != QCoreApplication::instance()->thread();
}

bool RecordingView::AllOnUiThread() const
{
    std::scoped_lock guard(m_mutex);
    return !m_bOffThread;
}
