#pragma once

#include "data/ServerList.h"
#include "submission/RequestMethodSet.h"

#include <QString>

class QWidget;

// Menu command 32805, "Update servers database", after the main window's configuration guard:
// asks for the source of a server list unless `source` is given, reads and checks it in dialog 152
// and merges it into `servers` (the main window then saves servers.dat). Says
// how many sites were added, replaced and kept in an information box, or why nothing changed in an
// error box; a cancel changes nothing and says nothing. Returns whether `servers` changed.
bool UpdateServersDatabase(
    QWidget* owner, const CRequestMethodSet& methods, CServerList& servers, const QString& source = QString());

// `quellix --update-servers SOURCE`: merges the list into servers.dat of the data folder (chosen
// before). Prints the counts and returns 0, or prints the reason and returns 1 with nothing
// changed. With `json`, one "servers-update" object on standard output either way (the reason also
// goes to standard error). Needs a QCoreApplication; shows no window.
int RunUpdateServersCommand(const QString& source, bool json = false);
