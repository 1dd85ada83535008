// The local server that the other tests and the benchmark talk to: it must record a request as
// the client sent it, and answer as set up, over plain HTTP and over https. (Not run under
// ThreadSanitizer: Qt's network manager hands its work to a thread of its own inside Qt, which is
// not instrumented, so every hand-over would show as a race.)
#include "support/platform/SelfSignedCertificate.h"
#include "support/platform/TestHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using Response = TestHttpServer::Response;

namespace {

// Everything the server sent in answer to these bytes, up to its hang-up.
QByteArray Exchange(const TestHttpServer& server, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(server.Port()));
    // No connection gives an empty answer, which fails the callers' check of the status line.
    if (!socket.waitForConnected(10000))
        return {};
    socket.write(request);
    QByteArray answer;
    // Ends when the server hangs up, or after 10 s of silence. The server therefore has to close
    // the connection after its answer for this to return quickly.
    while (socket.waitForReadyRead(10000))
        answer += socket.readAll();
    // Bytes that arrived together with the hang-up may still be in the buffer.
    return answer + socket.readAll();
}

// Bytes in which a piece that is lost, doubled or moved shows.
QByteArray Pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // 251 is a prime, so the pattern does not line up with blocks of a power of two: the byte at
    // offset 4096 is 80, not 0, and a block that is missing or sent twice leaves a visible jump.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// The threads of this process.
qsizetype Threads()
{
    // Linux keeps one folder per thread here, so the count of folders is the count of threads.
    return QDir(QStringLiteral("/proc/self/task"), {}, QDir::NoSort, QDir::Dirs | QDir::NoDotAndDotDot).count();
}

} // namespace

class tst_TestHttpServer : public QObject {
    Q_OBJECT

    std::unique_ptr<QNetworkAccessManager> m_manager = std::make_unique<QNetworkAccessManager>();
    // The count before the first request; cleanupTestCase() waits until the process is back at it.
    qsizetype m_nThreads = 0;

    // A GET that trusts the server's certificate (if it has one) unless told otherwise.
    std::unique_ptr<QNetworkReply> Get(const TestHttpServer& server, const std::string& path, bool trust = true)
    {
        QNetworkRequest request(server.Url(path));
        // A plain HTTP server has a null certificate and needs no setup. With trust off, the
        // default authorities stay, and a self-signed certificate is not among them.
        if (trust && !server.Certificate().isNull()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            // Changes a copy that goes with this one request, so no later request inherits the
            // trust.
            tls.addCaCertificate(server.Certificate());
            request.setSslConfiguration(tls);
        }
        // The caller owns the reply; otherwise it would stay a child of the manager until
        // cleanupTestCase().
        return std::unique_ptr<QNetworkReply>(m_manager->get(request));
    }

private slots:
    void initTestCase() { m_nThreads = Threads(); }
    void cleanupTestCase()
    {
        // The manager works on a thread of Qt's that ends a moment after the manager is gone, and
        // OpenSSL frees what it keeps for that thread only then: leaving before then would show
        // it as leaked under LeakSanitizer.
        m_manager.reset();
        (void)QTest::qWaitFor([&] { return Threads() <= m_nThreads; }, 10000);
    }

