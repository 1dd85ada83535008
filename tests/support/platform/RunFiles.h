#pragma once

#include <QString>
#include <QStringList>

class TempDataDir;

// The files of a run in a temporary data folder: settings.ini, categories.dat and servers.dat
// (one GET site per script URL, accepted when its page says "successfully"). The log goes to
// run.log in the same folder.
struct RunFiles {
    QStringList scriptUrls;
    QStringList categories { QStringLiteral("Games") };
    int categoryIndex = 0;
    int delay = 1;
    bool manualMode = false;
    bool viewHtml = true;
    int siteTimeout = -1; // seconds; below 0: not written (the setting's default)
    int parallelSites = 0; // sites at once; 0: not written (the setting's default)
    // The PAD check before a pass is off unless a test serves a PAD of its own: the PAD URL here
    // names no real host, and no test may look one up.
    bool checkPad = false;
    QString padUrl = QStringLiteral("http://me.example/pad.xml");
    // The PAD check opens the PAD's links only where a test serves them: its PADs name hosts that
    // no test may contact.
    bool openPadLinks = false;

    void Write(const TempDataDir& dir) const;
    static QString LogName() { return QStringLiteral("run.log"); }
    static QString SummaryText(int total, int accepted, int rejected, int skipped = 0);
    // The log line of a pass begun without a program version to compare (no PAD check).
    static QString NoVersionNote()
    {
        return QStringLiteral("No program version from a PAD check before this pass: no site is skipped as already "
                              "accepted");
    }
};
