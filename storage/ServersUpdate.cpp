/*
 * Brings a server list into the servers database, with the script URL as the key. Check turns the
 * bytes into descriptions; Merge applies them to a list in memory, and MergeIntoFile does so
 * between a load and a save of the file. Merge relies on Check having run first: it does not look
 * for repeated URLs within the update itself. The counts it returns are what Describe puts into
 * words.
 */
#include "storage/ServersUpdate.h"

#include "platform/Failure.h"
#include "storage/DatabaseFiles.h"
#include "storage/ServerEntry.h"
#include "storage/TextLines.h"

#include <QHash>
#include <QUrl>

#include <mutex>

namespace {

[[noreturn]] void ThrowBadLine(const QString& source, qsizetype line, const QString& why)
{
    // Not QString::arg on the whole text: the source may itself hold "%1".
    QString text = QStringLiteral("Line %1 of ").arg(line);
    text += source;
    text += QStringLiteral(" is not a valid server description: ");
    text += why;
    throw CFailure(text);
}

// The line numbers (1-based) of the lines that ParseServerEntries turned into descriptions, in order.
QList<qsizetype> EntryLineNumbers(const QByteArray& bytes)
{
    QList<qsizetype> numbers;
    const QList<QByteArray> lines = SplitTextLines(bytes);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!QString::fromUtf8(lines.at(i)).trimmed().isEmpty())
            numbers.append(i + 1);
    }
    return numbers;
}

bool IsWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    // The host test refuses texts such as "http:submit.php", which has the right scheme but names
    // no server.
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

std::vector<CServerDescription> CServersUpdate::Check(
    const QByteArray& bytes, const CRequestMethodSet& methods, const QString& source)
{
    std::vector<CServerDescription> update = ParseServerEntries(bytes, methods, source);
    if (update.empty())
        throw CFailure(source + QStringLiteral(" holds no server descriptions."));

    const QList<qsizetype> lineNumbers = EntryLineNumbers(bytes);
    Q_ASSERT(static_cast<size_t>(lineNumbers.size()) == update.size());
    QHash<QString, qsizetype> firstLine;
    for (size_t i = 0; i < update.size(); ++i) {
        const QString& url = update[i].m_strScriptUrl;
        const qsizetype line = lineNumbers.at(static_cast<qsizetype>(i));
        if (!IsWebAddress(url))
            ThrowBadLine(source, line, QStringLiteral("its script URL is not an http or https address."));
        const auto earlier = firstLine.constFind(url);
        if (earlier != firstLine.constEnd())
            ThrowBadLine(source, line, QStringLiteral("it repeats the script URL of line %1.").arg(*earlier));
        firstLine.insert(url, line);
    }
    return update;
}

CServersUpdateCounts CServersUpdate::Merge(CServerList& servers, const std::vector<CServerDescription>& update)
{
    std::scoped_lock guard(servers.GetLock());
    const std::int32_t before = servers.GetCount();
    QHash<QString, std::int32_t> positions;
    for (std::int32_t i = 0; i < before; ++i) {
        const QString url = servers.GetAt(i).m_strScriptUrl;
        // insert would overwrite, so without this test the last of several equal URLs would be
        // replaced, not the first.
        if (!positions.contains(url))
            positions.insert(url, i);
    }

    CServersUpdateCounts counts;
    for (const CServerDescription& description : update) {
        const auto found = positions.constFind(description.m_strScriptUrl);
        if (found != positions.constEnd()) {
            servers.SetAt(*found, description);
            ++counts.replaced;
        } else {
            servers.Add(description);
            ++counts.added;
        }
    }
    // With 60 servers and an update of 3, one of them known, this gives 2 added, 1 replaced and 59
    // kept.
    counts.kept = before - counts.replaced;
    return counts;
}

CServersUpdateCounts CServersUpdate::MergeIntoFile(
    const QString& name, const CRequestMethodSet& methods, const std::vector<CServerDescription>& update)
{
    CDatabaseFiles files;
    CServerList servers;
    files.LoadServers(name, methods, servers);
    const CServersUpdateCounts counts = Merge(servers, update);
    // Has to be the object that did the load: SaveServers does nothing for a name it has not
    // loaded.
    files.SaveServers(name, servers);
    return counts;
}

QString CServersUpdate::Describe(const CServersUpdateCounts& counts)
{
    return QStringLiteral("Servers database updated: %1 added, %2 replaced, %3 kept.")
        .arg(counts.added)
        .arg(counts.replaced)
        .arg(counts.kept);
}
