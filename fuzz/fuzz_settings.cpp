// settings.ini as the program loads it at start-up (and saves it when the settings go).
#include "platform/DataDir.h"
#include "settings/AppSettings.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    CDataDir::Set(dir.path());
    const QString name = QString::fromLatin1(kSettingsFileName);
    QFile::remove(CDataDir::FilePath(name + QStringLiteral(".unsaved")));
    QFile file(CDataDir::FilePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    CAppSettings settings(name);
    settings.LockedValues();
    settings.TakeConflict();
    return 0;
}
