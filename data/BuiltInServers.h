#pragma once

#include <QStringList>

// The sites the program knows without any file: the servers database of a first start, and the
// list that decides whether servers.dat needs writing at all. Each entry text has the six fields of
// a server description separated by "|" (see ServerEntry.h).
class CBuiltInServers {
public:
    // The 60 entry texts in their fixed order; entry 1 (index 0) is the only POST site.
    static QStringList GetEntries();
};
