#pragma once

#include "data/CategoryList.h"
#include "data/ServerList.h"
#include "platform/Lockable.h"
#include "platform/SaveConflict.h"
#include "platform/SaveGuard.h"
#include "submission/RequestMethodSet.h"

#include <QHash>
#include <QString>

// Loads the two databases at start-up and saves them (after each command that changed one, and at
// shutdown). `name` is a file name of the data folder ("servers.dat", "categories.dat"). Failures
// are raised as CFileException (a CFailure).
//
// categories.dat: one name per line, one byte per character (ISO 8859-1), CR LF after every line.
// servers.dat: one entry text per line (ServerEntry.h), UTF-8, CR LF after every line. While there
// is no servers.dat the servers database is the built-in list, and the file is only created once
// the database differs from that list; from then on it is the database.
//
// A save only ever writes a database that this object loaded successfully from the same name. When
// a load failed, or never ran (the start-up block stopped at an earlier failure, or a file check
// refused), the database in memory may hold less than the file, so its save does nothing and the
// file keeps what it had. A save replaces the whole file at once: when it fails, the previous file
// is left intact. A save that would write the bytes the file holds writes nothing.
//
// Each load remembers what the file held (CSaveGuard). When, at a save, the file holds something
// else (another copy of the program, `quellix --update-servers`, a hand edit) and not the bytes
// the save would write, the file is left as it is, the program's version goes to
// "<name>.unsaved" beside it and the save throws CSaveConflict, which says so. After a save that
// went ahead, its bytes are what later saves compare against. A save of a database that the
// program did not change (the bytes its load would save) writes nothing, so a change someone else
// made stays without a conflict.
// The two database files in the data folder.
inline constexpr char kServersFileName[] = "servers.dat";
inline constexpr char kCategoriesFileName[] = "categories.dat";

class CDatabaseFiles : public CLockable {
public:
    CDatabaseFiles() = default;

    // Accepts every file.
    bool CheckFile(const QString& name);

    // Appends the descriptions of servers.dat, or the built-in list when there is no such file. A
    // malformed line fails the load (the description names the file and the line) and appends
    // nothing. An absent file is not created.
    void LoadServers(const QString& name, CRequestMethodSet methods, CServerList& servers);
    // Writes the file when it exists or when `servers` differs from the built-in list. A
    // description that one line cannot hold (see IsStorableServerEntry) fails the save.
    void SaveServers(const QString& name, const CServerList& servers);

    // For this process the files are only read: an absent categories.dat is not created.
    void SetReadOnly() { m_bReadOnly = true; }

    // Appends one category per line, trimmed; an absent file is created empty (unless read only).
    void LoadCategories(const QString& name, CCategoryList& categories);
    // A name holding a character above U+00FF fails with the cause disk full.
    void SaveCategories(const QString& name, const CCategoryList& categories);

    // Whether the last load of `name` succeeded, so that its save will write.
    bool IsLoaded(const QString& name) const;
    // Why `name` is not loaded: the description of its last failed load, or, when no load of it
    // ran, a sentence saying so. Empty once it is loaded.
    QString LoadError(const QString& name) const;

private:
    bool m_bReadOnly = false;
    // Runs the load of `name`, remembering its failure for LoadError.
    template <typename Load> void Loading(const QString& name, Load load);
    // Gives the loaded `name` the bytes its save would write now (see CSaveGuard::SetBaseline).
    template <typename Bytes> void Baseline(const QString& name, Bytes bytes);
    // The file's bytes for a list; a description or name that cannot be stored fails (CFileException).
    static QByteArray ServersBytes(const CServerList& servers, const QString& path);
    static QByteArray CategoriesBytes(const CCategoryList& categories, const QString& path);

    QHash<QString, CSaveGuard> m_loaded;
    QHash<QString, QString> m_loadErrors;
};
