#include "app/CheckPadCommand.h"

#include "console/ConsoleOutput.h"
#include "console/JsonEvents.h"
#include "pad/PadCheck.h"
#include "settings/AppSettings.h"

#include <QDate>

#include <cstdio>
#include <mutex>

int RunCheckPadCommand(const QString& url, const QString& category, bool json)
{
    QString address = url;
    if (address.isEmpty()) {
        // Only read: the command writes no file.
        const CAppSettings settings(QString::fromLatin1(kSettingsFileName));
        std::scoped_lock guard(settings.GetLock());
        address = settings.padURL;
    }
    CPadCheck check;
    check.Start(address, category, QDate::currentDate());
    check.WaitForFinished();
    if (json) {
        for (const CPadFinding& finding : check.GetFindings())
            CJsonEvents::Print(CJsonEvents::PadFindingLine(finding));
        CJsonEvents::Print(CJsonEvents::PadVerdictLine(check.GetFindings()));
    } else {
        ConsoleOutput::Print(stdout, check.GetFindingLines() + check.GetVerdict());
    }
    return check.HasErrors() ? 1 : 0;
}
