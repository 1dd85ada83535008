/*
 * Starts a program as a child in its own process group and lets a test follow its output, exit and
 * memory. Start() forks and then hands over to three threads: one reads both pipes, one waits for
 * the exit, one samples the memory of the process tree. They store their results under one mutex,
 * and the reader and the waiter signal the condition variable on which the waiting methods and the
 * destructor sleep. Exit and end of output are separate events, since a helper process can hold
 * the pipes open after the program has ended.
 */
#include "support/platform/HeadlessProcess.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr auto kSampleInterval = std::chrono::milliseconds(25);

// Parent of every process, from /proc/<pid>/stat ("pid (comm) state ppid ..."; comm may hold
// blanks and parentheses, so the fields are counted from the last ')').
std::map<pid_t, pid_t> ParentsOfAll()
{
    std::map<pid_t, pid_t> parents;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open; it is then left out.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        if (close < 0)
            continue;
        // For "7 (a b) S 1 ..." the text from close + 2 is "S 1 ...", so field 1 is the parent, 1.
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parents[pid] = static_cast<pid_t>(fields.at(1).toInt());
    }
    return parents;
}

qint64 FieldKb(const QByteArray& text, const QByteArray& name)
{
    // The newline in front keeps "Pss:" from matching inside "SwapPss:". A name on the very first
    // line is caught below, and a missing one gives 0.
    const qsizetype at = text.indexOf("\n" + name);
    const qsizetype start = at < 0 ? (text.startsWith(name) ? 0 : -1) : at + 1;
    if (start < 0)
        return 0;
    const qsizetype end = text.indexOf('\n', start);
    return text.mid(start + name.size(), end < 0 ? -1 : end - start - name.size())
        .trimmed()
        .split(' ')
        .value(0)
        .toLongLong();
}

} // namespace

HeadlessProcess::HeadlessProcess(const QString& program, const QStringList& arguments, const QStringList& environment)
    : m_program(program)
    , m_arguments(arguments)
    , m_environment(environment)
{
}

HeadlessProcess::~HeadlessProcess()
{
    // A negative pid addresses the process group, so helpers still in it are killed as well.
    if (m_pid > 0 && !HasExited()) {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
    }
    // Once the waiter has ended, m_bExited is set, which also lets the sampler finish.
    if (m_waiter.joinable())
        m_waiter.join();
    {
        // A helper process that outlived the program would keep the output open for ever.
        std::unique_lock guard(m_mutex);
        if (m_pid > 0 && !m_changed.wait_for(guard, std::chrono::seconds(5), [this] { return m_bOutputDone; }))
            ::kill(-m_pid, SIGKILL);
    }
    for (std::thread* thread : { &m_reader, &m_sampler }) {
        if (thread->joinable())
            thread->join();
    }
}

QString HeadlessProcess::Program()
{
    return QDir(qEnvironmentVariable("QUELLIX_BUILD_DIR")).filePath(QStringLiteral("quellix"));
}

