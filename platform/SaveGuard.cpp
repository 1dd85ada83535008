/*
 * Decides a save by comparing the new bytes with the remembered ones and with what is on disk. The
 * remembered state moves on only when the file is known to hold the new bytes.
 */
#include "platform/SaveGuard.h"

#include "platform/ExclusiveFile.h"
#include "platform/FileException.h"
#include "platform/SaveConflict.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

bool CSaveGuard::Save(const QString& path, const QByteArray& bytes)
{
    // During a conflict even unchanged bytes go on to the comparison with the disk.
    if (!m_bConflicted && (m_loaded == bytes || m_baseline == bytes))
        return false;
    CExclusiveFile file;
    Contents current;
    if (const int error = file.TryOpen(path, CExclusiveFile::ReadExisting)) {
        // An absent file is a state of its own ("there was none"); a missing folder is a failure.
        if (error != ENOENT || !QFileInfo(path).absoluteDir().exists())
            throw CFileException(CFileException::CauseFromErrno(error), error, path);
    } else {
        current = file.ReadAll();
    }

    if (current == bytes) {
        m_loaded = bytes;
        m_baseline = bytes;
        m_bConflicted = false;
        return false;
    }
    if (current != m_loaded) {
        file.Close();
        const QString copy = CSaveConflict::CopyPathOf(path);
        CExclusiveFile::ReplaceContents(copy, bytes);
        m_bConflicted = true;
        throw CSaveConflict(path, copy);
    }
    // Not open here means that no file existed at load or now; WriteCreate makes one for Replace
    // to hold.
    if (!file.IsOpen())
        file.Open(path, CExclusiveFile::WriteCreate);
    file.Replace(bytes);
    m_loaded = bytes;
    m_baseline = bytes;
    m_bConflicted = false;
    return true;
}
