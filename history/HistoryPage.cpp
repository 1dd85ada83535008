/*
 * Builds the whole page as one string, appended from top to bottom: head and styles, a summary
 * line, an SVG chart of the passes, then a table of the sites. Html sets that order, and the Add
 * helpers append to the string it hands them, so the call order is the page order. The words in
 * kColours serve as CSS class names and as the legend, and AddCell puts an outcome's word in the
 * class of its cell, which is how the cell gets its colour.
 */
#include "history/HistoryPage.h"

#include "history/SiteHealth.h"

#include <algorithm>
#include <utility>

namespace {

QString Escaped(const QString& text)
{
    // Every attribute below is in double quotes, which toHtmlEscaped covers.
    return text.toHtmlEscaped();
}

// The word goes into the style sheet and the class attribute as it stands, so it must be usable as
// a CSS class name, without spaces.
struct COutcomeColour {
    const char* word;
    const char* colour;
};

// The colour of each outcome's cell: green for an accepted site, shades of red for the ways a site
// failed, grey for the sites a pass left unfinished or passed over.
constexpr COutcomeColour kColours[] = {
    { "accepted", "#2a2" },
    { "rejected", "#c00" },
    { "http-error", "#e44" },
    { "no-answer", "#922" },
    { "no-page", "#e77" },
    { "timed-out", "#f99" },
    { "stopped", "#999" },
    { "skipped", "#ccc" },
};

// No '<', '>' or '&' in it, so that the page stays well-formed XML.
const char* const kStyle = "body{font-family:sans-serif;margin:1.5em;color:#222}"
                           "table{border-collapse:collapse;margin-bottom:1.5em}"
                           "th,td{border:1px solid #ccc;padding:.25em .5em;text-align:left;vertical-align:top}"
                           "th{background:#f2f2f2}"
                           "td.url{word-break:break-all}"
                           "td.cells{white-space:nowrap}"
                           ".cells span,.legend span{display:inline-block;width:.8em;height:.8em;margin-right:1px;"
                           "vertical-align:middle;background:#ddd}"
                           ".legend span{margin:0 .3em 0 .8em}"
                           "tr.aside td{color:#999;background:#f7f7f7}"
                           "tr.aside .cells span{opacity:.4}"
                           "svg.chart{max-width:100%;height:auto}"
                           "svg.chart text{font-size:11px;fill:#444}"
                           "svg.chart line{stroke:#888}"
                           "svg.chart polyline{fill:none;stroke:#2a2;stroke-width:1.5}"
                           "svg.chart circle{fill:#2a2}";

// The chart's size and the room around its plot for the labels.
constexpr int kWidth = 720;
constexpr int kHeight = 240;
constexpr int kLeft = 44;
constexpr int kRight = 16;
constexpr int kTop = 12;
constexpr int kBottom = 28;
// The y of the chart's base line, 240 - 28 = 212. SVG's y grows downwards, so a higher count means
// a smaller y.
constexpr int kFoot = kHeight - kBottom;

// An invalid time gives an empty string, so the text around it still appears.
QString Minute(const QDateTime& when)
{
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString Count(std::size_t count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

// QString::number ignores the user's locale, so the decimal sign is a point. A decimal comma would
// break the polyline, where a comma separates x from y.
QString Coordinate(double value)
{
    return QString::number(value, 'f', 1);
}

// The y is the text's base line, and the anchor says which part of the text sits at x. All four
// values go into one arg call, so a "%1" inside the text is not replaced in turn.
void AddLabel(QString& html, double x, double y, const char* anchor, const QString& text)
{
    html += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"%3\">%4</text>\n")
                .arg(Coordinate(x), Coordinate(y), QLatin1String(anchor), Escaped(text));
}

// Accepted sites per pass: x is the start of the pass, so that the gaps between passes show; when
// the times cannot tell the passes apart they are spread evenly.
void AddChart(QString& html, const std::vector<CHistoryPage::Pass>& passes)
{
    html += QStringLiteral("<h2>Accepted sites per pass</h2>\n");
    if (passes.empty()) {
        html += QStringLiteral("<p>No pass yet.</p>\n");
        return;
    }
    // Starts at 1 because the heights are divided by it: when no site accepted in any pass, the
    // points lie on the base line and the scale's top reads 1.
    int most = 1;
    for (const CHistoryPage::Pass& pass : passes)
        most = std::max(most, pass.accepted);
    qint64 first = 0;
    qint64 last = 0;
    // One pass without a valid start is enough to give up the time scale for all of them.
    const bool timed = std::all_of(
        passes.begin(), passes.end(), [](const CHistoryPage::Pass& pass) { return pass.started.isValid(); });
    if (timed) {
        const auto [oldest, newest] = std::minmax_element(passes.begin(), passes.end(),
            [](const CHistoryPage::Pass& a, const CHistoryPage::Pass& b) { return a.started < b.started; });
        first = oldest->started.toMSecsSinceEpoch();
        last = newest->started.toMSecsSinceEpoch();
    }
    // Also false for a single pass, or when all started in the same millisecond, which keeps the
    // division by last - first from being one by zero.
    const bool byTime = timed && last > first;

    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kFoot - kTop;
    std::vector<std::pair<QString, QString>> points;
    points.reserve(passes.size());
    for (std::size_t i = 0; i < passes.size(); ++i) {
        // The middle of the plot, 44 + 660 / 2 = 374, stays only for a lone pass. By time, passes
        // at 0, 1 and 4 hours land at 44, 209 and 704; spread evenly, three passes land at 44, 374
        // and 704.
        double x = kLeft + plotWidth / 2;
        if (byTime)
            x = kLeft
                + plotWidth * static_cast<double>(passes[i].started.toMSecsSinceEpoch() - first)
                    / static_cast<double>(last - first);
        else if (passes.size() > 1)
            x = kLeft + plotWidth * static_cast<double>(i) / static_cast<double>(passes.size() - 1);
        // Keeps a negative count on the base line; the upper bound is already the largest count.
        const int accepted = std::clamp(passes[i].accepted, 0, most);
        // With most at 8, a pass with 6 accepted sites gets 212 - 200 * 6 / 8 = 62. plotHeight is
        // a double, so nothing is rounded here.
        const double y = kFoot - plotHeight * accepted / most;
        // Kept as text so that the line and the circles use the very same positions; points[i]
        // belongs to passes[i].
        points.emplace_back(Coordinate(x), Coordinate(y));
    }

    html += QStringLiteral("<svg class=\"chart\" viewBox=\"0 0 %1 %2\" width=\"%1\" height=\"%2\" role=\"img\" "
                           "aria-label=\"Accepted sites per pass\">\n")
                .arg(kWidth)
                .arg(kHeight);
    html += QStringLiteral(
        "<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\"/>\n<line x1=\"%1\" y1=\"%3\" x2=\"%4\" y2=\"%3\"/>\n")
                .arg(kLeft)
                .arg(kTop)
                .arg(kFoot)
                .arg(kWidth - kRight);
    // Text is placed by its base line, so the 4 added to y brings the figure roughly level with
    // the end of the axis.
    AddLabel(html, kLeft - 4, kFoot + 4, "end", QStringLiteral("0"));
    AddLabel(html, kLeft - 4, kTop + 4, "end", QString::number(most));
    // Takes the first and last list entries as the oldest and newest, so the labels depend on the
    // caller's order; nothing is sorted here.
    const QString firstDay = CSiteHealth::Day(passes.front().started);
    const QString lastDay = CSiteHealth::Day(passes.back().started);
    if (passes.size() == 1) {
        AddLabel(html, kLeft + plotWidth / 2, kHeight - 8, "middle", firstDay);
    } else {
        AddLabel(html, kLeft, kHeight - 8, "start", firstDay);
        AddLabel(html, kWidth - kRight, kHeight - 8, "end", lastDay);
    }

    // A line needs two points; a lone pass shows as its circle only.
    if (passes.size() > 1) {
        html += QStringLiteral("<polyline points=\"");
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0)
                html += QLatin1Char(' ');
            html += points[i].first;
            html += QLatin1Char(',');
            html += points[i].second;
        }
        html += QStringLiteral("\"/>\n");
    }
    // Drawn after the line so that the circles lie on top of it. The title inside each circle is
    // what a browser shows as its tooltip.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const CHistoryPage::Pass& pass = passes[i];
        html += QStringLiteral("<circle cx=\"");
        html += points[i].first;
        html += QStringLiteral("\" cy=\"");
        html += points[i].second;
        html += QStringLiteral("\" r=\"2.5\"><title>");
        html += Escaped(Minute(pass.started));
        html += QStringLiteral(": ");
        html += QString::number(pass.accepted);
        html += QStringLiteral(" of ");
        html += QString::number(pass.sites);
        html += QStringLiteral(" accepted</title></circle>\n");
    }
    html += QStringLiteral("</svg>\n");
}

