/*
 * Checks how the two databases, categories and servers, travel between memory and their files. A
 * CDatabaseFiles remembers what it loaded for a file, and a later save through the same object
 * depends on it: without a successful load nothing is written, unchanged content is left alone,
 * and a file that others changed is kept while the program's version goes to a copy beside it. A
 * load therefore has to come before a save. Each test makes its own TempDataDir, and failures
 * arrive as exceptions whose text is compared with the full path filled in.
 */
#include "data/BuiltInServers.h"
#include "platform/ExclusiveFile.h"
#include "platform/FileException.h"
#include "platform/SaveConflict.h"
#include "storage/DatabaseFiles.h"
#include "storage/ServerEntry.h"
#include "submission/RequestMethod.h"
#include "submission/StandardMethods.h"
#include "support/platform/TempDataDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

namespace {

const QString kCategories = QStringLiteral("categories.dat");
const QString kServers = QStringLiteral("servers.dat");

// Games and Home & Hobby, as categories.dat stores them.
const QByteArray kWorkedExample("Games\r\nHome & Hobby\r\n");

QStringList Names(const CCategoryList& list)
{
    QStringList names;
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        names.append(list.GetAt(i).m_strName);
    return names;
}

// Compares as text: each description goes through FormatServerEntry, so one string covers all six
// fields, the method by its name.
QStringList Entries(const CServerList& list)
{
    QStringList entries;
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        entries.append(FormatServerEntry(list.GetAt(i)));
    return entries;
}

// Runs `operation` and returns the description of the file failure it raises ("" when none).
QString FailureOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const CFileException& e) {
        return e.GetMessage();
    }
    return QString();
}

// The file's inode: a save that replaces a file gives it a new one.
ino_t Inode(const QString& path)
{
    // A path that cannot be looked up gives 0. encodeName turns the path into the bytes the system
    // call needs.
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// One database of the data folder, loaded and saved through CDatabaseFiles, with one entry
// appended for a change of the program's own.
struct Database {
    explicit Database(QString fileName)
        : name(std::move(fileName))
    {
    }

    QString name;
    CStandardMethods methods;
    // Remembers what was loaded, so the load and the saves of one database must go through this
    // one object.
    CDatabaseFiles files;
    CServerList servers;
    CCategoryList categories;

    void Load()
    {
        // The conditional serves as a choice between two void calls; any name but categories.dat
        // is taken as the servers file.
        name == kCategories ? files.LoadCategories(name, categories) : files.LoadServers(name, methods.Set(), servers);
    }
    void Save() { name == kCategories ? files.SaveCategories(name, categories) : files.SaveServers(name, servers); }
    // Appends an entry and returns the bytes a save now writes.
    QByteArray Append(const QString& text)
    {
        // The expected bytes are built from the list and not by a save, so a test can compare the
        // two. "Mine" becomes a line of its own here, and a whole six-field description with Mine
        // in its host for the servers.
        if (name == kCategories) {
            categories.Add(CCategory(text));
            QByteArray bytes;
            for (const QString& n : Names(categories))
                bytes += n.toLatin1() + "\r\n";
            return bytes;
        }
        servers.Add(ParseServerEntry("http://" + text + ".example/add.php|GET|p|c|e|ok", methods.Set()));
        return (Entries(servers).join("\r\n") + "\r\n").toUtf8();
    }
};

enum class Obstacle { folderInPlace, missingFolder, heldFile };

// Makes the data folder's `name` unusable in the given way; `holder` keeps a held file held.
void PutObstacle(Obstacle obstacle, TempDataDir& dir, const QString& name, CExclusiveFile& holder)
{
    switch (obstacle) {
    case Obstacle::folderInPlace:
        // mkdir cannot make a folder where a file of that name stands, so the file goes first.
        QFile::remove(dir.FilePath(name));
        QVERIFY(QDir(dir.Path()).mkdir(name));
        break;
    case Obstacle::missingFolder:
        QVERIFY(QDir(dir.Path()).removeRecursively());
        break;
    case Obstacle::heldFile:
        // The holder belongs to the caller, so the file stays held after this function returns.
        holder.Open(dir.FilePath(name), CExclusiveFile::ReadCreate);
        break;
    }
}

} // namespace

