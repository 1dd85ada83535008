#include "platform/ExclusiveFile.h"

#include "platform/FileException.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Throw(int error, const QString& path)
{
    throw CFileException(CFileException::CauseFromErrno(error), error, path);
}

constexpr int kMaxReopens = 1000;

std::function<void(const QString&)>& BeforeLockHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// Whether `fd` is the file that `native` names now. A save renames its new file over the old
// one, so a file opened before someone else's save and locked after it is no longer the file.
bool IsFileAtPath(int fd, const QByteArray& native)
{
    struct stat held { };
    struct stat atPath { };
    return ::fstat(fd, &held) == 0 && ::stat(native.constData(), &atPath) == 0 && held.st_dev == atPath.st_dev
        && held.st_ino == atPath.st_ino;
}

bool WriteFully(int fd, const char* data, qsizetype size, int& error)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

CExclusiveFile::~CExclusiveFile()
{
    Close();
}

void CExclusiveFile::SetBeforeLockHook(std::function<void(const QString& path)> hook)
{
    BeforeLockHook() = std::move(hook);
}

int CExclusiveFile::TryOpen(const QString& path, Mode mode) noexcept
{
    Close();
    const QByteArray native = QFile::encodeName(path);
    const int flags = (mode == WriteCreate ? O_WRONLY : O_RDWR) | (mode == ReadExisting ? 0 : O_CREAT) | O_CLOEXEC;
    // Each new round follows a save that finished in between, so this ends as soon as the saves
    // stop; the bound only keeps a file system whose file numbers are not stable from spinning.
    for (int round = 0;; ++round) {
        int fd = ::open(native.constData(), flags, 0666);
        bool writable = true;
        if (fd < 0 && mode != WriteCreate && (errno == EACCES || errno == EROFS)) {
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC); // a read-only file can still be read
            writable = false;
        }
        if (fd < 0)
            return errno;
        if (const auto& hook = BeforeLockHook())
            hook(path);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        // Replaced (or removed) between the open and the lock: the lock holds nothing.
        if (round < kMaxReopens && !IsFileAtPath(fd, native)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_bWritable = writable;
        m_strPath = path;
        return 0;
    }
}

void CExclusiveFile::Open(const QString& path, Mode mode)
{
    if (const int error = TryOpen(path, mode))
        Throw(error, path);
}

QByteArray CExclusiveFile::ReadAll()
{
    QByteArray result;
    if (::lseek(m_fd, 0, SEEK_SET) < 0)
        Throw(errno, m_strPath);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException(CFileException::genericException, errno, m_strPath);
        }
        if (got == 0)
            break;
        result.append(buffer, got);
    }
    return result;
}

void CExclusiveFile::Truncate()
{
    if (::ftruncate(m_fd, 0) != 0)
        Throw(errno, m_strPath);
}

int CExclusiveFile::TryAppend(const QByteArray& bytes) noexcept
{
    if (m_fd < 0)
        return EBADF;
    if (::lseek(m_fd, 0, SEEK_END) < 0)
        return errno;
    int error = 0;
    return WriteFully(m_fd, bytes.constData(), bytes.size(), error) ? 0 : error;
}

void CExclusiveFile::Append(const QByteArray& bytes)
{
    if (const int error = TryAppend(bytes))
        Throw(error, m_strPath);
}

void CExclusiveFile::Close() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd); // also releases the lock
        m_fd = -1;
    }
}

void CExclusiveFile::ReplaceContents(const QString& path, const QByteArray& bytes)
{
    // Holding the target tells us whether someone else has it, and keeps others out meanwhile.
    CExclusiveFile target;
    target.Open(path, WriteCreate);
    target.Replace(bytes);
}

void CExclusiveFile::Replace(const QByteArray& bytes)
{
    if (m_fd < 0)
        Throw(EBADF, m_strPath);
    // Writing beside a file one may not write would replace it all the same: refuse as open would.
    if (!m_bWritable)
        Throw(EACCES, m_strPath);
    QByteArray temp = QFile::encodeName(m_strPath) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        Throw(errno, m_strPath);
    int error = 0;
    bool ok = WriteFully(fd, bytes.constData(), bytes.size(), error);
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    struct stat info { };
    if (ok && ::fstat(m_fd, &info) == 0)
        ::fchmod(fd, info.st_mode & 07777);
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), QFile::encodeName(m_strPath).constData()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData());
        Throw(error, m_strPath);
    }
}
