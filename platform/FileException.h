#pragma once

#include "platform/Failure.h"

// A failed file operation: what went wrong (the cause), the operating system's error code and the
// file's full path. The description is the user-facing text for the cause with the path filled in.
class CFileException : public CFailure {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(Cause cause, int osError, const QString& path);
    // The same, with a description of the caller's own instead of the cause's text.
    CFileException(Cause cause, int osError, const QString& path, const QString& description);

    Cause GetCause() const { return m_cause; }
    int GetOsError() const { return m_lOsError; }
    const QString& GetFileName() const { return m_strFileName; }

    static QString Describe(Cause cause, const QString& path);
    // The cause that an errno value of a failed open, read or write stands for.
    static Cause CauseFromErrno(int error);

private:
    Cause m_cause;
    int m_lOsError;
    QString m_strFileName;
};