// Lets the enum be a column type for addColumn and QFETCH. The macro has to stand outside any
// namespace, while the enum itself may be in one.
Q_DECLARE_METATYPE(Obstacle)

class tst_DatabaseFiles : public QObject {
    Q_OBJECT

private slots:
    void checkFileAcceptsEveryFile()
    {
        TempDataDir dir;
        CDatabaseFiles files;
        QVERIFY(files.CheckFile(kServers));
        QVERIFY(files.CheckFile(kCategories));
        QVERIFY(files.CheckFile("no such file"));
    }

    void missingCategoriesFileIsCreatedEmpty()
    {
        TempDataDir dir;
        CDatabaseFiles files;
        CCategoryList list;
        // Loading a missing categories file succeeds and leaves an empty file behind, unlike the
        // servers file, whose absence means the built-in list.
        files.LoadCategories(kCategories, list);
        QCOMPARE(list.GetCount(), 0);
        QVERIFY(QFileInfo::exists(dir.FilePath(kCategories)));
        QCOMPARE(QFileInfo(dir.FilePath(kCategories)).size(), 0);
    }

    void workedExampleSavedAndLoaded()
    {
        TempDataDir dir;
        CDatabaseFiles files;
        CCategoryList list;
        // This load finds no file, but it is needed: a database that was not loaded is not saved.
        files.LoadCategories(kCategories, list);
        list.Add(CCategory("Games"));
        list.Add(CCategory("Home & Hobby"));
        files.SaveCategories(kCategories, list);
        QCOMPARE(dir.Read(kCategories), kWorkedExample);
        // 5 + 2 for "Games" and 12 + 2 for "Home & Hobby" with their line ends: 21 bytes.
        QCOMPARE(dir.Read(kCategories).size(), 21);

        // A second object stands for the next start of the program, with nothing remembered from
        // the save.
        CDatabaseFiles next;
        CCategoryList loaded;
        next.LoadCategories(kCategories, loaded);
        QCOMPARE(Names(loaded), (QStringList { "Games", "Home & Hobby" }));
    }

