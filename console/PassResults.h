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

    // <testsuite> of the pass: a site's host as the class name, its script URL as the name, its
    // time in seconds; a failure with the outcome and its detail; a site passed over (or stopped
    // before it ended) skipped. Outside text has its control characters escaped.
    QByteArray JUnit(const QString& padUrl) const;
    // The totals, a table of the sites that failed ("|" escaped in the cells) and the report's
    // path (none when empty).
    QString StepSummary(const QString& reportPath) const;

private:
    QDateTime m_start;
    std::map<std::int32_t, CSiteResult> m_sites; // by position; a site sent again keeps its last end
};