    void requestIsRecordedAsSent_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        // The path ends at the first question mark, and the second one belongs to the query.
        QTest::newRow("a second ? in the query")
            << QByteArray("GET") << QByteArray("/addpad.php?pad=http://x.example/pad.xml?v=1")
            << QByteArray("/addpad.php") << QByteArray();
        // Nothing may be decoded on the way: %41 has to stay as it is and not turn into A, nor a
        // plus sign into a space.
        QTest::newRow("escapes left alone") << QByteArray("GET") << QByteArray("/a%20b/add+pad.php?x=%41&y=a+b")
                                            << QByteArray("/a%20b/add+pad.php") << QByteArray();
        QTest::newRow("form body") << QByteArray("POST") << QByteArray("/addpad.php?s=1?2") << QByteArray("/addpad.php")
                                   << QByteArray("padurl=http%3A%2F%2Fx.example%2Fpad.xml?v=1&email=a@b&x=%26\n");
    }
    void requestIsRecordedAsSent()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        TestHttpServer server;
        server.SetPage(path.toStdString(), "<p>answered</p>");
        // The mixed case of the name and the two spaces in the value show whether the server
        // tidies up what it records.
        QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Mixed-Case: One  two\r\n";
        // The length tells the server where the body ends; a request without a body goes out
        // without this header.
        if (!body.isEmpty())
            request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        const QByteArray answer = Exchange(server, request + "\r\n" + body);

        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
        // The blank line directly before the page and nothing after it: the body is neither
        // preceded nor followed by stray bytes.
        QVERIFY2(answer.endsWith("\r\n\r\n<p>answered</p>"), answer.constData());
        const auto requests = server.RequestsTo(path.toStdString());
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].method, method);
        QCOMPARE(requests[0].target, target);
        QCOMPARE(requests[0].body, body);
        // The recorded name keeps the spelling that was sent, while Header() finds it in any case.
        QCOMPARE(requests[0].headers.count("X-Mixed-Case"), size_t(1));
        QCOMPARE(requests[0].Header("x-mixed-case"), QByteArray("One  two"));
    }

    void httpsAnswersAClientThatTrustsItsCertificate_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray xml = "<?xml version=\"1.0\"?><XML_DIZ_INFO><MASTER_PAD_VERSION_INFO/></XML_DIZ_INFO>";
        QTest::newRow("page") << QByteArray("/pad.xml") << xml;
        // 3145735 bytes. A TLS record carries at most 16384, so the body is spread over at least
        // 193 of them, and the extra 7 bytes make the last piece a short one.
        QTest::newRow("3 MB body") << QByteArray("/big.bin") << Pattern(3 * 1024 * 1024 + 7);
        QTest::newRow("redirect") << QByteArray("/moved.xml") << xml;
    }
    void httpsAnswersAClientThatTrustsItsCertificate()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, expected);
        TestHttpServer server(TestHttpServer::Https);
        QVERIFY(server.Url("/").startsWith(QLatin1String("https://127.0.0.1:")));
        // Both handlers serve the row's expected bytes; the row's path decides which one is asked,
        // and the redirect ends at this one.
        server.SetHandler("/pad.xml", { 200, "text/xml", expected.toStdString(), {} });
        server.SetHandler("/big.bin", { 200, "application/octet-stream", expected.toStdString(), {} });
        server.SetRedirect("/moved.xml", "/pad.xml");

        const auto reply = Get(server, path.toStdString());
        // Waiting this way keeps the event loop turning, without which the reply would never
        // finish.
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 30000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), expected);
        // For the redirect this counts /moved.xml alone; the request that follows goes to
        // /pad.xml.
        QCOMPARE(server.RequestsTo(path.toStdString()).size(), size_t(1));
    }

    void httpsIsRefusedByAClientThatDoesNotTrustIt_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<bool>("trust");
        // Each row breaks one condition only. Here the name fits the address but the client does
        // not trust the certificate; in the next row it is trusted but made out for a name other
        // than 127.0.0.1.
        QTest::newRow("self-signed") << QStringLiteral("IP:127.0.0.1") << false;
        QTest::newRow("trusted, for another name") << QStringLiteral("DNS:other.example") << true;
    }
    void httpsIsRefusedByAClientThatDoesNotTrustIt()
    {
        QFETCH(QString, names);
        QFETCH(bool, trust);
        const SelfSignedCertificate certificate(names.toStdString());
        TestHttpServer server(certificate);
        QCOMPARE(server.Certificate(), certificate.Certificate());
        server.SetPage("/pad.xml", "<p>reached</p>");

        const auto reply = Get(server, "/pad.xml", trust);
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 30000));
        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
        // The handshake comes before any HTTP, so a client that refuses the certificate must not
        // have sent its request.
        QVERIFY(server.Requests().empty());
    }

    void heldAnswerWaitsForRelease()
    {
        TestHttpServer server;
        Response held;
        held.body = "late";
        held.hold = true;
        server.SetHandler("/held", held);

        const auto reply = Get(server, "/held");
        // Wait until the server has the request in hand; before that, an unfinished reply would
        // prove nothing about holding.
        QTRY_COMPARE_WITH_TIMEOUT(server.HeldCount("/held"), 1, 10000);
        QTest::qWait(200);
        QVERIFY(!reply->isFinished());
        server.ReleaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->readAll(), QByteArray("late"));
        QCOMPARE(server.HeldCount("/held"), 0);
    }

    void endlessAnswerRunsUntilTheClientHangsUp_data()
    {
        QTest::addColumn<bool>("https");
        QTest::addColumn<int>("intervalMs");
        // A positive interval repeats the body at that pace; 0 sends it once and then leaves the
        // connection open and silent.
        QTest::newRow("http, the body again and again") << false << 1;
        QTest::newRow("https, the body again and again") << true << 1;
        QTest::newRow("https, the body then silence") << true << 0;
    }
    void endlessAnswerRunsUntilTheClientHangsUp()
    {
        QFETCH(bool, https);
        QFETCH(int, intervalMs);
        TestHttpServer server(https ? TestHttpServer::Https : TestHttpServer::Http);
        const QByteArray body = Pattern(16 * 1024);
        Response endless;
        endless.contentType = "application/octet-stream";
        endless.body = body.toStdString();
        endless.endless = true;
        endless.intervalMs = intervalMs;
        server.SetHandler("/stream", endless);

        const auto reply = Get(server, "/stream");
        // 4 MB are 256 rounds of the 16 KB body. With an interval of 0 only one body ever comes,
        // and waiting for more would use up the whole 30 s.
        const qsizetype wanted = intervalMs > 0 ? 4 * 1024 * 1024 : body.size();
        QByteArray received;
        QVERIFY(QTest::qWaitFor(
            [&] {
                received += reply->readAll();
                // A reply that finishes early ends the wait too, so that a failure shows at once
                // in the checks below.
                return received.size() >= wanted || reply->isFinished();
            },
            30000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // An answer without an end cannot announce its length.
        QVERIFY(!reply->hasRawHeader("Content-Length"));
        if (intervalMs > 0) {
            // The seams are checked as well: a body ends with the byte 68 and the next one starts
            // again at 0.
            QCOMPARE(received.left(3 * body.size()), body.repeated(3));
        } else {
            // Time for a second body to arrive, which the comparison would then show as extra
            // bytes.
            QTest::qWait(300);
            QCOMPARE(received + reply->readAll(), body);
        }
        QVERIFY(!reply->isFinished());
        QCOMPARE(server.OpenConnections(), 1);

        // The server notices the hang-up and lets the connection go.
        reply->abort();
        QTRY_COMPARE_WITH_TIMEOUT(server.OpenConnections(), 0, 10000);
    }
};

QTEST_GUILESS_MAIN(tst_TestHttpServer)
#include "tst_TestHttpServer.moc"
