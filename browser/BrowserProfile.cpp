#include "browser/BrowserProfile.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

const char CBrowserProfile::kJavaScriptFlags[]
    = "--js-flags=--max-old-space-size=1024,--correctness-fuzzer-suppressions";

CBrowserProfile::CBrowserProfile()
    // No storage name: off the record, so no cookies, cache or history reach the disk.
    : m_pProfile(std::make_unique<QWebEngineProfile>())
{
    // Every submission must reach its site: an answer kept in the memory cache from an earlier
    // pass would otherwise be judged again without the site ever seeing the request.
    m_pProfile->setHttpCacheType(QWebEngineProfile::NoCache);
    QObject::connect(m_pProfile.get(), &QWebEngineProfile::downloadRequested, m_pProfile.get(),
        [](QWebEngineDownloadRequest* download) { download->cancel(); });
}

CBrowserProfile::~CBrowserProfile() = default;

void CBrowserProfile::PrepareEnvironment()
{
    // A window that holds the view is otherwise drawn whole through OpenGL, and without a GPU
    // that is Mesa's software rasteriser on the cores the run needs: scrolling the status list or
    // resizing the window then delays every site. The software renderer draws the same page for
    // a fraction of that.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    // A page's scripts get a JavaScript heap of 1 GB at most: a page that allocates without end
    // then costs its renderer, not the machine (eight at once stay within reach), and the pass
    // counts it as a renderer that died. The engine's report of such a death would land on the
    // program's standard error; the second flag keeps it quiet (it also makes a script that
    // overflows its stack end its renderer instead of throwing RangeError, which for an answer
    // page comes to the same). A user who set the engine's JavaScript flags keeps theirs.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--js-flags"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + ' ' + kJavaScriptFlags).trimmed());
}
