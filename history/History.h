#pragma once

#include "history/SiteHealth.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct CSiteResult;

// history.sqlite in the data folder: every pass and every site that ended, kept for good (runs/
// keeps only the last passes). Qt SQL's SQLite driver, in WAL mode with synchronous=NORMAL and a
// busy time-out, so that another copy of the program reading or writing at the same moment waits
// for it rather than failing; each site's row is its own transaction, so a killed program keeps
// every row it wrote.
//
// Tables (PRAGMA user_version 2):
//   passes(id, started, ended, outcome, pad_url, program_name, program_version, category,
//          sites_at_once, imported)
//   sites(id, pass_id, script_url, method, outcome, http_status, detail, started, duration_ms)
//   set_aside(script_url, since): the sites every pass passes over
// Times are UTC, ISO 8601 with milliseconds ("2026-12-17T10:30:00.000Z").
//
// One object is one connection, used on the thread that opened it (Qt SQL's rule). Nothing here
// throws: a history that cannot be used says why (Error) and every call does nothing.
class CHistory {
public:
    static constexpr char kFileName[] = "history.sqlite";
    static constexpr int kSchemaVersion = 2;
    // How long a statement waits for another copy's write before it fails.
    static constexpr int kBusyTimeoutMs = 5000;

    // What a pass was started with.
    struct Pass {
        QDateTime start;
        QString padUrl;
        QString programName; // from the PAD check before the pass; empty without one
        QString programVersion;
        QString category;
        int sitesAtOnce = 1;
    };

    explicit CHistory(QString dataDir);
    ~CHistory();
    CHistory(const CHistory&) = delete;
    CHistory& operator=(const CHistory&) = delete;

    enum class EOpen {
        Create, // make the file (and import runs/ into it) when there is none
        Existing, // only an existing file, opened read only (a damaged one stays where it is);
                  // none is no failure (IsOpen false, no Error)
    };
    // Opens the file, brings its tables up to date and, when it was just made, imports the passes
    // kept in runs/, once. A damaged file is moved aside with its -wal and -shm files as
    // "history.sqlite.damaged-<yyyyMMdd-HHmmss>" and a new one is started. False, with Error(),
    // when the history cannot be used (held by another writer past the busy time-out, read-only,
    // made by a newer version).
    bool Open(EOpen mode = EOpen::Create);
    bool IsOpen() const { return m_bOpen; }
    // Why the history cannot be used, or why the last write failed; what became of a damaged file
    // (also after a successful Open).
    QString Error() const { return m_strError; }
    QString MovedAside() const { return m_strMovedAside; }

    // A new pass: its id, 0 when it could not be written (Error says why).
    qint64 BeginPass(const Pass& pass);
    // "finished", "stopped", "refused", "closed".
    void EndPass(qint64 passId, const QString& outcome);
    // One site that ended; true when its row is on the disk.
    bool AddSite(qint64 passId, const CSiteResult& result);

    // The last accepted submission of a site: the PAD URL and the version it was accepted with.
    struct Accepted {
        QString padUrl;
        QString version; // empty for a pass without a PAD check, or one imported from runs/
        QDateTime when;
    };
    std::optional<Accepted> LastAccepted(const QString& scriptUrl) const;
    // When a site last accepted this PAD URL with this program version; nullopt when it never did
    // (or the version is empty: an unknown version matches nothing).
    std::optional<QDateTime> AcceptedWith(
        const QString& scriptUrl, const QString& padUrl, const QString& version) const;
    // The health of each script URL (a site never sent: `sent` false). Each site is read through
    // the index: its newest rows up to the end of its run of passes with no page, and its last
    // acceptance.
    QHash<QString, CSiteHealth> Health(const QStringList& scriptUrls) const;
    CSiteHealth SiteHealth(const QString& scriptUrl) const;

    // Every pass, oldest first: its start and how many of its sites accepted of how many recorded.
    struct PassTotal {
        QDateTime started;
        int accepted = 0;
        int sites = 0;
    };
    std::vector<PassTotal> PassTotals() const;
    // The last outcome word of each site of the newest pass that recorded a site not only stopped,
    // of this PAD URL when there is one; nullopt when there is none.
    std::optional<QHash<QString, QString>> LastPassOutcomes(const QString& padUrl) const;
    // The last `count` outcome words of a site, oldest first.
    QStringList LastOutcomes(const QString& scriptUrl, int count) const;
    // Writes history.html to `path` (replaced whole) for these sites of the servers database; false
    // with the reason in `error` when it could not be written.
    bool WritePage(const QString& path, const QStringList& scriptUrls, QString* error) const;
    static constexpr char kPageName[] = "history.html";

    // The sites set aside: every pass passes them over, until they are taken back.
    QSet<QString> SetAsideSites() const;
    // Sets a site aside or takes it back; false when it could not be written (Error says why).
    bool SetAside(const QString& scriptUrl, bool aside);
    // Sets aside, in one transaction, those of `scriptUrls` that brought no page in their last
    // `passes` passes or more; the ones newly set aside, nullopt when it could not be written.
    std::optional<QStringList> SetAsideWithNoPage(const QStringList& scriptUrls, int passes);

private:
    // Reads the health of one site after another with the same prepared statements.
    class HealthReader {
    public:
        explicit HealthReader(const CHistory& history);
        CSiteHealth Read(const QString& scriptUrl);

    private:
        bool m_bUsable;
        QSqlQuery m_rows;
        QSqlQuery m_accepted;
    };

    // Read and write: WAL, the tables brought up to date (runs/ imported with them when they are
    // made). Read only: the version checked, nothing changed.
    bool Prepare(QString* failure, int* code);
    bool CheckVersion(QString* failure, int* code);
    void Close();
    // Inside Prepare's transaction; false with `failure` set stops the whole making of the file.
    bool ImportRuns(QString* failure);
    QString m_strDataDir;
    QString m_strConnection;
    bool m_bOpen = false;
    bool m_bEmpty = false; // opened read only, without tables yet
    QString m_strError;
    QString m_strMovedAside;
};
