/*
 * Filters out subframe and resource requests, then marks an armed main-frame request and signals
 * web ones.
 */
#include "browser/HTMLRequestInterceptor.h"

#include <QUrl>

void CHTMLRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    // Reading and clearing in one step lets one arming mark only one request.
    if (m_bArmed.exchange(false))
        info.setHttpHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The about:blank load that precedes a verbatim GET is not signalled.
    const QString scheme = info.requestUrl().scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        emit MainFrameRequest();
}
