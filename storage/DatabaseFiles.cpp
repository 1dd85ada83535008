/*
 * Moves the servers and categories lists between memory and their files in the data folder. A load
 * runs inside Loading, which stores a CSaveGuard under the file name on success or the error text
 * on failure; Baseline then hands that guard the bytes a save would write at this moment. A save
 * looks the guard up, builds the bytes from the list and passes them to it. The two maps are used
 * under the object's lock, and the list's lock is taken inside it.
 */
#include "storage/DatabaseFiles.h"

#include "data/BuiltInServers.h"
#include "platform/DataDir.h"
#include "platform/ExclusiveFile.h"
#include "platform/FileException.h"
#include "storage/ServerEntry.h"
#include "storage/TextLines.h"

#include <QFileInfo>

#include <mutex>

namespace {

const QByteArray kLineEnd("\r\n");

// The whole file, read while no one else may open it; an absent file is created empty.
QByteArray ReadExclusively(const QString& path)
{
    CExclusiveFile file;
    file.Open(path, CExclusiveFile::ReadCreate);
    return file.ReadAll();
}

// Compares entry texts by position, so the same servers in another order count as a difference.
// SaveServers already holds the list's lock when it calls this, so the lock must allow the same
// thread to take it twice.
bool DiffersFromBuiltIn(const CServerList& servers)
{
    const QStringList builtIn = CBuiltInServers::GetEntries();
    std::scoped_lock guard(servers.GetLock());
    if (servers.GetCount() != builtIn.size())
        return true;
    for (std::int32_t i = 0; i < servers.GetCount(); ++i) {
        if (FormatServerEntry(servers.GetAt(i)) != builtIn.at(i))
            return true;
    }
    return false;
}

} // namespace

bool CDatabaseFiles::CheckFile(const QString& name)
{
    std::scoped_lock guard(GetLock());
    Q_UNUSED(name);
    return true;
}

bool CDatabaseFiles::IsLoaded(const QString& name) const
{
    std::scoped_lock guard(GetLock());
    return m_loaded.contains(name);
}

QString CDatabaseFiles::LoadError(const QString& name) const
{
    std::scoped_lock guard(GetLock());
    if (m_loaded.contains(name))
        return {};
    return m_loadErrors.value(name, QStringLiteral("It was not read: loading stopped at an earlier error."));
}

// Runs under the caller's lock. Both entries are dropped first, so a failed repeat load leaves no
// guard from an earlier one. The guard is stored only after load() has returned.
template <typename Load> void CDatabaseFiles::Loading(const QString& name, Load load)
{
    m_loaded.remove(name);
    m_loadErrors.remove(name);
    try {
        CSaveGuard file;
        file.SetLoaded(load());
        m_loaded.insert(name, file);
    } catch (const CFailure& failure) {
        m_loadErrors.insert(name, failure.GetMessage());
        throw;
    }
}

// Takes a callable rather than finished bytes, so that a CFailure thrown while building them is
// caught here and does not turn a successful load into a failed one.
template <typename Bytes> void CDatabaseFiles::Baseline(const QString& name, Bytes bytes)
{
    const auto file = m_loaded.find(name);
    if (file == m_loaded.end())
        return;
    try {
        file->SetBaseline(bytes());
    } catch (const CFailure&) {
        // A list that cannot be written as it is has no form to compare with: its save tells why.
    }
}

void CDatabaseFiles::LoadServers(const QString& name, CRequestMethodSet methods, CServerList& servers)
{
    std::scoped_lock guard(GetLock());
    Loading(name, [&] {
        const QString path = CDataDir::FilePath(name);
        if (!QFileInfo::exists(path)) {
            for (const QString& entry : CBuiltInServers::GetEntries())
                servers.Add(ParseServerEntry(entry, methods));
            return CSaveGuard::Contents();
        }
        const QByteArray bytes = ReadExclusively(path);
        // The whole text is parsed before the first Add, so a bad line throws while the list is
        // still unchanged.
        const std::vector<CServerDescription> descriptions = ParseServerEntries(bytes, methods, path);
        for (const CServerDescription& description : descriptions)
            servers.Add(description);
        return CSaveGuard::Contents(bytes);
    });
    Baseline(name, [&] { return ServersBytes(servers, CDataDir::FilePath(name)); });
}

void CDatabaseFiles::SaveServers(const QString& name, const CServerList& servers)
{
    std::scoped_lock guard(GetLock());
    const auto file = m_loaded.find(name);
    if (file == m_loaded.end())
        return;
    const QString path = CDataDir::FilePath(name);
    // Holding the list's lock keeps the check and the written lines one consistent picture.
    std::scoped_lock listGuard(servers.GetLock());
    // The comparison counts only while the file is absent; once it exists, a list changed back to
    // the built-in one is still passed on to be saved.
    if (!QFileInfo::exists(path) && !DiffersFromBuiltIn(servers))
        return;
    file->Save(path, ServersBytes(servers, path));
}

QByteArray CDatabaseFiles::ServersBytes(const CServerList& servers, const QString& path)
{
    QByteArray bytes;
    for (std::int32_t i = 0; i < servers.GetCount(); ++i) {
        const CServerDescription description = servers.GetAt(i);
        if (!IsStorableServerEntry(description)) {
            QString text = path;
            text += QStringLiteral(" was not saved: server description %1 has a \"|\" before its sought substring, "
                                   "a line break, a blank at its start or end, or no request method.")
                        .arg(i + 1);
            throw CFileException(CFileException::genericException, 0, path, text);
        }
        bytes += FormatServerEntry(description).toUtf8();
        bytes += kLineEnd;
    }
    return bytes;
}

void CDatabaseFiles::LoadCategories(const QString& name, CCategoryList& categories)
{
    std::scoped_lock guard(GetLock());
    Loading(name, [&] {
        const QString path = CDataDir::FilePath(name);
        // A read-only process with no file gets empty bytes, which count as a successful load of
        // no categories. Otherwise ReadExclusively may create the file.
        const QByteArray bytes = m_bReadOnly && !QFileInfo::exists(path) ? QByteArray() : ReadExclusively(path);
        for (const QByteArray& line : SplitTextLines(bytes))
            categories.Add(CCategory(QString::fromLatin1(line).trimmed()));
        return CSaveGuard::Contents(bytes);
    });
    // The guard gets two forms: the bytes as read, and the bytes the list would be written as.
    // They can differ: a line " Games" ended by LF alone loads as "Games" and is written as
    // "Games" with CR LF.
    Baseline(name, [&] { return CategoriesBytes(categories, CDataDir::FilePath(name)); });
}

void CDatabaseFiles::SaveCategories(const QString& name, const CCategoryList& categories)
{
    std::scoped_lock guard(GetLock());
    const auto file = m_loaded.find(name);
    if (file == m_loaded.end())
        return;
    const QString path = CDataDir::FilePath(name);
    file->Save(path, CategoriesBytes(categories, path));
}

QByteArray CDatabaseFiles::CategoriesBytes(const CCategoryList& categories, const QString& path)
{
    QByteArray bytes;
    std::scoped_lock listGuard(categories.GetLock());
    for (std::int32_t i = 0; i < categories.GetCount(); ++i) {
        const QString categoryName = categories.GetAt(i).m_strName;
        for (const QChar c : categoryName) {
            // One byte per character: a character above U+00FF cannot be stored. Checked
            // before anything is written, so the previous file stays as it was.
            if (c.unicode() > 0xFF)
                throw CFileException(CFileException::diskFull, 0, path);
        }
        bytes += categoryName.toLatin1();
        bytes += kLineEnd;
    }
    return bytes;
}
