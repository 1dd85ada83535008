#include "app/HTMLCtrl.h"
#include "browser/BrowserProfile.h"
#include "browser/PageController.h"
#include "resources/ResourceIds.h"
#include "support/platform/TestHttpServer.h"
#include "support/platform/WorkerCall.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <csignal>
#include <memory>

// The view of a page controller's page: it takes its placeholder's place, shows whichever
// controller it is given, follows that one's input state, and outlives or predeceases it safely.
class tst_HTMLCtrl : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<CBrowserProfile> m_profile;

    // The controller's body text after it loaded `path`, both from a worker as the run does it.
    QString Load(CPageController& controller, const std::string& path)
    {
        QString body = QStringLiteral("<no answer>");
        WorkerCall call([&] {
            if (controller.NavigateAndWait(m_server->Url(path), IBrowserControl::WaitForPage, std::nullopt) == 0)
                body = controller.GetBodyHtml();
        });
        return call.Wait(20000) ? body : QStringLiteral("<no answer>");
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->Port() > 0);
        m_server->SetPage("/first", "<p>first page</p>");
        m_server->SetPage("/second", "<p>second page</p>");
        m_profile = std::make_unique<CBrowserProfile>();
    }
    void cleanupTestCase()
    {
        m_profile.reset();
        m_server.reset();
    }

    void createFromStatic()
    {
        QWidget dialog;
        auto* placeholder = new QLabel(&dialog);
        placeholder->setObjectName(Ids::ControlName(Ids::IDC_BROWSER));
        placeholder->setGeometry(10, 20, 300, 200);
        QPointer<QLabel> watch(placeholder);
        CHTMLCtrl* browser = new CHTMLCtrl();
        QVERIFY(!browser->CreateFromStatic(Ids::IDC_STATUS_LIST, &dialog));
        QVERIFY(browser->CreateFromStatic(Ids::IDC_BROWSER, &dialog));
        QVERIFY(watch.isNull());
        QCOMPARE(browser->parentWidget(), &dialog);
        QCOMPARE(browser->geometry(), QRect(10, 20, 300, 200));
        QCOMPARE(dialog.findChild<CHTMLCtrl*>(Ids::ControlName(Ids::IDC_BROWSER)), browser);
        QVERIFY(browser->frameWidth() > 0);
        delete browser;
    }

    // Switched from one controller to another, the view shows the second's page and follows only
    // the second's input state; the first carries on without it.
    void switchesBetweenControllers()
    {
        CPageController first(m_profile->Get());
        CPageController second(m_profile->Get());
        CHTMLCtrl view;
        view.resize(400, 300);
        view.show();

        view.ShowController(&first);
        QCOMPARE(view.Controller(), &first);
        QCOMPARE(view.View()->page(), first.Page());
        QVERIFY(Load(first, "/first").contains(QStringLiteral("first page")));
        // From a worker, as the run does it around each request.
        WorkerCall disable([&] { first.SetInputEnabled(false); });
        QVERIFY(disable.Wait(5000));
        QTRY_VERIFY(!view.isEnabled());

        second.SetInputEnabled(false);
        second.SetInputEnabled(true);
        QVERIFY(!view.isEnabled());
        view.ShowController(&second);
        QCOMPARE(view.Controller(), &second);
        QCOMPARE(view.View()->page(), second.Page());
        QVERIFY(view.isEnabled());
        QCOMPARE(QWebEngineView::forPage(first.Page()), nullptr);
        first.SetInputEnabled(true);
        first.SetInputEnabled(false);
        QVERIFY(view.isEnabled());
        second.SetInputEnabled(false);
        QVERIFY(!view.isEnabled());
        second.SetInputEnabled(true);
        QVERIFY(Load(second, "/second").contains(QStringLiteral("second page")));
        QVERIFY(Load(first, "/second").contains(QStringLiteral("second page")));

        view.ShowController(nullptr);
        QCOMPARE(view.Controller(), nullptr);
        QCOMPARE(QWebEngineView::forPage(second.Page()), nullptr);
        QVERIFY(view.isEnabled());
        view.ShowController(&first);
        QCOMPARE(view.View()->page(), first.Page());
        QVERIFY(!view.isEnabled());
    }

    // Whichever goes first, the other is left whole: a controller that goes leaves the view
    // showing nothing, a view that goes leaves the page working.
    void eitherMayGoFirst()
    {
        auto view = std::make_unique<CHTMLCtrl>();
        view->resize(400, 300);
        view->show();
        auto controller = std::make_unique<CPageController>(m_profile->Get());
        view->ShowController(controller.get());
        QVERIFY(Load(*controller, "/first").contains(QStringLiteral("first page")));
        controller->SetInputEnabled(false);
        QVERIFY(!view->isEnabled());
        controller.reset();
        QCOMPARE(view->Controller(), nullptr);
        QVERIFY(view->isEnabled());
        view->resize(300, 200);
        QVERIFY(!view->grab().isNull());

        CPageController next(m_profile->Get());
        view->ShowController(&next);
        QCOMPARE(view->View()->page(), next.Page());
        QVERIFY(Load(next, "/first").contains(QStringLiteral("first page")));
        view.reset();
        QCOMPARE(QWebEngineView::forPage(next.Page()), nullptr);
        QVERIFY(Load(next, "/second").contains(QStringLiteral("second page")));
    }

    // A page whose renderer died is replaced at the next navigation; the view shows the new one.
    void showsThePageThatReplacesADeadOne()
    {
        CHTMLCtrl view;
        view.resize(400, 300);
        view.show();
        CPageController controller(m_profile->Get());
        view.ShowController(&controller);
        QVERIFY(Load(controller, "/first").contains(QStringLiteral("first page")));
        QWebEnginePage* dead = controller.Page();
        QSignalSpy gone(dead, &QWebEnginePage::renderProcessTerminated);
        QCOMPARE(::kill(static_cast<pid_t>(dead->renderProcessPid()), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, 10000);
        QVERIFY(Load(controller, "/second").contains(QStringLiteral("second page")));
        QVERIFY(controller.Page() != dead);
        QCOMPARE(view.View()->page(), controller.Page());
        QVERIFY(Load(controller, "/first").contains(QStringLiteral("first page")));
        QCOMPARE(view.View()->page(), controller.Page());
    }
};

QTEST_MAIN(tst_HTMLCtrl)
#include "tst_HTMLCtrl.moc"
