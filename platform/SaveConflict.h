#pragma once

#include "platform/Failure.h"

// A save that found its file changed by someone else since the program read it: the file was left
// as it was and the program's own version went to a copy beside it. The description says which
// file, why, and where the copy is.
class CSaveConflict : public CFailure {
public:
    CSaveConflict(const QString& path, const QString& copyPath);

    const QString& GetFileName() const { return m_strFileName; }
    const QString& GetCopyName() const { return m_strCopyName; }

    // Where the program's version of `path` goes when the file itself may not be written.
    static QString CopyPathOf(const QString& path);

private:
    QString m_strFileName;
    QString m_strCopyName;
};