    void loadCategories_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        // A blank line is a category with an empty name here, whereas the servers file skips blank
        // lines. The last line counts without a line end.
        QTest::newRow("reading example (17 bytes)")
            << QByteArray("  Games \r\n\r\nTools") << QStringList { "Games", "", "Tools" };
        QTest::newRow("LF only") << QByteArray("Games\nHome & Hobby\n") << QStringList { "Games", "Home & Hobby" };
        QTest::newRow("last line without line end")
            << QByteArray("Games\r\nHome & Hobby") << QStringList { "Games", "Home & Hobby" };
        QTest::newRow("blanks trimmed, inner kept")
            << QByteArray("\t Home  & Hobby \x0B\x0C\r\n") << QStringList { "Home  & Hobby" };
        // Two line ends give two empty names; nothing after the last LF adds a third.
        QTest::newRow("empty lines") << QByteArray("\r\n\n") << QStringList { "", "" };
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QByteArray high;
        QString highNames;
        // Builds one line of 126 bytes, the 128 high values less two. Each byte must become the
        // character with the same number, as in Latin-1.
        for (int b = 0x80; b <= 0xFF; ++b) {
            if (b == 0x85 || b == 0xA0) // blanks at the ends of a line: kept only inside
                continue;
            high += char(b);
            highNames += QChar(b);
        }
        QTest::newRow("bytes 0x80 to 0xFF")
            << (high + "\r\nx\x85\xA0y\r\n") << QStringList { highNames, "x\u0085\u00A0y" };
    }
    void loadCategories()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        TempDataDir dir;
        dir.Write(kCategories, bytes);
        CDatabaseFiles files;
        CCategoryList list;
        // Loading appends: an entry already in the list stays in front of those from the file.
        list.Add(CCategory("already there"));
        files.LoadCategories(kCategories, list);
        QCOMPARE(Names(list), QStringList { "already there" } + names);
        QCOMPARE(dir.Read(kCategories), bytes); // reading never changes the file
    }

    void saveCategoriesStoresOneBytePerCharacter()
    {
        TempDataDir dir;
        CDatabaseFiles files;
        CCategoryList list;
        files.LoadCategories(kCategories, list);
        list.Add(CCategory(QString::fromLatin1("Caf\xE9 \xFF")));
        list.Add(CCategory(""));
        files.SaveCategories(kCategories, list);
        QCOMPARE(dir.Read(kCategories), QByteArray("Caf\xE9 \xFF\r\n\r\n"));
    }

    void nameAboveLatin1IsDiskFullAndKeepsTheOldFile()
    {
        TempDataDir dir;
        dir.Write(kCategories, kWorkedExample);
        CDatabaseFiles files;
        CCategoryList list;
        files.LoadCategories(kCategories, list);
        // U+20AC has no single byte in Latin-1. The save then fails with the disk full cause,
        // whatever space there is, and no question mark is written in its place.
        list.Add(CCategory(QString::fromUtf8("Spiele \u20AC")));
        try {
            files.SaveCategories(kCategories, list);
            // QFAIL returns from the method and does not throw, so the handler below does not see
            // it.
            QFAIL("no failure raised");
        } catch (const CFileException& e) {
            QCOMPARE(e.GetCause(), CFileException::diskFull);
            QCOMPARE(e.GetMessage(), "Disk full while accessing " + dir.FilePath(kCategories) + ".");
        }
        QCOMPARE(dir.Read(kCategories), kWorkedExample);
        QCOMPARE(QDir(dir.Path()).entryList(QDir::Files), QStringList { kCategories }); // no temporary left
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("description"); // %1: the full path
        const QString denied = "Access to %1 was denied.";
        const QString notFound = "%1 was not found.";
        const QString sharing = "A sharing violation occurred while accessing %1.";
        for (const QString& name : { kCategories, kServers }) {
            const char* n = name == kCategories ? "categories" : "servers";
            QTest::addRow("%s load, folder in its place", n) << name << Obstacle::folderInPlace << false << denied;
            QTest::addRow("%s save, folder in its place", n) << name << Obstacle::folderInPlace << true << denied;
            QTest::addRow("%s load, held", n) << name << Obstacle::heldFile << false << sharing;
            QTest::addRow("%s save, held", n) << name << Obstacle::heldFile << true << sharing;
            QTest::addRow("%s save, missing folder", n) << name << Obstacle::missingFolder << true << notFound;
        }
        // Without servers.dat the built-in list is loaded, so only categories.dat can miss its folder.
        QTest::newRow("categories load, missing folder") << kCategories << Obstacle::missingFolder << false << notFound;
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(Obstacle, obstacle);
        QFETCH(bool, save);
        QFETCH(QString, description);
        TempDataDir dir;
        CStandardMethods methods;
        CDatabaseFiles files;
        CServerList servers;
        CCategoryList categories;
        const QByteArray before = name == kCategories ? kWorkedExample : QByteArray("a|GET|p|c|e|s\r\n");
        dir.Write(name, before);
        CExclusiveFile holder;
        // Both loads must succeed before the obstacle is put up, or the save would write nothing
        // and raise nothing. The changes after them matter too: bytes equal to those in the file
        // are not written.
        if (save) {
            files.LoadServers(kServers, methods.Set(), servers);
            files.LoadCategories(kCategories, categories);
            categories.Add(CCategory("Tools"));
            servers.Add(servers.GetAt(0));
        }
        PutObstacle(obstacle, dir, name, holder);

        const QString failure = FailureOf([&] {
            if (name == kCategories)
                save ? files.SaveCategories(name, categories) : files.LoadCategories(name, categories);
            else
                save ? files.SaveServers(name, servers) : files.LoadServers(name, methods.Set(), servers);
        });
        QCOMPARE(failure, QString(description).replace("%1", dir.FilePath(name)));
        if (!save) {
            // A failed load must leave both lists as empty as they were and the database marked as
            // not loaded.
            QCOMPARE(categories.GetCount(), 0);
            QCOMPARE(servers.GetCount(), 0);
            QVERIFY(!files.IsLoaded(name));
        }
        if (obstacle == Obstacle::heldFile) {
            holder.Close();
            // Neither the failed load nor the failed save may have changed the held file.
            QCOMPARE(dir.Read(name), before);
        }
    }

    void failedLoadIsNotSaved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("categories") << kCategories;
        QTest::newRow("servers") << kServers;
    }
    void failedLoadIsNotSaved()
    {
        QFETCH(QString, name);
        TempDataDir dir;
        CStandardMethods methods;
        const QByteArray before = name == kCategories ? kWorkedExample : QByteArray("a|GET|p|c|e|s\r\n");
        dir.Write(name, before);
        CDatabaseFiles files;
        CServerList servers;
        CCategoryList categories;
        {
            CExclusiveFile holder;
            holder.Open(dir.FilePath(name), CExclusiveFile::ReadCreate);
            // The load has to fail here, or the saves below would be ordinary ones and prove
            // nothing.
            QVERIFY(!FailureOf([&] {
                name == kCategories ? files.LoadCategories(name, categories)
                                    : files.LoadServers(name, methods.Set(), servers);
            }).isEmpty());
        }
        // The start-up block stops at the first failure, so the other database was never loaded.
        files.SaveServers(kServers, servers);
        files.SaveCategories(kCategories, categories);
        QCOMPARE(dir.Read(name), before);
        // Neither save raises a failure or writes. After a failed servers load not even an empty
        // categories.dat appears, since it is loading that creates one.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::Files), QStringList { name });
    }

    void serversWithoutFileAreTheBuiltInListAndCreateNothing()
    {
        TempDataDir dir;
        CStandardMethods methods;
        CDatabaseFiles files;
        CServerList servers;
        files.LoadServers(kServers, methods.Set(), servers);
        QCOMPARE(Entries(servers), CBuiltInServers::GetEntries());
        QCOMPARE(servers.GetAt(0).m_pMethod, methods.Post());
        QCOMPARE(servers.GetAt(59).m_pMethod, methods.Get());
        // Saving the unchanged built-in list makes no file, so the next start takes the built-in
        // list again.
        files.SaveServers(kServers, servers);
        QVERIFY(!QFileInfo::exists(dir.FilePath(kServers)));
        QVERIFY(QDir(dir.Path()).isEmpty());
    }

    void changedServersAreSavedAndLoadedBack()
    {
        TempDataDir dir;
        CStandardMethods methods;
        CServerList servers;
        // The host holds a letter outside ASCII and the path a blank; both must come back from the
        // file, which is UTF-8.
        const QString url = QString::fromUtf8("http://m\xC3\xBCller.example/add pad.php");
        {
            CDatabaseFiles files;
            files.LoadServers(kServers, methods.Set(), servers);
            CServerDescription changed = servers.GetAt(1);
            changed.m_strScriptUrl = url;
            changed.m_pMethod = methods.Post();
            // The leading blank and the bar survive because this is the last field: its start is
            // inside the entry, which is trimmed only at its ends, and bars after the fifth belong
            // to it.
            changed.m_strSought = " thank you | accepted";
            servers.SetAt(1, changed);
            // Removes the last of 60 entries, so 59 are expected and index 1 does not shift.
            servers.RemoveAt(59);
            files.SaveServers(kServers, servers);
        }
        QStringList expected = CBuiltInServers::GetEntries().mid(0, 59);
        expected[1] = url + "|POST|padurl|padcat|email| thank you | accepted";
        QCOMPARE(dir.Read(kServers), (expected.join("\r\n") + "\r\n").toUtf8());

        CDatabaseFiles next;
        CServerList loaded;
        next.LoadServers(kServers, methods.Set(), loaded);
        QCOMPARE(Entries(loaded), expected);
        QCOMPARE(loaded.GetAt(1).m_pMethod, methods.Post());
        QCOMPARE(loaded.GetAt(2).m_pMethod, methods.Get());
    }

    void serversFileIsTheDatabaseAndIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");
        // Read as two descriptions: the mark, the blank line and the outer blanks drop out, and
        // the bar in "s|t" stays in the sought text.
        QTest::newRow("hand-edited: BOM, LF, blank line, no last line end")
            << QByteArray("\xEF\xBB\xBF  a|POST|p|c|e|s|t \n\nb|GET|x|y|z|ok")
            << QStringList { "a|POST|p|c|e|s|t", "b|GET|x|y|z|ok" };
        // A file of zero bytes is a database without servers. Only a missing file brings the
        // built-in list.
        QTest::newRow("empty: every site deleted") << QByteArray() << QStringList();
        const QStringList builtIn = CBuiltInServers::GetEntries();
        QTest::newRow("same as the built-in list") << (builtIn.join("\r\n") + "\r\n").toLatin1() << builtIn;
    }
    void serversFileIsTheDatabaseAndIsKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        TempDataDir dir;
        dir.Write(kServers, bytes);
        CStandardMethods methods;
        CDatabaseFiles files;
        CServerList servers;
        files.LoadServers(kServers, methods.Set(), servers);
        QCOMPARE(Entries(servers), entries);
        QCOMPARE(dir.Read(kServers), bytes);
        // A save of what was loaded writes nothing, whatever form the file is in.
        files.SaveServers(kServers, servers);
        QCOMPARE(dir.Read(kServers), bytes);
        // Once the database changed, the file is written in the program's own form.
        servers.Add(ParseServerEntry(QStringLiteral("c|GET|p|c|e|s"), methods.Set()));
        entries << QStringLiteral("c|GET|p|c|e|s");
        files.SaveServers(kServers, servers);
        // In the first row the byte order mark, bare LFs and blank line are gone now: each entry,
        // the new one included, ends in CR LF.
        QCOMPARE(dir.Read(kServers), (entries.join("\r\n") + "\r\n").toUtf8());
    }

    void malformedServersLineIsReportedWithItsNumber_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("description"); // %1: the full path
        QTest::newRow("too few fields")
            << QByteArray("a|GET|p|c|e|s\r\nb|GET|p|c|e|s\r\n\r\nhttp://c.example/addpad.php|GET|p|c|e\r\n")
            << "Line 4 of %1 is not a valid server description: it has fewer than six fields separated by \"|\".";
        QTest::newRow("unknown method")
            << QByteArray("a|GET|p|c|e|s\nb|PUT|p|c|e|s\n")
            << "Line 2 of %1 is not a valid server description: its request method is neither \"GET\" nor \"POST\".";
    }
    void malformedServersLineIsReportedWithItsNumber()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, description);
        TempDataDir dir;
        dir.Write(kServers, bytes);
        CStandardMethods methods;
        CDatabaseFiles files;
        CServerList servers;
        QCOMPARE(FailureOf([&] { files.LoadServers(kServers, methods.Set(), servers); }),
            QString(description).replace("%1", dir.FilePath(kServers)));
        // The good lines before the bad one are not added either: a load takes the whole file or
        // nothing.
        QCOMPARE(servers.GetCount(), 0);
        // A database that failed to load never overwrites its file.
        servers.Add(ParseServerEntry(CBuiltInServers::GetEntries().at(0), methods.Set()));
        files.SaveServers(kServers, servers);
        QCOMPARE(dir.Read(kServers), bytes);
    }

    // Someone else changed the file after the load: it keeps their change, byte for byte, and the
    // program's version goes beside it. A null `before` or `theirs` stands for no file.
    void fileChangedByOthersIsKept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("theirs");
        const QByteArray server("a|GET|p|c|e|s\r\n");
        QTest::newRow("categories, hand edit") << kCategories << kWorkedExample << QByteArray("Games\nTools\n");
        // QByteArray() is null and means the file is deleted; QByteArray("") further down is empty
        // but not null and means a file of zero bytes.
        QTest::newRow("categories, deleted") << kCategories << kWorkedExample << QByteArray();
        QTest::newRow("servers, merged in") << kServers << server << server + "b|POST|p|c|e|s\r\n";
        QTest::newRow("servers, emptied") << kServers << server << QByteArray("");
        // No file at the load means the built-in list was taken, so a file that turns up later is
        // someone else's change.
        QTest::newRow("servers, created while built-in") << kServers << QByteArray() << server;
    }
    void fileChangedByOthersIsKept()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, theirs);
        TempDataDir dir;
        if (!before.isNull())
            dir.Write(name, before);
        Database db(name);
        db.Load();
        const QByteArray ours = db.Append("Mine");
        if (theirs.isNull())
            QVERIFY(QFile::remove(dir.FilePath(name)));
        else
            dir.Write(name, theirs);

        const QString copy = dir.FilePath(name + ".unsaved");
        const QString message
            = name + " was changed by another program since it was loaded; your version was saved as " + copy + ".";
        for (int save = 0; save < 2; ++save) { // and again: the file still is not what was loaded
            try {
                db.Save();
                QFAIL("no conflict raised");
            } catch (const CSaveConflict& e) {
                QCOMPARE(e.GetMessage(), message);
                QCOMPARE(e.GetFileName(), dir.FilePath(name));
                QCOMPARE(e.GetCopyName(), copy);
            }
            // A null and an empty QByteArray compare equal, so the comparison of bytes below
            // cannot tell a deleted file from an emptied one; this line does.
            QCOMPARE(QFileInfo::exists(dir.FilePath(name)), !theirs.isNull());
            QCOMPARE(dir.Read(name), theirs);
            // The second round finds the copy already there and must end with the same bytes in
            // it.
            QCOMPARE(dir.Read(name + ".unsaved"), ours);
        }
        QStringList files { name, name + ".unsaved" };
        if (theirs.isNull())
            files.removeFirst();
        QCOMPARE(QDir(dir.Path()).entryList(QDir::Files), files); // no temporary left
    }

    // A file that still holds what was loaded is saved; what a save wrote is what the next one
    // compares against. Bytes the file already holds are not written again, whoever wrote them.
    void unchangedFileIsSavedAndSameBytesAreNotWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("categories") << kCategories;
        QTest::newRow("servers") << kServers;
    }
    void unchangedFileIsSavedAndSameBytesAreNotWritten()
    {
        QFETCH(QString, name);
        TempDataDir dir;
        dir.Write(name, name == kCategories ? kWorkedExample : QByteArray("a|GET|p|c|e|s\r\n"));
        Database db(name);
        db.Load();
        const QString path = dir.FilePath(name);

        QByteArray ours = db.Append("One");
        db.Save();
        QCOMPARE(dir.Read(name), ours);
        // This save meets the file as the first save left it, not as it was loaded, and must raise
        // no conflict.
        ours = db.Append("Two");
        db.Save();
        QCOMPARE(dir.Read(name), ours);

        const ino_t saved = Inode(path);
        db.Save();
        QCOMPARE(Inode(path), saved);

        // Another program writes exactly what this one is about to write: nothing to save, and
        // no conflict; from then on its bytes are the ones this program's saves follow.
        ours = db.Append("Three");
        dir.Write(name, ours);
        // Taken after the other program's write, so it is that file the save must leave in place.
        const ino_t theirs = Inode(path);
        db.Save();
        QCOMPARE(Inode(path), theirs);
        // The remembered bytes are now those of the other program; if they were still those after
        // "Two", this save would end in a conflict.
        ours = db.Append("Four");
        db.Save();
        QCOMPARE(dir.Read(name), ours);
        QCOMPARE(QDir(dir.Path()).entryList(QDir::Files), QStringList { name });
    }

    void unstorableServerFailsTheSaveAndKeepsTheFile()
    {
        TempDataDir dir;
        const QByteArray before("a|GET|p|c|e|s\r\n");
        dir.Write(kServers, before);
        CStandardMethods methods;
        CDatabaseFiles files;
        CServerList servers;
        files.LoadServers(kServers, methods.Set(), servers);
        CServerDescription added = servers.GetAt(0);
        // A bar in this field would move the ones after it when the line is read, so the entry is
        // refused.
        added.m_strPadVar = "pad|url";
        servers.Add(added);
        // The number in the message counts from 1: the loaded entry is 1 and the added one 2. One
        // refused entry fails the whole save, so the good one is not written either.
        QCOMPARE(FailureOf([&] { files.SaveServers(kServers, servers); }),
            dir.FilePath(kServers)
                + " was not saved: server description 2 has a \"|\" before its sought substring, a line break, "
                  "a blank at its start or end, or no request method.");
        QCOMPARE(dir.Read(kServers), before);
    }
};

// QTEST_GUILESS_MAIN starts a QCoreApplication, so no display is needed; the .moc include follows
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_DatabaseFiles)
#include "tst_DatabaseFiles.moc"
