/*
 * Keeps the passes and the results of their sites in an SQLite file and answers questions about
 * them. Open() comes first: in Create mode it makes or upgrades the tables, importing the run
 * folders when they are first made; in Existing mode it only reads. A pass is recorded with
 * BeginPass(), AddSite() for its sites and EndPass(), tied together by the pass id. Questions
 * about the newest row go by row id, and the readers give an empty answer when the file is not
 * open or has no tables. A failed write leaves its reason in m_strError.
 */
#include "history/History.h"

#include "history/HistoryPage.h"
#include "report/CsvFile.h"
#include "report/RunHistory.h"
#include "submission/SiteOutcome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <limits>
#include <utility>
#include <vector>

namespace {

// SQLite's primary result codes that say the file is not a database any more.
constexpr int kSqliteBusy = 5;
// Of the codes here, these two make Open() move the file aside; kSqliteBusy only makes Prepare()
// try again.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// Version 1. Most texts are NOT NULL, so comparing them needs no NULL case. A pass's ended and
// outcome stay NULL until they are filled in, and a site's started is NULL when its time is not
// known.
const char* const kSchema[] = {
    "CREATE TABLE passes(id INTEGER PRIMARY KEY, started TEXT NOT NULL, ended TEXT, outcome TEXT,"
    " pad_url TEXT NOT NULL DEFAULT '', program_name TEXT NOT NULL DEFAULT '',"
    " program_version TEXT NOT NULL DEFAULT '', category TEXT NOT NULL DEFAULT '',"
    " sites_at_once INTEGER NOT NULL DEFAULT 1, imported INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE sites(id INTEGER PRIMARY KEY, pass_id INTEGER NOT NULL REFERENCES passes(id),"
    " script_url TEXT NOT NULL, method TEXT NOT NULL DEFAULT '', outcome TEXT NOT NULL,"
    " http_status INTEGER NOT NULL DEFAULT 0, detail TEXT NOT NULL DEFAULT '', started TEXT,"
    " duration_ms INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX sites_by_script_url ON sites(script_url, id)",
};

// Version 2: the sites set aside by the user, and the last accepted row of a site found at once.
const char* const kSchema2[] = {
    "CREATE TABLE set_aside(script_url TEXT PRIMARY KEY, since TEXT NOT NULL)",
    "CREATE INDEX sites_by_outcome ON sites(script_url, outcome, id)",
    "CREATE INDEX sites_by_pass ON sites(pass_id, outcome)",
};

// UTC in ISO form, such as 2024-06-01T09:30:00.000Z, so that stamps sorted as text are in order of
// time; PassTotals() relies on it. An invalid time gives a null QString, which is stored as NULL.
QString Stamp(const QDateTime& when)
{
    return when.isValid() ? when.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// A text as SQL sees it: a null QString would be NULL, which the text columns do not take.
QString Text(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The inverse of Stamp(). An empty text, as a NULL column reads, gives an invalid QDateTime and no
// error.
QDateTime FromStamp(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// The primary SQLite result code of an error; -1 when it has none.
int PrimaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // An extended SQLite code holds the primary one in its low byte: 261 gives 5, which is
    // kSqliteBusy.
    return ok ? code & 0xff : -1;
}

// Moves `path` and its -wal and -shm files aside under one new name; false when the file stays.
bool MoveAside(const QString& path, QString* movedTo)
{
    // The time in the name keeps files damaged at different moments apart. QFile::rename does not
    // overwrite, so a name already taken makes the move fail instead of losing the earlier file.
    const QString target
        = path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(path, target))
        return false;
    // A journal left beside a new file would be played into it: a companion that cannot go makes
    // the move fail.
    for (const char* suffix : { "-wal", "-shm" }) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::rename(companion, target + QLatin1String(suffix)))
            return false;
    }
    *movedTo = target;
    return true;
}

} // namespace

