#include "report/RunRecord.h"
#include "submission/PassInfo.h"
#include "submission/SiteOutcome.h"
#include "support/platform/TestHttpServer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Everything of an answer page that would reach out by itself, all aimed at the local server.
const char* const kReaching[]
    = { "/img.png", "/frame.html", "/script.js", "/style.css", "/bg.png", "/prefetch.html", "/refresh.html" };

QString ReachingBody(const TestHttpServer& server)
{
    return QStringLiteral("<body><p>Your PAD was accepted.</p><img src=\"%1/img.png\"><iframe src=\"%1/frame.html\">"
                          "</iframe><script src=\"%1/script.js\"></script><link rel=\"stylesheet\" "
                          "href=\"%1/style.css\"><div style=\"width:8px;height:8px;background:url(%1/bg.png)\"></div>"
                          "<link rel=\"prefetch\" href=\"%1/prefetch.html\"><meta http-equiv=\"refresh\" "
                          "content=\"0; url=%1/refresh.html\"></body>")
        .arg(server.Url(""));
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// A page the record keeps, opened from disk by the real engine with every remote load allowed to
// local files: it asks the local server for nothing, where the same page as the site sent it asks
// for everything.
//
// The page is shown in a frame of a page of the test's own, which moves on to a marker address
// one second after it has loaded, by a refresh of its own. The frame's load ends before the outer
// page's, and its refresh (0 s) would have come first, so once the marker has been asked for, the
// kept page had every chance to reach out.
class tst_KeptPage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEnginePage> m_page;

    // Loads `framed` (a file) inside the marker page; true once the outer page has loaded.
    bool LoadFramed(const QString& framed)
    {
        const QString outer = m_dir.filePath(QStringLiteral("outer.html"));
        WriteFile(outer,
            QStringLiteral("<!DOCTYPE html><html><head><meta http-equiv=\"refresh\" content=\"1; url=%1\"></head>"
                           "<body><iframe src=\"%2\"></iframe></body></html>")
                .arg(m_server->Url("/marker.html"), QUrl::fromLocalFile(framed).toString())
                .toUtf8());
        return Load(QUrl::fromLocalFile(outer));
    }
    // Loads `url` in the page; true once that load has succeeded. The case before leaves the page on
    // its way to the marker page: a load begun over that one could be cut short when it commits, so
    // this waits for the page to have arrived first. Only the end of a load of `url` counts: the
    // marker page's end can still be told after the page has stopped loading. (The waits run the
    // event loop, which the engine's own work runs on.)
    bool Load(const QUrl& url)
    {
        QSignalSpy changed(m_page.get(), &QWebEnginePage::loadingChanged);
        const auto waitUntil = [&](const auto& done) {
            while (!done())
                if (!changed.wait(20000))
                    return false;
            return true;
        };
        if (!waitUntil([&] { return !m_page->isLoading(); }))
            return false;
        std::optional<bool> succeeded;
        const QMetaObject::Connection ended
            = connect(m_page.get(), &QWebEnginePage::loadingChanged, this, [&](const QWebEngineLoadingInfo& info) {
                  if (info.url() == url && info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                      succeeded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
              });
        m_page->load(url);
        const bool done = waitUntil([&] { return succeeded.has_value(); });
        disconnect(ended);
        return done && *succeeded;
    }
    bool Asked(const char* path) const { return !m_server->RequestsTo(path).empty(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->Port() > 0);
        for (const char* path : kReaching)
            m_server->SetPage(path, "<p>x</p>");
        m_server->SetHandler("/script.js", { 200, "text/javascript", "document.title = 'ran';", {} });
        m_server->SetHandler("/style.css", { 200, "text/css", "p { color: red; }", {} });
        m_server->SetPage("/marker.html", "<p>marker</p>");
        m_profile = std::make_unique<QWebEngineProfile>();
        m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
        m_page = std::make_unique<QWebEnginePage>(m_profile.get());
        m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    }
    void cleanupTestCase()
    {
        m_page.reset();
        m_profile.reset();
        m_server.reset();
    }
    void init() { m_server->ClearRequests(); }

    // Without the record's head and changes, the same page reaches out in every way: what the
    // other test asserts is not for want of trying.
    void pageAsSentReachesOut()
    {
        const QString path = m_dir.filePath(QStringLiteral("as-sent.html"));
        WriteFile(path, ReachingBody(*m_server).toUtf8());
        QVERIFY(LoadFramed(path));
        for (const char* reaching : kReaching)
            QTRY_VERIFY2_WITH_TIMEOUT(Asked(reaching), reaching, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(Asked("/marker.html"), 20000);
    }

    void keptPageAsksForNothing()
    {
        CRunRecord record(m_dir.filePath(QStringLiteral("data")));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("data"))));
        QCOMPARE(record.Begin(CPassInfo { QStringLiteral("http://127.0.0.1/pad.xml"), QStringLiteral("Games"),
                     QString(), QDateTime::currentDateTime(), 1, false, {} }),
            QString());
        CSiteResult site;
        site.position = 1;
        site.scriptUrl = m_server->Url("/addpad.php");
        site.method = QStringLiteral("GET");
        site.outcome = ESiteOutcome::accepted;
        site.page = ReachingBody(*m_server);
        QCOMPARE(record.Add(site), QString());
        const QString kept = QDir(record.Folder()).filePath(QStringLiteral("pages/001.html"));
        QVERIFY(QFileInfo::exists(kept));

        QVERIFY(LoadFramed(kept));
        QTRY_VERIFY_WITH_TIMEOUT(Asked("/marker.html"), 20000);
        for (const char* reaching : kReaching)
            QVERIFY2(!Asked(reaching), reaching);
        // It still reads as the site wrote it.
        QVERIFY(Load(QUrl::fromLocalFile(kept)));
        QString body;
        m_page->toPlainText([&](const QString& plain) { body = plain; });
        QTRY_VERIFY(body.contains(QStringLiteral("Your PAD was accepted.")));
        for (const char* reaching : kReaching)
            QVERIFY2(!Asked(reaching), reaching);
    }
};

QTEST_MAIN(tst_KeptPage)
#include "tst_KeptPage.moc"
