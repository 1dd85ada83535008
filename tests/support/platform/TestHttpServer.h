#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class SelfSignedCertificate;
struct ssl_ctx_st;

// A small HTTP/1.1 server, plain or https, on 127.0.0.1 (a free port chosen by the system) that
// runs on threads of its own inside the test process. It records every request exactly as it
// arrived and answers each path as the test set it up, one request per connection
// ("Connection: close").
//
// It is our own few lines over sockets (and OpenSSL) rather than cpp-httplib: the packaged
// cpp-httplib (0.11) answers 400 to any request target with a second "?", which real PAD URLs and
// script URLs have ("/addpad.php?pad=http://x/pad.xml?v=1"). It fails such a request line before
// it reads the headers or the body, so not even its error handler can answer it as the site would,
// nor can it show the test the request as the client sent it. It also decodes the path it hands
// to a handler and mixes addresses of its own into the headers.
//
//   TestHttpServer server;                                   // listening once constructed
//   server.SetHandler("/addpad.php", {200, "text/html", "<p>successfully updated</p>"});
//   browser.NavigateAndWait(server.Url("/addpad.php?x=1"), IBrowserControl::WaitForPage, std::nullopt);
//   QCOMPARE(server.RequestsTo("/addpad.php").at(0).target, QByteArray("/addpad.php?x=1"));
//
//   TestHttpServer site(TestHttpServer::Https);              // a certificate made for this server
//   QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
//   tls.addCaCertificate(site.Certificate());                // a client that should accept it
//
// Calls that block on the browser belong on a worker thread while the test's thread turns the
// event loop: see WorkerCall.h.
//
// Paths without a handler answer 404 with a short page. A handler may delay its answer
// (delayMs), hold it until ReleaseHeld() or the server's destruction (a site that never answers),
// or send a body that never ends (endless). Every method (GET, POST, HEAD, ...) reaches the same
// handler (a HEAD gets no body, and may get a status of its own); the handler is chosen by the
// path alone, before the "?". A connection that does not
// speak HTTP (https to a plain server, plain HTTP to an https one, a refused certificate) is hung
// up at once and records nothing; one that sends nothing is closed after 10 s. The browser also
// asks for things of its own (e.g. /favicon.ico), so look at the requests of one path rather than
// at their number.
class TestHttpServer {
public:
    enum Scheme { Http, Https };

    struct Response {
        int status = 200;
        std::string contentType = "text/html"; // empty: no Content-Type header
        std::string body;
        // Extra headers, sent as given; a Content-Type or Content-Length here replaces the
        // server's own (a length that lies, say).
        std::vector<std::pair<std::string, std::string>> headers;
        int delayMs = 0; // wait this long before answering
        bool hold = false; // answer only after ReleaseHeld() (or never, if the server goes first)
        // The answer never ends: no Content-Length (unless in headers), and after the body
        // silence, or with intervalMs > 0 the body again every intervalMs, until the client
        // hangs up or the server goes.
        bool endless = false;
        int intervalMs = 0;
        // The reason phrase of the status line, sent as given; empty: the usual one ("Not Found").
        std::string reason = {};
        // Not 0: a HEAD request is answered with this status alone (no body, no extra headers), as
        // by a server that refuses HEAD (405, 501); the other methods get the answer above.
        int headStatus = 0;
    };

    struct Request {
        QByteArray method; // "GET", "POST"
        QByteArray target; // path and query exactly as on the request line
        QByteArray path; // the target before "?", as received
        std::multimap<std::string, std::string> headers; // names as sent
        QByteArray body; // the bytes of the body, as received
        std::chrono::steady_clock::time_point received; // when its head had arrived
        // When its answer had been sent (a request to a path with a handler); unset before then.
        std::optional<std::chrono::steady_clock::time_point> answered;
        // The value of the first header of that name (case-insensitive), or a null array.
        QByteArray Header(const std::string& name) const;
    };

    // Https: with a SelfSignedCertificate for 127.0.0.1 and localhost made for this server. `address`:
    // the loopback address to listen on (127.0.0.2 and up are further hosts on Linux).
    explicit TestHttpServer(Scheme scheme = Http, const std::string& address = "127.0.0.1");
    // Https with this certificate.
    explicit TestHttpServer(const SelfSignedCertificate& certificate);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // 0 when the server could not start.
    int Port() const { return m_nPort; }
    // "http://<address>:<port>" (or https) followed by pathAndQuery, unchanged.
    QString Url(const std::string& pathAndQuery) const;
    // The certificate an https server presents (null for a plain one).
    QSslCertificate Certificate() const { return m_certificate; }

    void SetHandler(const std::string& path, const Response& response);
    // Shorthand: a 200 text/html page with this body.
    void SetPage(const std::string& path, const std::string& html);
    // Shorthand: an empty answer with this status that points at location (a path or a whole URL).
    void SetRedirect(const std::string& path, const std::string& location, int status = 302);

    std::vector<Request> Requests() const;
    std::vector<Request> RequestsTo(const std::string& path) const;
    void ClearRequests();
    // How many requests of this path are being held right now.
    int HeldCount(const std::string& path) const;
    // Lets every held answer (present ones) go out.
    void ReleaseHeld();
    // Connections accepted and not yet closed: a client that hung up on an endless answer (or
    // read a whole answer and closed) no longer counts once the server has seen it go.
    int OpenConnections() const;
    // The most requests to paths with a handler that were in progress at once (from the arrival
    // of a request's head until its answer was sent), and how many are now.
    int MaxInProgress() const;
    int InProgress() const;

    // An http address on 127.0.0.1 where nothing listens: the connection is refused.
    static QString RefusedUrl(const std::string& pathAndQuery = "/");

private:
    void Listen(const SelfSignedCertificate* certificate, const std::string& address);
    void AcceptLoop();
    void Serve(int socket, std::uint64_t id);
    // The answer for this request, after its hold or delay; false when the server is stopping.
    bool Answer(const Request& request, Response& response, std::size_t* index);
    // The answer of the request at `index` (of Answer) has been sent.
    void Answered(std::size_t index);

    ssl_ctx_st* m_pTls = nullptr; // null for plain HTTP
    QSslCertificate m_certificate;
    int m_nListen = -1;
    int m_wake[2] = { -1, -1 }; // written to at destruction, to end the accept loop
    int m_nPort = 0;
    QString m_strAddress;
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    // A connection's thread, until the accept loop (or the destructor) joins it once it is done.
    std::map<std::uint64_t, std::thread> m_connections;
    std::vector<std::uint64_t> m_done;
    std::vector<int> m_openSockets;
    std::condition_variable m_released;
    std::uint64_t m_nReleaseCount = 0;
    bool m_bStopping = false;
    std::map<std::string, Response> m_handlers;
    std::vector<Request> m_requests;
    std::map<std::string, int> m_held;
    int m_nInProgress = 0;
    int m_nMaxInProgress = 0;
    std::uint64_t m_nClears = 0; // ClearRequests calls: an index of an earlier generation is stale
};
