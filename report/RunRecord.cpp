#include "report/RunRecord.h"

#include "platform/ControlEscape.h"
#include "report/CsvFile.h"
#include "report/KeptPage.h"
#include "report/RunHistory.h"
#include "submission/SiteOutcome.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

namespace {

const QString kCsvName = QStringLiteral("report.csv");
const QString kHtmlName = QStringLiteral("report.html");
const QString kSitesName = QStringLiteral("sites.csv");
const QString kPagesName = QStringLiteral("pages");

// Enough for every pass of one second that anybody could start.
constexpr int kMaxSameSecond = 1000;

// Pages are converted and written piece by piece, so a 20 MB page never exists twice in full.
constexpr qsizetype kPageChunk = 256 * 1024;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Creates one folder; false with `error` set when it is not there afterwards. `created` tells
// whether this call made it, which is what claims a name that another pass may want too.
bool MakeFolder(const QString& path, bool* created, QString* error)
{
    std::error_code code;
    const bool made = std::filesystem::create_directory(QFileInfo(path).filesystemFilePath(), code);
    if (code) {
        *error = QStringLiteral("cannot create the folder %1: %2")
                     .arg(Native(path), QString::fromStdString(code.message()));
        return false;
    }
    if (created)
        *created = made;
    return true;
}

QString StartedText(const QDateTime& started)
{
    if (!started.isValid())
        return {};
    // A time in local time would be written without its offset; a fixed offset gives "+01:00",
    // which says both the wall clock and the moment. Qt writes a zero offset as "Z": every line
    // gets the same form instead.
    const int offset = started.offsetFromUtc();
    QString text = started.toOffsetFromUtc(offset).toString(Qt::ISODateWithMs);
    if (offset == 0 && text.endsWith(u'Z')) {
        text.chop(1);
        text += QStringLiteral("+00:00");
    }
    return text;
}

QByteArray CsvLine(const CSiteResult& result)
{
    return CCsvFile::Line({
        QString::number(result.position),
        result.scriptUrl,
        result.method,
        SiteOutcomeWord(result.outcome),
        result.httpStatus != 0 ? QString::number(result.httpStatus) : QString(),
        EscapeControls(result.detail),
        StartedText(result.started),
        QString::number(result.durationMs),
    });
}

std::function<void(const QString&)>& BeforePruneHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// Deletes the pass folder `folder` of `runs`. It was listed a moment ago, and what is there now may
// have been swapped for a link since: the entry is first renamed to a name no pass has, which
// takes whatever it is out of everyone's way, and only a real folder, still inside runs/, is
// deleted. Anything else, or a folder that cannot be deleted, goes back to its name.
void RemovePassFolder(const QString& runs, const QString& folder)
{
    namespace fs = std::filesystem;
    const fs::path from = QFileInfo(folder).filesystemFilePath();
    const fs::path away = QFileInfo(QDir(runs).filePath(QStringLiteral(".pruning-") + QFileInfo(folder).fileName()))
                              .filesystemFilePath();
    std::error_code code;
    fs::rename(from, away, code);
    if (code)
        return;
    const fs::file_status status = fs::symlink_status(away, code);
    const QFileInfo awayInfo(away);
    const bool inside = !code && fs::is_directory(status) && awayInfo.canonicalPath() == QDir(runs).canonicalPath();
    if (inside && QDir(awayInfo.filePath()).removeRecursively())
        return;
    if (!fs::exists(fs::symlink_status(from, code)))
        fs::rename(away, from, code);
}

} // namespace

CRunRecord::CRunRecord(QString dataDir)
    : m_strDataDir(std::move(dataDir))
{
}

CRunRecord::~CRunRecord() = default;

QString CRunRecord::Fail(const QString& what)
{
    m_bOn = false;
    m_csv.close();
    // report.csv now misses sites that ended: with the list of the pass's sites, a retry would
    // take them for never reached. Without it, a retry goes by the rows (removing works on a full
    // disk too).
    if (!m_strFolder.isEmpty())
        QFile::remove(QDir(m_strFolder).filePath(kSitesName));
    m_strReport.clear();
    return QStringLiteral("Cannot keep the report of this pass: %1").arg(what);
}

QString CRunRecord::ClaimFolder(const QDateTime& start)
{
    const CRunHistory history(m_strDataDir);
    const QString runs = history.RunsPath();
    std::error_code code;
    std::filesystem::create_directories(QFileInfo(runs).filesystemFilePath(), code);
    if (code)
        return QStringLiteral("cannot create the folder %1: %2")
            .arg(Native(runs), QString::fromStdString(code.message()));

    // Creating the folder is what claims its name: a name already taken, by this program, a
    // second copy of it, or a file in the way, moves on to the next suffix.
    for (int n = 1; n <= kMaxSameSecond; ++n) {
        const QString name = n == 1 ? CRunHistory::FolderName(start) : CRunHistory::FolderName(start, n);
        const QString path = QDir(runs).filePath(name);
        bool created = false;
        QString error;
        if (!MakeFolder(path, &created, &error) && !QFileInfo::exists(path))
            return error;
        if (created) {
            m_strFolder = path;
            return {};
        }
    }
    return QStringLiteral("every folder name for %1 in %2 is taken").arg(CRunHistory::FolderName(start), Native(runs));
}

void CRunRecord::SetBeforePruneHook(std::function<void(const QString& folder)> hook)
{
    BeforePruneHook() = std::move(hook);
}

