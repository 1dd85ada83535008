/*
 * Takes a submission from a filled-in server description to a verdict, once by GET and once by
 * POST. Server() builds the description, Submit() runs the method on a worker while the calling
 * thread waits, and the tests then read what the local server recorded and what the judgement
 * says. The server, profile, browser and methods are built once in initTestCase() and shared by
 * all tests. The request log is shared too: init() empties it before each data row, and a test
 * that counts requests for both methods must empty it again in between.
 */
#include "browser/BrowserProfile.h"
#include "browser/PageController.h"
#include "data/Category.h"
#include "data/ServerDescription.h"
#include "submission/PassSettings.h"
#include "submission/RequestMethod.h"
#include "submission/StandardMethods.h"
#include "support/platform/TempDataDir.h"
#include "support/platform/TestHttpServer.h"
#include "support/platform/WorkerCall.h"

#include <QtTest>

#include <memory>

// The two request methods through the real browser against a local site: the exact request each
// one sends and how the answer is judged.
class tst_RequestMethod : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dataDir;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<CBrowserProfile> m_profile;
    // Built from m_profile->Get(), so it is declared after the profile and would also be destroyed
    // before it if cleanupTestCase() never ran.
    std::unique_ptr<CPageController> m_browser;
    std::unique_ptr<CStandardMethods> m_methods;

    // The three variable names set here are the ones requestBytes() spells out in its expected
    // string. An empty sought text is allowed and is used to show that the text alone does not
    // decide.
    CServerDescription Server(CRequestMethod* method, const QString& scriptUrl, const QString& sought) const
    {
        CServerDescription server;
        server.m_strScriptUrl = scriptUrl;
        server.m_pMethod = method;
        server.m_strPadVar = QStringLiteral("padurl");
        server.m_strCategoryVar = QStringLiteral("padcat");
        server.m_strEmailVar = QStringLiteral("email");
        server.m_strSought = sought;
        return server;
    }

    // Submit on a worker thread, as the run does; -100 when it did not return.
    std::int32_t Submit(const CServerDescription& server, const QString& padUrl, const QString& email,
        const QString& category, CJudgement* judgement = nullptr)
    {
        CPassSettings pass;
        pass.padUrl = padUrl;
        pass.email = email;
        pass.categoryName = category;
        // The pass carries both the plain and the encoded name. The encoded one must match the
        // data row, as in "A B&C:D" giving "A%20B%26C%3aD".
        pass.encodedCategory = CCategory(category).GetEncodedName();
        std::int32_t result = -100;
        // The lambda writes result through a reference, so result is read below only after Wait()
        // has reported the worker finished.
        WorkerCall call([&] {
            // The run's step before every site.
            m_browser->NavigateAndWait(QStringLiteral("About:blank"), IBrowserControl::WaitForPage, std::nullopt);
            result = server.m_pMethod->Submit(*m_browser, server, pass, judgement);
        });
        // When the first 20 seconds run out, the stop is there to bring a blocked worker back, and
        // the second wait gives it 20 more to return. A hang therefore ends in -100, which no test
        // expects, instead of blocking the run.
        if (!call.Wait(20000))
            m_browser->StopAndRelease();
        return call.Wait(20000) ? result : -100;
    }

