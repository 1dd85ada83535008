/*
 * Checks that a file held open is closed to others, and that saving replaces a file as a whole or
 * leaves it as it was. The first tests take CExclusiveFile alone, through the error codes of
 * TryOpen() and the exceptions of Open() and ReplaceContents(). The last one puts two CSaveGuard
 * objects on top and uses the before-lock hook to force one save into the middle of another. Each
 * test works in a temporary folder of its own and reads the result back with a plain QFile.
 */
#include "platform/ExclusiveFile.h"
#include "platform/FileException.h"
#include "platform/SaveConflict.h"
#include "platform/SaveGuard.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// An empty result means an empty file or one that cannot be opened, so comparing with non-empty
// bytes also shows that the file is there.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Lets this process write files no larger than `limit` bytes while it lives, so that a write fails
// part-way even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        // Must come before the limit: by default SIGXFSZ ends the process, but when it is ignored
        // the write past the limit fails with an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit reduced = m_old;
        // Only the soft limit goes down. A process without privileges cannot raise a lowered hard
        // limit, so the destructor could not put it back.
        reduced.rlim_cur = limit;
        m_ok = setrlimit(RLIMIT_FSIZE, &reduced) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool IsOk() const { return m_ok; }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

class tst_ExclusiveFile : public QObject {
    Q_OBJECT

private slots:
    void heldFileIsASharingViolation()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("categories.dat");
        WriteFile(path, "Games\r\n");
        CExclusiveFile first;
        first.Open(path, CExclusiveFile::ReadCreate);
        QCOMPARE(first.ReadAll(), QByteArray("Games\r\n")); // never emptied by opening

        CExclusiveFile second;
        // TryOpen() returns the error number, or 0 on success, where Open() throws. The lock works
        // between two objects of one process too.
        QCOMPARE(second.TryOpen(path, CExclusiveFile::WriteCreate), EWOULDBLOCK);
        try {
            second.Open(path, CExclusiveFile::ReadCreate);
            QFAIL("a held file opened twice");
        } catch (const CFileException& e) {
            QCOMPARE(e.GetCause(), CFileException::sharingViolation);
            QCOMPARE(e.GetFileName(), path);
            QCOMPARE(e.GetMessage(), "A sharing violation occurred while accessing " + path + ".");
        }
        QVERIFY(!second.IsOpen());

        first.Close();
        QCOMPARE(second.TryOpen(path, CExclusiveFile::WriteCreate), 0);
    }

    void missingFolderIsFileNotFound()
    {
        QTemporaryDir dir;
        CExclusiveFile file;
        try {
            file.Open(dir.filePath("missing/padlog.log"), CExclusiveFile::WriteCreate);
            QFAIL("opened a file in a missing folder");
        } catch (const CFileException& e) {
            QCOMPARE(e.GetCause(), CFileException::fileNotFound);
            QCOMPARE(e.GetOsError(), ENOENT);
        }
    }

    void replaceContentsSwapsInTheNewBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        WriteFile(path, "old and longer than the new content\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        CExclusiveFile::ReplaceContents(path, "new\n");
        QCOMPARE(ReadFile(path), QByteArray("new\n"));
        // Qt also reports the rights of the current user, so the owner's two flags come back a
        // second time as ReadUser and WriteUser.
        QCOMPARE(QFile::permissions(path),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "settings.ini" });
    }

    void failedReplaceLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        const QByteArray old = "[Settings]\ndelay=5\n";
        WriteFile(path, old);

        {
            // Lives only in this block: the size limit case below must fail in the write, not
            // because the file is still held.
            CExclusiveFile holder;
            holder.Open(path, CExclusiveFile::ReadCreate);
            QVERIFY_THROWS_EXCEPTION(CFileException, CExclusiveFile::ReplaceContents(path, "held\n"));
        }
        QCOMPARE(ReadFile(path), old);

        {
            // The limit holds for every file this process writes, so it is lifted before the
            // checks that follow. Of the 65536 bytes at most 4096 fit, and the write fails
            // part-way.
            FileSizeLimit limit(4096);
            QVERIFY(limit.IsOk());
            try {
                CExclusiveFile::ReplaceContents(path, QByteArray(64 * 1024, 'x'));
                QFAIL("a write past the size limit succeeded");
            } catch (const CFileException& e) {
                QCOMPARE(e.GetCause(), CFileException::diskFull);
            }
        }
        QCOMPARE(ReadFile(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "settings.ini" }); // no temporary left
    }

    // Two writers that loaded the same file: the second opens it, and before it takes the lock the
    // first saves, which puts a new file in its place. The second must see the first one's change
    // (a conflict) rather than lock the old file, find what it loaded there and write over the
    // first one's save.
    void saveReplacedBetweenOpenAndLockConflicts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("categories.dat");
        WriteFile(path, "Games\r\n");
        CSaveGuard first;
        CSaveGuard second;
        first.SetLoaded(QByteArray("Games\r\n"));
        second.SetLoaded(QByteArray("Games\r\n"));

        int opens = 0;
        // The first guard's save opens the same path and so comes back into this hook; the count
        // keeps it from saving again. second opens (1), first saves and opens (2), then second
        // finds the file replaced and opens again (3).
        CExclusiveFile::SetBeforeLockHook([&](const QString& opened) {
            if (opened == path && ++opens == 1)
                QVERIFY(first.Save(path, "Games\r\nTools\r\n"));
        });
        bool conflict = false;
        try {
            second.Save(path, "Games\r\nMusic\r\n");
        } catch (const CSaveConflict& e) {
            conflict = true;
            QCOMPARE(e.GetCopyName(), CSaveConflict::CopyPathOf(path));
        }
        // The hook belongs to the class, not to one object, and refers to locals of this test. It
        // is removed before the checks, since a failed QVERIFY returns at once.
        CExclusiveFile::SetBeforeLockHook({});
        QVERIFY(conflict);
        QVERIFY(opens >= 3); // the second writer's open, the first's, the second's again
        QCOMPARE(ReadFile(path), QByteArray("Games\r\nTools\r\n"));
        // The text of the writer that lost is kept beside the file, not dropped.
        QCOMPARE(ReadFile(CSaveConflict::CopyPathOf(path)), QByteArray("Games\r\nMusic\r\n"));
    }
};

QTEST_GUILESS_MAIN(tst_ExclusiveFile)
#include "tst_ExclusiveFile.moc"
