#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 (a free port chosen by the system) that runs on threads of
// its own inside the test process. It records every request exactly as it arrived and answers each
// path as the test set it up, one request per connection ("Connection: close").
//
// It is our own few lines over sockets rather than cpp-httplib: the packaged cpp-httplib (0.11)
// answers 400 to any request target with a second "?", which real PAD URLs and script URLs have,
// and the requests must reach the test exactly as the browser sent them.
//
//   TestHttpServer server;                                   // listening once constructed
//   server.SetHandler("/addpad.php", {200, "text/html", "<p>successfully updated</p>"});
//   browser.NavigateAndWait(server.Url("/addpad.php?x=1"), true, std::nullopt);
//   QCOMPARE(server.RequestsTo("/addpad.php").at(0).target, QByteArray("/addpad.php?x=1"));
//
// Calls that block on the browser belong on a worker thread while the test's thread turns the
// event loop: see WorkerCall.h.
//
// Paths without a handler answer 404 with a short page. A handler may delay its answer
// (delayMs), or hold it until ReleaseHeld() or the server's destruction (a site that never
// answers). Every method (GET, POST, HEAD, ...) reaches the same handler; the handler is chosen by
// the path alone, before the "?". A connection that does not speak HTTP (https to this plain
// server) is hung up at once; one that sends nothing is closed after 10 s. The browser also asks
// for things of its own (e.g. /favicon.ico), so look at the requests of one path rather than at
// their number.
class TestHttpServer
{
public:
    struct Response
    {
        int status = 200;
        std::string contentType = "text/html";
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers; // extra headers
        int delayMs = 0;   // wait this long before answering
        bool hold = false; // answer only after ReleaseHeld() (or never, if the server goes first)
        // Content-Length promises one byte more than the body, and the connection then stays
        // open sending nothing (closed after 10 s): a response that never ends.
        bool endless = false;
    };

    struct Request
    {
        QByteArray method; // "GET", "POST"
        QByteArray target; // path and query exactly as on the request line
        QByteArray path;   // the target before "?", as received
        std::multimap<std::string, std::string> headers; // names as sent
        QByteArray body;   // the bytes of the body, as received
        // The value of the first header of that name (case-insensitive), or a null array.
        QByteArray Header(const std::string& name) const;
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return m_nPort; }
    // "http://127.0.0.1:<port>" followed by pathAndQuery, unchanged.
    QString Url(const std::string& pathAndQuery) const;

    void SetHandler(const std::string& path, const Response& response);
    // Shorthand: a 200 text/html page with this body.
    void SetPage(const std::string& path, const std::string& html);

    std::vector<Request> Requests() const;
    std::vector<Request> RequestsTo(const std::string& path) const;
    void ClearRequests();
    // How many requests of this path are being held right now.
    int HeldCount(const std::string& path) const;
    // Lets every held answer (present ones) go out.
    void ReleaseHeld();

    // An http address on 127.0.0.1 where nothing listens: the connection is refused.
    static QString RefusedUrl(const std::string& pathAndQuery = "/");

private:
    void AcceptLoop();
    void Serve(int socket);
    // The answer for this request, after its hold or delay; false when the server is stopping.
    bool Answer(const Request& request, Response& response);

    int m_nListen = -1;
    int m_wake[2] = {-1, -1}; // written to at destruction, to end the accept loop
    int m_nPort = 0;
    std::thread m_acceptThread;
    std::vector<std::thread> m_connections;
    std::vector<int> m_openSockets;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::uint64_t m_nReleaseCount = 0;
    bool m_bStopping = false;
    std::map<std::string, Response> m_handlers;
    std::vector<Request> m_requests;
    std::map<std::string, int> m_held;
};
