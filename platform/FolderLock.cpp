/*
 * Keeps a folder's lock for as long as m_fd stays open. TryLock either stores the locked
 * descriptor or closes it again; Unlock leaves the file in place, so its existence alone does not
 * mean that the folder is locked.
 */
#include "platform/FolderLock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CFolderLock::~CFolderLock()
{
    Unlock();
}

bool CFolderLock::TryLock(const QString& folder, pid_t* holder)
{
    *holder = -1;
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kFileName)));
    // No O_TRUNC: opening must not erase the process id of a current holder.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        char text[32] = {};
        const ssize_t got = error == EWOULDBLOCK ? ::pread(fd, text, sizeof text - 1, 0) : -1;
        bool ok = false;
        // "4711\n" gives 4711; an empty file, as between the holder's truncation and its write,
        // gives 0.
        const long pid = got > 0 ? QByteArray(text, static_cast<int>(got)).trimmed().toLong(&ok) : 0;
        *holder = error == EWOULDBLOCK ? static_cast<pid_t>(ok && pid > 0 ? pid : 0) : -1;
        ::close(fd);
        return false;
    }
    const QByteArray own = QByteArray::number(static_cast<qlonglong>(::getpid())) + '\n';
    // Without truncation, "99\n" written over "12345\n" would leave "99\n45\n", which does not
    // parse.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, own.constData(), static_cast<size_t>(own.size()), 0);
    }
    m_fd = fd;
    return true;
}

void CFolderLock::Unlock() noexcept
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
