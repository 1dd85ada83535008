#include "platform/SignalNotifier.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the handler, [1] read by the event loop.
int s_fds[2] = { -1, -1 };

// Signals raised and not yet read by the event loop.
std::atomic<int> s_unread { 0 };
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int signalNumber)
{
    // The event loop has not come round to the last two: the thread that runs it is stuck (a read
    // from a network mount that hangs, say). The signal then does what it would do without this
    // handler, so that the program can always be ended.
    if (s_unread.fetch_add(1) >= 2) {
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(s_fds[0], &byte, 1);
    errno = saved;
}

} // namespace

CSignalNotifier::CSignalNotifier(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_fds) != 0)
        return;
    s_unread = 0;
    m_pNotifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (::read(s_fds[1], &byte, 1) == 1) {
            s_unread.fetch_sub(1);
            emit Raised(byte);
        }
    });
    for (const int signalNumber : signalNumbers) {
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        struct sigaction previous = {};
        if (::sigaction(signalNumber, &action, &previous) == 0)
            m_previous.emplace_back(signalNumber, previous);
    }
}

CSignalNotifier::~CSignalNotifier()
{
    for (const auto& [signalNumber, previous] : m_previous)
        ::sigaction(signalNumber, &previous, nullptr);
    delete m_pNotifier;
    for (int& fd : s_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
