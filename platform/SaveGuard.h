#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a file held when this program last read or wrote it, so that a save can tell a change made
// by someone else (another copy of the program, `--update-servers`, a hand edit) from the program's
// own earlier write, and never write over it. Not locked: the owner's lock covers it.
class CSaveGuard {
public:
    // A file's bytes; std::nullopt when there was no file.
    using Contents = std::optional<QByteArray>;

    // What the file holds for the program now (what a load read).
    void SetLoaded(Contents contents) { m_loaded = std::move(contents); }
    // What a save would write of the data just loaded (the program's own form of it, which may
    // differ from the file's bytes: line ends, blanks): a save of these bytes changed nothing.
    void SetBaseline(QByteArray bytes) { m_baseline = std::move(bytes); }
    const Contents& GetLoaded() const { return m_loaded; }

    // Makes `bytes` the content of the file at `path`, holding the file (CExclusiveFile) from the
    // comparison to the atomic replacement:
    // - `bytes` are what was loaded, or the baseline (the program changed nothing), and no conflict
    //   is outstanding: the file is not even opened, and whatever someone else made of it stays;
    // - the file holds `bytes` already: nothing is written;
    // - the file holds what was loaded: it is replaced;
    // - otherwise someone else changed it: it is left as it is, `bytes` replace the copy beside it
    //   (CSaveConflict::CopyPathOf) and CSaveConflict is thrown; what was loaded stays, so a later
    //   save conflicts again.
    // In the first two cases `bytes` become what was loaded. Returns whether the file was written.
    // Other failures are CFileException; a file whose folder is gone is not found.
    bool Save(const QString& path, const QByteArray& bytes);

private:
    Contents m_loaded;
    std::optional<QByteArray> m_baseline;
    bool m_bConflicted = false; // the last save met someone else's change; the program's version is in the copy
};
