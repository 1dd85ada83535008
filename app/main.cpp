#include "app/HeadlessRun.h"
#include "app/MainApp.h"
#include "app/UpdateServersCommand.h"
#include "platform/DataDir.h"
#include "browser/HTMLCtrl.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

const char kUsage[] =
    "Usage: quellix [--headless] [--data-dir DIR]\n"
    "       quellix --update-servers SOURCE [--data-dir DIR]\n"
    "\n"
    "Sends your PAD file's URL to every site of the servers database in turn.\n"
    "\n"
    "  --headless          run one pass without a window: status rows and messages go to\n"
    "                      standard output, \"Next submission?\" is answered from standard\n"
    "                      input (y or yes). Exit status 0 when the pass finished, 1 when it\n"
    "                      was refused, 130 when interrupted by Ctrl-C\n"
    "  --data-dir DIR      keep settings.ini, categories.dat and servers.dat in DIR\n"
    "                      (also QUELLIX_DATA_DIR)\n"
    "  --update-servers SOURCE\n"
    "                      merge the server list at SOURCE (a file or an http(s) address)\n"
    "                      into the servers database\n"
    "  --help              show this help\n"
    "  --version           show the version\n";

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    QString error;
};

Options ParseOptions(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--headless")) {
            options.headless = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--version")) {
            options.version = true;
        } else if (arg == QLatin1String("--data-dir")) {
            if (++i >= arguments.size())
                options.error = QStringLiteral("--data-dir needs a folder");
        } else if (arg.startsWith(QLatin1String("--data-dir="))) {
        } else {
            options.error = QStringLiteral("unknown argument: %1").arg(arg);
        }
        if (!options.error.isEmpty())
            break;
    }
    return options;
}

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

    // quellix --update-servers SOURCE [--data-dir DIR]: no window, no display needed.
    if (IsUpdateServersCommand(arguments)) {
        QCoreApplication app(argc, argv);
        return RunUpdateServersCommand(app.arguments());
    }

    const Options options = ParseOptions(arguments);
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "quellix: %s\n%s", qPrintable(options.error), kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::puts("Norvane Quellix 1.0");
        return 0;
    }
    if (options.headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (!HasDisplay()) {
        std::fputs("quellix: no display found (DISPLAY is not set); start it on a desktop or use --headless\n", stderr);
        return 2;
    }

    CHTMLCtrl::PrepareEnvironment();
    // The browser shares its OpenGL contexts with the widgets; Qt wants to know before it starts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quellix"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QString error;
    if (!CDataDir::Init(app.arguments(), &error)) {
        std::fprintf(stderr, "quellix: %s\n", qPrintable(error));
        return 2;
    }

    if (options.headless) {
        CHeadlessRun run;
        return run.Exec();
    }
    CMainApp theApp;
    theApp.InitInstance();
    return 0;
}
