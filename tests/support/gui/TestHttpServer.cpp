/*
 * Runs an HTTP server on a loopback port in a thread of its own, records the requests that reach
 * it and answers them from a table of responses keyed by path. Handle() runs on the server's
 * threads while a test fills the table and reads the record, so one mutex guards the table, the
 * record, the held counts and the release counter. A response marked to hold parks its handler on
 * a condition variable until ReleaseHeld() or the destructor wakes it.
 */
#include "support/gui/TestHttpServer.h"

#include <httplib.h>

#include <QTcpServer>

#include <chrono>

// Names compare without regard to case. A missing header and an empty one both give an empty
// array.
QByteArray TestHttpServer::Request::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (QByteArray::fromStdString(key).compare(QByteArray::fromStdString(name), Qt::CaseInsensitive) == 0)
            return QByteArray::fromStdString(value);
    }
    return {};
}

TestHttpServer::TestHttpServer()
    : m_pServer(std::make_unique<httplib::Server>())
{
    // Short keep-alive, so that the server's threads end soon after stop().
    m_pServer->set_keep_alive_timeout(1);
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
    const std::string any = ".*";
    m_pServer->Get(any, handler);
    m_pServer->Post(any, handler);
    m_pServer->Put(any, handler);
    m_pServer->Patch(any, handler);
    m_pServer->Delete(any, handler);
    m_pServer->Options(any, handler);
    // Binding before the thread starts means that Url() has its port as soon as the constructor
    // returns.
    m_nPort = m_pServer->bind_to_any_port("127.0.0.1");
    if (m_nPort > 0)
        m_thread = std::thread([this] { m_pServer->listen_after_bind(); });
}

TestHttpServer::~TestHttpServer()
{
    {
        // Setting the flag under the mutex keeps a handler that is about to sleep from missing the
        // wake-up. Waiting handlers must return first, or the join below would wait for them.
        std::scoped_lock guard(m_mutex);
        m_bStopping = true;
    }
    m_released.notify_all();
    m_pServer->stop();
    if (m_thread.joinable())
        m_thread.join();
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
        // Each held handler waits for a count other than the one it saw, so this frees those
        // waiting now, and a later request is held again.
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

void TestHttpServer::Handle(const httplib::Request& req, httplib::Response& res)
{
    Request record;
    record.method = QByteArray::fromStdString(req.method);
    record.target = QByteArray::fromStdString(req.target);
    // A target of /a?x=1 gets the path /a, so the query plays no part in choosing the response.
    const qsizetype query = record.target.indexOf('?');
    record.path = query < 0 ? record.target : record.target.left(query);
    record.headers.insert(req.headers.begin(), req.headers.end());
    record.body = QByteArray::fromStdString(req.body);
    const std::string path = record.path.toStdString();

    Response response;
    std::unique_lock guard(m_mutex);
    // Recorded before any hold or delay, so a test can see the request while its answer is
    // pending.
    m_requests.push_back(record);
    const auto it = m_handlers.find(path);
    if (it == m_handlers.end()) {
        response.status = 404;
        response.body = "<html><body>Not found</body></html>";
    } else {
        // A copy, because SetHandler() may replace the entry while this handler waits without the
        // mutex.
        response = it->second;
    }
    if (response.hold) {
        const std::uint64_t releaseCount = m_nReleaseCount;
        ++m_held[path];
        m_released.wait(guard, [&] { return m_bStopping || m_nReleaseCount != releaseCount; });
        --m_held[path];
    }
    // The wait gives up the mutex, so other requests go on. Stopping cuts the delay short;
    // ReleaseHeld() does not.
    if (response.delayMs > 0)
        m_released.wait_for(guard, std::chrono::milliseconds(response.delayMs), [&] { return m_bStopping; });
    guard.unlock();

    res.status = response.status;
    for (const auto& [name, value] : response.headers)
        res.set_header(name, value);
    res.set_content(response.body, response.contentType);
}
