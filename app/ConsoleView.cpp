/*
 * Prints a run's rows and messages as lines and reads yes or no answers from standard input.
 * Printing goes through PrintLine, which tests the shutdown flag under the mutex, and questions
 * wait in ReadAnswerLine on both the input and a pipe. Interrupt writes to that pipe, so another
 * thread can end the wait.
 */
#include "app/ConsoleView.h"

#include "app/ConsoleOutput.h"
#include "platform/ControlEscape.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

CConsoleView::CConsoleView()
{
    // Without the pipe questions still work, but nothing can cut them short.
    if (::pipe2(m_cutFds, O_CLOEXEC) != 0)
        m_cutFds[0] = m_cutFds[1] = -1;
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

CMessageBox::Answer CConsoleView::Answer(const CMessageBox::Box& box, bool always)
{
    const bool printed = PrintLine(box.caption + QStringLiteral(": ") + box.text, always);
    if (box.buttons != CMessageBox::YesNo)
        return CMessageBox::AnswerOk;
    QByteArray line;
    // A question that was not printed is not waited for either.
    if (!printed || !ReadAnswerLine(&line))
        return CMessageBox::AnswerNo;
    const QByteArray answer = line.trimmed().toLower();
    return answer == "y" || answer == "yes" ? CMessageBox::AnswerYes : CMessageBox::AnswerNo;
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
        // Looked at before the input, so an interrupt beats an answer already typed.
        if (fds[1].revents & POLLIN)
            return false;
        char c = 0;
        // One byte at a time, so nothing after the line end is taken from the next answer.
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // A last line without a line end still counts: "y" and then the end of input is Yes.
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
    // The flag stops later questions; this ends the one already waiting.
    Interrupt();
}

void CConsoleView::AppendRow(const QString& status, const QString& scriptUrl)
{
    PrintLine(status + QLatin1Char('\t') + EscapeControls(scriptUrl), false);
}

void CConsoleView::SiteFinished(const SiteEnd& end)
{
    QString row = end.status + QLatin1Char('\t') + EscapeControls(end.result.scriptUrl) + QLatin1Char('\t')
        + SiteOutcomeWord(end.result.outcome);
    if (!end.result.detail.isEmpty())
        row += QLatin1Char('\t') + EscapeControls(end.result.detail);
    PrintLine(row, false);
}

// The boxes the window shows for the same calls.
void CConsoleView::ShowInformation(const QString& text)
{
    Answer(CMessageBox::InformationBox(text), false);
}

void CConsoleView::ShowError(const QString& text)
{
    Answer(CMessageBox::ErrorBox(text), true);
}

bool CConsoleView::AskYesNo(const QString& text)
{
    return Answer(CMessageBox::ConfirmationBox(text), false) == CMessageBox::AnswerYes;
}

void CConsoleView::RunEnded(Outcome outcome)
{
    {
        std::scoped_lock guard(m_mutex);
        if (m_bShutDown)
            return;
    }
    // Emitted with the mutex released, so a directly connected slot may print without a deadlock.
    emit Ended(outcome);
}
