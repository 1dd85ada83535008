#include "app/MessageFilter.h"

#include "console/ConsoleOutput.h"

#include <QByteArray>
#include <QLatin1StringView>

#include <cstring>

namespace {

// The engine's report of how it set itself up, one message of several lines.
const char kEngineSetUpCategory[] = "qt.webenginecontext";

// Notices that come in the default category, recognised by how they begin.
const char* const kNoticeBeginnings[] = {
    "Sandboxing disabled by user.",
    "No suitable graphics backend found",
    "GL Type:",
    "QStandardPaths: XDG_RUNTIME_DIR not set",
};

QtMessageHandler g_previous = nullptr;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (MessageFilter::IsNotice(context.category, message))
        return;
    // A status line on the terminal is cleared first and drawn again after, as for every line.
    if (type != QtFatalMsg && ConsoleOutput::HasStatusLine()) {
        ConsoleOutput::Print(stderr, qFormatLogMessage(type, context, message));
        return;
    }
    g_previous(type, context, message);
}

} // namespace

namespace MessageFilter {

void Install()
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        return;
    g_previous = qInstallMessageHandler(Handle);
    // Chromium's own log writes its errors to stderr past Qt (a site whose certificate fails adds
    // its lines to the row that says so): its fatal errors only, unless the user chose a level.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--log-level") && !flags.contains("--enable-logging"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --log-level=3").trimmed());
}

bool IsNotice(const char* category, const QString& message)
{
    if (category && std::strcmp(category, kEngineSetUpCategory) == 0)
        return true;
    if (category && std::strcmp(category, "default") != 0)
        return false;
    const QString text = message.trimmed();
    for (const char* beginning : kNoticeBeginnings) {
        if (text.startsWith(QLatin1StringView(beginning)))
            return true;
    }
    return false;
}

} // namespace MessageFilter
