// settings.ini as the program loads it at start-up and saves it (on Settings OK and at close).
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
    settings.Save();
    settings.TakeConflict();
    return 0;
}
