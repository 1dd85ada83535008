/*
 * Sends the values in the request body, leaving the script URL as it is, and hands the judging to
 * SubmitAndJudge.
 */
#include "submission/PostMethod.h"

CPostMethod::CPostMethod()
    : CRequestMethod(QStringLiteral("POST"))
{
}

std::int32_t CPostMethod::Submit(
    IBrowserControl& browser, const CServerDescription& server, const CPassSettings& pass, CJudgement* judgement)
{
    return SubmitAndJudge(browser, server.m_strScriptUrl, BuildVariables(server, pass), server.m_strSought, judgement);
}
