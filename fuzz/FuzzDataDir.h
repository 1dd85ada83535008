#pragma once

#include "platform/DataDir.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

// For the targets that read a file of the data folder: writes the input as `name` into a temporary
// data folder, kept in memory (/dev/shm) where there is one, since the program syncs its saves to
// disk, and makes it the data folder. Returns the file's name for the loader.
inline QString WriteDataFile(const char* name, const char* data, qint64 size)
{
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
            ? QStringLiteral("/dev/shm/quellix-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/quellix-fuzz-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    CDataDir::Set(dir.path());
    const QString fileName = QString::fromLatin1(name);
    QFile file(CDataDir::FilePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data, size) != size)
        std::abort();
    return fileName;
}
