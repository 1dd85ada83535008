/*
 * Turns an errno value and a path into a failure with a cause and a readable text. Callers pass
 * the code through CauseFromErrno first, then construct the exception; the three-argument
 * constructor gets its text from Describe and hands everything to the four-argument one, which
 * fills the base and the fields.
 */
#include "platform/FileException.h"

#include <cerrno>

// Describe can run here, before any member exists, because it is static and uses only its
// arguments.
CFileException::CFileException(Cause cause, int osError, const QString& path)
    : CFileException(cause, osError, path, Describe(cause, path))
{
}

CFileException::CFileException(Cause cause, int osError, const QString& path, const QString& description)
    : CFailure(description)
    , m_cause(cause)
    , m_lOsError(osError)
    , m_strFileName(path)
{
}

QString CFileException::Describe(Cause cause, const QString& path)
{
    // A value outside the enumeration matches no case and keeps this text. It has no %1, so the
    // path does not appear in it.
    const char* text = "No error occurred.";
    switch (cause) {
    case none:
        text = "No error occurred.";
        break;
    case genericException:
        text = "An unknown error occurred while accessing %1.";
        break;
    case fileNotFound:
        text = "%1 was not found.";
        break;
    case badPath:
        text = "%1 contains an invalid path.";
        break;
    case tooManyOpenFiles:
        text = "%1 could not be opened because there are too many open files.";
        break;
    case accessDenied:
        text = "Access to %1 was denied.";
        break;
    case invalidFile:
        text = "An invalid file handle was associated with %1.";
        break;
    case removeCurrentDir:
        text = "%1 could not be removed because it is the current directory.";
        break;
    case directoryFull:
        text = "%1 could not be created because the directory is full.";
        break;
    case badSeek:
        text = "Seek failed on %1";
        break;
    case hardIO:
        text = "A hardware I/O error was reported while accessing %1.";
        break;
    case sharingViolation:
        text = "A sharing violation occurred while accessing %1.";
        break;
    case lockViolation:
        text = "A locking violation occurred while accessing %1.";
        break;
    case diskFull:
        text = "Disk full while accessing %1.";
        break;
    case endOfFile:
        text = "An attempt was made to access %1 past its end.";
        break;
    }
    // Not QString::arg: a path may itself hold "%1".
    return QString::fromLatin1(text).replace(QLatin1String("%1"), path);
}

// Several codes share a cause, so the mapping cannot be reversed; the exact code stays available
// through GetOsError. Nothing here yields directoryFull or endOfFile.
CFileException::Cause CFileException::CauseFromErrno(int error)
{
    switch (error) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EBUSY:
        return removeCurrentDir;
    // A non-blocking flock fails with this code when the lock is held elsewhere, so a refused
    // CExclusiveFile::TryOpen becomes a sharing violation. On Linux EAGAIN has the same value, and
    // a separate case for it would not compile.
    case EWOULDBLOCK:
        return sharingViolation;
    case EDEADLK:
    case ENOLCK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    case EIO:
        return hardIO;
    case ESPIPE:
        return badSeek;
    default:
        return genericException;
    }
}
