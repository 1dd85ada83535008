/*
 * Translates the session's signals into JSON lines and keeps the running counts that go with them.
 * Started sites are held in m_open until they end, so that PassEnded can close those left over.
 * The session's own end-of-pass signal prints nothing: it stores the outcome, report and history
 * page, and the PassEnded method later writes them in the last line. That method must therefore be
 * called after the session's signals have come, once the exit code is known.
 */
#include "console/JsonEvents.h"

#include "console/ConsoleOutput.h"
#include "pad/PadCheck.h"
#include "session/Session.h"

#include <QDateTime>

namespace {

QString OutcomeName(int outcome)
{
    switch (outcome) {
    case CSession::OutcomeFinished:
        return QStringLiteral("finished");
    case CSession::OutcomeStopped:
        return QStringLiteral("stopped");
    case CSession::OutcomePaused:
        return QStringLiteral("paused");
    // Every other value is reported as a refusal.
    default:
        return QStringLiteral("refused");
    }
}

} // namespace

CJsonEvents::CJsonEvents(CSession& session)
    : m_session(session)
{
    connect(&session, &CSession::PassStarted, this, [this](const CSession::PassStart& start) {
        m_nSites = start.total;
        m_bStarted = true;
        // A resumed pass keeps its counts and open sites, so its totals cover the parts before and
        // after the pause.
        if (!start.resumed) {
            m_nDone = m_nAccepted = m_nFailed = m_nSkipped = m_nStopped = 0;
            m_open.clear();
        }
        Print(CJsonLine("pass-started")
                  .AddTime("time", QDateTime::currentDateTime())
                  .Add("padUrl", m_session.PadUrl())
                  .Add("category", m_session.CategoryName())
                  .Add("sites", start.total)
                  .Add("sitesAtOnce", start.sitesAtOnce)
                  .Add("resumed", start.resumed));
    });
    connect(&session, &CSession::SiteStarted, this, [this](const CSiteResult& site, int slot) {
        // The whole site is copied, since PassEnded may have to report it without another signal
        // from the session.
        m_open[site.position] = site;
        Print(CJsonLine("site-started")
                  .Add("position", site.position)
                  .Add("scriptUrl", site.scriptUrl)
                  .Add("method", site.method)
                  .Add("slot", slot)
                  .AddTime("time", site.started));
    });
    connect(&session, &CSession::SiteEnded, this, [this](const CSession::SiteEnd& end) {
        // Taken out first, so PassEnded cannot end the site a second time; erasing a position that
        // was never opened does nothing.
        m_open.erase(end.result.position);
        SiteEnded(end.result);
    });
    connect(&session, &CSession::MessageShown, this, [](const CMessage& message) {
        Print(CJsonLine("message")
                  .Add("kind", message.icon == CMessage::IconError ? "error" : "information")
                  .Add("caption", message.caption)
                  .Add("text", message.text));
    });
    connect(&session, &CSession::PassEnded, this, [this](int outcome, const QString& report) {
        m_strOutcome = OutcomeName(outcome);
        m_strReport = report;
        // A history page is named only when there is a report and the page was written; otherwise
        // the last line has null.
        m_strHistory = !report.isEmpty() && m_session.HistoryPageWritten() ? m_session.HistoryPage() : QString();
    });
}

void CJsonEvents::SiteEnded(const CSiteResult& site)
{
    // Counted before printing, so the counts in a site's line include that site: the first site,
    // if accepted, shows done 1 and accepted 1.
    ++m_nDone;
    m_nAccepted += site.outcome == ESiteOutcome::accepted ? 1 : 0;
    m_nFailed += IsFailure(site.outcome) ? 1 : 0;
    m_nSkipped += site.outcome == ESiteOutcome::skipped ? 1 : 0;
    m_nStopped += site.outcome == ESiteOutcome::stopped ? 1 : 0;
    if (site.outcome == ESiteOutcome::skipped) {
        Print(CJsonLine("site-skipped")
                  .Add("position", site.position)
                  .Add("scriptUrl", site.scriptUrl)
                  .Add("reason", site.detail)
                  .Add("counts", Counts()));
        return;
    }
    Print(CJsonLine("site-ended")
              .Add("position", site.position)
              .Add("scriptUrl", site.scriptUrl)
              .Add("method", site.method)
              .Add("outcome", SiteOutcomeWord(site.outcome))
              .Add("httpStatus", site.httpStatus)
              .Add("detail", site.detail)
              .Add("durationMs", site.durationMs)
              .Add("counts", Counts()));
}

