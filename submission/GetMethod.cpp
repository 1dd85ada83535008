#include "submission/GetMethod.h"

CGetMethod::CGetMethod()
    : CRequestMethod(QStringLiteral("GET"))
{
}

std::int32_t CGetMethod::Submit(IBrowserControl& browser, CServerDescription server, CAppSettings settings,
    CCategory category, CJudgement* judgement)
{
    // The script URL is used as it is, also when it already holds a "?".
    const QString address = server.m_strScriptUrl + QLatin1Char('?') + BuildVariables(server, settings, category);
    return SubmitAndJudge(browser, address, std::nullopt, server.m_strSought, judgement);
}
