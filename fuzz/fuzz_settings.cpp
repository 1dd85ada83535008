// settings.ini as the program loads it at start-up (and saves it when the settings go).
#include "FuzzDataDir.h"
#include "settings/AppSettings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString name
        = WriteDataFile(kSettingsFileName, reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    QFile::remove(CDataDir::FilePath(name + QStringLiteral(".unsaved")));
    CAppSettings settings(name);
    settings.LockedValues();
    settings.TakeConflict();
    return 0;
}
