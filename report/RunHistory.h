#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The passes kept in the data folder: runs/<yyyy-MM-dd_HHmmss>/, with a suffix _2, _3 ... when
// several passes began in the same second. Only folders named so count as passes; anything else
// under runs/ is neither listed nor ever deleted.
//
// A pass has ended (finished, stopped, or the program closed during it) once its report.html
// exists; a pass still running, or one cut short by a crash, has only report.csv.
class CRunHistory {
public:
    // The sites of the last pass that did not end accepted.
    struct CFailedSites {
        QString folder; // the pass; empty when there is none
        // Their script URLs in the order of the pass, each once: every site of sites.csv but those
        // whose last row in report.csv (a site paused and resumed has two) is "accepted", so the
        // sites the pass never reached are in. A pass kept without sites.csv gives the sites of its
        // rows that were not accepted.
        QStringList scriptUrls;
        QString error; // why report.csv could not be read; empty when it was
    };

    explicit CRunHistory(QString dataDir);

    // runs/ in the data folder.
    QString RunsPath() const;
    // The pass folders, full paths, oldest first. Order follows the names, so a pass that began in
    // the hour that a clock change repeats may sort before one of the first time round.
    QStringList Folders() const;
    // report.html of the newest ended pass; empty when there is none.
    QString LastReport() const;
    // For "Retry failed sites": read back from the newest pass that has report.csv, however it
    // ended (finished, stopped, or cut short by a crash or a kill).
    CFailedSites LastFailedSites() const;

    static bool IsFolderName(const QString& name);
    // The folder name of a pass begun at `start` (in local time), before any suffix.
    static QString FolderName(const QDateTime& start);
    // The name for the `n`th pass of one second (n >= 2); the first one has none.
    static QString FolderName(const QDateTime& start, int n);

private:
    // The newest pass folder holding `fileName`; empty when none does.
    QString Last(const QString& fileName) const;

    QString m_strDataDir;
};
