#include "app/HTMLCtrl.h"
#include "browser/BrowserProfile.h"
#include "browser/PageController.h"
#include "support/platform/TestHttpServer.h"
#include "support/platform/WorkerCall.h"

#include <QtTest>

#include <memory>

using Response = TestHttpServer::Response;

// A stop or a time-out within a site holds for the rest of that site: whatever step the worker is
// at, or comes to next, returns at once, and no request of the site reaches the server afterwards.
class tst_SiteHold : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<CBrowserProfile> m_profile;
    std::unique_ptr<CPageController> m_browser;

    std::int32_t Navigate(const QString& url, int waitMs = 20000)
    {
        std::int32_t result = -100;
        WorkerCall call([&] { result = m_browser->NavigateAndWait(url, IBrowserControl::WaitForPage, std::nullopt); });
        return call.Wait(waitMs) ? result : -100;
    }
    QString Body(int waitMs = 20000)
    {
        QString body = QStringLiteral("<no answer>");
        WorkerCall call([&] { body = m_browser->GetBodyHtml(); });
        return call.Wait(waitMs) ? body : QStringLiteral("<no answer>");
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_profile = std::make_unique<CBrowserProfile>();
        m_browser = std::make_unique<CPageController>(m_profile->Get());
        Response never;
        never.hold = true;
        m_server->SetHandler("/never", never);
        m_server->SetPage("/page", "<p>accepted</p>");
    }
    void cleanupTestCase()
    {
        m_server->ReleaseHeld();
        m_browser.reset();
        m_profile.reset();
        m_server.reset();
    }
    void init()
    {
        m_browser->EndSite();
        QCOMPARE(Navigate(QStringLiteral("about:blank")), 0);
        m_server->ClearRequests();
    }

    // The stop comes before the step: the step returns at once and sends nothing.
    void stopBeforeAStepHolds_data()
    {
        QTest::addColumn<bool>("blankFirst");
        QTest::newRow("before about:blank") << false;
        QTest::newRow("between about:blank and the request") << true;
    }
    void stopBeforeAStepHolds()
    {
        QFETCH(bool, blankFirst);
        m_browser->BeginSite(0);
        if (blankFirst)
            QCOMPARE(Navigate(QStringLiteral("about:blank")), 0);
        m_browser->StopAndRelease();
        if (!blankFirst)
            QCOMPARE(Navigate(QStringLiteral("about:blank"), 2000), int(CPageController::ResultStopped));
        QCOMPARE(Navigate(m_server->Url("/page?pad=1"), 2000), int(CPageController::ResultStopped));
        QCOMPARE(Body(2000), QString());
        WorkerCall::Spin(300);
        QVERIFY(m_server->RequestsTo("/page").empty());
        QCOMPARE(m_browser->EndSite(), IBrowserControl::SiteStopped);

        // The next site is not held.
        m_browser->BeginSite(0);
        QCOMPARE(Navigate(m_server->Url("/page")), 0);
        QVERIFY(Body().contains(QStringLiteral("accepted")));
        QCOMPARE(m_browser->EndSite(), IBrowserControl::SiteRunning);
    }

    void stopDuringTheRequestHoldsForTheBodyText()
    {
        m_browser->BeginSite(0);
        std::int32_t result = -1;
        WorkerCall call([&] {
            result = m_browser->NavigateAndWait(m_server->Url("/never"), IBrowserControl::WaitForPage, std::nullopt);
        });
        QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount("/never"), 1, 10000);
        m_browser->StopAndRelease();
        QVERIFY(call.Wait(1000));
        QCOMPARE(result, int(CPageController::ResultStopped));
        QCOMPARE(Body(2000), QString());
        QCOMPARE(m_browser->EndSite(), IBrowserControl::SiteStopped);
        m_server->ReleaseHeld();
    }

    void stopDuringTheBodyText()
    {
        // A page whose script keeps the renderer busy for a few seconds cannot answer the body-text
        // request before that.
        // Shown, as in the window with the page in view: a page that nobody sees runs its timers
        // late, and the script must have begun before the body text is asked for.
        CHTMLCtrl view;
        view.resize(400, 300);
        view.show();
        view.ShowController(m_browser.get());
        m_server->SetPage("/busy",
            "<p>busy</p><script>setTimeout(function () { var end = Date.now() + 4000; "
            "while (Date.now() < end) {} }, 50);</script>");
        m_browser->BeginSite(0);
        QCOMPARE(Navigate(m_server->Url("/busy")), 0);
        WorkerCall::Spin(200);
        QString body = QStringLiteral("<not returned>");
        WorkerCall call([&] { body = m_browser->GetBodyHtml(); });
        WorkerCall::Spin(300);
        QVERIFY(!call.IsDone());
        m_browser->StopAndRelease();
        QVERIFY(call.Wait(1000));
        QCOMPARE(body, QString());
        QCOMPARE(Navigate(m_server->Url("/page"), 2000), int(CPageController::ResultStopped));
        QCOMPARE(m_browser->EndSite(), IBrowserControl::SiteStopped);
    }

    // Outside a site a stop ends only the present wait, as it always did.
    void stopOutsideASiteDoesNotHold()
    {
        m_browser->StopAndRelease();
        QCOMPARE(Navigate(m_server->Url("/page")), 0);
    }

    void timeOutEndsTheSite_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("state");
        QTest::newRow("never answers") << "/never" << 800 << int(CPageController::ResultTimedOut)
                                       << int(IBrowserControl::SiteTimedOut);
        QTest::newRow("slow, within the limit")
            << "/slow" << 5000 << int(CPageController::ResultOk) << int(IBrowserControl::SiteRunning);
        QTest::newRow("a frame that never ends")
            << "/framed" << 800 << int(CPageController::ResultTimedOut) << int(IBrowserControl::SiteTimedOut);
    }
    void timeOutEndsTheSite()
    {
        QFETCH(QString, path);
        QFETCH(int, timeoutMs);
        QFETCH(int, expected);
        QFETCH(int, state);
        Response slow;
        slow.body = "<p>slow but accepted</p>";
        slow.delayMs = 400;
        m_server->SetHandler("/slow", slow);
        m_server->SetPage("/framed", "<html><body>outer<iframe src=\"/never\"></iframe></body></html>");

        m_browser->BeginSite(timeoutMs);
        QCOMPARE(Navigate(m_server->Url(path.toStdString()), 10000), expected);
        if (expected == CPageController::ResultTimedOut) {
            // The rest of the site returns at once.
            QCOMPARE(Body(1000), QString());
            QCOMPARE(Navigate(m_server->Url("/page"), 1000), int(CPageController::ResultTimedOut));
        } else {
            QVERIFY(Body().contains(QStringLiteral("slow but accepted")));
        }
        QCOMPARE(int(m_browser->EndSite()), state);
        m_server->ReleaseHeld();
    }
};

QTEST_MAIN(tst_SiteHold)
#include "tst_SiteHold.moc"
