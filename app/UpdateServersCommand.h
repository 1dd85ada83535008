#pragma once

#include "submission/RequestMethodSet.h"
#include "data/ServerList.h"

#include <QString>
#include <QStringList>

class QWidget;

// Menu command 32805, "Update servers database", after the main window's configuration guard:
// asks for the source of a server list unless `source` is given, reads and checks it in dialog 152
// and merges it into `servers` (the main window saves the database as usual when it closes). Says
// how many sites were added, replaced and kept in an information box, or why nothing changed in an
// error box; a cancel changes nothing and says nothing. Returns whether `servers` changed.
bool UpdateServersDatabase(QWidget* owner, const CRequestMethodSet& methods, CServerList& servers,
                           const QString& source = QString());

// Whether the command line asks for `--update-servers SOURCE`.
bool IsUpdateServersCommand(const QStringList& arguments);

// `quellix --update-servers SOURCE [--data-dir DIR]`: merges the list into servers.dat of the data
// folder. Prints the counts and returns 0; prints the reason and returns 1 with nothing changed;
// returns 2 on a usage error. Needs a QCoreApplication; shows no window.
int RunUpdateServersCommand(const QStringList& arguments);
