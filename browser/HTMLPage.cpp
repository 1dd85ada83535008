#include "browser/HTMLPage.h"

#include <QAuthenticator>
#include <QHostAddress>
#include <QRegularExpression>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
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
    // A site or proxy that asks for a password gets none: a null authenticator cancels the request
    // at once, and the page that came with the challenge is the answer. (Left alone, the engine
    // answers with empty credentials and asks again, dozens of times.)
    connect(this, &QWebEnginePage::authenticationRequired, this,
        [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
        [](const QUrl&, QAuthenticator* authenticator, const QString&) { *authenticator = QAuthenticator(); });
    // Nor a client certificate.
    connect(this, &QWebEnginePage::selectClientCertificate, this,
        [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
}

bool CHTMLPage::IsAllowedAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("about") && url.path().compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0;
}

bool CHTMLPage::IsMalformedHost(const QUrl& url)
{
    QString host = url.host();
    if (host.contains(QLatin1Char(':')))
        return false; // IPv6
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    const QString last = host.mid(host.lastIndexOf(QLatin1Char('.')) + 1);
    static const QRegularExpression number(QStringLiteral("^([0-9]+|0[xX][0-9a-fA-F]*)$"));
    if (!number.match(last).hasMatch())
        return false;
    // Qt writes every form of IPv4 address that the engine reads ("0x7f.1", "127.1") as four
    // decimal numbers; whatever else ends in a number is malformed.
    QHostAddress address;
    return !address.setAddress(host) || address.protocol() != QAbstractSocket::IPv4Protocol;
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
