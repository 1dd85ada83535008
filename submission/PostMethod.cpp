#include "submission/PostMethod.h"

CPostMethod::CPostMethod()
    : CRequestMethod(QStringLiteral("POST"))
{
}

std::int32_t CPostMethod::Submit(IBrowserControl& browser, CServerDescription server, CAppSettings settings,
    CCategory category, CJudgement* judgement)
{
    return SubmitAndJudge(
        browser, server.m_strScriptUrl, BuildVariables(server, settings, category), server.m_strSought, judgement);
}