// The span is empty: its size comes from the style sheet and its word shows as the tooltip. A word
// that kColours lacks keeps the plain #ddd background.
void AddCell(QString& html, const QString& word)
{
    const QString escaped = Escaped(word);
    html += QStringLiteral("<span class=\"");
    html += escaped;
    html += QStringLiteral("\" title=\"");
    html += escaped;
    html += QStringLiteral("\"></span>");
}

void AddSites(QString& html, const std::vector<CHistoryPage::Site>& sites)
{
    html += QStringLiteral("<h2>Sites</h2>\n<p class=\"legend\">Colours:");
    for (const COutcomeColour& colour : kColours) {
        AddCell(html, QLatin1String(colour.word));
        html += QLatin1String(colour.word);
    }
    html += QStringLiteral("</p>\n<table>\n<tr><th>Script URL</th><th>Last %1 outcomes</th><th>Health</th></tr>\n")
                .arg(CHistoryPage::kOutcomes);
    for (const CHistoryPage::Site& site : sites) {
        html += site.setAside ? QStringLiteral("<tr class=\"aside\">") : QStringLiteral("<tr>");
        html += QStringLiteral("<td class=\"url\">");
        html += Escaped(site.scriptUrl);
        html += QStringLiteral("</td><td class=\"cells\">");
        // Keeps the newest outcomes, which are at the end: 25 of them start at index 5, while 3
        // would give -17 and start at 0.
        for (qsizetype i = std::max<qsizetype>(0, site.outcomes.size() - CHistoryPage::kOutcomes);
             i < site.outcomes.size(); ++i)
            AddCell(html, site.outcomes[i]);
        html += QStringLiteral("</td><td>");
        html += Escaped(site.health);
        // Said in words too, so that the state does not rest on the grey row alone.
        if (site.setAside)
            html += QStringLiteral(" (set aside)");
        html += QStringLiteral("</td></tr>\n");
    }
    html += QStringLiteral("</table>\n");
}

} // namespace

