#include "app/UpdateServersCommand.h"

#include "widgets/MessageBox.h"
#include "storage/ServerListFetch.h"
#include "dialogs/UpdateServersDlg.h"
#include "dialogs/UpdateSourceDlg.h"
#include "platform/DataDir.h"
#include "platform/Failure.h"
#include "storage/DatabaseFiles.h"
#include "storage/ServersUpdate.h"
#include "submission/StandardMethods.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <new>

namespace {

const QLatin1String kOption("--update-servers");

const QString kNothingChanged = QStringLiteral("The servers database was not changed.");

// The source after `--update-servers` (or in `--update-servers=SOURCE`); empty when missing.
QString SourceArgument(const QStringList& arguments, bool* present = nullptr)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == kOption) {
            if (present)
                *present = true;
            return i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        }
        if (arg.startsWith(kOption + QLatin1Char('='))) {
            if (present)
                *present = true;
            return arg.mid(kOption.size() + 1);
        }
    }
    if (present)
        *present = false;
    return {};
}

void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

bool UpdateServersDatabase(QWidget* owner, const CRequestMethodSet& methods, CServerList& servers,
                           const QString& source)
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
        if (!dialog.GetErrorText().isEmpty())
            CMessageBox::Error(owner, dialog.GetErrorText() + QLatin1Char('\n') + kNothingChanged);
        return false;
    }
    const CServersUpdateCounts counts = CServersUpdate::Merge(servers, dialog.GetUpdate());
    CMessageBox::Information(owner, CServersUpdate::Describe(counts));
    return true;
}

bool IsUpdateServersCommand(const QStringList& arguments)
{
    bool present = false;
    SourceArgument(arguments, &present);
    return present;
}

int RunUpdateServersCommand(const QStringList& arguments)
{
    Q_ASSERT(QCoreApplication::instance());
    const QString source = SourceArgument(arguments);
    QString error;
    if (source.isEmpty() || source.startsWith(QLatin1String("--"))) {
        Print(stderr, QStringLiteral("quellix: --update-servers needs a file or an http(s) address"));
        return 2;
    }
    if (!CDataDir::Init(arguments, &error)) {
        Print(stderr, QStringLiteral("quellix: ") + error);
        return 2;
    }

    CServerListFetch fetch;
    QEventLoop loop;
    QObject::connect(&fetch, &CServerListFetch::Finished, &loop, &QEventLoop::quit);
    fetch.Start(source);
    loop.exec();
    if (fetch.GetState() != CServerListFetch::Succeeded) {
        Print(stderr, fetch.GetErrorText() + QLatin1Char('\n') + kNothingChanged);
        return 1;
    }

    const CStandardMethods standard;
    const CRequestMethodSet& methods = standard.Set();
    int result = 1;
    try {
        const auto update = CServersUpdate::Check(fetch.GetData(), methods, fetch.GetSource());
        const CServersUpdateCounts counts =
            CServersUpdate::MergeIntoFile(QString::fromLatin1(kServersFileName), methods, update);
        Print(stdout, CServersUpdate::Describe(counts));
        result = 0;
    } catch (const CFailure& failure) {
        Print(stderr, failure.GetMessage() + QLatin1Char('\n') + kNothingChanged);
    } catch (const std::bad_alloc&) {
        Print(stderr, QStringLiteral("Out of memory.\n") + kNothingChanged);
    }
    return result;
}
