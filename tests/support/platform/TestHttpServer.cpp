/*
 * Serves prepared answers over HTTP or HTTPS on a port the system picks, and records the requests
 * for the test to look at. One thread accepts connections and starts a thread for each; that
 * thread reads one request, looks up the answer by path, may hold or delay it, sends it and closes
 * the socket. Handlers, records, counters and the list of open sockets are shared under one mutex,
 * and a condition variable wakes the answers that wait. Destruction sets the stop flag first, then
 * joins the accept thread, then the connection threads.
 */
#include "support/platform/TestHttpServer.h"

#include "support/platform/SelfSignedCertificate.h"

#include <QList>
#include <QTcpServer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

// Names are compared without regard to case, as HTTP asks; an absent header looks the same as an
// empty one.
QByteArray TestHttpServer::Request::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (QByteArray::fromStdString(key).compare(QByteArray::fromStdString(name), Qt::CaseInsensitive) == 0)
            return QByteArray::fromStdString(value);
    }
    return {};
}

namespace {

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 410:
        return "Gone";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool HasHeader(const TestHttpServer::Response& response, const char* name)
{
    return std::ranges::any_of(response.headers, [name](const auto& header) {
        return QByteArray::fromStdString(header.first).compare(name, Qt::CaseInsensitive) == 0;
    });
}

// One accepted socket, plain or inside TLS.
class Connection {
public:
    // m_bTls remembers that TLS was asked for even if SSL_new fails, so Open then fails instead of
    // going on in plain text. The socket stays the caller's to close.
    Connection(int socket, SSL_CTX* tls)
        : m_nSocket(socket)
        , m_bTls(tls != nullptr)
        , m_pSsl(tls ? SSL_new(tls) : nullptr)
    {
    }
    ~Connection()
    {
        if (m_pSsl)
            SSL_free(m_pSsl);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The TLS handshake, if any; false when the client gave up on it (a certificate it refused).
    bool Open() { return !m_bTls || (m_pSsl && SSL_set_fd(m_pSsl, m_nSocket) == 1 && SSL_accept(m_pSsl) == 1); }

    // As recv: the bytes read, 0 at the end, < 0 on an error.
    ssize_t Read(char* buffer, size_t size)
    {
        return m_pSsl ? SSL_read(m_pSsl, buffer, static_cast<int>(size)) : ::recv(m_nSocket, buffer, size, 0);
    }

    bool Write(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // One call may take only part of the bytes, so the loop goes on from `sent`. The limit
            // of 1 MiB keeps the length within the int that SSL_write takes; 2.5 MiB need at least
            // three turns.
            const size_t part = std::min<size_t>(bytes.size() - sent, 1 << 20);
            const ssize_t n = m_pSsl ? SSL_write(m_pSsl, bytes.data() + sent, static_cast<int>(part))
                                     : ::send(m_nSocket, bytes.data() + sent, part, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Waits up to ms (-1: for ever) for the client to hang up; false once it has (or the server
    // shut the socket to stop).
    bool ClientStays(int ms)
    {
        pollfd socket = { m_nSocket, POLLIN, 0 };
        // A quiet wait counts as staying. If something can be read, it is read and dropped: bytes
        // mean the client is still there, the end or an error means it is gone.
        if (::poll(&socket, 1, ms) <= 0)
            return true;
        char buffer[4096];
        return Read(buffer, sizeof(buffer)) > 0;
    }

    // The end of the answer; then the client reads it all before the socket goes.
    void Finish()
    {
        if (m_pSsl)
            SSL_shutdown(m_pSsl);
        ::shutdown(m_nSocket, SHUT_WR);
        // Closing a socket with unread input can make TCP send a reset, and the client may then
        // lose the end of the answer. So only the sending side is shut above, and the input is
        // drained here. Plain recv will do under TLS too, as the bytes are thrown away.
        char buffer[8192];
        while (::recv(m_nSocket, buffer, sizeof(buffer), 0) > 0) { }
    }

private:
    int m_nSocket;
    bool m_bTls;
    SSL* m_pSsl;
};

// Head: everything up to the blank line; then as many body bytes as Content-Length says.
bool ReadRequest(Connection& connection, TestHttpServer::Request& record)
{
    std::string data;
    size_t headEnd = std::string::npos;
    char buffer[8192];
    // The blank line may be split over two reads, so all the data so far is searched each time.
    // What came after it in the same read is the start of the body.
    while (headEnd == std::string::npos) {
        const ssize_t n = connection.Read(buffer, sizeof(buffer));
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(n));
        // Not HTTP (a TLS handshake, say): hang up, as a plain server does.
        if (data[0] < 'A' || data[0] > 'Z')
            return false;
        headEnd = data.find("\r\n\r\n");
    }
    record.received = std::chrono::steady_clock::now();

    const QByteArray head = QByteArray::fromStdString(data.substr(0, headEnd));
    const QList<QByteArray> lines = head.split('\n');
    // "GET /a?x=1 HTTP/1.1" gives the method GET, the target /a?x=1 and the path /a. value()
    // yields an empty array for a missing part, so a malformed line does no harm here.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    record.method = requestLine.value(0);
    record.target = requestLine.value(1);
    const qsizetype query = record.target.indexOf('?');
    record.path = query < 0 ? record.target : record.target.left(query);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        record.headers.emplace(name.toStdString(), value.toStdString());
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    std::string body = data.substr(headEnd + 4);
    // Without a Content-Length only the bytes that came along with the head are kept. If the
    // client stops early, the short body is still recorded as a request.
    while (static_cast<qsizetype>(body.size()) < contentLength) {
        const ssize_t n = connection.Read(buffer, sizeof(buffer));
        if (n <= 0)
            break;
        body.append(buffer, static_cast<size_t>(n));
    }
    record.body = QByteArray::fromStdString(body);
    return true;
}

void SendAnswer(
    Connection& connection, const TestHttpServer::Request& request, const TestHttpServer::Response& response)
{
    // HTTP allows no body with these two statuses, so the default type and length headers are left
    // out as well.
    const bool bodyless = response.status == 204 || response.status == 304;
    const std::string reason = response.reason.empty() ? Reason(response.status) : response.reason;
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason + "\r\n";
    // A header set by the test replaces the default one, here and for the length below.
    if (!bodyless && !response.contentType.empty() && !HasHeader(response, "Content-Type"))
        head += "Content-Type: " + response.contentType + "\r\n";
    // An endless answer gets no default length, so the client cannot take it for complete while
    // the connection is open.
    if (!bodyless && !response.endless && !HasHeader(response, "Content-Length"))
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    const bool withBody = !bodyless && request.method != "HEAD";
    if (!connection.Write(withBody ? head + response.body : head) || !response.endless || !withBody)
        return;
    // With an interval of 500 and a body, the body is sent again about every half second until the
    // client leaves; otherwise the thread just waits for that.
    const bool again = response.intervalMs > 0 && !response.body.empty();
    while (connection.ClientStays(again ? response.intervalMs : -1)) {
        if (again && !connection.Write(response.body))
            return;
    }
}

} // namespace

TestHttpServer::TestHttpServer(Scheme scheme, const std::string& address)
{
    if (scheme == Https) {
        // Needed only while Listen runs: the server keeps the TLS context and a certificate object
        // of its own.
        const SelfSignedCertificate certificate;
        Listen(&certificate, address);
    } else {
        Listen(nullptr, address);
    }
}

TestHttpServer::TestHttpServer(const SelfSignedCertificate& certificate)
{
    Listen(&certificate, "127.0.0.1");
}

// A failed step returns before the accept thread starts; the destructor tests each resource before
// it frees it, so a half-made server can be destroyed.
void TestHttpServer::Listen(const SelfSignedCertificate* certificate, const std::string& host)
{
    m_strAddress = QString::fromStdString(host);
    if (certificate) {
        m_pTls = certificate->NewServerContext();
        if (!m_pTls)
            return;
        m_certificate = certificate->Certificate();
    }
    m_nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // Port 0 lets the system choose; getsockname below writes the real port into the same
    // structure.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 || m_nListen < 0
        || ::bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_nListen, 64) != 0 || ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_nPort = ntohs(address.sin_port);
    // Started last, because the loop uses the listening socket, the pipe and the TLS context
    // without a lock.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    {
        // The flag changes under the mutex, so an answer cannot test it, find it unset and then
        // miss the notification. Shutting the sockets ends reads and writes that would otherwise
        // block the joins below.
        std::scoped_lock guard(m_mutex);
        m_bStopping = true;
        for (int socket : m_openSockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    m_released.notify_all();
    // The byte makes the pipe readable, which ends the endless poll in AcceptLoop.
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], "x", 1);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // No new connection threads after the accept loop ended.
    for (auto& [id, connection] : m_connections)
        connection.join();
    // Closed only after the joins, when no thread can still poll these descriptors or use the TLS
    // context.
    for (int fd : { m_nListen, m_wake[0], m_wake[1] }) {
        if (fd >= 0)
            ::close(fd);
    }
    if (m_pTls)
        SSL_CTX_free(m_pTls);
}

void TestHttpServer::AcceptLoop()
{
    for (std::uint64_t id = 0;; ++id) {
        pollfd fds[2] = { { m_nListen, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0)
            continue;
        // Tested before the listening socket, so a stop wins over a connection that is waiting.
        if (fds[1].revents != 0)
            return;
        const int socket = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        std::vector<std::thread> done;
        {
            std::scoped_lock guard(m_mutex);
            // The stop may have come after the poll. The destructor has then already gone through
            // m_openSockets and would never shut this socket.
            if (m_bStopping) {
                ::close(socket);
                return;
            }
            // A thread cannot join itself, so Serve leaves its id in m_done and the next
            // connection to arrive collects it here.
            for (std::uint64_t finished : std::exchange(m_done, {}))
                done.push_back(std::move(m_connections.extract(finished).mapped()));
            m_openSockets.push_back(socket);
            m_connections.emplace(id, std::thread([this, socket, id] { Serve(socket, id); }));
        }
        for (std::thread& thread : done)
            thread.join();
    }
}

void TestHttpServer::Serve(int socket, std::uint64_t id)
{
    // OpenSSL writes to the socket with write(), not send(MSG_NOSIGNAL): a second write to a
    // connection that the client reset must fail, not end the test with SIGPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // A connection the browser opened ahead and never used must not hold a thread for ever.
    const timeval timeout { 10, 0 };
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    // The answer's last small write must not wait for the client's delayed acknowledgement.
    const int noDelay = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));

