#pragma once

#include "submission/SiteOutcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <map>

class CSession;

// The sites of a headless pass as they end, kept for the forms a pipeline reads once the pass is
// over: a JUnit XML file (one test case per site) and a Markdown summary for the run's page.
class CPassResults : public QObject {
    Q_OBJECT

public:
    // Follows `session` from now on; each new pass starts afresh.
    explicit CPassResults(CSession& session);

    // The run refused the pass before it started: why.
    void Refused(const QString& reason) { m_strRefusal = reason; }
    // Why the pass was refused (empty when it was not): the run's reason, else, when the session
    // refused it or never began it, its last error message, else its first message (a refusal the
    // window shows as information).
    QString Refusal() const;

    // <testsuite> of the pass: a site's host as the class name, its script URL as the name, its
    // time in seconds; a failure with the outcome and its detail; a site passed over (or stopped
    // before it ended) skipped. A pass refused before any site is one test case "pass" in error,
    // with the reason. Outside text has its control characters escaped.
    QByteArray JUnit(const QString& padUrl) const;
    // The totals, a table of the sites that failed ("|" escaped in the cells) and the report's
    // path (none when empty); for a pass refused before any site, the reason.
    QString StepSummary(const QString& reportPath) const;

private:
    QDateTime m_start;
    QString m_strRefusal; // the run's reason
    QString m_strFirstMessage; // of the pass, while no site has ended
    QString m_strLastError;
    bool m_bStarted = false;
    int m_nOutcome = -1; // how the session ended the pass (CSession::Outcome); -1: not (yet)
    std::map<std::int32_t, CSiteResult> m_sites; // by position; a site sent again keeps its last end
};
