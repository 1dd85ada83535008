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
    if (::pipe2(m_cutFds, O_CLOEXEC) != 0)
        m_cutFds[0] = m_cutFds[1] = -1;
    connect(&session, &CSession::SiteStarted, this, &CConsoleView::OnSiteStarted);
    connect(&session, &CSession::SiteEnded, this, [this](const CSession::SiteEnd& end) {
        QString row = end.status + QLatin1Char('\t') + EscapeControls(end.result.scriptUrl) + QLatin1Char('\t');
        // A skipped site's row says why: "already accepted 2.1 on 2026-12-01".
        if (end.result.outcome == ESiteOutcome::skipped) {
            row += EscapeControls(end.result.detail);
        } else {
            row += SiteOutcomeWord(end.result.outcome);
            if (!end.result.detail.isEmpty())
                row += QLatin1Char('\t') + EscapeControls(end.result.detail);
        }
        PrintLine(row, false);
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
    std::scoped_lock guard(m_mutex);
    if (m_bShutDown && !always)
        return false;
    ConsoleOutput::Print(stdout, line);
    return true;
}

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
        if (fds[1].revents & POLLIN)
            return false;
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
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
    Interrupt();
}

void CConsoleView::OnSiteStarted(const CSiteResult& site)
{
    PrintLine(QStringLiteral("SUBMITTING\t") + EscapeControls(site.scriptUrl), false);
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
    if (!PrintLine(question.caption + QStringLiteral(": ") + question.text, false) || !ReadAnswerLine(&line))
        return false;
    const QByteArray answer = line.trimmed().toLower();
    return answer == "y" || answer == "yes";
}
