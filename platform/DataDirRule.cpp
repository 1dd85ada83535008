#include "platform/DataDirRule.h"

#include <QDir>

namespace {

// The folders that packages and `make install` put programs into. Root may write to them, but a
// program there is installed for every user: its files would end up among the system's programs,
// and the package manager would leave them behind when the program is removed.
bool IsSystemProgramDir(const QString& dir)
{
    static const char* const kSystemDirs[] = { "/usr/bin", "/usr/sbin", "/usr/games", "/usr/local/bin",
        "/usr/local/sbin", "/usr/local/games", "/bin", "/sbin" };
    const QString clean = QDir::cleanPath(dir);
    for (const char* system : kSystemDirs) {
        if (clean == QLatin1String(system))
            return true;
    }
    return false;
}

} // namespace

QString ChooseDataDir(const CDataDirFacts& facts)
{
    if (!facts.commandLineDir.isEmpty())
        return facts.commandLineDir;
    if (!facts.environmentDir.isEmpty())
        return facts.environmentDir;
    const bool programDirUsable = facts.programDirWritable && !IsSystemProgramDir(facts.programDir);
    if (programDirUsable || facts.userDataDir.isEmpty())
        return facts.programDir;
    return facts.userDataDir;
}
