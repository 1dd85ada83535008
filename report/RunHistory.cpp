#include "report/RunHistory.h"

#include "report/CsvFile.h"
#include "submission/SiteOutcome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <utility>

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd_HHmmss");

const QRegularExpression& FolderPattern()
{
    // The suffix is bounded so that it always fits an int.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d_\\d{6})(?:_([1-9]\\d{0,8}))?$"));
    return pattern;
}

// Names sort by their time stamp, then by the suffix as a number: _10 comes after _9.
std::pair<QString, int> SortKey(const QString& name)
{
    const QRegularExpressionMatch match = FolderPattern().match(name);
    return { match.captured(1), match.hasCaptured(2) ? match.captured(2).toInt() : 1 };
}

} // namespace

CRunHistory::CRunHistory(QString dataDir)
    : m_strDataDir(std::move(dataDir))
{
}

QString CRunHistory::RunsPath() const
{
    return QDir(m_strDataDir).filePath(QStringLiteral("runs"));
}

bool CRunHistory::IsFolderName(const QString& name)
{
    return FolderPattern().match(name).hasMatch();
}

QString CRunHistory::FolderName(const QDateTime& start)
{
    return start.toLocalTime().toString(kStampFormat);
}

QString CRunHistory::FolderName(const QDateTime& start, int n)
{
    return FolderName(start) + u'_' + QString::number(n);
}

QStringList CRunHistory::Folders() const
{
    // A link is never a pass: following one while pruning would delete what it points at.
    const QDir runs(RunsPath());
    QStringList names = runs.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    names.removeIf([](const QString& name) { return !IsFolderName(name); });
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return SortKey(a) < SortKey(b); });
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : std::as_const(names))
        paths.append(runs.filePath(name));
    return paths;
}

QString CRunHistory::Last(const QString& fileName) const
{
    const QStringList folders = Folders();
    for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
        if (QFileInfo(QDir(*it).filePath(fileName)).isFile())
            return *it;
    }
    return {};
}

QString CRunHistory::LastReport() const
{
    const QString folder = Last(QStringLiteral("report.html"));
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("report.html"));
}

namespace {

// The rows of a CSV file of a pass, the header first; false with `error` set when it cannot be
// read or is not one.
bool ReadRows(const QString& path, QList<QStringList>& rows, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    if (!CCsvFile::Read(QString::fromUtf8(file.readAll()), rows) || rows.isEmpty()) {
        *error = QStringLiteral("%1 is not a report of a pass").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace

CRunHistory::CFailedSites CRunHistory::LastFailedSites() const
{
    CFailedSites failed;
    failed.folder = Last(QStringLiteral("report.csv"));
    if (failed.folder.isEmpty())
        return failed;

    const QString path = QDir(failed.folder).filePath(QStringLiteral("report.csv"));
    const QString malformed = QStringLiteral("%1 is not a report of a pass").arg(QDir::toNativeSeparators(path));
    QList<QStringList> rows;
    if (!ReadRows(path, rows, &failed.error))
        return failed;
    const QStringList& header = rows.first();
    const qsizetype positionColumn = header.indexOf(QStringLiteral("position"));
    const qsizetype urlColumn = header.indexOf(QStringLiteral("script_url"));
    const qsizetype outcomeColumn = header.indexOf(QStringLiteral("outcome"));
    if (positionColumn < 0 || urlColumn < 0 || outcomeColumn < 0) {
        failed.error = malformed;
        return failed;
    }
    const qsizetype needed = std::max({ positionColumn, urlColumn, outcomeColumn }) + 1;

    // A site paused and resumed has a row for each attempt: the last one counts. A site skipped
    // had accepted before: it is no failure either.
    std::map<int, std::pair<QString, bool>> sites; // position -> script URL, accepted or skipped
    const QString accepted = SiteOutcomeWord(ESiteOutcome::accepted);
    const QString skipped = SiteOutcomeWord(ESiteOutcome::skipped);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        bool ok = false;
        const int position = row.size() >= needed ? row[positionColumn].toInt(&ok) : 0;
        if (!ok) {
            failed.error = malformed;
            return failed;
        }
        sites[position] = { row[urlColumn], row[outcomeColumn] == accepted || row[outcomeColumn] == skipped };
    }
    QSet<QString> notAccepted;
    QSet<QString> wasAccepted;
    QStringList inOrder; // of the rows, for a pass kept without its list of sites
    for (const auto& [position, site] : sites) {
        const auto& [url, ended] = site;
        (ended ? wasAccepted : notAccepted).insert(url);
        if (!ended)
            inOrder.append(url);
    }

    const QString sitesPath = QDir(failed.folder).filePath(QStringLiteral("sites.csv"));
    QList<QStringList> listed;
    if (!QFileInfo::exists(sitesPath)) {
        inOrder.removeDuplicates();
        failed.scriptUrls = inOrder;
        return failed;
    }
    if (!ReadRows(sitesPath, listed, &failed.error))
        return failed;
    QSet<QString> taken;
    for (qsizetype i = 1; i < listed.size(); ++i) {
        const QString url = listed[i].value(0);
        // A site counts as accepted once every row of its script URL says so.
        if ((wasAccepted.contains(url) && !notAccepted.contains(url)) || taken.contains(url))
            continue;
        taken.insert(url);
        failed.scriptUrls.append(url);
    }
    return failed;
}
