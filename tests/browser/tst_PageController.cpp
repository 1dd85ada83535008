/*
 * Drives a page controller against a local HTTP server and checks what a navigation returns, which
 * request the site receives and what may end a wait. Waiting calls run on a worker thread, because
 * the engine needs the main thread's event loop to load the page. Tests of the wait itself let the
 * server hold an answer, make sure that the request has arrived, and then release, stop, kill or
 * shut down. Server, profile and controller are shared by the test functions, so init returns to a
 * blank page and clears the recorded requests first.
 */
#include "browser/BrowserProfile.h"
#include "browser/PageController.h"
#include "support/platform/TestHttpServer.h"
#include "support/platform/WorkerCall.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtTest>

#include <csignal>
#include <memory>

using Response = TestHttpServer::Response;

// Lets a data column carry an optional string, which keeps "no post data" and "empty post data"
// apart.
Q_DECLARE_METATYPE(std::optional<QString>)

class tst_PageController : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<CBrowserProfile> m_profile;
    // Declared after the profile it uses, so that it would also be destroyed first by default.
    std::unique_ptr<CPageController> m_browser;

    // A navigation from a worker thread, as the run makes it; -100 when it did not return in time.
    std::int32_t Navigate(const QString& url, const std::optional<QString>& postData = std::nullopt)
    {
        // Written by the worker thread through the reference, and read here only after Wait has
        // reported the call as done.
        std::int32_t result = -100;
        WorkerCall call([&] { result = m_browser->NavigateAndWait(url, IBrowserControl::WaitForPage, postData); });
        if (!call.Wait(20000))
            m_browser->StopAndRelease();
        // Returns at once if the call had already ended. Otherwise the stop gets another 20
        // seconds to take effect, and a call it ends hands back its own result; -100 remains only
        // if that fails too.
        return call.Wait(20000) ? result : -100;
    }
    // The text for a missing answer differs from an empty string, which is a proper result for a
    // document without a body.
    QString Body()
    {
        QString body;
        WorkerCall call([&] { body = m_browser->GetBodyHtml(); });
        return call.Wait(20000) ? body : QStringLiteral("<no answer>");
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->Port() > 0);
        m_profile = std::make_unique<CBrowserProfile>();
        m_browser = std::make_unique<CPageController>(m_profile->Get());
    }
    void cleanupTestCase()
    {
        // The order matters: a web engine profile must outlive its pages, and the server goes last
        // because a page may still be talking to it.
        m_browser.reset();
        m_profile.reset();
        m_server.reset();
    }
    void init()
    {
        // Leaves the page of the test before. The requests are cleared only afterwards, so that
        // any it made until then are not counted in the next test.
        QCOMPARE(Navigate(QStringLiteral("about:blank")), 0);
        m_server->ClearRequests();
    }

    // Whether a load counts as an answer: a page that arrived does, whatever its status; a load
    // that brought no page does not.
    void answerOrFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("extraHeader");
        QTest::addColumn<bool>("answered");
        QTest::newRow("200 page") << 200 << QByteArray() << true;
        QTest::newRow("404 page") << 404 << QByteArray() << true;
        QTest::newRow("500 page") << 500 << QByteArray() << true;
        // A browser stays on the page it has when it gets a 204, so no new page arrives.
        QTest::newRow("204 no content") << 204 << QByteArray() << false;
        QTest::newRow("download") << 200 << QByteArray("attachment; filename=pad.zip") << false;
    }
    void answerOrFailure()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, extraHeader);
        QFETCH(bool, answered);
        Response response;
        response.status = status;
        // HTTP allows no body in a 204 answer.
        response.body = status == 204 ? "" : "<p>answer page</p>";
        if (!extraHeader.isEmpty()) {
            response.contentType = "application/zip";
            response.headers.emplace_back("Content-Disposition", extraHeader.toStdString());
        }
        m_server->SetHandler("/answer", response);
        const std::int32_t result = Navigate(m_server->Url("/answer"));
        // Without this check a navigation that never returned would pass as "not answered" in the
        // rows that expect false.
        QVERIFY(result != -100);
        QCOMPARE(result == 0, answered);
        if (answered)
            QVERIFY(Body().contains(QStringLiteral("answer page")));
        // Exactly one request: a failed load must not be tried again behind the caller's back.
        QCOMPARE(m_server->RequestsTo("/answer").size(), size_t(1));
    }

    // No post data gives a GET; post data, even empty, a POST of exactly its bytes. The form
    // content type goes with every request.
    void methodAndBody_data()
    {
        QTest::addColumn<std::optional<QString>>("postData");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("none") << std::optional<QString>() << QByteArray("GET") << QByteArray();
        // The optional holds a value, an empty string, and this alone must turn the request into a
        // POST.
        QTest::newRow("empty") << std::optional<QString>(QString()) << QByteArray("POST") << QByteArray();
        QTest::newRow("seven characters")
            << std::optional<QString>(QStringLiteral("a=b&c=d")) << QByteArray("POST") << QByteArray("a=b&c=d");
    }
    void methodAndBody()
    {
        QFETCH(std::optional<QString>, postData);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        m_server->SetPage("/form", "<p>thanks</p>");
        QCOMPARE(Navigate(m_server->Url("/form"), postData), 0);
        const auto requests = m_server->RequestsTo("/form");
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].method, method);
        // The post data must not turn up in the address.
        QCOMPARE(requests[0].target, QByteArray("/form"));
        QCOMPARE(requests[0].body, body);
        QCOMPARE(requests[0].Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }

    void noPageIsAFailure_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("noAnswer");
        QTest::newRow("refused") << TestHttpServer::RefusedUrl("/addpad.php") << int(CPageController::ResultLoadFailed)
                                 << true;
        // The server can be asked for its address here, since initTestCase has made it before any
        // _data function runs. It speaks plain HTTP, so the TLS handshake fails.
        QTest::newRow("https to a plain server")
            << m_server->Url("/x").replace("http:", "https:") << int(CPageController::ResultLoadFailed) << true;
        QTest::newRow("file scheme") << QStringLiteral("file:///etc/hostname") << int(CPageController::ResultRefused)
                                     << true;
        QTest::newRow("javascript scheme")
            << QStringLiteral("javascript:alert(1)") << int(CPageController::ResultRefused) << true;
        // The browser refuses to contact these at all (the load would otherwise never end).
        QTest::newRow("blocked port") << QStringLiteral("http://127.0.0.1:9/addpad.php")
                                      << int(CPageController::ResultLoadFailed) << true;
        // Each part of an IPv4 address ends at 255.
        QTest::newRow("IPv4 out of range")
            << QStringLiteral("http://256.1.1.1/addpad.php") << int(CPageController::ResultRefused) << true;
        // By the URL standard a host whose last label is a number is read as an IPv4 address, and
        // "sites" is no number, so the whole address is invalid.
        QTest::newRow("name ending in a number") << QStringLiteral("http://sites.123/addpad.php?padurl=a%3ab")
                                                 << int(CPageController::ResultRefused) << true;
        // The result is the same as for a refused connection, but here the server did answer;
        // noAnswer is what tells the two apart.
        QTest::newRow("no content") << m_server->Url("/no-content") << int(CPageController::ResultLoadFailed) << false;
    }
    void noPageIsAFailure()
    {
        QFETCH(QString, url);
        QFETCH(int, expected);
        QFETCH(bool, noAnswer);
        m_server->SetHandler("/no-content", { 204, "text/html", {}, {} });
        QCOMPARE(Navigate(url), expected);
        QCOMPARE(m_browser->LastNavigation().noAnswer, noAnswer);
    }

    void aboutBlankAndBodyText()
    {
        // The capital letter is intended: the scheme of an address may be written in either case.
        QCOMPARE(Navigate(QStringLiteral("About:blank")), 0);
        QCOMPARE(Body(), QStringLiteral("<body></body>"));
        m_server->SetPage("/body", "<html><body class=\"a\"><p>Hi &amp; bye</p></body></html>");
        QCOMPARE(Navigate(m_server->Url("/body")), 0);
        // The result is the markup of the body element with its own tag and attributes; entities
        // stay escaped and the html element around it is left out.
        QCOMPARE(Body(), QStringLiteral("<body class=\"a\"><p>Hi &amp; bye</p></body>"));
        // A document without a body element.
        Response svg;
        // The load still counts as an answer, but the body is empty, so the success text inside
        // the drawing is not seen.
        svg.contentType = "image/svg+xml";
        svg.body = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>successfully updated</text></svg>";
        m_server->SetHandler("/svg", svg);
        QCOMPARE(Navigate(m_server->Url("/svg")), 0);
        QCOMPARE(Body(), QString());
    }

    // A second pass sends the same GET again; an answer the site marked cacheable must not stand
    // in for the site.
    void cacheableAnswerIsFetchedAgain()
    {
        Response cacheable;
        cacheable.body = "<html><body>successfully</body></html>";
        // One hour, so the answer is still fresh on the second pass and a cache would be free to
        // use it.
        cacheable.headers = { { "Cache-Control", "max-age=3600" } };
        m_server->SetHandler("/cached", cacheable);
        for (int pass = 1; pass <= 2; ++pass) {
            QCOMPARE(Navigate(QStringLiteral("about:blank")), 0);
            QCOMPARE(Navigate(m_server->Url("/cached?padurl=x")), 0);
            // The count has to grow with the pass: 1 after the first, 2 after the second.
            QCOMPARE(m_server->RequestsTo("/cached").size(), pass);
        }
    }

    void frameDoesNotReleaseTheWait()
    {
        m_server->SetPage("/framed", "<html><body>outer<iframe src=\"/slowframe\"></iframe></body></html>");
        Response slow;
        slow.body = "<p>inner</p>";
        slow.hold = true;
        m_server->SetHandler("/slowframe", slow);
        std::int32_t result = -1;
        WorkerCall call([&] {
            result = m_browser->NavigateAndWait(m_server->Url("/framed"), IBrowserControl::WaitForPage, std::nullopt);
        });
        // The frame is asked for only once the outer page has been read, so from here on the frame
        // alone is outstanding.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount("/slowframe"), 1, 10000);
        // Gives a wait that ends too early the time to show it.
        WorkerCall::Spin(700);
        QVERIFY(!call.IsDone());
        m_server->ReleaseHeld();
        QVERIFY(call.Wait(10000));
        QCOMPARE(result, 0);
    }

    void stopReleasesAWaitAtOnce()
    {
        Response never;
        never.hold = true;
        m_server->SetHandler("/never", never);
        std::int32_t result = -1;
        WorkerCall call([&] {
            result = m_browser->NavigateAndWait(m_server->Url("/never"), IBrowserControl::WaitForPage, std::nullopt);
        });
        QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount("/never"), 1, 10000);
        WorkerCall::Spin(300);
        QVERIFY(!call.IsDone());
        m_browser->StopAndRelease();
        // The server still holds its answer, so only the stop can have ended the wait.
        QVERIFY(call.Wait(1000));
        QCOMPARE(result, int(CPageController::ResultStopped));
        m_server->ReleaseHeld();
    }

    void staleSignalsDoNotReleaseALaterWait()
    {
        // A stop while nobody waits, then a page that takes its time.
        m_browser->StopAndRelease();
        Response held;
        held.body = "<p>second</p>";
        held.hold = true;
        m_server->SetHandler("/second", held);
        // An earlier page still on its way when the next navigation starts.
        Response slow;
        slow.body = "<p>first</p>";
        slow.delayMs = 300;
        m_server->SetHandler("/first", slow);
        // With NoWait the call does not block, so it may run on the main thread. Its 0 says
        // nothing about the page, which is still 300 ms away.
        QCOMPARE(m_browser->NavigateAndWait(m_server->Url("/first"), IBrowserControl::NoWait, std::nullopt), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->RequestsTo("/first").size(), size_t(1), 10000);

        std::int32_t result = -1;
        WorkerCall call([&] {
            result = m_browser->NavigateAndWait(m_server->Url("/second"), IBrowserControl::WaitForPage, std::nullopt);
        });
        QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount("/second"), 1, 10000);
        // Longer than the 300 ms delay of the first page, so whatever its load still had to signal
        // has come by now.
        WorkerCall::Spin(800);
        QVERIFY(!call.IsDone());
        m_server->ReleaseHeld();
        QVERIFY(call.Wait(10000));
        QCOMPARE(result, 0);
        QVERIFY(Body().contains(QStringLiteral("second")));
    }

    void hostilePageIsJudgedLikeAnyOther()
    {
        Response file;
        file.contentType = "application/octet-stream";
        file.body = "binary";
        file.headers.emplace_back("Content-Disposition", "attachment; filename=x.bin");
        m_server->SetHandler("/file.bin", file);
        // A handler that objects to leaving, 203 dialogs, five pop-ups and a download started by
        // script, with no user there to answer. The navigation must still return 0 and the text
        // must be readable.
        m_server->SetPage("/hostile", R"(<html><body><p>successfully updated</p><script>
            window.addEventListener("beforeunload", function (e) { e.preventDefault(); e.returnValue = "stay"; });
            for (var i = 0; i < 200; ++i) alert("click me " + i);
            confirm("really?"); prompt("name?", "x");
            for (var j = 0; j < 5; ++j) window.open("/popup" + j, "_blank");
            var a = document.createElement("a"); a.href = "/file.bin"; a.download = "x.bin";
            document.body.appendChild(a); a.click();
            </script></body></html>)");
        QCOMPARE(Navigate(m_server->Url("/hostile")), 0);
        QVERIFY(Body().contains(QStringLiteral("successfully updated")));
        // The download was asked for and cancelled: nothing reached the disk.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->RequestsTo("/file.bin").size(), size_t(1), 5000);
        WorkerCall::Spin(300);
        QVERIFY(!QFile::exists(m_browser->Page()->profile()->downloadPath() + QStringLiteral("/x.bin")));
        // The first of the five pop-ups stands for them all.
        QCOMPARE(m_server->RequestsTo("/popup0").size(), size_t(0));
        // "Leave this page?" does not hold the next navigation.
        QCOMPARE(Navigate(QStringLiteral("about:blank")), 0);
        QCOMPARE(Body(), QStringLiteral("<body></body>"));
    }

    void deadRendererFailsTheRequest()
    {
        Response never;
        never.hold = true;
        m_server->SetHandler("/hang", never);
        m_server->SetPage("/page", "<p>loaded</p>");
        QCOMPARE(Navigate(m_server->Url("/page")), 0);
        // Read after a finished load, when a renderer process is sure to exist.
        const qint64 pid = m_browser->Page()->renderProcessPid();
        QVERIFY(pid > 0);
        std::int32_t result = -1;
        WorkerCall call([&] {
            result = m_browser->NavigateAndWait(m_server->Url("/hang"), IBrowserControl::WaitForPage, std::nullopt);
        });
        QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount("/hang"), 1, 10000);
        // SIGKILL cannot be caught, so the renderer dies in the middle of the wait; the 0 only
        // says that the signal was sent.
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        QVERIFY(call.Wait(10000));
        QCOMPARE(result, int(CPageController::ResultRendererGone));
        m_server->ReleaseHeld();
        // The browser carries on with a new renderer.
        QCOMPARE(Navigate(m_server->Url("/page")), 0);
        QVERIFY(Body().contains(QStringLiteral("loaded")));
    }

    void shutdownEndsEveryWait()
    {
        // A controller of its own, because shutting down is final and the later calls here rely on
        // that. The shared one has to stay usable.
        CPageController browser(m_profile->Get());
        Response never;
        never.hold = true;
        m_server->SetHandler("/stuck", never);
        std::int32_t result = -1;
        WorkerCall call([&] {
            result = browser.NavigateAndWait(m_server->Url("/stuck"), IBrowserControl::WaitForPage, std::nullopt);
        });
        QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount("/stuck"), 1, 10000);
        browser.Shutdown();
        QVERIFY(call.Wait(1000));
        QCOMPARE(result, int(CPageController::ResultShutdown));
        // Called on the main thread on purpose: it has to return at once, as a real wait here
        // would block the event loop it depends on.
        QCOMPARE(browser.NavigateAndWait(m_server->Url("/stuck"), IBrowserControl::WaitForPage, std::nullopt),
            int(CPageController::ResultShutdown));
        QCOMPARE(browser.GetBodyHtml(), QString());
        m_server->ReleaseHeld();
    }
};

QTEST_MAIN(tst_PageController)
#include "tst_PageController.moc"
