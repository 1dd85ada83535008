/*
 * Words a save conflict with the file's short name but the copy's full path.
 */
#include "platform/SaveConflict.h"

#include <QFileInfo>

namespace {

QString Describe(const QString& path, const QString& copyPath)
{
    // Not QString::arg: a path may itself hold "%1".
    return QFileInfo(path).fileName()
        + QStringLiteral(" was changed by another program since it was loaded; your version was saved as ") + copyPath
        + QLatin1Char('.');
}

} // namespace

CSaveConflict::CSaveConflict(const QString& path, const QString& copyPath)
    : CFailure(Describe(path, copyPath))
    , m_strFileName(path)
    , m_strCopyName(copyPath)
{
}

QString CSaveConflict::CopyPathOf(const QString& path)
{
    // The name is fixed for each path, so a later conflict replaces the earlier copy.
    return path + QStringLiteral(".unsaved");
}
