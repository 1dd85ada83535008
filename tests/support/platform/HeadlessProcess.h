#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// `quellix --headless --data-dir DIR` as a child process, watched from threads of its own: every
// line of its standard output with the moment it arrived, its standard error, its exit, and the
// memory of its whole process tree (the program and the browser's helper processes), sampled
// from /proc. Nothing here needs an event loop, so a test or a benchmark may block in the waits.
//
//   HeadlessProcess run(HeadlessProcess::Program(), {"--headless", "--data-dir", dir});
//   QVERIFY(run.Start());
//   QVERIFY(run.WaitForLine([](const QString& l) { return l.startsWith("SUBMITTING"); }, 10000));
//   run.Interrupt();                               // Ctrl-C
//   QVERIFY(run.WaitForExit(20000));
//   QCOMPARE(run.ExitCode(), 130);
class HeadlessProcess {
public:
    using Clock = std::chrono::steady_clock;

    struct Line {
        Clock::time_point time;
        QString text;
    };

    // Kilobytes, summed over the process tree at one moment; the peak of each sum over the life
    // of the child. RSS counts a page shared by two processes twice, PSS shares it out.
    struct Memory {
        qint64 rssKb = 0;
        qint64 pssKb = 0;
        int processes = 0;
    };

    // `environment`: extra NAME=value entries on top of this process's environment.
    HeadlessProcess(const QString& program, const QStringList& arguments, const QStringList& environment = {});
    ~HeadlessProcess(); // ends a child still running (SIGKILL to its group) and joins the threads
    HeadlessProcess(const HeadlessProcess&) = delete;
    HeadlessProcess& operator=(const HeadlessProcess&) = delete;

    // The program in the build folder that QUELLIX_BUILD_DIR names (set for every test by ctest).
    static QString Program();

    bool Start();
    Clock::time_point StartTime() const { return m_started; }

    // Waits until a line of standard output satisfies `match` (lines already read count too).
    bool WaitForLine(const std::function<bool(const QString&)>& match, int timeoutMs);
    // Ctrl-C: SIGINT to the program alone, or to its whole process group as a terminal sends it.
    void Interrupt(bool wholeGroup = false);
    bool WaitForExit(int timeoutMs);

    bool HasExited() const;
    // The exit status, or -1 while running or when a signal ended it.
    int ExitCode() const;
    std::vector<Line> Lines() const;
    QString Output() const; // standard output, all lines joined with '\n'
    QByteArray ErrorOutput() const;
    Memory PeakMemory() const;

    // The memory of `root` and all its descendants now.
    static Memory TreeMemory(pid_t root);

private:
    void ReadOutput(int outFd, int errFd);
    void Sample();

    QString m_program;
    QStringList m_arguments;
    QStringList m_environment;
    pid_t m_pid = -1;
    Clock::time_point m_started;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Line> m_lines;
    QByteArray m_partial;
    QByteArray m_err;
    bool m_bOutputDone = false;
    bool m_bExited = false;
    int m_nExitCode = -1;
    Memory m_peak;

    std::thread m_reader;
    std::thread m_waiter;
    std::thread m_sampler;
};
