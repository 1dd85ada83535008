#include "submission/RequestMethod.h"

#include "submission/IBrowserControl.h"

#include <mutex>

CRequestMethod::CRequestMethod(const QString& name)
    : m_strName(name)
{
}

QString CRequestMethod::GetName() const
{
    std::scoped_lock guard(GetLock());
    return m_strName;
}

bool CRequestMethod::IsSameName(const CRequestMethod& other) const
{
    std::scoped_lock guard(GetLock());
    return m_strName == other.GetName();
}

std::int32_t CRequestMethod::SubmitAndJudge(IBrowserControl& browser, const QString& address,
                                            const std::optional<QString>& postData, const QString& sought)
{
    if (browser.NavigateAndWait(address, IBrowserControl::WaitForPage, postData) != 0)
        return 1;
    return browser.GetBodyHtml().contains(sought, Qt::CaseSensitive) ? 0 : 1;
}

QString CRequestMethod::BuildVariables(const CServerDescription& server, const CAppSettings& settings,
                                       const CCategory& category)
{
    // Plain concatenation, not QString::arg: the values may hold "%1" and must go out unchanged.
    return server.m_strPadVar + QLatin1Char('=') + settings.padURL + QLatin1Char('&') + server.m_strCategoryVar
        + QLatin1Char('=') + category.GetEncodedName() + QLatin1Char('&') + server.m_strEmailVar
        + QLatin1Char('=') + settings.email;
}
