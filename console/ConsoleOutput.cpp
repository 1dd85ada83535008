/*
 * Writes text to a stream while keeping an optional status line last on the terminal. Printing,
 * setting and suspending take the same lock, so what is on the screen changes together with the
 * remembered s_status and s_suspended. A line set while suspended is only remembered, and is drawn
 * once the suspension ends.
 */
#include "console/ConsoleOutput.h"

#include <QByteArray>

#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::mutex s_mutex;
QByteArray s_status; // what the status line shows, as written; empty: none
bool s_suspended = false; // not drawn while a question waits

// The caller must hold s_mutex; it is not recursive, so this must not lock it again.
bool Shown()
{
    return !s_status.isEmpty() && !s_suspended;
}

// Back to the first column, then erase to the end of the line.
const char kClear[] = "\r\x1b[K";

void Write(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void ConsoleOutput::Print(std::FILE* stream, const QString& text)
{
    QByteArray bytes = text.toLocal8Bit();
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    std::scoped_lock guard(s_mutex);
    if (Shown())
        Write(stdout, kClear);
    Write(stream, bytes);
    if (Shown())
        Write(stdout, s_status);
}

bool ConsoleOutput::IsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

bool ConsoleOutput::UseColour()
{
    return IsTerminal() && qEnvironmentVariableIsEmpty("NO_COLOR")
        && qEnvironmentVariable("TERM") != QLatin1String("dumb");
}

int ConsoleOutput::TerminalWidth()
{
    winsize size {};
    // A reported width of 0 counts as unknown too.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void ConsoleOutput::SetStatusLine(const QString& line)
{
    if (!IsTerminal())
        return;
    // One character short of the width: a terminal that wraps at the last column would scroll.
    const QByteArray bytes = line.left(std::max(TerminalWidth() - 1, 1)).toLocal8Bit();
    std::scoped_lock guard(s_mutex);
    if (bytes == s_status)
        return;
    // An empty line writes just the clearing sequence, which takes the old one away.
    if (!s_suspended)
        Write(stdout, QByteArray(kClear) + bytes);
    s_status = bytes;
}

bool ConsoleOutput::HasStatusLine()
{
    std::scoped_lock guard(s_mutex);
    return Shown();
}

void ConsoleOutput::SuspendStatusLine(bool suspend)
{
    std::scoped_lock guard(s_mutex);
    if (suspend == s_suspended)
        return;
    s_suspended = suspend;
    if (!s_status.isEmpty())
        Write(stdout, suspend ? QByteArray(kClear) : kClear + s_status);
}
