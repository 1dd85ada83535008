/*
 * Builds the two addresses afresh on each call: the web site from a constant, the manual from a
 * look at the disk beside the running program.
 */
#include "app/HelpLinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace HelpLinks {

QUrl MakerWebSiteUrl()
{
    return QUrl(QString::fromLatin1(kMakerWebSite));
}

QStringList ManualCandidates(const QString& programDir)
{
    const QDir dir(programDir);
    // cleanPath folds the "..", so /usr/bin gives /usr/share/doc/quellix/manual.html as the second
    // candidate.
    return { QDir::cleanPath(dir.filePath(QStringLiteral("manual.html"))),
        QDir::cleanPath(dir.filePath(QStringLiteral("../share/doc/quellix/manual.html"))) };
}

QString ManualPath()
{
    const QStringList candidates = ManualCandidates(QCoreApplication::applicationDirPath());
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return candidates.first();
}

QUrl ManualUrl()
{
    return QUrl::fromLocalFile(ManualPath());
}

} // namespace HelpLinks