// Returns false if a pipe or the fork fails. A program that cannot be executed still counts as
// started and shows up as exit code 127.
bool HeadlessProcess::Start()
{
    // Arguments and environment are built before the fork: this process may have other threads, so
    // the child must not allocate memory before execve().
    std::vector<std::string> args { m_program.toStdString() };
    for (const QString& arg : m_arguments)
        args.push_back(arg.toStdString());
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        // Given A=2, an inherited A=1 is dropped here and A=2 is appended after the loop.
        for (const QString& extra : m_environment)
            replaced = replaced || extra.section(QLatin1Char('='), 0, 0).toStdString() == name;
        if (!replaced)
            env.push_back(text);
    }
    for (const QString& extra : m_environment)
        env.push_back(extra.toStdString());
    // These pointers lead into the strings of args and env, so neither vector may change from here
    // on.
    std::vector<char*> argv, envp;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    // O_CLOEXEC closes the original pipe ends at execve(); the copies dup2() makes do not carry
    // the flag and stay open.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    m_started = Clock::now();
    m_pid = ::fork();
    if (m_pid == 0) {
        // Its own process group, as a job of a shell has: a Ctrl-C can be sent to all of it.
        ::setpgid(0, 0);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            ::dup2(devNull, STDIN_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // With the parent's write ends closed, the reader meets end of file once no other process
    // holds one.
    if (m_pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return false;
    }
    ::setpgid(m_pid, m_pid);
    // Parent and child both call setpgid(), as either may run first after the fork; the group so
    // exists before anything here signals it.
    m_reader = std::thread([this, outFd = out[0], errFd = err[0]] { ReadOutput(outFd, errFd); });
    m_waiter = std::thread([this] {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        std::scoped_lock guard(m_mutex);
        m_bExited = true;
        // A program that returns 3 gives 3; one ended by a signal gives -1.
        m_nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_changed.notify_all();
    });
    m_sampler = std::thread([this] { Sample(); });
    return true;
}

// Runs on the reader thread. Standard output is cut into lines stamped with the time of the read
// that completed them; error output is kept as raw bytes.
void HeadlessProcess::ReadOutput(int outFd, int errFd)
{
    pollfd fds[2] = { { outFd, POLLIN, 0 }, { errFd, POLLIN, 0 } };
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (pollfd& fd : fds) {
            // A hang-up counts as readable too: read() first yields what is left in the pipe, then
            // 0.
            if (fd.fd < 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            const auto now = Clock::now();
            std::scoped_lock guard(m_mutex);
            if (got <= 0) {
                ::close(fd.fd);
                // poll() skips negative descriptors, so the other pipe is served alone until it
                // ends as well.
                fd.fd = -1;
                --open;
                continue;
            }
            if (fd.fd == errFd) {
                m_err.append(buffer, got);
                continue;
            }
            m_partial.append(buffer, got);
            qsizetype end = 0;
            // After "ab\ncd" the line ab is stored and cd stays for the next read. Decoding whole
            // lines keeps a character split between two reads intact.
            while ((end = m_partial.indexOf('\n')) >= 0) {
                m_lines.push_back({ now, QString::fromLocal8Bit(m_partial.left(end)) });
                m_partial.remove(0, end + 1);
            }
            m_changed.notify_all();
        }
    }
    std::scoped_lock guard(m_mutex);
    // Output that ends without a newline still gives a last line, stored before m_bOutputDone
    // tells waiters that no more will come.
    if (!m_partial.isEmpty())
        m_lines.push_back({ Clock::now(), QString::fromLocal8Bit(m_partial) });
    m_partial.clear();
    m_bOutputDone = true;
    m_changed.notify_all();
}

void HeadlessProcess::Sample()
{
    for (;;) {
        // The scan of /proc runs without the mutex, so it holds up neither the reader nor a test.
        const Memory now = TreeMemory(m_pid);
        std::unique_lock guard(m_mutex);
        // Each peak is kept separately, so the three may come from different samples.
        m_peak.rssKb = std::max(m_peak.rssKb, now.rssKb);
        m_peak.pssKb = std::max(m_peak.pssKb, now.pssKb);
        m_peak.processes = std::max(m_peak.processes, now.processes);
        // This is both the pause between samples and the way out: new output does not shorten it,
        // the exit ends it at once.
        if (m_changed.wait_for(guard, kSampleInterval, [this] { return m_bExited; }))
            return;
    }
}

HeadlessProcess::Memory HeadlessProcess::TreeMemory(pid_t root)
{
    const std::map<pid_t, pid_t> parents = ParentsOfAll();
    std::vector<pid_t> tree { root };
    // Descendants: repeat until no process joins (a child may be listed before its parent).
    for (bool grew = true; grew;) {
        // With root 2, 9 a child of 2 and 5 a child of 9, the first pass adds 9, the second 5, and
        // the third finds nothing and ends the loop.
        grew = false;
        for (const auto& [pid, parent] : parents) {
            if (std::find(tree.begin(), tree.end(), parent) != tree.end()
                && std::find(tree.begin(), tree.end(), pid) == tree.end()) {
                tree.push_back(pid);
                grew = true;
            }
        }
    }
    Memory memory;
    for (const pid_t pid : tree) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        // A process that has ended or may not be read adds nothing, not even to the process count.
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = rollup.readAll();
        memory.rssKb += FieldKb(text, "Rss:");
        // Pss splits shared pages among their users, so its sum does not count them repeatedly as
        // the Rss sum does.
        memory.pssKb += FieldKb(text, "Pss:");
        ++memory.processes;
    }
    return memory;
}

// Lines that arrived before the call are tried too. match runs with the mutex held, so it should
// be quick and not call back into this object.
bool HeadlessProcess::WaitForLine(const std::function<bool(const QString&)>& match, int timeoutMs)
{
    std::unique_lock guard(m_mutex);
    size_t seen = 0;
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (; seen < m_lines.size(); ++seen) {
            if (match(m_lines[seen].text))
                return true;
        }
        // The end of output also ends the wait; seen then equals the line count, and the result is
        // false.
        return m_bOutputDone;
    }) && seen < m_lines.size();
}

void HeadlessProcess::Interrupt(bool wholeGroup)
{
    if (m_pid > 0 && !HasExited())
        ::kill(wholeGroup ? -m_pid : m_pid, SIGINT);
}

// True does not mean that all output has been read; the reader may still be busy.
bool HeadlessProcess::WaitForExit(int timeoutMs)
{
    std::unique_lock guard(m_mutex);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_bExited; });
}

bool HeadlessProcess::HasExited() const
{
    std::scoped_lock guard(m_mutex);
    return m_bExited;
}

// Ask only after the exit has been seen, as the waiter sets the value then.
int HeadlessProcess::ExitCode() const
{
    std::scoped_lock guard(m_mutex);
    return m_nExitCode;
}

std::vector<HeadlessProcess::Line> HeadlessProcess::Lines() const
{
    std::scoped_lock guard(m_mutex);
    return m_lines;
}

QString HeadlessProcess::Output() const
{
    QStringList texts;
    // Lines() returns a copy, so the texts are joined without holding the mutex.
    for (const Line& line : Lines())
        texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

QByteArray HeadlessProcess::ErrorOutput() const
{
    std::scoped_lock guard(m_mutex);
    return m_err;
}

HeadlessProcess::Memory HeadlessProcess::PeakMemory() const
{
    std::scoped_lock guard(m_mutex);
    return m_peak;
}