// The object's address goes into the connection name, so two CHistory objects alive at once do not
// share a connection or close each other's. Nothing is opened until Open().
CHistory::CHistory(QString dataDir)
    : m_strDataDir(std::move(dataDir))
    , m_strConnection(QStringLiteral("quellix-history-%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
}

CHistory::~CHistory()
{
    Close();
}

// May be called twice or with nothing open: Open() calls it first and after a failed try, and the
// destructor calls it last.
void CHistory::Close()
{
    m_bOpen = false;
    if (!QSqlDatabase::contains(m_strConnection))
        return;
    {
        // The handle lives in a block of its own because removeDatabase() needs all handles of the
        // connection gone. The false keeps database() from opening the file just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_strConnection);
}

// In Existing mode a missing file returns false with an empty error text, since there is simply no
// history yet. In Create mode a damaged file is moved aside once and the second try makes a new
// one; m_strMovedAside then tells where the old one went.
bool CHistory::Open(EOpen mode)
{
    Close();
    m_strError.clear();
    m_strMovedAside.clear();
    const QString path = QDir(m_strDataDir).filePath(QString::fromLatin1(kFileName));
    if (!QFileInfo::exists(path) && mode == EOpen::Existing)
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            // This handle ends with the block, before Close() removes the connection;
            // CheckVersion() and Prepare() fetch handles of their own.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
            if (!db.isValid()) {
                m_strError = QStringLiteral("Qt's SQLite driver is not installed (Debian: libqt6sql6-sqlite)");
            } else {
                db.setDatabaseName(path);
                QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
                if (mode == EOpen::Existing) {
                    options += QStringLiteral(";QSQLITE_OPEN_READONLY");
                    // Without a journal beside it the file holds everything, and a reader that
                    // takes it as unchanging leaves nothing behind (a read-only reader of a WAL
                    // file would make the -shm and -wal files and could not remove them).
                    if (!QFileInfo::exists(path + QStringLiteral("-wal"))) {
                        // SQLite reads the immutable parameter only from a URI file name, so the
                        // URI option is set and the path is encoded as a file URL.
                        options += QStringLiteral(";QSQLITE_OPEN_URI");
                        db.setDatabaseName(
                            QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"));
                    }
                }
                db.setConnectOptions(options);
                // SQLite does not read the file's content on opening but at the first statement,
                // so damage shows up in CheckVersion() or Prepare(), which hand back the code.
                if (!db.open())
                    m_strError = db.lastError().text();
            }
        }
        QString failure;
        int code = -1;
        if (m_strError.isEmpty()
            && (mode == EOpen::Existing ? CheckVersion(&failure, &code) : Prepare(&failure, &code))) {
            m_bOpen = true;
            return true;
        }
        // The connection must be gone before MoveAside() renames the file under it, and before the
        // next try adds one with the same name.
        Close();
        if (!m_strError.isEmpty())
            return false;
        // A locked file or one of a newer version comes with another code and stays where it is.
        // Existing mode does not move a file either.
        const bool damaged = code == kSqliteCorrupt || code == kSqliteNotADatabase;
        if (attempt == 0 && damaged && mode == EOpen::Create && MoveAside(path, &m_strMovedAside))
            continue;
        m_strError = failure;
    }
    if (m_strError.isEmpty())
        m_strError = QStringLiteral("the file cannot be read");
    return false;
}

// Brings the file to kSchemaVersion, all or nothing: tables, imported runs and version number are
// written in one transaction. A program ended half-way leaves the old version, and the next Open()
// starts the work again.
bool CHistory::Prepare(QString* failure, int* code)
{
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    const auto fail = [&] {
        *failure = query.lastError().text();
        *code = PrimaryCode(query.lastError());
        return false;
    };
    // Switching a new file to WAL needs it alone for a moment, and SQLite does not wait for that
    // by itself: a second copy opening the file at the same moment tries again within the busy
    // time-out, as the busy handler would.
    const QDeadlineTimer deadline(kBusyTimeoutMs);
    while (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        // An error other than busy ends the loop at once; a busy file is tried again after a short
        // pause until kBusyTimeoutMs is used up.
        if (PrimaryCode(query.lastError()) != kSqliteBusy || deadline.hasExpired())
            return fail();
        QThread::msleep(5);
    }
    if (!query.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return fail();
    // A file that is up to date is only read.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return fail();
    if (query.value(0).toInt() == kSchemaVersion)
        return true;
    // Ends the first read, so that the write lock is not asked for while an older view of the file
    // is still held.
    query.finish();
    // A read then a write: BEGIN IMMEDIATE takes the write lock first (waiting for another copy
    // within the busy time-out), so two copies never both create the tables.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail();
    // Read again under the lock, since another copy may have made the tables meanwhile: this one
    // may have seen 0 before and see 2 now, and then skips both steps below.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        // The error is copied before ROLLBACK, which runs on the same query and would replace
        // lastError(). The other failures here keep the same order.
        fail();
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    const int version = query.value(0).toInt();
    query.finish();
    // The code stays at the -1 that Open() set, so a file of a newer version is refused but not
    // taken for a damaged one and moved aside.
    if (version > kSchemaVersion) {
        query.exec(QStringLiteral("ROLLBACK"));
        *failure = QStringLiteral("it was made by a newer version of Quellix (schema %1)").arg(version);
        return false;
    }
    // One step of the tables; on a failure the whole making is rolled back.
    const auto step = [&](const auto& statements) {
        for (const char* statement : statements) {
            if (!query.exec(QString::fromLatin1(statement))) {
                fail();
                query.exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        }
        return true;
    };
    // SQLite gives a new file version 0, so it takes both steps; a file of version 1 takes only
    // the second.
    if (version < 1) {
        if (!step(kSchema))
            return false;
        // In the same transaction: the passes of runs/ come in exactly once, with the tables.
        if (!ImportRuns(failure)) {
            *code = -1;
            // With -1 as the code, a failed import does not count as damage, and Open() leaves the
            // file in place.
            query.exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    if (version < 2 && !step(kSchema2))
        return false;
    // Later versions add their steps here, each from the version before.
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion))
        || !query.exec(QStringLiteral("COMMIT"))) {
        fail();
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

// The reading counterpart of Prepare(): an older version is accepted as it is, not upgraded. A
// version 1 file therefore still lacks the set_aside table; the query in SetAsideSites() then
// fails and its answer is an empty set.
bool CHistory::CheckVersion(QString* failure, int* code)
{
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        *failure = query.lastError().text();
        *code = PrimaryCode(query.lastError());
        return false;
    }
    const int version = query.value(0).toInt();
    if (version > kSchemaVersion) {
        *failure = QStringLiteral("it was made by a newer version of Quellix (schema %1)").arg(version);
        return false;
    }
    // A file cut short while it was being made has no tables yet: nothing was recorded in it.
    m_bEmpty = version < 1;
    return true;
}

// Turns the report.csv of each run folder into one pass with its sites, inside the transaction of
// Prepare(). A folder whose file cannot be read or lacks the script_url or outcome column is
// passed over; a failed insert ends the import, and the caller rolls everything back.
bool CHistory::ImportRuns(QString* failure)
{
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    QSqlQuery pass(db);
    // The PAD URL, the program and its version are not set here and take their default ''.
    // AcceptedWith() has to allow for that.
    pass.prepare(QStringLiteral("INSERT INTO passes(started, ended, outcome, imported) VALUES(?, ?, ?, 1)"));
    QSqlQuery site(db);
    site.prepare(QStringLiteral("INSERT INTO sites(pass_id, script_url, method, outcome, http_status, detail, "
                                "started, duration_ms) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QString& folder : CRunHistory(m_strDataDir).Folders()) {
        QFile csv(QDir(folder).filePath(QStringLiteral("report.csv")));
        QList<QStringList> rows;
        if (!csv.open(QIODevice::ReadOnly) || !CCsvFile::Read(QString::fromUtf8(csv.readAll()), rows) || rows.isEmpty())
            continue;
        const QStringList header = rows.takeFirst();
        // Columns are found by name, so their order is free. A missing one gives -1, which field()
        // below turns into an empty text.
        const auto column = [&](const char* name) { return header.indexOf(QLatin1String(name)); };
        const qsizetype url = column("script_url"), method = column("method"), outcome = column("outcome"),
                        status = column("http_status"), detail = column("detail"), started = column("started"),
                        duration = column("duration_ms");
        if (url < 0 || outcome < 0)
            continue;
        // The folder's name starts with 17 characters of local time: 2024-06-01_093000 is 09:30 on
        // 1 June 2024. Stamp() then turns it into UTC.
        const QDateTime start
            = QDateTime::fromString(QFileInfo(folder).fileName().left(17), QStringLiteral("yyyy-MM-dd_HHmmss"));
        // The presence of report.html decides whether the pass ended. No end time is read, so an
        // ended pass gets its start as its end too, and one cut short gets NULL.
        const bool ended = QFileInfo::exists(QDir(folder).filePath(QStringLiteral("report.html")));
        pass.addBindValue(Stamp(start));
        pass.addBindValue(ended ? Stamp(start) : QString());
        pass.addBindValue(ended ? QStringLiteral("ended") : QStringLiteral("cut short"));
        if (!pass.exec()) {
            *failure = pass.lastError().text();
            return false;
        }
        // SQLite keeps one last insert id for the whole connection, so it is taken now, before the
        // inserts into sites change it.
        const QVariant passId = pass.lastInsertId();
        for (const QStringList& row : std::as_const(rows)) {
            // value() also gives an empty text for a row shorter than the header; a status or
            // duration missing that way becomes 0.
            const auto field = [&](qsizetype index) { return index >= 0 ? row.value(index) : QString(); };
            if (field(url).isEmpty() || field(outcome).isEmpty())
                continue;
            site.addBindValue(passId);
            site.addBindValue(Text(field(url)));
            site.addBindValue(Text(field(method)));
            site.addBindValue(Text(field(outcome)));
            site.addBindValue(field(status).toInt());
            site.addBindValue(Text(field(detail)));
            site.addBindValue(Stamp(QDateTime::fromString(field(started), Qt::ISODateWithMs)));
            site.addBindValue(field(duration).toLongLong());
            if (!site.exec()) {
                *failure = site.lastError().text();
                return false;
            }
        }
    }
    return true;
}

// Returns the id of the new pass, or 0 when it could not be recorded. EndPass() and AddSite() do
// nothing for 0, so a caller may go on with it unchecked.
qint64 CHistory::BeginPass(const Pass& pass)
{
    if (!m_bOpen)
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    query.prepare(QStringLiteral("INSERT INTO passes(started, pad_url, program_name, program_version, category, "
                                 "sites_at_once) VALUES(?, ?, ?, ?, ?, ?)"));
    query.addBindValue(Stamp(pass.start));
    query.addBindValue(Text(pass.padUrl));
    query.addBindValue(Text(pass.programName));
    query.addBindValue(Text(pass.programVersion));
    query.addBindValue(Text(pass.category));
    query.addBindValue(pass.sitesAtOnce);
    if (!query.exec()) {
        m_strError = query.lastError().text();
        return 0;
    }
    return query.lastInsertId().toLongLong();
}

// A pass that does not get here keeps NULL in ended and outcome, which marks it as unfinished.
void CHistory::EndPass(qint64 passId, const QString& outcome)
{
    if (!m_bOpen || passId <= 0)
        return;
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    query.prepare(QStringLiteral("UPDATE passes SET ended = ?, outcome = ? WHERE id = ?"));
    query.addBindValue(Stamp(QDateTime::currentDateTime()));
    query.addBindValue(outcome);
    query.addBindValue(passId);
    if (!query.exec())
        m_strError = query.lastError().text();
}

bool CHistory::AddSite(qint64 passId, const CSiteResult& result)
{
    if (!m_bOpen || passId <= 0)
        return false;
    // One statement outside a transaction is a transaction of its own: the row is on the disk
    // (in the WAL) when it returns.
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    query.prepare(QStringLiteral("INSERT INTO sites(pass_id, script_url, method, outcome, http_status, detail, "
                                 "started, duration_ms) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(passId);
    query.addBindValue(Text(result.scriptUrl));
    query.addBindValue(Text(result.method));
    // Stored as a word, not a number. The queries here compare with the literal words 'accepted'
    // and 'stopped', so changing a word would hide the rows already stored from them.
    query.addBindValue(SiteOutcomeWord(result.outcome));
    query.addBindValue(result.httpStatus);
    query.addBindValue(Text(result.detail));
    query.addBindValue(Stamp(result.started));
    query.addBindValue(static_cast<qint64>(result.durationMs));
    if (query.exec())
        return true;
    m_strError = query.lastError().text();
    return false;
}

// The join fetches the PAD URL and version from the pass, since a site's row holds neither; for an
// imported pass both are empty. No history, a failed query and no acceptance all return nullopt.
std::optional<CHistory::Accepted> CHistory::LastAccepted(const QString& scriptUrl) const
{
    if (!m_bOpen || m_bEmpty)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    query.prepare(QStringLiteral("SELECT p.pad_url, p.program_version, s.started FROM sites s JOIN passes p ON "
                                 "p.id = s.pass_id WHERE s.script_url = ? AND s.outcome = 'accepted' ORDER BY s.id "
                                 "DESC LIMIT 1"));
    query.addBindValue(scriptUrl);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return Accepted { query.value(0).toString(), query.value(1).toString(), FromStamp(query.value(2).toString()) };
}

// One reader serves the whole list, so its two statements are prepared once instead of for each
// site. A URL without rows gets an entry too.
QHash<QString, CSiteHealth> CHistory::Health(const QStringList& scriptUrls) const
{
    QHash<QString, CSiteHealth> health;
    health.reserve(scriptUrls.size());
    HealthReader reader(*this);
    for (const QString& url : scriptUrls)
        health.insert(url, reader.Read(url));
    return health;
}

CSiteHealth CHistory::SiteHealth(const QString& scriptUrl) const
{
    return HealthReader(*this).Read(scriptUrl);
}

// The reader works on the connection of the CHistory, which must stay open while it is used. When
// there is nothing to read, no statement is prepared and Read() returns the health of no rows.
CHistory::HealthReader::HealthReader(const CHistory& history)
    : m_bUsable(history.m_bOpen && !history.m_bEmpty)
    , m_rows(QSqlDatabase::database(history.m_strConnection, false))
    , m_accepted(QSqlDatabase::database(history.m_strConnection, false))
{
    if (!m_bUsable)
        return;
    m_rows.setForwardOnly(true);
    m_rows.prepare(QStringLiteral("SELECT s.id, s.outcome, s.http_status, s.started, p.program_version FROM sites s "
                                  "JOIN passes p ON p.id = s.pass_id WHERE s.script_url = ? AND s.id < ? "
                                  "ORDER BY s.id DESC LIMIT ?"));
    m_accepted.setForwardOnly(true);
    m_accepted.prepare(QStringLiteral("SELECT s.outcome, s.http_status, s.started, p.program_version FROM sites s "
                                      "JOIN passes p ON p.id = s.pass_id WHERE s.script_url = ? AND "
                                      "s.outcome = 'accepted' AND s.id < ? ORDER BY s.id DESC LIMIT 1"));
}

CSiteHealth CHistory::HealthReader::Read(const QString& scriptUrl)
{
    std::vector<CSiteHealth::Row> rows;
    if (!m_bUsable)
        return CSiteHealth::FromRows(rows);
    // Its newest rows, a few at a time through the index (more each time), until one ends its run
    // of passes with no page: the rows before it say nothing more of its health, but for its last
    // acceptance.
    qint64 below = std::numeric_limits<qint64>::max();
    bool runOver = false;
    bool accepted = false;
    // The chunks are 4, 16, 64, 256 and then 1024 rows. If a site's five newest rows brought no
    // page and the sixth did, the first query reads 4 rows and the second, asking for 16, reaches
    // the sixth.
    for (int chunk = 4; !runOver; chunk = std::min(chunk * 4, 1024)) {
        m_rows.addBindValue(scriptUrl);
        m_rows.addBindValue(below);
        m_rows.addBindValue(chunk);
        if (!m_rows.exec())
            break;
        int fetched = 0;
        while (m_rows.next()) {
            ++fetched;
            // Rows come newest first, so this ends as the oldest id read. The next chunk and the
            // search for an acceptance go on strictly below it, and no row is read twice.
            below = m_rows.value(0).toLongLong();
            CSiteHealth::Row row { m_rows.value(1).toString(), m_rows.value(2).toInt(),
                FromStamp(m_rows.value(3).toString()), m_rows.value(4).toString() };
            accepted = accepted || row.outcome == QLatin1String("accepted");
            // A row ends the run only when it says something and also brought a page. The rest of
            // the chunk is still taken, as it may already hold an acceptance.
            runOver = runOver
                || (!CSiteHealth::SaysNothing(row.outcome) && !CSiteHealth::BroughtNoPage(row.outcome, row.httpStatus));
            rows.push_back(std::move(row));
        }
        m_rows.finish();
        // Fewer rows than asked for means that the site has no older ones.
        if (fetched < chunk)
            break;
    }
    // If the run is not over, there are no older rows to look for, unless a query failed; if an
    // acceptance was read, it is the newest one. Otherwise the newest older acceptance is fetched
    // and goes last, which keeps the rows newest first.
    if (runOver && !accepted) {
        m_accepted.addBindValue(scriptUrl);
        m_accepted.addBindValue(below);
        if (m_accepted.exec() && m_accepted.next())
            rows.push_back({ m_accepted.value(0).toString(), m_accepted.value(1).toInt(),
                FromStamp(m_accepted.value(2).toString()), m_accepted.value(3).toString() });
        m_accepted.finish();
    }
    return CSiteHealth::FromRows(rows);
}

QSet<QString> CHistory::SetAsideSites() const
{
    QSet<QString> urls;
    if (!m_bOpen || m_bEmpty)
        return urls;
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT script_url FROM set_aside"))) {
        while (query.next())
            urls.insert(query.value(0).toString());
    }
    return urls;
}

// Succeeds also when there is nothing to change: OR IGNORE keeps an existing row with its first
// since time, and deleting an absent row is no error. It begins no transaction, so
// SetAsideWithNoPage() can call it within its own.
bool CHistory::SetAside(const QString& scriptUrl, bool aside)
{
    if (!m_bOpen)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    if (aside) {
        query.prepare(QStringLiteral("INSERT OR IGNORE INTO set_aside(script_url, since) VALUES(?, ?)"));
        query.addBindValue(Text(scriptUrl));
        query.addBindValue(Stamp(QDateTime::currentDateTime()));
    } else {
        query.prepare(QStringLiteral("DELETE FROM set_aside WHERE script_url = ?"));
        query.addBindValue(Text(scriptUrl));
    }
    if (query.exec())
        return true;
    m_strError = query.lastError().text();
    return false;
}

// Returns the URLs newly set aside: an empty list means that none qualified, nullopt that the work
// failed. With passes at 3, a site with a run of 2 is left alone and one with a run of 3 is set
// aside.
std::optional<QStringList> CHistory::SetAsideWithNoPage(const QStringList& scriptUrls, int passes)
{
    if (!m_bOpen)
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    QSqlQuery query(db);
    // A read then a write: the health is read under the write lock, so a pass of another copy
    // cannot add a row between the two.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        m_strError = query.lastError().text();
        return std::nullopt;
    }
    QStringList setAside;
    const QSet<QString> already = SetAsideSites();
    for (const QString& url : scriptUrls) {
        if (already.contains(url) || SiteHealth(url).noPageRun < passes)
            continue;
        if (!SetAside(url, true)) {
            // SetAside() has already stored its error. The rollback also takes back the sites set
            // aside earlier in this loop.
            query.exec(QStringLiteral("ROLLBACK"));
            return std::nullopt;
        }
        setAside.append(url);
    }
    if (!query.exec(QStringLiteral("COMMIT"))) {
        m_strError = query.lastError().text();
        query.exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    }
    return setAside;
}

// Stopped rows are left out of the second count: a pass with the rows accepted, stopped, accepted
// gives 2 of 2. A pass without rows is still listed, with 0 of 0.
std::vector<CHistory::PassTotal> CHistory::PassTotals() const
{
    std::vector<PassTotal> totals;
    if (!m_bOpen || m_bEmpty)
        return totals;
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    query.setForwardOnly(true);
    // Through the index by pass: no row of a site is read, only the index. A site stopped and sent
    // again when its pass resumed counts once, by its last row.
    if (!query.exec(QStringLiteral(
            "SELECT p.started, (SELECT count(*) FROM sites s WHERE s.pass_id = p.id AND "
            "s.outcome = 'accepted'), (SELECT count(*) FROM sites s WHERE s.pass_id = p.id AND s.outcome != 'stopped') "
            "FROM passes p ORDER BY p.started, p.id")))
        return totals;
    while (query.next())
        totals.push_back({ FromStamp(query.value(0).toString()), query.value(1).toInt(), query.value(2).toInt() });
    return totals;
}

// Reads newest first so that LIMIT keeps the latest rows, then prepends to give them oldest first:
// of rows 1 to 5 with a count of 3 it reads 5, 4, 3 and returns 3, 4, 5.
QStringList CHistory::LastOutcomes(const QString& scriptUrl, int count) const
{
    QStringList outcomes;
    if (!m_bOpen || m_bEmpty)
        return outcomes;
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT outcome FROM sites WHERE script_url = ? ORDER BY id DESC LIMIT ?"));
    query.addBindValue(scriptUrl);
    query.addBindValue(count);
    if (!query.exec())
        return outcomes;
    while (query.next())
        outcomes.prepend(query.value(0).toString());
    return outcomes;
}

bool CHistory::WritePage(const QString& path, const QStringList& scriptUrls, QString* error) const
{
    std::vector<CHistoryPage::Pass> passes;
    for (const PassTotal& total : PassTotals())
        passes.push_back({ total.started, total.accepted, total.sites });
    const QSet<QString> setAside = SetAsideSites();
    std::vector<CHistoryPage::Site> sites;
    sites.reserve(static_cast<std::size_t>(scriptUrls.size()));
    for (const QString& url : scriptUrls)
        sites.push_back(
            { url, LastOutcomes(url, CHistoryPage::kOutcomes), SiteHealth(url).HealthText(), setAside.contains(url) });
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure leaves
    // an earlier page as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(CHistoryPage::Html(passes, sites, QDateTime::currentDateTime()).toUtf8()) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QHash<QString, QString>> CHistory::LastPassOutcomes(const QString& padUrl) const
{
    if (!m_bOpen || m_bEmpty)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    query.setForwardOnly(true);
    // The newest pass that told something of a site: of this PAD URL when there is one, else any.
    qint64 passId = 0;
    for (const bool samePad : { true, false }) {
        query.prepare(QStringLiteral("SELECT id FROM passes WHERE (? OR pad_url = ?) AND EXISTS(SELECT 1 FROM sites "
                                     "WHERE pass_id = passes.id AND outcome != 'stopped') ORDER BY id DESC LIMIT 1"));
        // The first value switches the filter: 0 keeps only passes of padUrl, 1 makes the
        // condition true for any pass. The second round runs only when the first found nothing.
        query.addBindValue(samePad ? 0 : 1);
        query.addBindValue(Text(padUrl));
        if (query.exec() && query.next())
            passId = query.value(0).toLongLong();
        query.finish();
        if (passId > 0)
            break;
    }
    if (passId <= 0)
        return std::nullopt;
    // A site paused and resumed has a row for each attempt: the last one counts.
    query.prepare(QStringLiteral("SELECT script_url, outcome FROM sites WHERE pass_id = ? ORDER BY id"));
    query.addBindValue(passId);
    if (!query.exec())
        return std::nullopt;
    QHash<QString, QString> outcomes;
    // Rows come in rising id order and insert() replaces, so stopped followed by accepted leaves
    // accepted. A site whose last row is stopped stays in the answer with that word.
    while (query.next())
        outcomes.insert(query.value(0).toString(), query.value(1).toString());
    return outcomes;
}

std::optional<QDateTime> CHistory::AcceptedWith(
    const QString& scriptUrl, const QString& padUrl, const QString& version) const
{
    // An empty version is turned away because imported passes store '' as theirs, and an unknown
    // version would then match another unknown one.
    if (!m_bOpen || m_bEmpty || version.isEmpty())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    query.prepare(QStringLiteral("SELECT s.started FROM sites s JOIN passes p ON p.id = s.pass_id WHERE "
                                 "s.script_url = ? AND s.outcome = 'accepted' AND p.pad_url = ? AND "
                                 "p.program_version = ? ORDER BY s.id DESC LIMIT 1"));
    query.addBindValue(scriptUrl);
    query.addBindValue(Text(padUrl));
    query.addBindValue(version);
    if (!query.exec() || !query.next())
        return std::nullopt;
    // A row stored without a start time gives an invalid QDateTime inside the optional: the
    // acceptance was found, but its time is unknown.
    return FromStamp(query.value(0).toString());
}