void CRunRecord::Prune() const
{
    const QString runs = CRunHistory(m_strDataDir).RunsPath();
    QStringList folders = CRunHistory(m_strDataDir).Folders();
    // With the clock set back the new pass may sort first; it is never the one to go.
    folders.removeAll(m_strFolder);
    for (qsizetype i = 0; i < folders.size() - (kKeptPasses - 1); ++i) {
        if (const auto& hook = BeforePruneHook())
            hook(folders[i]);
        RemovePassFolder(runs, folders[i]);
    }
}

QString CRunRecord::Begin(const CPassInfo& pass)
{
    std::scoped_lock guard(m_mutex);
    m_csv.close();
    m_bOn = false;
    m_strFolder.clear();
    m_strReport.clear();
    m_sites.clear();
    m_pass = pass;

    if (QString error = ClaimFolder(pass.start); !error.isEmpty())
        return Fail(error);
    Prune();

    QString error;
    if (!MakeFolder(QDir(m_strFolder).filePath(kPagesName), nullptr, &error))
        return Fail(error);

    // The sites the pass set out to do, so that a retry also finds those it never reached. Written
    // whole before report.csv exists: a pass with report.csv has its full list, unless the record
    // failed later, which removes the list (see Fail).
    QByteArray sites = CCsvFile::Line({ QStringLiteral("script_url") });
    for (const QString& scriptUrl : pass.scriptUrls)
        sites += CCsvFile::Line({ scriptUrl });
    QSaveFile sitesFile(QDir(m_strFolder).filePath(kSitesName));
    if (!sitesFile.open(QIODevice::WriteOnly) || sitesFile.write(sites) != sites.size() || !sitesFile.commit())
        return Fail(QStringLiteral("cannot write %1: %2").arg(Native(sitesFile.fileName()), sitesFile.errorString()));

    m_csv.setFileName(QDir(m_strFolder).filePath(kCsvName));
    const QByteArray header = CCsvFile::Line({ QStringLiteral("position"), QStringLiteral("script_url"),
        QStringLiteral("method"), QStringLiteral("outcome"), QStringLiteral("http_status"), QStringLiteral("detail"),
        QStringLiteral("started"), QStringLiteral("duration_ms") });
    if (!m_csv.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)
        || m_csv.write(header) != header.size())
        return Fail(QStringLiteral("cannot write %1: %2").arg(Native(m_csv.fileName()), m_csv.errorString()));
    m_bOn = true;
    return {};
}

QString CRunRecord::WritePage(const QString& path, const QString& page) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return QStringLiteral("cannot write %1: %2").arg(Native(path), file.errorString());
    const auto failed = [&] {
        const QString error = QStringLiteral("cannot write %1: %2").arg(Native(path), file.errorString());
        // Half a page is of no use, and on a full disk its space is wanted.
        file.close();
        file.remove();
        return error;
    };
    const QByteArray head = KeptPage::Head();
    if (file.write(head) != head.size())
        return failed();
    const QStringView text(page);
    const std::vector<qsizetype> names = KeptPage::HttpEquivNames(text);
    const QByteArray prefix(KeptPage::kNeutralPrefix);
    auto name = names.begin();
    for (qsizetype at = 0; at < text.size();) {
        if (name != names.end() && *name == at) {
            if (file.write(prefix) != prefix.size())
                return failed();
            ++name;
        }
        qsizetype length = std::min(kPageChunk, text.size() - at);
        if (name != names.end())
            length = std::min(length, *name - at);
        // A surrogate pair split between two pieces would come out as two invalid characters.
        // (A piece that ends at an attribute name ends in white space or a quote.)
        if (at + length < text.size() && text[at + length - 1].isHighSurrogate())
            --length;
        const QByteArray bytes = text.sliced(at, length).toUtf8();
        if (file.write(bytes) != bytes.size())
            return failed();
        at += length;
    }
    return {};
}

QString CRunRecord::Add(const CSiteResult& result)
{
    std::scoped_lock guard(m_mutex);
    if (!m_bOn)
        return {};
    const QByteArray line = CsvLine(result);
    if (m_csv.write(line) != line.size())
        return Fail(QStringLiteral("cannot write %1: %2").arg(Native(m_csv.fileName()), m_csv.errorString()));

    CReportPage::CSite& site = m_sites[result.position];
    site.result = result;
    site.result.page.reset();
    site.pageKept = false;

    const QString pagePath = QDir(m_strFolder).filePath(CReportPage::PageLink(result.position));
    if (result.page) {
        if (QString error = WritePage(pagePath, *result.page); !error.isEmpty())
            return Fail(error);
        site.pageKept = true;
    } else {
        // An earlier attempt at the same site may have left a page that no longer belongs to it.
        QFile::remove(pagePath);
    }
    return {};
}

QString CRunRecord::Finish()
{
    std::scoped_lock guard(m_mutex);
    if (!m_bOn)
        return {};
    std::vector<CReportPage::CSite> sites;
    sites.reserve(m_sites.size());
    for (const auto& [position, site] : m_sites)
        sites.push_back(site);
    const QByteArray html = CReportPage::Html(m_pass, sites).toUtf8();

    QSaveFile file(QDir(m_strFolder).filePath(kHtmlName));
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size() || !file.commit())
        return Fail(QStringLiteral("cannot write %1: %2").arg(Native(file.fileName()), file.errorString()));
    m_strReport = file.fileName();
    return {};
}

bool CRunRecord::IsOn() const
{
    std::scoped_lock guard(m_mutex);
    return m_bOn;
}

QString CRunRecord::Folder() const
{
    std::scoped_lock guard(m_mutex);
    return m_strFolder;
}

QString CRunRecord::ReportPath() const
{
    std::scoped_lock guard(m_mutex);
    return m_strReport;
}
