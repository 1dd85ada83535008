#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include <atomic>

// Gives the next top-level request of the page the form content-type header. Used for the GET
// requests that the page controller starts from the page itself (see
// CPageController::StartNavigation), which cannot carry headers of their own. Tells of every
// top-level request to an http or https address as it goes out.
class CHTMLRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void ArmForNextNavigation(bool armed) { m_bArmed = armed; }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

signals:
    void MainFrameRequest();

private:
    std::atomic<bool> m_bArmed { false };
};
