/*
 * Boils the stored results of one site down to a summary and puts it into words. FromRows walks
 * the rows once and fills the fields; the two text methods only read them. An outcome that neither
 * BroughtNoPage nor SaysNothing recognises counts as an answer from the site.
 */
#include "history/SiteHealth.h"

QString CSiteHealth::Day(const QDateTime& when)
{
    return when.toLocalTime().date().toString(Qt::ISODate);
}

// A 503 or 404 counts as no page, while a 403 is an answer and ends a run.
bool CSiteHealth::BroughtNoPage(const QString& outcome, int httpStatus)
{
    if (outcome == QLatin1String("http-error"))
        return httpStatus == 404 || httpStatus == 410 || (httpStatus >= 500 && httpStatus <= 599);
    return outcome == QLatin1String("no-answer") || outcome == QLatin1String("no-page")
        || outcome == QLatin1String("timed-out");
}

bool CSiteHealth::SaysNothing(const QString& outcome)
{
    return outcome == QLatin1String("stopped") || outcome == QLatin1String("skipped");
}

// The order of the rows matters: stopped, timed-out, no-answer, accepted gives a run of 2, dated
// from the no-answer row.
CSiteHealth CSiteHealth::FromRows(const std::vector<Row>& newestFirst)
{
    CSiteHealth health;
    bool runOver = false;
    for (const Row& row : newestFirst) {
        if (!health.sent) {
            health.sent = true;
            health.last = row;
        }
        if (!health.accepted && row.outcome == QLatin1String("accepted")) {
            health.accepted = true;
            health.lastAccepted = row;
        }
        // Such a row neither lengthens the run nor ends it.
        if (SaysNothing(row.outcome))
            continue;
        health.told = true;
        // Goes on instead of leaving the loop, since an older row may still hold the last
        // acceptance.
        if (runOver)
            continue;
        if (BroughtNoPage(row.outcome, row.httpStatus)) {
            ++health.noPageRun;
            // Overwritten at each older row, so it ends as the start of the run.
            health.noPageSince = row.started;
        } else {
            runOver = true;
        }
    }
    return health;
}

QString CSiteHealth::HealthText() const
{
    if (!sent)
        return QStringLiteral("never sent");
    if (!told)
        return QStringLiteral("no result yet");
    // Tested before the acceptance, so a current run hides an older success.
    if (noPageRun == 1)
        return QStringLiteral("no page in its last pass, since %1").arg(Day(noPageSince));
    if (noPageRun > 1)
        return QStringLiteral("no page in its last %1 passes, since %2").arg(noPageRun).arg(Day(noPageSince));
    if (accepted) {
        const QString version = lastAccepted.version.isEmpty() ? QString() : u' ' + lastAccepted.version;
        return QStringLiteral("accepted%1 on %2").arg(version, Day(lastAccepted.started));
    }
    return QStringLiteral("answers, never accepted");
}

QString CSiteHealth::LastResultText() const
{
    if (!sent)
        return QStringLiteral("never sent");
    QString what = last.outcome;
    if (last.outcome == QLatin1String("accepted") && !last.version.isEmpty())
        what += u' ' + last.version;
    else if (last.outcome == QLatin1String("http-error") && last.httpStatus != 0)
        what += u' ' + QString::number(last.httpStatus);
    return QStringLiteral("%1 on %2").arg(what, Day(last.started));
}
