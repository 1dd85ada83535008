#pragma once

#include <QString>

// Where the program keeps settings.ini, categories.dat and servers.dat: the folder of the running
// executable, unless `--data-dir DIR` on the command line or QUELLIX_DATA_DIR names another, or
// the user may not write there or it is a system program folder such as /usr/bin (an installed
// copy): then the user's data folder (see DataDirRule.h).
class CDataDir {
public:
    // What the program does with the folder: a command that only reads from it never creates it.
    enum Access { ReadWrite, ReadOnly };
    // Picks the folder from the value of `--data-dir` (empty when not given) and the environment;
    // call once at start-up. For ReadWrite the user's data folder is created when it is the one.
    static void Init(const QString& commandLineDir, Access access = ReadWrite);
    // Sets the folder directly (tests use a temporary one).
    static void Set(const QString& dir);
    static QString Get();
    // The full path of a file of the data folder; an absolute name is used as it is.
    static QString FilePath(const QString& name);
};
