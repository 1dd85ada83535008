/*
 * Merges a fetched list of servers into the servers database by one of two routes: through dialogs
 * into the caller's list in memory, or from the command line straight into the file. On both, the
 * merge is the last step before the counts are reported, so a failed fetch changes nothing.
 */
#include "app/UpdateServersCommand.h"

#include "console/ConsoleOutput.h"
#include "console/JsonEvents.h"
#include "dialogs/UpdateServersDlg.h"
#include "dialogs/UpdateSourceDlg.h"
#include "platform/Failure.h"
#include "storage/DatabaseFiles.h"
#include "storage/ServerListFetch.h"
#include "storage/ServersUpdate.h"
#include "submission/StandardMethods.h"
#include "widgets/MessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <new>

namespace {

const QString kNothingChanged = QStringLiteral("The servers database was not changed.");

} // namespace

bool UpdateServersDatabase(
    QWidget* owner, const CRequestMethodSet& methods, CServerList& servers, const QString& source)
{
    QString chosen = source;
    if (chosen.isEmpty()) {
        CUpdateSourceDlg ask(owner);
        if (ask.exec() != QDialog::Accepted)
            return false;
        chosen = ask.GetSource();
    }

    CUpdateServersDlg dialog(chosen, methods, owner);
    if (dialog.exec() != QDialog::Accepted) {
        // A dialog that ends unaccepted without an error text was cancelled, and that needs no
        // box.
        if (!dialog.GetErrorText().isEmpty())
            CMessageBox::Error(owner, dialog.GetErrorText() + QLatin1Char('\n') + kNothingChanged);
        return false;
    }
    // Only the list in memory changes here; returning true tells the caller that it has something
    // to save.
    const CServersUpdateCounts counts = CServersUpdate::Merge(servers, dialog.GetUpdate());
    CMessageBox::Information(owner, CServersUpdate::Describe(counts));
    return true;
}

int RunUpdateServersCommand(const QString& source, bool json)
{
    // Shared by the failed fetch and both handlers below. The reason goes to stderr in either
    // mode, so with json standard output carries just the object.
    const auto fail = [json](const QString& reason) {
        ConsoleOutput::Print(stderr, reason + QLatin1Char('\n') + kNothingChanged);
        if (json)
            CJsonEvents::Print(CJsonLine("servers-update").Add("updated", false).Add("error", reason));
        return 1;
    };
    Q_ASSERT(QCoreApplication::instance());
    CServerListFetch fetch;
    // The fetch tells its end by a signal, so a local event loop runs until Finished quits it;
    // state and data are read only after that.
    QEventLoop loop;
    QObject::connect(&fetch, &CServerListFetch::Finished, &loop, &QEventLoop::quit);
    fetch.Start(source);
    loop.exec();
    if (fetch.GetState() != CServerListFetch::Succeeded)
        return fail(fetch.GetErrorText());

    const CStandardMethods standard;
    const CRequestMethodSet& methods = standard.Set();
    try {
        // Check() must return before MergeIntoFile() starts, so a list it throws on never reaches
        // the file.
        const auto update = CServersUpdate::Check(fetch.GetData(), methods, fetch.GetSource());
        const CServersUpdateCounts counts
            = CServersUpdate::MergeIntoFile(QString::fromLatin1(kServersFileName), methods, update);
        if (!json) {
            ConsoleOutput::Print(stdout, CServersUpdate::Describe(counts));
            return 0;
        }
        CJsonEvents::Print(CJsonLine("servers-update")
                               .Add("updated", true)
                               .Add("source", fetch.GetSource())
                               .Add("added", counts.added)
                               .Add("replaced", counts.replaced)
                               .Add("kept", counts.kept)
                               .Add("text", CServersUpdate::Describe(counts)));
        return 0;
    } catch (const CFailure& failure) {
        return fail(failure.GetMessage());
    } catch (const std::bad_alloc&) {
        // Uncaught, this would end the program abnormally instead of with status 1.
        return fail(QStringLiteral("Out of memory."));
    }
}
