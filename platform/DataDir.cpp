#include "platform/DataDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& Folder()
{
    static QString folder;
    return folder;
}
} // namespace

bool CDataDir::Init(const QStringList& arguments, QString* error)
{
    QString chosen = qEnvironmentVariable("QUELLIX_DATA_DIR");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--data-dir")) {
            if (i + 1 >= arguments.size()) {
                if (error)
                    *error = QStringLiteral("--data-dir needs a folder");
                return false;
            }
            chosen = arguments.at(++i);
        } else if (arg.startsWith(QLatin1String("--data-dir="))) {
            chosen = arg.mid(11);
        }
    }
    if (chosen.isEmpty())
        chosen = QCoreApplication::applicationDirPath();
    Set(chosen);
    return true;
}

void CDataDir::Set(const QString& dir)
{
    Folder() = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

QString CDataDir::Get()
{
    if (Folder().isEmpty() && QCoreApplication::instance())
        Set(QCoreApplication::applicationDirPath());
    return Folder();
}

QString CDataDir::FilePath(const QString& name)
{
    if (QDir::isAbsolutePath(name))
        return name;
    return QDir(Get()).filePath(name);
}