// Stopped sites are part of done but have no count of their own here; that number comes only in
// the totals of pass-ended.
CJsonLine CJsonEvents::Counts() const
{
    return CJsonLine()
        .Add("done", m_nDone)
        .Add("accepted", m_nAccepted)
        .Add("failed", m_nFailed)
        .Add("skipped", m_nSkipped);
}

void CJsonEvents::PadFinding(const CPadFinding& finding)
{
    Print(PadFindingLine(finding));
}

void CJsonEvents::PassEnded(int exitCode, const QString& refusal, const QStringList& notSaved)
{
    // Cut short (a second Ctrl-C): the sites still in progress end as stopped, so that every
    // site that started ends once.
    const auto open = std::move(m_open);
    // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly.
    m_open.clear();
    // The binding is a copy, which lets the site be changed although the map is const.
    for (auto [position, site] : open) {
        site.outcome = ESiteOutcome::stopped;
        // The time runs from the site's start until now, or is 0 when the start was not recorded.
        site.durationMs = site.started.isValid() ? site.started.msecsTo(QDateTime::currentDateTime()) : 0;
        SiteEnded(site);
    }
    QString outcome = m_strOutcome;
    // A refusal passed in wins over whatever the session reported. With no outcome stored, a pass
    // that never started is refused, and one that did start was cut short and is stopped.
    if (!refusal.isEmpty() || (outcome.isEmpty() && !m_bStarted))
        outcome = QStringLiteral("refused");
    else if (outcome.isEmpty())
        outcome = QStringLiteral("stopped");
    Print(CJsonLine("pass-ended")
              .Add("outcome", outcome)
              .AddOrNull("reason", outcome == u"refused" ? refusal : QString())
              .Add("exitCode", exitCode)
              .Add("totals",
                  CJsonLine()
                      .Add("sites", m_nSites)
                      .Add("done", m_nDone)
                      .Add("accepted", m_nAccepted)
                      .Add("failed", m_nFailed)
                      .Add("skipped", m_nSkipped)
                      .Add("stopped", m_nStopped))
              .AddOrNull("report", m_strReport)
              .AddOrNull("history", m_strHistory)
              .Add("notSaved", notSaved));
}

CJsonLine CJsonEvents::PadFindingLine(const CPadFinding& finding)
{
    return CJsonLine("pad-finding")
        .Add("severity", finding.severity == CPadFinding::error ? "error" : "warning")
        .AddOrNull("field", finding.field)
        .Add("text", finding.sentence)
        .Add("rule", finding.rule)
        .Add("line", CPadCheck::FindingLine(finding));
}

CJsonLine CJsonEvents::PadVerdictLine(const std::vector<CPadFinding>& findings)
{
    int errors = 0;
    for (const CPadFinding& finding : findings)
        errors += finding.severity == CPadFinding::error ? 1 : 0;
    // Whatever is not an error counts as a warning: 5 findings with 2 errors give 3 warnings.
    return CJsonLine("pad-verdict")
        .Add("errors", errors)
        .Add("warnings", static_cast<int>(findings.size()) - errors)
        .Add("text", CPadCheck::Verdict(findings));
}

void CJsonEvents::Print(const CJsonLine& line)
{
    // The line is pure ASCII, so neither this conversion nor the one to the locale's encoding
    // changes a character that matters to JSON.
    ConsoleOutput::Print(stdout, QString::fromLatin1(line.Text()));
}
