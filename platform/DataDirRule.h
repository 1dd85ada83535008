#pragma once

#include <QString>

// The facts from which the data folder is chosen, gathered by CDataDir at start-up.
struct CDataDirFacts {
    QString commandLineDir; // the folder of `--data-dir`; empty when not given
    QString environmentDir; // QUELLIX_DATA_DIR; empty when not set
    QString programDir; // the folder of the running executable
    bool programDirWritable = true;
    QString userDataDir; // the user's own data folder (XDG), e.g. ~/.local/share/quellix
};

// The data folder: `--data-dir`, else QUELLIX_DATA_DIR, else the program's folder when the user
// may write there (a copy unpacked into a folder of its own) and it is not one of the system's
// program folders such as /usr/bin or /usr/local/bin, else the user's data folder (an installed
// copy shared by every user of the machine, even when root runs it). Pure, so the rule is
// testable by root, to whom every folder is writable.
QString ChooseDataDir(const CDataDirFacts& facts);
