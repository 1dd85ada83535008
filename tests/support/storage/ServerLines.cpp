/*
 * Converts entry texts to the bytes of a servers file and a server list back to entry texts, in
 * order; empty input gives empty output.
 */
#include "support/storage/ServerLines.h"

#include "storage/ServerEntry.h"

QByteArray ServerLines(const QStringList& entries)
{
    QByteArray bytes;
    for (const QString& entry : entries)
        bytes += entry.toUtf8() + "\r\n";
    return bytes;
}

QStringList ServerEntries(const CServerList& servers)
{
    QStringList entries;
    for (std::int32_t i = 0; i < servers.GetCount(); ++i)
        entries << FormatServerEntry(servers.GetAt(i));
    return entries;
}
