#include "app/HeadlessRun.h"

#include "app/MainDlg.h"
#include "widgets/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Ctrl-C is turned into a byte on this socket pair, which the event loop watches.
int s_interruptFds[2] = { -1, -1 };

void OnSigInt(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_interruptFds[0], &byte, 1);
    errno = saved;
}

void Print(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// One line of standard input, or nothing at its end or when Ctrl-C comes first (the interrupt
// byte stays for the event loop).
bool ReadAnswerLine(QByteArray* line)
{
    line->clear();
    for (;;) {
        pollfd fds[2] = { { STDIN_FILENO, POLLIN, 0 }, { s_interruptFds[1], POLLIN, 0 } };
        const int ready = ::poll(fds, s_interruptFds[1] >= 0 ? 2 : 1, -1);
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

CMessageBox::Answer AnswerOnConsole(QWidget*, const CMessageBox::Box& box)
{
    Print(box.caption + QStringLiteral(": ") + box.text);
    if (box.buttons != CMessageBox::YesNo)
        return CMessageBox::AnswerOk;
    QByteArray line;
    if (!ReadAnswerLine(&line))
        return CMessageBox::AnswerNo;
    const QByteArray answer = line.trimmed().toLower();
    return answer == "y" || answer == "yes" ? CMessageBox::AnswerYes : CMessageBox::AnswerNo;
}

} // namespace

CHeadlessRun::CHeadlessRun()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_interruptFds) == 0) {
        m_pInterrupts = new QSocketNotifier(s_interruptFds[1], QSocketNotifier::Read, this);
        connect(m_pInterrupts, &QSocketNotifier::activated, this, [this] {
            char byte = 0;
            [[maybe_unused]] const ssize_t got = ::read(s_interruptFds[1], &byte, 1);
            OnInterrupt();
        });
        struct sigaction action = {};
        action.sa_handler = OnSigInt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
    }
    CMessageBox::SetHandler(AnswerOnConsole);
}

CHeadlessRun::~CHeadlessRun()
{
    ::signal(SIGINT, SIG_DFL);
    CMessageBox::SetHandler({});
    delete m_pInterrupts;
    for (int& fd : s_interruptFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int CHeadlessRun::Exec()
{
    QEventLoop loop;
    m_pDlg = std::make_unique<CMainDlg>();
    connect(m_pDlg.get(), &CMainDlg::RowAppended, this,
            [](const QString& status, const QString& url) { Print(status + QLatin1Char('\t') + url); });
    connect(m_pDlg.get(), &CMainDlg::RunFinished, this, [this, &loop](int outcome) {
        if (m_nInterrupts == 0)
            m_nExitCode = outcome == IRunView::OutcomeRefused ? ExitRefused : ExitFinished;
        m_bDone = true;
        loop.quit();
    });
    QTimer::singleShot(0, m_pDlg.get(), [this] { m_pDlg->OnCommand(Ids::ID_START_SUBMISSION); });
    m_pQuit = [&loop] { loop.quit(); };
    if (!m_bDone)
        loop.exec();
    m_pQuit = nullptr;
    // The window's own destruction: the worker is joined, the databases saved, the log closed.
    m_pDlg->Shutdown();
    m_pDlg.reset();
    return m_nExitCode;
}

void CHeadlessRun::OnInterrupt()
{
    ++m_nInterrupts;
    m_nExitCode = ExitInterrupted;
    // The first Ctrl-C stops the pass as the Stop command does; the summary still comes and the
    // pass ends as usual. A second one, or one without a run, closes the window at once.
    if (m_nInterrupts == 1 && m_pDlg && m_pDlg->Run().IsActive()) {
        m_pDlg->OnCommand(Ids::ID_STOP_SUBMISSION);
        return;
    }
    m_bDone = true;
    if (m_pQuit)
        m_pQuit();
}
