#include "submission/GetMethod.h"

CGetMethod::CGetMethod()
    : CRequestMethod(QStringLiteral("GET"))
{
}

std::int32_t CGetMethod::Submit(
    IBrowserControl& browser, const CServerDescription& server, const CPassSettings& pass, CJudgement* judgement)
{
    // The script URL is used as it is, also when it already holds a "?".
    const QString address = server.m_strScriptUrl + QLatin1Char('?') + BuildVariables(server, pass);
    return SubmitAndJudge(browser, address, std::nullopt, server.m_strSought, judgement);
}
