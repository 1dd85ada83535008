#include "support/platform/TestHttpServer.h"

#include <QList>
#include <QTcpServer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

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
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

bool SendAll(int socket, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

TestHttpServer::TestHttpServer()
{
    m_nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_nListen < 0 || ::bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_nListen, 64) != 0 || ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_nPort = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    {
        std::scoped_lock guard(m_mutex);
        m_bStopping = true;
        for (int socket : m_openSockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    m_released.notify_all();
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], "x", 1);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // No new connection threads after the accept loop ended.
    for (std::thread& connection : m_connections)
        connection.join();
    for (int fd : {m_nListen, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void TestHttpServer::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_nListen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents != 0)
            return;
        const int socket = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        std::scoped_lock guard(m_mutex);
        if (m_bStopping) {
            ::close(socket);
            return;
        }
        m_openSockets.push_back(socket);
        m_connections.emplace_back([this, socket] { Serve(socket); });
    }
}

void TestHttpServer::Serve(int socket)
{
    // Head: everything up to the blank line; then as many body bytes as Content-Length says.
    // A connection the browser opened ahead and never used must not hold a thread for ever.
    const timeval timeout{10, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::string data;
    size_t headEnd = std::string::npos;
    char buffer[8192];
    while (headEnd == std::string::npos) {
        const ssize_t n = ::recv(socket, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
        // Not HTTP (a TLS handshake, say): hang up, as a plain server does.
        if (data[0] < 'A' || data[0] > 'Z')
            break;
        headEnd = data.find("\r\n\r\n");
    }

    Request record;
    bool complete = headEnd != std::string::npos;
    if (complete) {
        const QByteArray head = QByteArray::fromStdString(data.substr(0, headEnd));
        const QList<QByteArray> lines = head.split('\n');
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
        while (static_cast<qsizetype>(body.size()) < contentLength) {
            const ssize_t n = ::recv(socket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            body.append(buffer, static_cast<size_t>(n));
        }
        record.body = QByteArray::fromStdString(body);
    }

    Response response;
    if (complete && Answer(record, response)) {
        std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
        if (response.status != 204) {
            reply += "Content-Type: " + response.contentType + "\r\n";
            reply += "Content-Length: " + std::to_string(response.body.size() + (response.endless ? 1 : 0)) + "\r\n";
        }
        for (const auto& [name, value] : response.headers)
            reply += name + ": " + value + "\r\n";
        reply += "Connection: close\r\n\r\n";
        if (response.status != 204 && record.method != "HEAD")
            reply += response.body;
        SendAll(socket, reply);
        if (!response.endless)
            ::shutdown(socket, SHUT_WR);
        // Let the browser read everything before the socket goes.
        while (::recv(socket, buffer, sizeof(buffer), 0) > 0) {
        }
    }
    std::scoped_lock guard(m_mutex);
    std::erase(m_openSockets, socket);
    ::close(socket);
}

QString TestHttpServer::Url(const std::string& pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_nPort) + QString::fromStdString(pathAndQuery);
}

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

std::vector<TestHttpServer::Request> TestHttpServer::Requests() const
{
    std::scoped_lock guard(m_mutex);
    return m_requests;
}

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
}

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
        ++m_nReleaseCount;
    }
    m_released.notify_all();
}

QString TestHttpServer::RefusedUrl(const std::string& pathAndQuery)
{
    // A port the system just handed out and nobody listens on any more.
    quint16 port = 0;
    {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost))
            port = probe.serverPort();
    }
    return QStringLiteral("http://127.0.0.1:%1").arg(port) + QString::fromStdString(pathAndQuery);
}

bool TestHttpServer::Answer(const Request& request, Response& response)
{
    const std::string path = request.path.toStdString();
    std::unique_lock guard(m_mutex);
    m_requests.push_back(request);
    const auto it = m_handlers.find(path);
    if (it == m_handlers.end()) {
        response.status = 404;
        response.body = "<html><body>Not found</body></html>";
    } else {
        response = it->second;
    }
    if (response.hold) {
        const std::uint64_t releaseCount = m_nReleaseCount;
        ++m_held[path];
        m_released.wait(guard, [&] { return m_bStopping || m_nReleaseCount != releaseCount; });
        --m_held[path];
    }
    if (response.delayMs > 0)
        m_released.wait_for(guard, std::chrono::milliseconds(response.delayMs), [&] { return m_bStopping; });
    return !m_bStopping;
}
