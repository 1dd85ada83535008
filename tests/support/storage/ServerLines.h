#pragma once

#include "data/ServerList.h"

#include <QByteArray>
#include <QStringList>

// servers.dat bytes for these entry texts: UTF-8, CR LF after every line.
QByteArray ServerLines(const QStringList& entries);

// The entry texts of a servers database, in order.
QStringList ServerEntries(const CServerList& servers);
