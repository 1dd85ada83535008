#pragma once

#include <QString>

#include <sys/types.h>

// One process at a time for a folder: an advisory lock (flock) on a hidden file in it, which the
// kernel lets go with the process however it ends, kill -9 included. The holder writes its
// process id into the file, so that a refused one can say who holds it.
class CFolderLock {
public:
    static constexpr char kFileName[] = ".quellix-pass.lock";

    CFolderLock() = default;
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Takes the lock on `folder`; true when it is held now (also when it already was). False when
    // another holds it (`holder`: its process id, 0 when it cannot be told) or the file cannot be
    // made (`holder`: -1).
    bool TryLock(const QString& folder, pid_t* holder);
    void Unlock() noexcept;
    bool IsLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
