/*
 * Writes the settings, categories and servers of a run into a temporary data folder, and builds
 * the closing summary text that a test can compare with.
 */
#include "support/platform/RunFiles.h"

#include "support/platform/TempDataDir.h"

void RunFiles::Write(const TempDataDir& dir) const
{
    QByteArray settings = "[Settings]\r\npadURL=" + padUrl.toUtf8() + "\r\nemail=me@me.example\r\n";
    settings += "categoryIndex=" + QByteArray::number(categoryIndex) + "\r\n";
    settings += "logfileName=" + dir.FilePath(LogName()).toUtf8() + "\r\n";
    settings += "delay=" + QByteArray::number(delay) + "\r\n";
    settings += QByteArray("viewHTML=") + (viewHtml ? "1" : "0") + "\r\n";
    settings += QByteArray("manualMode=") + (manualMode ? "1" : "0") + "\r\n";
    settings += QByteArray("checkPad=") + (checkPad ? "1" : "0") + "\r\n";
    // The setting is the inverse of the field: openPadLinks false writes offlinePadCheck=1.
    settings += QByteArray("offlinePadCheck=") + (openPadLinks ? "0" : "1") + "\r\n";
    // Zero is written as a value here, while for parallelSites below zero leaves the line out.
    if (siteTimeout >= 0)
        settings += "siteTimeout=" + QByteArray::number(siteTimeout) + "\r\n";
    if (parallelSites > 0)
        settings += "parallelSites=" + QByteArray::number(parallelSites) + "\r\n";
    dir.Write(QStringLiteral("settings.ini"), settings);

    QByteArray names;
    for (const QString& name : categories)
        names += name.toLatin1() + "\r\n";
    dir.Write(QStringLiteral("categories.dat"), names);

    QByteArray servers;
    for (const QString& url : scriptUrls)
        servers += url.toUtf8() + "|GET|padurl|padcat|email|successfully\r\n";
    dir.Write(QStringLiteral("servers.dat"), servers);
}

QString RunFiles::SummaryText(int total, int accepted, int rejected, int skipped)
{
    // With 5, 3, 1, 1 the text ends in "3 sites accepted, 1 sites rejected the pad, 1 sites
    // skipped."; with none skipped, %4 becomes empty and the full stop follows "pad".
    return QStringLiteral("Submission to %1 sites completed!\n%2 sites accepted, %3 sites rejected the pad%4.")
        .arg(total)
        .arg(accepted)
        .arg(rejected)
        .arg(skipped > 0 ? QStringLiteral(", %1 sites skipped").arg(skipped) : QString());
}
