/*
 * Runs the PAD check on its own and turns its result into output and an exit status. Options come
 * first and the settings fill in or add to them; then one check runs to its end, and its findings
 * are printed as JSON Lines or as text.
 */
#include "app/CheckPadCommand.h"

#include "console/ConsoleOutput.h"
#include "console/JsonEvents.h"
#include "pad/PadCheck.h"
#include "settings/AppSettings.h"

#include <QDate>

#include <cstdio>
#include <mutex>

int RunCheckPadCommand(const CheckPadOptions& options)
{
    QString address = options.url;
    bool strict = options.strict;
    bool offline = options.offline;
    {
        // Only read: the command writes no file.
        const CAppSettings settings(QString::fromLatin1(kSettingsFileName));
        // The guard goes before the settings it locks, and both are gone before the check starts.
        std::scoped_lock guard(settings.GetLock());
        if (address.isEmpty())
            address = settings.padURL;
        // The command line can only switch these rules on, not off.
        strict = strict || settings.strictPadCheck;
        offline = offline || settings.offlinePadCheck;
    }
    CPadCheck check;
    check.SetRules(strict, offline);
    check.Start(address, options.category, QDate::currentDate());
    check.WaitForFinished();
    if (options.json) {
        for (const CPadFinding& finding : check.GetFindings())
            CJsonEvents::Print(CJsonEvents::PadFindingLine(finding));
        CJsonEvents::Print(CJsonEvents::PadVerdictLine(check.GetFindings()));
    } else {
        ConsoleOutput::Print(stdout, check.GetFindingLines() + check.GetVerdict());
    }
    return check.HasErrors() ? 1 : 0;
}