    {
        // The inner scope frees the SSL object before the socket under it is closed.
        Connection connection(socket, m_pTls);
        Request record;
        Response response;
        std::size_t index = 0;
        if (connection.Open() && ReadRequest(connection, record)) {
            if (Answer(record, response, &index)) {
                SendAnswer(connection, record, response);
                // Stamped before Finish, so the wait for the client to close is not part of the
                // answer's time.
                Answered(index);
                connection.Finish();
            } else {
                // The server is stopping and nothing is sent, but the count of requests in
                // progress must still go down.
                Answered(index);
            }
        }
    }
    // Erasing and closing share one lock: once closed, the number may be given to another socket,
    // which the destructor must not shut by mistake.
    std::scoped_lock guard(m_mutex);
    std::erase(m_openSockets, socket);
    ::close(socket);
    m_done.push_back(id);
}

QString TestHttpServer::Url(const std::string& pathAndQuery) const
{
    return QStringLiteral("%1://%2:%3")
               .arg(m_pTls ? QLatin1String("https") : QLatin1String("http"), m_strAddress)
               .arg(m_nPort)
        + QString::fromStdString(pathAndQuery);
}

// Replaces an earlier answer for the path. Answer works on a copy, so a request already being
// answered keeps the old one.
void TestHttpServer::SetHandler(const std::string& path, const Response& response)
{
    std::scoped_lock guard(m_mutex);
    m_handlers[path] = response;
}

