/*
 * Settles, from the effective user id and the environment, whether the browser may start.
 */
#include "app/SandboxCheck.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace SandboxCheck {

bool TurnedOffByEnvironment()
{
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return true;
    const QList<QByteArray> flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").simplified().split(' ');
    return flags.contains("--no-sandbox");
}

bool Prepare(bool noSandbox)
{
    // This has to come before the test below, which finds the variable set and so lets root go on.
    if (noSandbox)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (::geteuid() != 0 || TurnedOffByEnvironment())
        return true;
    std::fputs("Quellix: running as root, where the browser's sandbox cannot work. Run Quellix as an ordinary "
               "user, or add --no-sandbox.\n",
        stderr);
    return false;
}

} // namespace SandboxCheck
