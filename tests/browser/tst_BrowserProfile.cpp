#include "browser/BrowserProfile.h"
#include "browser/PageController.h"
#include "support/platform/TestHttpServer.h"
#include "support/platform/WorkerCall.h"

#include <QGuiApplication>
#include <QThread>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

using Response = TestHttpServer::Response;

// One profile, several page controllers, and no widget anywhere: this program runs on a
// QGuiApplication (its own main below), where constructing a widget aborts, as a pass without a
// window does.
class tst_BrowserProfile : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<CBrowserProfile> m_profile;

private slots:
    void initTestCase()
    {
        QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->Port() > 0);
        m_profile = std::make_unique<CBrowserProfile>();
    }
    void cleanupTestCase()
    {
        m_server->ReleaseHeld();
        m_profile.reset();
        m_server.reset();
    }

    // Two controllers in one profile: each one's page, wait and stop are its own.
    void controllersShareOneProfile()
    {
        CPageController held(m_profile->Get());
        CPageController quick(m_profile->Get());
        QCOMPARE(held.Page()->profile(), quick.Page()->profile());
        Response slow;
        slow.body = "<p>held page</p>";
        slow.hold = true;
        m_server->SetHandler("/held", slow);
        m_server->SetPage("/quick", "<p>quick page</p>");

        std::int32_t heldResult = -1;
        QString heldBody;
        WorkerCall heldCall([&] {
            heldResult = held.NavigateAndWait(m_server->Url("/held"), IBrowserControl::WaitForPage, std::nullopt);
            heldBody = held.GetBodyHtml();
        });
        QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount("/held"), 1, 10000);

        // The other controller's stop leaves this wait alone; its own page loads meanwhile.
        quick.StopAndRelease();
        std::int32_t quickResult = -1;
        QString quickBody;
        WorkerCall quickCall([&] {
            quickResult
                = quick.NavigateAndWait(m_server->Url("/quick"), IBrowserControl::WaitForPage, QStringLiteral("a=b"));
            quickBody = quick.GetBodyHtml();
        });
        QVERIFY(quickCall.Wait(20000));
        QCOMPARE(quickResult, 0);
        QVERIFY(quickBody.contains(QStringLiteral("quick page")));
        QVERIFY(!heldCall.IsDone());

        m_server->ReleaseHeld();
        QVERIFY(heldCall.Wait(20000));
        QCOMPARE(heldResult, 0);
        QVERIFY(heldBody.contains(QStringLiteral("held page")));
        QCOMPARE(m_server->RequestsTo("/held").size(), size_t(1));
        const auto quickRequests = m_server->RequestsTo("/quick");
        QCOMPARE(quickRequests.size(), size_t(1));
        QCOMPARE(quickRequests[0].method, QByteArray("POST"));
        QCOMPARE(quickRequests[0].body, QByteArray("a=b"));
    }

    // Without a view the controller keeps the input state, told on the user-interface thread.
    void inputStateWithoutAView()
    {
        CPageController controller(m_profile->Get());
        QVERIFY(controller.IsInputEnabled());
        QList<bool> told;
        connect(&controller, &CPageController::InputEnabledChanged, this, [&](bool enabled) {
            QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
            told.append(enabled);
        });
        WorkerCall call([&] { controller.SetInputEnabled(false); });
        QVERIFY(call.Wait(5000));
        QTRY_VERIFY(!controller.IsInputEnabled());
        controller.SetInputEnabled(false);
        controller.SetInputEnabled(true);
        QCOMPARE(told, QList<bool>({ false, true }));
    }

    // Only the user turns the sandbox off (main() does not start the browser as root without
    // that): preparing the browser leaves it on, for root too.
    void sandboxLeftOnForRoot()
    {
        const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        CBrowserProfile::PrepareEnvironment();
        QVERIFY(!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
    }

    // The JavaScript heap bound joins the engine's flags once, and never replaces the user's own.
    void javaScriptHeapIsBounded_data()
    {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("none") << QByteArray() << QByteArray(CBrowserProfile::kJavaScriptFlags);
        QTest::newRow("others") << QByteArray("--log-level=3")
                                << QByteArray("--log-level=3 ") + CBrowserProfile::kJavaScriptFlags;
        QTest::newRow("the user's own") << QByteArray("--js-flags=--max-old-space-size=4096")
                                        << QByteArray("--js-flags=--max-old-space-size=4096");
    }
    void javaScriptHeapIsBounded()
    {
        QFETCH(QByteArray, flags);
        QFETCH(QByteArray, expected);
        const QByteArray saved = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        CBrowserProfile::PrepareEnvironment();
        CBrowserProfile::PrepareEnvironment();
        const QByteArray result = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", saved);
        QCOMPARE(result, expected);
    }
};

int main(int argc, char** argv)
{
    // As main() does: the browser shares its OpenGL contexts, which Qt must know before it starts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    tst_BrowserProfile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_BrowserProfile.moc"