void TestHttpServer::SetPage(const std::string& path, const std::string& html)
{
    Response response;
    response.body = html;
    SetHandler(path, response);
}

void TestHttpServer::SetRedirect(const std::string& path, const std::string& location, int status)
{
    Response response;
    response.status = status;
    response.headers = { { "Location", location } };
    SetHandler(path, response);
}

// Returns a copy, which the caller can walk while connection threads add more; a request still
// under way has no answer time in it yet.
std::vector<TestHttpServer::Request> TestHttpServer::Requests() const
{
    std::scoped_lock guard(m_mutex);
    return m_requests;
}

// Compares the path without its query: a request for /a?x=1 is found under /a.
std::vector<TestHttpServer::Request> TestHttpServer::RequestsTo(const std::string& path) const
{
    std::vector<Request> result;
    const QByteArray wanted = QByteArray::fromStdString(path);
    std::scoped_lock guard(m_mutex);
    for (const Request& request : m_requests) {
        if (request.path == wanted)
            result.push_back(request);
    }
    return result;
}

void TestHttpServer::ClearRequests()
{
    std::scoped_lock guard(m_mutex);
    m_requests.clear();
    // Answers under way hold an index into the old list. The new generation makes Answered drop it
    // rather than stamp a later request in the same place.
    ++m_nClears;
}

