/*
 * Builds the report page of a pass as one HTML string from the pass info and site results handed
 * in, without touching the disk. Html appends in page order: head, facts, totals, the comparison
 * with the pass before when there is one, then a row for each entry of `sites`. Site text goes
 * through Escaped on its way in, and an outcome's word serves both as the text shown and as the
 * CSS class that colours it. CRunRecord::Finish writes the result, and CRunRecord::Add names the
 * kept pages with PageLink, so links and files agree.
 */
#include "report/ReportPage.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <map>

namespace {

// Turns <, >, & and the double quote into entities. A single quote stays as it is, so an attribute
// written in single quotes would not be covered.
QString Escaped(const QString& text)
{
    // Every attribute below is in double quotes, which toHtmlEscaped covers.
    return text.toHtmlEscaped();
}

// Every outcome in declaration order. SiteOutcomeWord names exactly the declared ones, so the
// first value without a word ends the list, and a new outcome shows up here without a change.
std::vector<ESiteOutcome> AllOutcomes()
{
    std::vector<ESiteOutcome> outcomes;
    // Counting up from 0 relies on the outcomes having consecutive values: a gap would end the
    // list early and drop the later ones from the totals.
    for (int i = 0;; ++i) {
        const auto outcome = static_cast<ESiteOutcome>(i);
        if (SiteOutcomeWord(outcome).isEmpty())
            return outcomes;
        outcomes.push_back(outcome);
    }
}

// The class names after td.url are outcome words, as the cells take their class from
// SiteOutcomeWord. An outcome without a rule here still shows, in the body colour.
const char* const kStyle = "body{font-family:sans-serif;margin:1.5em;color:#222}"
                           "table{border-collapse:collapse;margin-bottom:1.5em}"
                           "th,td{border:1px solid #ccc;padding:.25em .5em;text-align:left;vertical-align:top}"
                           "th{background:#f2f2f2}"
                           "td.n{text-align:right;white-space:nowrap}"
                           "td.url{word-break:break-all}"
                           ".accepted{color:#060}"
                           ".rejected,.http-error,.no-answer,.no-page,.timed-out{color:#a00}"
                           ".stopped{color:#777}";

// `name` goes in unescaped, so it must be plain literal text; only `value` may come from outside.
void AddFact(QString& html, const QString& name, const QString& value)
{
    html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(name, Escaped(value));
}

// An outcome word of the history that is a failure; no word (a site new to this pass) is none.
bool Failed(const QString& word)
{
    const std::optional<ESiteOutcome> outcome = SiteOutcomeFromWord(word);
    return outcome && IsFailure(*outcome);
}

// What changed since the pass before: the sites that accepted then (or were skipped, having
// accepted before) and fail now, the sites that failed then and accept now, and the sites skipped.
void AddSinceLastPass(
    QString& html, const QHash<QString, QString>& before, const std::vector<CReportPage::CSite>& sites)
{
    // A site paused and resumed has a row for each attempt: the last one counts.
    QStringList order;
    // Points into `sites`, which must stay unchanged while these pointers are in use.
    QHash<QString, const CSiteResult*> now;
    for (const CReportPage::CSite& site : sites) {
        // `order` takes a URL at its first row, while `now` is overwritten by later ones: rows A,
        // B, A give the order A, B with the third row as the result for A.
        if (!now.contains(site.result.scriptUrl))
            order.append(site.result.scriptUrl);
        now.insert(site.result.scriptUrl, &site.result);
    }
    const QString accepted = SiteOutcomeWord(ESiteOutcome::accepted);
    const QString skipped = SiteOutcomeWord(ESiteOutcome::skipped);
    QList<const CSiteResult*> worse, better, passedOver;
    for (const QString& url : std::as_const(order)) {
        const CSiteResult* result = now.value(url);
        const QString word = SiteOutcomeWord(result->outcome);
        // A URL the last pass did not have gives an empty word, so a new site that accepts or
        // fails lands in no list.
        const QString then = before.value(url);
        if (word == skipped)
            passedOver.append(result);
        else if (word == accepted && Failed(then))
            better.append(result);
        else if (IsFailure(result->outcome) && (then == accepted || then == skipped))
            worse.append(result);
    }
    html += QStringLiteral("<h2>Since the last pass</h2>\n");
    if (worse.isEmpty() && better.isEmpty() && passedOver.isEmpty()) {
        html += QStringLiteral("<p>No change</p>\n");
        return;
    }
    const auto list = [&](const QString& heading, const QList<const CSiteResult*>& results) {
        if (results.isEmpty())
            return;
        html += QStringLiteral("<h3>%1 (%2)</h3>\n<ul>\n").arg(heading).arg(results.size());
        for (const CSiteResult* result : results) {
            const QString word = Escaped(SiteOutcomeWord(result->outcome));
            const QString detail
                = result->detail.isEmpty() ? QString() : QStringLiteral(": ") + Escaped(result->detail);
            // One arg call fills all markers in a single pass, so a "%1" inside a URL or a detail
            // stays text. Chained calls would replace it.
            html += QStringLiteral("<li><span class=\"url\">%1</span> <span class=\"%2\">%2%3</span></li>\n")
                        .arg(Escaped(result->scriptUrl), word, detail);
        }
        html += QStringLiteral("</ul>\n");
    };
    list(QStringLiteral("Accepted before, failed now"), worse);
    list(QStringLiteral("Failed before, accepted now"), better);
    list(QStringLiteral("Skipped"), passedOver);
}

} // namespace

