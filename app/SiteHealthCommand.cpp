/*
 * Loads the site list, reads the history of passes once for all its URLs, then reports on each
 * site in list order. A list or history that cannot be read ends the run before the loop that
 * makes the report. Text rows are gathered and printed together at the end, while JSON objects go
 * out one by one inside the loop.
 */
#include "app/SiteHealthCommand.h"

#include "console/ConsoleOutput.h"
#include "console/JsonEvents.h"
#include "data/ServerList.h"
#include "history/History.h"
#include "platform/ControlEscape.h"
#include "platform/DataDir.h"
#include "platform/Failure.h"
#include "storage/DatabaseFiles.h"
#include "submission/StandardMethods.h"

#include <QStringList>

int RunSiteHealthCommand(bool json)
{
    const CStandardMethods standard;
    CDatabaseFiles files;
    CServerList servers;
    try {
        files.LoadServers(QString::fromLatin1(kServersFileName), standard.Set(), servers);
    } catch (const CFailure& failure) {
        ConsoleOutput::Print(stderr, QStringLiteral("quellix: ") + failure.GetMessage());
        return 1;
    }
    QStringList urls;
    for (std::int32_t i = 0; i < servers.GetCount(); ++i)
        urls << servers.GetAt(i).m_strScriptUrl;

    // Only a history that is there: none is made, and a damaged one is left where it is.
    CHistory history(CDataDir::Get());
    // A false Open() with an empty Error() means there is no history yet, which is no failure: the
    // run goes on without one.
    if (!history.Open(CHistory::EOpen::Existing) && !history.Error().isEmpty()) {
        ConsoleOutput::Print(
            stderr, QStringLiteral("quellix: the history of passes cannot be read: ") + history.Error());
        return 1;
    }
    const QHash<QString, CSiteHealth> health = history.Health(urls);
    const QSet<QString> setAside = history.SetAsideSites();
    QString text;
    for (const QString& url : std::as_const(urls)) {
        // A URL missing from the hash gives a default CSiteHealth, so the site still gets its row.
        const CSiteHealth site = health.value(url);
        if (json) {
            // The details of the last sending count only when sent is set, those of the last
            // acceptance only when accepted is; a site never sent reports lastHttpStatus 0.
            CJsonEvents::Print(CJsonLine("site-health")
                                   .Add("scriptUrl", url)
                                   .Add("health", site.HealthText())
                                   .Add("lastResult", site.LastResultText())
                                   .Add("setAside", setAside.contains(url))
                                   .AddOrNull("lastOutcome", site.sent ? site.last.outcome : QString())
                                   .Add("lastHttpStatus", site.sent ? site.last.httpStatus : 0)
                                   .AddTime("lastTime", site.sent ? site.last.started : QDateTime())
                                   .AddOrNull("acceptedVersion", site.accepted ? site.lastAccepted.version : QString())
                                   .AddTime("acceptedTime", site.accepted ? site.lastAccepted.started : QDateTime())
                                   .Add("noPagePasses", site.noPageRun));
            continue;
        }
        // Marked as the Servers dialog and history.html mark it.
        const QString mark = setAside.contains(url) ? QStringLiteral(" (set aside)") : QString();
        // A raw tab or line break in a URL would add a column or split the row.
        text += EscapeControls(url) + u'\t' + site.HealthText() + mark + u'\t' + site.LastResultText() + u'\n';
    }
    // Empty for an empty list and in JSON mode.
    if (!text.isEmpty())
        ConsoleOutput::Print(stdout, text);
    return 0;
}