// Requests without a handler are not counted, and ClearRequests leaves this peak as it is.
int TestHttpServer::MaxInProgress() const
{
    std::scoped_lock guard(m_mutex);
    return m_nMaxInProgress;
}

int TestHttpServer::InProgress() const
{
    std::scoped_lock guard(m_mutex);
    return m_nInProgress;
}

// Lets a test see that a request has reached its hold before it calls ReleaseHeld, which frees
// only those already waiting.
int TestHttpServer::HeldCount(const std::string& path) const
{
    std::scoped_lock guard(m_mutex);
    const auto it = m_held.find(path);
    return it == m_held.end() ? 0 : it->second;
}

void TestHttpServer::ReleaseHeld()
{
    {
        std::scoped_lock guard(m_mutex);
        // A count rather than a flag: each waiter compares it with the number it saw on arrival,
        // so requests that come later are held again.
        ++m_nReleaseCount;
    }
    m_released.notify_all();
}

// Counts from the accept until Serve closes the socket, so a connection that has sent nothing yet
// is included.
int TestHttpServer::OpenConnections() const
{
    std::scoped_lock guard(m_mutex);
    return static_cast<int>(m_openSockets.size());
}

QString TestHttpServer::RefusedUrl(const std::string& pathAndQuery)
{
    // A port the system just handed out and nobody listens on any more.
    quint16 port = 0;
    {
        // Closes at the end of this block; a connection is refused as long as nothing else takes
        // the port.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost))
            port = probe.serverPort();
    }
    return QStringLiteral("http://127.0.0.1:%1").arg(port) + QString::fromStdString(pathAndQuery);
}

// Records the request and copies the answer for its path. The waits below let go of the mutex, so
// other connections go on meanwhile. False means the server is stopping and nothing may be sent.
bool TestHttpServer::Answer(const Request& request, Response& response, std::size_t* index)
{
    const std::string path = request.path.toStdString();
    std::unique_lock guard(m_mutex);
    m_requests.push_back(request);
    const auto it = m_handlers.find(path);
    if (it == m_handlers.end()) {
        response.status = 404;
        response.body = "<html><body>Not found</body></html>";
        *index = SIZE_MAX;
    } else {
        response = it->second;
        // A status of its own for HEAD drops the headers, body and reason, but a hold or delay
        // still applies.
        if (request.method == "HEAD" && response.headStatus != 0) {
            response.status = response.headStatus;
            response.headers.clear();
            response.body.clear();
            response.reason.clear();
        }
        // The index, tagged with the generation of the list (the top bits), for Answered.
        *index = (m_requests.size() - 1) | (static_cast<std::size_t>(m_nClears & 0xffff) << 48);
        m_nMaxInProgress = std::max(m_nMaxInProgress, ++m_nInProgress);
    }
    if (response.hold) {
        const std::uint64_t releaseCount = m_nReleaseCount;
        ++m_held[path];
        m_released.wait(guard, [&] { return m_bStopping || m_nReleaseCount != releaseCount; });
        --m_held[path];
    }
    // The delay begins after a hold ends. ReleaseHeld wakes this wait too but does not shorten it,
    // since the condition looks only at the stop flag.
    if (response.delayMs > 0)
        m_released.wait_for(guard, std::chrono::milliseconds(response.delayMs), [&] { return m_bStopping; });
    return !m_bStopping;
}

void TestHttpServer::Answered(std::size_t index)
{
    // No handler was found, so the request was never counted as in progress and gets no answer
    // time.
    if (index == SIZE_MAX)
        return;
    std::scoped_lock guard(m_mutex);
    --m_nInProgress;
    // The third request after one clear comes as (1 << 48) | 2: the mask gives position 2, the
    // shift below gives generation 1. Only a matching generation may be stamped.
    const std::size_t at = index & ((std::size_t(1) << 48) - 1);
    if ((index >> 48) == (m_nClears & 0xffff) && at < m_requests.size())
        m_requests[at].answered = std::chrono::steady_clock::now();
}
