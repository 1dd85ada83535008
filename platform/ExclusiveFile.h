#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// A file held without sharing: while one CExclusiveFile has it open, another open of the same file
// (from this process or another) fails with a sharing violation. Failures are CFileException.
class CExclusiveFile {
public:
    enum Mode {
        ReadCreate, // read; an absent file is created empty; an existing one is never emptied
        WriteCreate, // write; created when absent; NOT emptied (see Truncate)
        ReadExisting, // read (and Replace); an absent file fails with fileNotFound and is not created
    };

    CExclusiveFile() = default;
    ~CExclusiveFile();
    CExclusiveFile(const CExclusiveFile&) = delete;
    CExclusiveFile& operator=(const CExclusiveFile&) = delete;

    // Throws CFileException (the cause from the OS error; a held file is a sharing violation).
    // What is held is always the file at `path` when the lock was taken: a save elsewhere that put
    // a new file in its place between the open and the lock makes the open start again.
    void Open(const QString& path, Mode mode);
    // The same, without throwing: the errno of the failure, or 0 when the file is open.
    int TryOpen(const QString& path, Mode mode) noexcept;
    bool IsOpen() const { return m_fd >= 0; }
    const QString& GetPath() const { return m_strPath; }

    QByteArray ReadAll(); // from the start; throws on a read error
    void Truncate(); // empties the file; throws
    void Append(const QByteArray& bytes); // at the end; throws (cause from errno)
    int TryAppend(const QByteArray& bytes) noexcept;
    void Close() noexcept;

    // Replaces the content of the file at `path` with `bytes` so that a failure at any point
    // leaves the previous content intact: the new bytes go to a temporary file beside it, which
    // then takes the file's place. The file is held exclusively meanwhile (a holder elsewhere
    // gives a sharing violation). Throws CFileException.
    static void ReplaceContents(const QString& path, const QByteArray& bytes);
    // The same for the file this object holds, so that what was read from it and the replacement
    // happen under one hold. A file that could only be opened for reading is access denied. The
    // object still holds the replaced file afterwards; Close releases it.
    void Replace(const QByteArray& bytes);

    // For tests: called between opening a file and locking it, so that a test can do there what
    // another process might. Empty: nothing is called.
    static void SetBeforeLockHook(std::function<void(const QString& path)> hook);

private:
    int m_fd = -1;
    bool m_bWritable = false;
    QString m_strPath;
};