private slots:
    void initTestCase()
    {
        m_dataDir = std::make_unique<TempDataDir>();
        m_server = std::make_unique<TestHttpServer>();
        m_profile = std::make_unique<CBrowserProfile>();
        m_browser = std::make_unique<CPageController>(m_profile->Get());
        m_methods = std::make_unique<CStandardMethods>();
    }
    void cleanupTestCase()
    {
        // The order matters: the controller was made from the profile, so it goes first. The data
        // directory was created before everything else and goes last.
        m_browser.reset();
        m_profile.reset();
        m_server.reset();
        m_methods.reset();
        m_dataDir.reset();
    }
    // Runs before each data row as well as each test, so the first count of exactly one request in
    // requestBytes() does not include requests of the row before.
    void init() { m_server->ClearRequests(); }

    void requestBytes_data()
    {
        // Only space, "&" and ":" are expected to change, to %20, %26 and %3a with lowercase hex.
        // A percent sign stays as it is, so "50%" is sent as "50%".
        QTest::addColumn<QString>("padUrl");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QByteArray>("encodedCategory");
        const QString pad = QStringLiteral("http://www.quellix.example/pad/quellix.xml");
        QTest::newRow("plain") << pad << "Utilities" << QByteArray("Utilities");
        QTest::newRow("all three") << pad << "A B&C:D" << QByteArray("A%20B%26C%3aD");
        QTest::newRow("percent stays") << pad << "50%" << QByteArray("50%");
        QTest::newRow("repeated") << pad << "Tools::Net & Web" << QByteArray("Tools%3a%3aNet%20%26%20Web");
        // The pad URL is expected unescaped, unlike the category: its own "&fmt=xml" stands in the
        // variables directly before "&padcat=Games".
        QTest::newRow("pad url with & and =")
            << QStringLiteral("http://pad.example/get.php?id=7&fmt=xml") << "Games" << QByteArray("Games");
    }
    void requestBytes()
    {
        QFETCH(QString, padUrl);
        QFETCH(QString, category);
        QFETCH(QByteArray, encodedCategory);
        m_server->SetPage("/addpad.php", "<p>successfully updated</p>");
        const QString email = QStringLiteral("author@quellix.example");
        // One string serves both methods: GET must carry it after "?" in the target, POST as the
        // body. The order of the variables is part of the check, since the comparison is byte for
        // byte.
        const QByteArray variables
            = "padurl=" + padUrl.toLatin1() + "&padcat=" + encodedCategory + "&email=" + email.toLatin1();

        QCOMPARE(Submit(Server(m_methods->Get(), m_server->Url("/addpad.php"), "successfully updated"), padUrl, email,
                     category),
            0);
        auto requests = m_server->RequestsTo("/addpad.php");
        // Exactly one request: a repeated submission would fail here even if its bytes were right.
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].target, "/addpad.php?" + variables);
        // The form content type is expected on the GET as well, although its variables travel in
        // the address.
        QCOMPARE(requests[0].Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));

        // Without this the GET above would still be in the log, and the count after the POST would
        // be 2.
        m_server->ClearRequests();
        QCOMPARE(Submit(Server(m_methods->Post(), m_server->Url("/addpad.php"), "successfully updated"), padUrl, email,
                     category),
            0);
        requests = m_server->RequestsTo("/addpad.php");
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].target, QByteArray("/addpad.php"));
        QCOMPARE(requests[0].body, variables);
        QCOMPARE(requests[0].Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }

    // A page that came whole is judged by the sought text; a failure never counts as accepted,
    // even when the sought text is empty (which any page holds).
    void judging_data()
    {
        // The return value only separates accepted (0) from the rest (1). The outcome word tells
        // the failures apart: rejected, no-page, http-error or no-answer.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("sought");
        QTest::addColumn<QString>("url"); // empty: the local site
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("found") << 200 << "<p>PAD successfully updated.</p>"
                               << "successfully updated" << QString() << 0 << "accepted";
        QTest::newRow("case differs") << 200 << "<p>successfully</p>"
                                      << "Successfully" << QString() << 1 << "rejected";
        // The text is sought in the page's markup, so an attribute that is not visible on the page
        // can match. The row above shows that upper and lower case must agree.
        QTest::newRow("markup counts") << 200 << "<p class=\"ok\">x</p>"
                                       << "class=\"ok\"" << QString() << 0 << "accepted";
        QTest::newRow("empty sought, page came") << 200 << "<p>Thanks.</p>"
                                                 << "" << QString() << 0 << "accepted";
        // Both were accepted before an error page and an empty document stopped counting.
        QTest::newRow("empty sought, empty page") << 200 << ""
                                                  << "" << QString() << 1 << "no-page";
        // The sought text is on this page, yet the 404 decides: the status outranks a match.
        QTest::newRow("error status, answer arrived") << 404 << "<p>successfully updated</p>"
                                                      << "successfully updated" << QString() << 1 << "http-error";
        QTest::newRow("empty sought, error page") << 500 << "<h1>Internal Server Error</h1>"
                                                  << "" << QString() << 1 << "http-error";
        QTest::newRow("no content") << 204 << ""
                                    << "" << QString() << 1 << "no-page";
        // In the rows with an address of their own, the status and page columns play no part,
        // because the local handler is not the one addressed.
        QTest::newRow("refused connection") << 200 << ""
                                            << "" << TestHttpServer::RefusedUrl("/judge.php") << 1 << "no-answer";
        // Addresses the browser will not contact: nothing was sent, nobody answered.
        QTest::newRow("blocked port") << 200 << ""
                                      << ""
                                      << "http://127.0.0.1:9/judge.php" << 1 << "no-answer";
        QTest::newRow("malformed address") << 200 << ""
                                           << ""
                                           << "http://256.0.0.1/judge.php" << 1 << "no-answer";
    }
    void judging()
    {
        QFETCH(int, status);
        QFETCH(QString, page);
        QFETCH(QString, sought);
        QFETCH(QString, url);
        QFETCH(int, expected);
        QFETCH(QString, outcome);
        TestHttpServer::Response response;
        response.status = status;
        response.body = page.toStdString();
        m_server->SetHandler("/judge.php", response);
        if (url.isEmpty())
            url = m_server->Url("/judge.php");
        // Both methods must reach the same verdict for the same answer, so each row runs twice
        // with a fresh judgement.
        for (CRequestMethod* method : { m_methods->Get(), m_methods->Post() }) {
            CJudgement judgement;
            QCOMPARE(Submit(Server(method, url, sought), QStringLiteral("http://x.example/p.xml"),
                         QStringLiteral("a@x.example"), QStringLiteral("Games"), &judgement),
                expected);
            QCOMPARE(SiteOutcomeWord(judgement.outcome), outcome);
        }
    }

    // A site (or a proxy) that asks for a password gets none and is asked once: its 401 page is
    // the answer.
    void passwordIsNeverGiven()
    {
        TestHttpServer::Response challenge;
        challenge.status = 401;
        challenge.body = "<p>Authorization required</p>";
        // This header is what makes a browser ask for a name and password. A bare 401 would not
        // start that exchange.
        challenge.headers = { { "WWW-Authenticate", "Basic realm=\"PAD\"" } };
        m_server->SetHandler("/auth.php", challenge);
        const QString url = m_server->Url("/auth.php");
        for (CRequestMethod* method : { m_methods->Get(), m_methods->Post() }) {
            // Emptied for each method, so the count of one below holds for GET and POST
            // separately.
            m_server->ClearRequests();
            CJudgement judgement;
            // The sought text is empty, which a page that came whole would satisfy, so the result
            // 1 here comes from the status.
            QCOMPARE(Submit(Server(method, url, QString()), QStringLiteral("http://x.example/p.xml"),
                         QStringLiteral("a@x.example"), QStringLiteral("Games"), &judgement),
                1);
            QCOMPARE(SiteOutcomeWord(judgement.outcome), QStringLiteral("http-error"));
            QCOMPARE(judgement.httpStatus, 401);
            const auto requests = m_server->RequestsTo("/auth.php");
            QCOMPARE(requests.size(), size_t(1));
            // With just one request recorded, checking this one is enough to show that no
            // credentials were sent in a second try.
            QVERIFY(requests.front().Header("Authorization").isNull());
        }
    }
};

QTEST_MAIN(tst_RequestMethod)
#include "tst_RequestMethod.moc"
