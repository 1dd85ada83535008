#pragma once

#include <QWebEnginePage>

// The page controller's page, made safe for unattended runs: JavaScript dialogs (and "leave this
// page?") are answered without showing anything, new windows are refused, a request for a
// password or a client certificate is refused at once, and only http, https and about:blank may be
// navigated to.
class CHTMLPage : public QWebEnginePage {
    Q_OBJECT

public:
    CHTMLPage(QWebEngineProfile* profile, QObject* parent);

    static bool IsAllowedAddress(const QUrl& url);
    // A host that ends in a number but is no IPv4 address ("256.1.1.1", "foo.123"): Qt takes it
    // for a name, the engine refuses to load it and says nothing at all.
    static bool IsMalformedHost(const QUrl& url);

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(
        const QUrl& securityOrigin, const QString& msg, const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber, const QString& sourceID) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};
