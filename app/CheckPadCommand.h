#pragma once

#include <QString>

// `quellix --check-pad [URL]`: fetches and checks the PAD file at `url` (empty: the setting's PAD
// URL), prints one line per finding and a verdict, and returns the exit status: 0 without an
// error, 1 with errors or when the file cannot be fetched. `category`, when given, is compared with
// the PAD's as a pass's would be. With `json`, one "pad-finding" object per finding and a
// "pad-verdict" object, as JSON Lines. Needs a QCoreApplication and the data folder.
// `strict` (--strict, or the setting) makes the format's warnings errors; `offline` opens no link.
struct CheckPadOptions {
    QString url;
    QString category;
    bool json = false;
    bool strict = false;
    bool offline = false;
};
int RunCheckPadCommand(const CheckPadOptions& options);
