#pragma once

// `quellix --site-health`: every site of servers.dat (or the built-in list), in database order,
// as "URL<TAB>health<TAB>last result" from the history of passes, control characters escaped.
// Writes nothing; a data folder without a history gives "never sent" for every site. Returns the
// exit status: 0, or 1 when servers.dat or the history cannot be read (nothing is printed then). Needs a
// QCoreApplication and the data folder.
// With `json`, one "site-health" object per site as JSON Lines.
int RunSiteHealthCommand(bool json = false);
