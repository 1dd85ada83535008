// A server list as "Update servers database" reads it: parsed line by line and checked, then
// merged into the built-in list.
#include "data/BuiltInServers.h"
#include "platform/Failure.h"
#include "storage/ServerEntry.h"
#include "storage/ServersUpdate.h"
#include "submission/StandardMethods.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CStandardMethods methods;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const auto update = CServersUpdate::Check(bytes, methods.Set(), QStringLiteral("list.txt"));
        CServerList servers;
        for (const QString& entry : CBuiltInServers::GetEntries())
            servers.Add(ParseServerEntry(entry, methods.Set()));
        CServersUpdate::Describe(CServersUpdate::Merge(servers, update));
        for (std::int32_t i = 0; i < servers.GetCount(); ++i)
            FormatServerEntry(servers.GetAt(i));
    } catch (const CFailure&) {
        // A list refused with its reason is the expected outcome for most inputs.
    }
    return 0;
}
