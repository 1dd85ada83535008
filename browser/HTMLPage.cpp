#include "browser/HTMLPage.h"

#include <QWebEngineCertificateError>
#include <QWebEngineSettings>

CHTMLPage::CHTMLPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    // A site with a bad certificate gives no answer: the load fails.
    connect(this, &QWebEnginePage::certificateError, this,
        [](QWebEngineCertificateError error) { error.rejectCertificate(); });
}

bool CHTMLPage::IsAllowedAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("about") && url.path().compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0;
}

QWebEnginePage* CHTMLPage::createWindow(WebWindowType)
{
    return nullptr;
}

void CHTMLPage::javaScriptAlert(const QUrl&, const QString&) { }

bool CHTMLPage::javaScriptConfirm(const QUrl&, const QString&)
{
    // "Leave this page?" arrives here too; leaving must always be allowed.
    return true;
}

bool CHTMLPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}

void CHTMLPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&)
{
    // Answer pages' script errors are no concern of ours and would flood the terminal.
}

bool CHTMLPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    return IsAllowedAddress(url);
}
