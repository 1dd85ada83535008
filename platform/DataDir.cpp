#include "platform/DataDir.h"

#include "platform/DataDirRule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {
QString& Folder()
{
    static QString folder;
    return folder;
}

// The facts of this machine for ChooseDataDir; `commandLineDir` is filled by the caller.
CDataDirFacts CurrentFacts()
{
    CDataDirFacts facts;
    facts.environmentDir = qEnvironmentVariable("QUELLIX_DATA_DIR");
    facts.programDir = QCoreApplication::applicationDirPath();
    // access() asks the kernel the real question (ACLs, read-only mounts), not the mode bits.
    facts.programDirWritable = ::access(QFile::encodeName(facts.programDir).constData(), W_OK) == 0;
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!generic.isEmpty())
        facts.userDataDir = QDir(generic).filePath(QStringLiteral("quellix"));
    return facts;
}

// Picks the folder and, when it is the user's data folder, makes sure it exists: an installed
// copy starts there with nothing yet (also when root runs it, to whom its own folder is writable).
QString Choose(const CDataDirFacts& facts)
{
    const QString chosen = ChooseDataDir(facts);
    if (!facts.userDataDir.isEmpty() && chosen == facts.userDataDir)
        QDir().mkpath(chosen);
    return chosen;
}
} // namespace

bool CDataDir::Init(const QStringList& arguments, QString* error)
{
    CDataDirFacts facts = CurrentFacts();
    QString& chosen = facts.commandLineDir;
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
    Set(Choose(facts));
    return true;
}

void CDataDir::Set(const QString& dir)
{
    Folder() = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

QString CDataDir::Get()
{
    if (Folder().isEmpty() && QCoreApplication::instance())
        Set(Choose(CurrentFacts()));
    return Folder();
}

QString CDataDir::FilePath(const QString& name)
{
    if (QDir::isAbsolutePath(name))
        return name;
    return QDir(Get()).filePath(name);
}
