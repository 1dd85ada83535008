#include "app/CheckPadCommand.h"
#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "app/MainApp.h"
#include "app/MessageFilter.h"
#include "app/SandboxCheck.h"
#include "app/SiteHealthCommand.h"
#include "app/UpdateServersCommand.h"
#include "browser/BrowserProfile.h"
#include "console/ConsoleOutput.h"
#include "platform/DataDir.h"
#include "resources/Version.h"
#include "session/Session.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

// Whether a window system can be reached at all; without one Qt would abort.
bool HasDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    CCommandLine commandLine;
    if (!commandLine.Parse(arguments)) {
        ConsoleOutput::Print(
            stderr, QStringLiteral("quellix: ") + commandLine.ErrorText() + QStringLiteral("\nTry 'quellix --help'."));
        return 2;
    }
    if (commandLine.IsSet(CCommandLine::Help)) {
        ConsoleOutput::Print(stdout, commandLine.HelpText());
        return 0;
    }
    if (commandLine.IsSet(CCommandLine::Version)) {
        ConsoleOutput::Print(stdout, CCommandLine::VersionText());
        return 0;
    }

    // No window, no display needed.
    if (commandLine.IsSet(CCommandLine::SiteHealth)) {
        QCoreApplication app(argc, argv);
        CDataDir::Init(commandLine.Value(CCommandLine::DataDir), CDataDir::ReadOnly);
        return RunSiteHealthCommand(commandLine.IsSet(CCommandLine::Json));
    }
    if (commandLine.IsSet(CCommandLine::CheckPad)) {
        QCoreApplication app(argc, argv);
        CDataDir::Init(commandLine.Value(CCommandLine::DataDir), CDataDir::ReadOnly);
        // The URL after --check-pad, else --pad-url, else QUELLIX_PAD_URL, else the setting.
        QString url = commandLine.CheckPadUrl();
        if (url.isEmpty())
            url = commandLine.PassValue(CCommandLine::PadUrl).value_or(QString());
        return RunCheckPadCommand({ url, commandLine.PassValue(CCommandLine::Category).value_or(QString()),
            commandLine.IsSet(CCommandLine::Json), commandLine.IsSet(CCommandLine::Strict),
            commandLine.IsSet(CCommandLine::Offline) });
    }
    if (commandLine.IsSet(CCommandLine::UpdateServers)) {
        QCoreApplication app(argc, argv);
        CDataDir::Init(commandLine.Value(CCommandLine::DataDir));
        return RunUpdateServersCommand(
            commandLine.Value(CCommandLine::UpdateServers), commandLine.IsSet(CCommandLine::Json));
    }

    const bool headless = commandLine.IsSet(CCommandLine::Headless);
    if (headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (!HasDisplay()) {
        ConsoleOutput::Print(stderr,
            QStringLiteral("quellix: no display found (DISPLAY is not set); start it on a desktop or use --headless"));
        return 2;
    }

    if (!SandboxCheck::Prepare(commandLine.IsSet(CCommandLine::NoSandbox)))
        return 2;
    MessageFilter::Install();
    CBrowserProfile::PrepareEnvironment();
    // The browser shares its OpenGL contexts with the widgets; Qt wants to know before it starts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Headless mode shows no window and makes no widget: it runs on a QGuiApplication, where
    // constructing one would abort.
    const std::unique_ptr<QGuiApplication> app
        = headless ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quellix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELLIX_VERSION));
    CDataDir::Init(commandLine.Value(CCommandLine::DataDir));

    // The session is made before its face: the window or the console connects to it.
    CSession session;
    session.SetResend(commandLine.IsSet(CCommandLine::Resend));
    if (headless) {
        // A pass in a pipeline: what it sends may come from options and the environment, and it
        // leaves the settings and databases as they are (an empty data folder stays without them).
        session.SetPassValues({ commandLine.PassValue(CCommandLine::PadUrl), commandLine.PassValue(CCommandLine::Email),
            commandLine.PassValue(CCommandLine::Category) });
        session.SetFilesReadOnly();
        CHeadlessRun run(session);
        run.SetSiteTimeout(commandLine.SiteTimeoutSeconds().value_or(CHeadlessRun::kDefaultSiteTimeout));
        run.SetParallelSites(commandLine.ParallelSites());
        run.SetRetryFailed(commandLine.IsSet(CCommandLine::RetryFailed));
        run.SetPadCheck(!commandLine.IsSet(CCommandLine::NoPadCheck));
        run.SetMinAccepted(commandLine.MinAcceptedSites());
        run.SetJUnitFile(commandLine.Value(CCommandLine::JUnit));
        run.SetQuiet(commandLine.IsSet(CCommandLine::Quiet));
        run.SetJson(commandLine.IsSet(CCommandLine::Json));
        run.SetPadCheckRules(commandLine.IsSet(CCommandLine::Strict), commandLine.IsSet(CCommandLine::Offline));
        return run.Exec();
    }
    session.SetSiteTimeoutOverride(commandLine.SiteTimeoutSeconds());
    session.SetParallelOverride(commandLine.ParallelSites());
    CMainApp theApp(session);
    theApp.InitInstance();
    return 0;
}
