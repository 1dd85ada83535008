#include "submission/RequestMethod.h"

#include "submission/IBrowserControl.h"

#include <QRegularExpression>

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

namespace {

// The outcome of a request that brought no page to judge.
CJudgement Unanswered(std::int32_t navigation, const IBrowserControl::Navigation& info)
{
    switch (navigation) {
    case IBrowserControl::ResultStopped:
    case IBrowserControl::ResultShutdown:
        return { ESiteOutcome::stopped, 0, QString(), std::nullopt };
    case IBrowserControl::ResultTimedOut:
        return { ESiteOutcome::timedOut, 0, QString(), std::nullopt };
    default:
        break;
    }
    if (info.noAnswer)
        return { ESiteOutcome::noAnswer, 0, info.errorText, std::nullopt };
    return { ESiteOutcome::noPage, 0, info.errorText, std::nullopt };
}

// An empty document: no body, or a body with nothing in it.
bool IsEmptyDocument(const QString& body)
{
    static const QRegularExpression emptyBody(
        QStringLiteral("^\\s*(<body[^>]*>\\s*</body>)?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    return emptyBody.match(body).hasMatch();
}

} // namespace

std::int32_t CRequestMethod::SubmitAndJudge(IBrowserControl& browser, const QString& address,
    const std::optional<QString>& postData, const QString& sought, CJudgement* judgement)
{
    const std::int32_t navigation = browser.NavigateAndWait(address, IBrowserControl::WaitForPage, postData);
    if (navigation != 0) {
        if (judgement)
            *judgement = Unanswered(navigation, browser.LastNavigation());
        return 1;
    }
    const QString body = browser.GetBodyHtml();
    const IBrowserControl::Navigation info = browser.LastNavigation();
    // A stop or time-out that came while the body text was asked for leaves it empty. Only a page
    // that came whole, without an error status and with something in it, is judged by the sought
    // text: a failure never counts as accepted, even when the sought text is empty.
    const IBrowserControl::SiteState state = browser.GetSiteState();
    CJudgement verdict;
    if (state == IBrowserControl::SiteStopped)
        verdict = { ESiteOutcome::stopped, info.httpStatus, QString(), std::nullopt };
    else if (state == IBrowserControl::SiteTimedOut)
        verdict = { ESiteOutcome::timedOut, info.httpStatus, QString(), std::nullopt };
    else if (info.httpStatus >= 400)
        verdict = { ESiteOutcome::httpError, info.httpStatus, QString::number(info.httpStatus), body };
    else if (IsEmptyDocument(body))
        verdict = { ESiteOutcome::noPage, info.httpStatus, QStringLiteral("empty document"), body };
    else if (body.contains(sought, Qt::CaseSensitive))
        verdict = { ESiteOutcome::accepted, info.httpStatus, QString(), body };
    else
        verdict = { ESiteOutcome::rejected, info.httpStatus, QString(), body };
    const std::int32_t result = verdict.outcome == ESiteOutcome::accepted ? 0 : 1;
    if (judgement)
        *judgement = std::move(verdict);
    return result;
}

QString CRequestMethod::BuildVariables(const CServerDescription& server, const CPassSettings& pass)
{
    // Plain concatenation, not QString::arg: the values may hold "%1" and must go out unchanged.
    return server.m_strPadVar + QLatin1Char('=') + pass.padUrl + QLatin1Char('&') + server.m_strCategoryVar
        + QLatin1Char('=') + pass.encodedCategory + QLatin1Char('&') + server.m_strEmailVar + QLatin1Char('=')
        + pass.email;
}
