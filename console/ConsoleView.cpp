/*
 * Turns the session's signals into printed rows, messages and a status line, and answers the
 * session's yes/no question from standard input. The signal handlers keep the counts that
 * ShowStatus formats, and rows and messages go out through PrintLine. Since a question waits on
 * another thread, m_mutex guards the shut-down flag together with the printing that depends on it.
 * A pipe wakes a waiting question: Interrupt writes to it, and ReadAnswerLine polls it beside
 * standard input.
 */
#include "console/ConsoleView.h"

#include "console/ConsoleOutput.h"
#include "platform/ControlEscape.h"
#include "session/Session.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

CConsoleView::CConsoleView(CSession& session)
{
    // Without the pipe both ends stay -1: questions still work from standard input alone, and
    // Interrupt does nothing.
    if (::pipe2(m_cutFds, O_CLOEXEC) != 0)
        m_cutFds[0] = m_cutFds[1] = -1;
    connect(&session, &CSession::PassStarted, this, [this](const CSession::PassStart& start) {
        m_nTotal = start.total;
        // A resumed pass goes on with its counts and its clock; only the total is taken anew.
        if (!start.resumed) {
            m_nDone = m_nAccepted = m_nFailed = 0;
            m_clock.start();
        }
        ShowStatus();
    });
    connect(&session, &CSession::InProgressChanged, this, [this](int sites) {
        m_nInProgress = sites;
        ShowStatus();
    });
    connect(&session, &CSession::PassEnded, this, [] { ConsoleOutput::SetStatusLine(QString()); });
    connect(&session, &CSession::SiteStarted, this, &CConsoleView::OnSiteStarted);
    connect(&session, &CSession::SiteEnded, this, [this](const CSession::SiteEnd& end) {
        // The done count is kept here, while the other two are taken as the signal carries them.
        ++m_nDone;
        m_nAccepted = end.accepted;
        m_nFailed = end.rejected;
        // On a terminal the outcome is coloured: green accepted, red a failure, yellow skipped.
        const bool colour = m_pStream == stdout && ConsoleOutput::UseColour();
        // Colour codes are put around the program's own words, after outside text has gone through
        // EscapeControls, so the codes themselves are not escaped.
        const auto coloured = [colour](const QString& word, const char* sgr) {
            return colour
                ? QLatin1String("\x1b[") + QLatin1String(sgr) + QLatin1Char('m') + word + QLatin1String("\x1b[0m")
                : word;
        };
        const bool skipped = end.result.outcome == ESiteOutcome::skipped;
        QString row = (skipped ? coloured(end.status, "33") : end.status) + QLatin1Char('\t')
            + EscapeControls(end.result.scriptUrl) + QLatin1Char('\t');
        // A skipped site's row says why: "already accepted 2.1 on 2026-12-01".
        if (skipped) {
            row += EscapeControls(end.result.detail);
        } else {
            row += coloured(
                SiteOutcomeWord(end.result.outcome), end.result.outcome == ESiteOutcome::accepted ? "32" : "31");
            if (!end.result.detail.isEmpty())
                row += QLatin1Char('\t') + EscapeControls(end.result.detail);
        }
        if (!m_bQuiet)
            PrintLine(row, false);
        // Printing the row drew the old status line again; this replaces it with the new counts,
        // also when rows are quiet.
        ShowStatus();
    });
    connect(&session, &CSession::MessageShown, this, &CConsoleView::OnMessage);
    session.SetPrompt(this);
}

CConsoleView::~CConsoleView()
{
    for (int fd : m_cutFds) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool CConsoleView::PrintLine(const QString& line, bool always)
{
    // The lock is held over both the check and the print, so no ordinary line can follow once
    // Shutdown has set the flag.
    std::scoped_lock guard(m_mutex);
    if (m_bShutDown && !always)
        return false;
    ConsoleOutput::Print(m_pStream, line);
    return true;
}

// Reads single bytes straight from the descriptor, so nothing after the line end is taken from
// standard input.
bool CConsoleView::ReadAnswerLine(QByteArray* line)
{
    line->clear();
    for (;;) {
        pollfd fds[2] = { { STDIN_FILENO, POLLIN, 0 }, { m_cutFds[0], POLLIN, 0 } };
        const int ready = ::poll(fds, m_cutFds[0] >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Looked at before the input, so a cut wins even when an answer is already waiting. With
        // no pipe the entry is not polled and its revents stays 0.
        if (fds[1].revents & POLLIN)
            return false;
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // At the end of input, a last line without a line end still counts as an answer; an empty
        // one does not.
        if (got <= 0)
            return !line->isEmpty();
        if (c == '\n')
            return true;
        line->append(c);
    }
}

void CConsoleView::Interrupt()
{
    if (m_cutFds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_cutFds[1], &byte, 1);
    }
}

void CConsoleView::Shutdown()
{
    {
        std::scoped_lock guard(m_mutex);
        m_bShutDown = true;
    }
    // Cleared after the flag is set: the other way round, ShowStatus could draw the line again in
    // between.
    ConsoleOutput::SetStatusLine(QString());
    Interrupt();
}

void CConsoleView::OnSiteStarted(const CSiteResult& site)
{
    if (!m_bQuiet)
        PrintLine(QStringLiteral("SUBMITTING\t") + EscapeControls(site.scriptUrl), false);
}

void CConsoleView::ShowStatus()
{
    if (m_pStream != stdout || !ConsoleOutput::IsTerminal() || m_nTotal <= 0)
        return;
    QString line = QStringLiteral("%1 of %2 done, %3 in progress, %4 accepted, %5 failed")
                       .arg(m_nDone)
                       .arg(m_nTotal)
                       .arg(m_nInProgress)
                       .arg(m_nAccepted)
                       .arg(m_nFailed);
    // The average time per finished site times the sites left: 4 of 10 done in 60000 ms gives
    // 15000 * 6 / 1000 = 90 seconds, shown as "1:30"; 3725 seconds show as "1:02:05". No estimate
    // is made before the first site ends, which also avoids dividing by zero.
    if (m_nDone > 0 && m_nDone < m_nTotal && m_clock.isValid()) {
        const qint64 left = m_clock.elapsed() / m_nDone * (m_nTotal - m_nDone) / 1000;
        line += left >= 3600
            ? QStringLiteral(", about %1:%2:%3 left")
                  .arg(left / 3600)
                  .arg(left / 60 % 60, 2, 10, QLatin1Char('0'))
                  .arg(left % 60, 2, 10, QLatin1Char('0'))
            : QStringLiteral(", about %1:%2 left").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
    }
    std::scoped_lock guard(m_mutex);
    if (!m_bShutDown)
        ConsoleOutput::SetStatusLine(line);
}

// The boxes the window shows for the same messages; an error is printed even while closing.
void CConsoleView::OnMessage(const CMessage& message)
{
    PrintLine(message.caption + QStringLiteral(": ") + message.text, message.icon == CMessage::IconError);
}

bool CConsoleView::AskYesNo(const QString& text)
{
    const CMessage question = CMessage::Confirmation(text);
    QByteArray line;
    ConsoleOutput::SuspendStatusLine(true);
    // After a shutdown PrintLine returns false and nothing is read, so the question is No without
    // waiting.
    const bool answered
        = PrintLine(question.caption + QStringLiteral(": ") + question.text, false) && ReadAnswerLine(&line);
    // Ends the suspension on both paths, before the answer is judged.
    ConsoleOutput::SuspendStatusLine(false);
    if (!answered)
        return false;
    const QByteArray answer = line.trimmed().toLower();
    return answer == "y" || answer == "yes";
}