QString CHistoryPage::Html(const std::vector<Pass>& passes, const std::vector<Site>& sites, const QDateTime& written)
{
    QString html;
    // Only an estimate to save repeated growth of the string; a longer page still fits. Ten passes
    // and 50 sites reserve 4096 + 1200 + 58000 = 63296 characters.
    html.reserve(4096 + static_cast<qsizetype>(passes.size()) * 120
        + static_cast<qsizetype>(sites.size()) * (160 + kOutcomes * 50));
    // The policy has to allow inline styles, or the browser would ignore the style element that
    // follows.
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                           "<meta http-equiv=\"Content-Security-Policy\" "
                           "content=\"default-src 'none'; style-src 'unsafe-inline'\"/>\n"
                           "<title>Quellix site history</title>\n<style>");
    html += QLatin1String(kStyle);
    // These rules must come after kStyle: "span.word" and ".cells span" weigh the same in CSS, so
    // the later one wins, and in the other order every cell would be #ddd.
    for (const COutcomeColour& colour : kColours)
        html += QStringLiteral("span.%1{background:%2}").arg(QLatin1String(colour.word), QLatin1String(colour.colour));
    html += QStringLiteral("</style>\n</head>\n<body>\n<h1>Quellix site history</h1>\n");
    html += QStringLiteral("<p>Written %1 \u00b7 %2 \u00b7 %3</p>\n")
                .arg(Escaped(Minute(written)), Count(passes.size(), "pass", "passes"),
                    Count(sites.size(), "site", "sites"));
    AddChart(html, passes);
    AddSites(html, sites);
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}
