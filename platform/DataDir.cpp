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

// Picks the folder and, when it is the user's data folder, makes sure it exists (unless only read):
// an installed copy starts there with nothing yet (also when root runs it, to whom its own folder
// is writable).
QString Choose(const CDataDirFacts& facts, CDataDir::Access access)
{
    const QString chosen = ChooseDataDir(facts);
    if (access == CDataDir::ReadWrite && !facts.userDataDir.isEmpty() && chosen == facts.userDataDir)
        QDir().mkpath(chosen);
    return chosen;
}
} // namespace

void CDataDir::Init(const QString& commandLineDir, Access access)
{
    CDataDirFacts facts = CurrentFacts();
    facts.commandLineDir = commandLineDir;
    Set(Choose(facts, access));
}

void CDataDir::Set(const QString& dir)
{
    Folder() = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

QString CDataDir::Get()
{
    if (Folder().isEmpty() && QCoreApplication::instance())
        Set(Choose(CurrentFacts(), ReadWrite));
    return Folder();
}

QString CDataDir::FilePath(const QString& name)
{
    if (QDir::isAbsolutePath(name))
        return name;
    return QDir(Get()).filePath(name);
}
