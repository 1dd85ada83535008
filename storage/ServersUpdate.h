#pragma once

#include "data/ServerDescription.h"
#include "data/ServerList.h"
#include "submission/RequestMethodSet.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// What an update did to the servers database.
struct CServersUpdateCounts {
    std::int32_t added = 0; // sites the database did not have, appended at its end
    std::int32_t replaced = 0; // sites whose script URL it had, replaced in place
    std::int32_t kept = 0; // the database's other sites, left as they were
};

// "Update servers database": a server list in the servers.dat line form (ServerEntry.h) is merged
// into the servers database. The list is taken whole or not at all.
class CServersUpdate {
public:
    // The descriptions of a server list read from `source` (a file or an address, for messages).
    // Throws CFailure naming `source` and the first bad line: a line servers.dat would refuse, a
    // script URL that is not an http or https address, a script URL an earlier line already has;
    // also when the list holds no description at all.
    static std::vector<CServerDescription> Check(
        const QByteArray& bytes, const CRequestMethodSet& methods, const QString& source);

    // Merges checked descriptions into `servers` under its lock: the first description with the
    // same script URL (compared exactly) is replaced in place, the others are appended in list order.
    static CServersUpdateCounts Merge(CServerList& servers, const std::vector<CServerDescription>& update);

    // Merges into the servers database kept in the data folder under `name` ("servers.dat"; the
    // built-in list while there is none), through CDatabaseFiles. A load or save failure is thrown
    // as CFailure and leaves the file as it was.
    static CServersUpdateCounts MergeIntoFile(
        const QString& name, const CRequestMethodSet& methods, const std::vector<CServerDescription>& update);

    // "Servers database updated: 2 added, 1 replaced, 59 kept."
    static QString Describe(const CServersUpdateCounts& counts);
};