QString CReportPage::PageLink(std::int32_t position)
{
    // The number is padded, not cut: 7 gives 007 and 1234 stays 1234.
    return QStringLiteral("pages/%1.html").arg(position, 3, 10, QLatin1Char('0'));
}

QString CReportPage::DurationText(std::int64_t durationMs)
{
    // The C locale keeps the decimal point a dot whatever the system's language: 1234 ms gives
    // "1.2 s".
    return QLocale::c().toString(static_cast<double>(durationMs) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

QString CReportPage::Html(const CPassInfo& pass, const std::vector<CSite>& sites)
{
    const QString date = pass.start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta http-equiv=\"Content-Security-Policy\" "
                           "content=\"default-src 'none'; style-src 'unsafe-inline'\">\n");
    html += QStringLiteral("<title>Quellix pass of %1</title>\n").arg(Escaped(date));
    // A pass that skipped nothing keeps the page it always had.
    const bool skipped
        = std::ranges::any_of(sites, [](const CSite& site) { return site.result.outcome == ESiteOutcome::skipped; });
    html += QStringLiteral("<style>%1%2</style>\n</head>\n<body>\n")
                .arg(QLatin1String(kStyle), skipped ? QStringLiteral(".skipped{color:#777}") : QString());
    html += QStringLiteral("<h1>Pass of %1</h1>\n<table>\n").arg(Escaped(date));
    AddFact(html, QStringLiteral("PAD URL"), pass.padUrl);
    AddFact(html, QStringLiteral("Category"), pass.category);
    if (!pass.email.isEmpty())
        AddFact(html, QStringLiteral("E-mail"), pass.email);
    // Counts the rows handed in, whatever their outcome, so failed and skipped sites are "done"
    // too.
    AddFact(html, QStringLiteral("Sites"),
        QStringLiteral("%1 of %2 done").arg(QString::number(sites.size()), QString::number(pass.totalSites)));
    if (pass.retry)
        AddFact(html, QStringLiteral("Pass"), QStringLiteral("retry of the sites that failed the pass before"));
    html += QStringLiteral("</table>\n");

    std::map<ESiteOutcome, int> totals;
    // Counts rows, not script URLs: a URL with two rows adds two here but appears at most once
    // under "Since the last pass".
    for (const CSite& site : sites)
        ++totals[site.result.outcome];
    html += QStringLiteral("<h2>Totals</h2>\n<table>\n<tr><th>Outcome</th><th>Sites</th></tr>\n");
    for (ESiteOutcome outcome : AllOutcomes()) {
        // A pass that skipped nothing keeps the totals it always had.
        if (outcome == ESiteOutcome::skipped && totals[outcome] == 0)
            continue;
        const QString word = Escaped(SiteOutcomeWord(outcome));
        // Indexing the map adds a missing outcome as 0, so an outcome no site had still gets its
        // row.
        html += QStringLiteral("<tr><td class=\"%1\">%1</td><td class=\"n\">%2</td></tr>\n")
                    .arg(word, QString::number(totals[outcome]));
    }
    html += QStringLiteral("</table>\n");

    // Without a pass to compare with, the whole section is left out; "No change" appears only
    // after a real comparison.
    if (pass.lastPass)
        AddSinceLastPass(html, *pass.lastPass, sites);

    html += QStringLiteral("<h2>Sites</h2>\n<table>\n<tr><th>#</th><th>Script URL</th><th>Method</th><th>Outcome</th>"
                           "<th>Detail</th><th>HTTP status</th><th>Time</th><th>Page</th></tr>\n");
    for (const CSite& site : sites) {
        const CSiteResult& r = site.result;
        const QString word = Escaped(SiteOutcomeWord(r.outcome));
        html += QStringLiteral("<tr><td class=\"n\">%1</td><td class=\"url\">%2</td><td>%3</td>")
                    .arg(QString::number(r.position), Escaped(r.scriptUrl), Escaped(r.method));
        // A status of 0 means there is none to show and leaves the cell blank, as it does in
        // report.csv.
        html += QStringLiteral("<td class=\"%1\">%1</td><td>%2</td><td class=\"n\">%3</td><td class=\"n\">%4</td>")
                    .arg(word, Escaped(r.detail), r.httpStatus != 0 ? QString::number(r.httpStatus) : QString(),
                        DurationText(r.durationMs));
        if (site.pageKept)
            html += QStringLiteral("<td><a href=\"%1\">page</a></td>").arg(Escaped(PageLink(r.position)));
        else
            html += QStringLiteral("<td></td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html;
}
