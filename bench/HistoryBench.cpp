// quellix_history_bench: what the history of passes costs once it has grown for years. Fills a
// history.sqlite of N passes over M sites in a temporary data folder (in one transaction of its
// own, straight into the tables), then times what the program does with it: a site's row written
// as a pass writes it, history.html written for all the sites, the Servers dialog filled with each
// site's health, and the health query alone. Each figure is the median of R repeats.

#include "dialogs/ServersDlg.h"
#include "history/History.h"
#include "submission/SiteOutcome.h"
#include "submission/StandardMethods.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWrittenSites = 1000; // the sites of the pass whose rows are timed
constexpr int kDeadPasses = 10; // a dead site brought no answer in each of the last passes
constexpr char kFillConnection[] = "quellix-history-bench-fill";

struct Options {
    int passes = 1000;
    int sites = 1200;
    int repeat = 5;
};

// What became of one site in one pass.
struct Draw {
    ESiteOutcome outcome = ESiteOutcome::rejected;
    int httpStatus = 0;
    QString detail;
    qint64 durationMs = 0;
};

// Mostly accepted or rejected, now and then no answer, a time-out or an HTTP error; a dead site
// brings no answer at all.
Draw DrawOutcome(std::mt19937& random, bool dead)
{
    const qint64 duration = 300 + static_cast<qint64>(random() % 2700);
    if (dead)
        return { ESiteOutcome::noAnswer, 0, QStringLiteral("Connection refused"), 20 };
    const unsigned roll = random() % 100;
    if (roll < 50)
        return { ESiteOutcome::accepted, 200, QString(), duration };
    if (roll < 85)
        return { ESiteOutcome::rejected, 200, QString(), duration };
    if (roll < 91)
        return { ESiteOutcome::noAnswer, 0, QStringLiteral("Host not found"), 40 };
    if (roll < 95)
        return { ESiteOutcome::timedOut, 0, QString(), 60000 };
    if (roll < 98)
        return { ESiteOutcome::httpError, 404, QStringLiteral("404"), duration };
    return { ESiteOutcome::httpError, 500, QStringLiteral("500"), duration };
}

QString Stamp(const QDateTime& when)
{
    return when.toUTC().toString(Qt::ISODateWithMs);
}

QString ScriptUrl(int site)
{
    return QStringLiteral("http://127.0.0.1/site-%1.php").arg(site);
}

double Ms(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool Fail(const QString& what)
{
    std::fprintf(stderr, "quellix_history_bench: %s\n", qPrintable(what));
    return false;
}

// The N passes over the M sites, in one transaction of a second connection to the file: a row at
// a time through CHistory would be a transaction each, minutes for a history of this size.
bool Fill(const QString& path, const Options& options, const QStringList& urls, const std::vector<bool>& dead,
    std::mt19937& random)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(kFillConnection));
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(CHistory::kBusyTimeoutMs));
    if (!db.open())
        return Fail(QStringLiteral("the history cannot be filled: %1").arg(db.lastError().text()));
    QSqlQuery control(db);
    if (!control.exec(QStringLiteral("BEGIN")))
        return Fail(QStringLiteral("the history cannot be filled: %1").arg(control.lastError().text()));
    const auto failed = [&](const QSqlQuery& query) {
        const QString error = query.lastError().text();
        control.exec(QStringLiteral("ROLLBACK"));
        return Fail(QStringLiteral("the history cannot be filled: %1").arg(error));
    };
    QSqlQuery pass(db);
    pass.prepare(QStringLiteral("INSERT INTO passes(started, ended, outcome, pad_url, program_name, program_version, "
                                "category, sites_at_once) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery site(db);
    site.prepare(QStringLiteral("INSERT INTO sites(pass_id, script_url, method, outcome, http_status, detail, "
                                "started, duration_ms) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < options.passes; ++i) {
        const QDateTime started = now.addDays(i - options.passes);
        pass.bindValue(0, Stamp(started));
        // A site every 4 seconds or so, with the delay between sites.
        pass.bindValue(1, Stamp(started.addSecs(4LL * options.sites)));
        pass.bindValue(2, QStringLiteral("finished"));
        pass.bindValue(3, QStringLiteral("http://127.0.0.1/pad/bench-program.xml"));
        pass.bindValue(4, QStringLiteral("Bench Program"));
        pass.bindValue(5, QStringLiteral("1.%1").arg(i / 100));
        pass.bindValue(6, QStringLiteral("Utilities::File Management"));
        pass.bindValue(7, 1);
        if (!pass.exec())
            return failed(pass);
        const QVariant passId = pass.lastInsertId();
        const bool lastPasses = i >= options.passes - kDeadPasses;
        for (int s = 0; s < options.sites; ++s) {
            const Draw draw = DrawOutcome(random, lastPasses && dead[static_cast<std::size_t>(s)]);
            site.bindValue(0, passId);
            site.bindValue(1, urls[s]);
            site.bindValue(2, QStringLiteral("GET"));
            site.bindValue(3, SiteOutcomeWord(draw.outcome));
            site.bindValue(4, draw.httpStatus);
            site.bindValue(5, draw.detail.isNull() ? QStringLiteral("") : draw.detail);
            site.bindValue(6, Stamp(started.addSecs(4LL * s)));
            site.bindValue(7, draw.durationMs);
            if (!site.exec())
                return failed(site);
        }
    }
    if (!control.exec(QStringLiteral("COMMIT")))
        return failed(control);
    // The journal played into the file, as the program's own checkpoints leave it.
    if (!control.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
        return Fail(QStringLiteral("the history cannot be filled: %1").arg(control.lastError().text()));
    return true;
}

bool ParseCount(const char* text, int* value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 1 || parsed > 100000000)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        int* value = arg == "--passes" ? &options.passes
            : arg == "--sites"         ? &options.sites
            : arg == "--repeat"        ? &options.repeat
                                       : nullptr;
        if (!value || i + 1 >= argc || !ParseCount(argv[++i], value)) {
            std::fputs("Usage: quellix_history_bench [--passes N] [--sites M] [--repeat R]\n"
                       "  (N passes over M sites in the history, default 1000 and 1200; each figure the median of\n"
                       "  R repeats, default 5)\n",
                stderr);
            return 2;
        }
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!dir.isValid()) {
        Fail(QStringLiteral("no temporary folder: %1").arg(dir.errorString()));
        return 1;
    }
    const QString dataDir = dir.path();
    QStringList urls;
    urls.reserve(options.sites);
    for (int s = 0; s < options.sites; ++s)
        urls.append(ScriptUrl(s));
    std::mt19937 random(1);
    // About one site in twenty is dead.
    std::vector<bool> dead(static_cast<std::size_t>(options.sites));
    for (std::size_t s = 0; s < dead.size(); ++s)
        dead[s] = random() % 100 < 5;

    // 1. The history, made by CHistory (its tables) and filled through a connection of its own,
    // which is gone before CHistory is used again.
    {
        CHistory history(dataDir);
        if (!history.Open()) {
            Fail(QStringLiteral("the history cannot be opened: %1").arg(history.Error()));
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        const bool filled
            = Fill(QDir(dataDir).filePath(QString::fromLatin1(CHistory::kFileName)), options, urls, dead, random);
        QSqlDatabase::removeDatabase(QString::fromLatin1(kFillConnection));
        if (!filled)
            return 1;
        std::printf("fill: %d passes x %d sites in %.2f ms\n", options.passes, options.sites, Ms(timer));
        std::fflush(stdout);
    }

    // 2. Rows written one by one, each its own transaction, as a pass writes them. Every repeat is
    // one more pass over the first sites, drawn as the filled ones were (the dead sites stay dead),
    // so the figures below see N + R passes.
    {
        std::vector<double> means;
        for (int r = 0; r < options.repeat; ++r) {
            CHistory history(dataDir);
            if (!history.Open()) {
                Fail(QStringLiteral("the history cannot be opened: %1").arg(history.Error()));
                return 1;
            }
            CHistory::Pass pass;
            pass.start = QDateTime::currentDateTime();
            pass.padUrl = QStringLiteral("http://127.0.0.1/pad/bench-program.xml");
            pass.programName = QStringLiteral("Bench Program");
            pass.programVersion = QStringLiteral("1.%1").arg((options.passes + r) / 100);
            pass.category = QStringLiteral("Utilities::File Management");
            const qint64 passId = history.BeginPass(pass);
            if (passId <= 0) {
                Fail(QStringLiteral("a pass cannot be written: %1").arg(history.Error()));
                return 1;
            }
            std::vector<CSiteResult> results;
            results.reserve(kWrittenSites);
            for (int s = 0; s < kWrittenSites; ++s) {
                const bool isDead = s < options.sites && dead[static_cast<std::size_t>(s)];
                Draw draw = DrawOutcome(random, isDead);
                CSiteResult result;
                result.position = s + 1;
                result.scriptUrl = ScriptUrl(s);
                result.method = QStringLiteral("GET");
                result.outcome = draw.outcome;
                result.httpStatus = draw.httpStatus;
                result.detail = std::move(draw.detail);
                result.started = pass.start.addSecs(4LL * s);
                result.durationMs = draw.durationMs;
                results.push_back(std::move(result));
            }
            QElapsedTimer timer;
            timer.start();
            for (const CSiteResult& result : results) {
                if (!history.AddSite(passId, result)) {
                    Fail(QStringLiteral("a site cannot be written: %1").arg(history.Error()));
                    return 1;
                }
            }
            means.push_back(Ms(timer) / kWrittenSites);
            history.EndPass(passId, QStringLiteral("finished"));
        }
        std::printf("history write per site: %.2f ms (mean of %d sites, median of %d)\n", Median(means), kWrittenSites,
            options.repeat);
        std::fflush(stdout);
    }

    CHistory history(dataDir);
    if (!history.Open()) {
        Fail(QStringLiteral("the history cannot be opened: %1").arg(history.Error()));
        return 1;
    }

    // 3. history.html for all the sites.
    {
        const QString path = QDir(dataDir).filePath(QString::fromLatin1(CHistory::kPageName));
        std::vector<double> times;
        for (int r = 0; r < options.repeat; ++r) {
            QString error;
            QElapsedTimer timer;
            timer.start();
            if (!history.WritePage(path, urls, &error)) {
                Fail(QStringLiteral("%1 cannot be written: %2").arg(path, error));
                return 1;
            }
            times.push_back(Ms(timer));
        }
        std::printf("history.html: %.2f ms, %lld bytes (median of %d)\n", Median(times),
            static_cast<long long>(QFileInfo(path).size()), options.repeat);
        std::fflush(stdout);
    }

    // 4. The Servers dialog with every site's health. It is not shown: the figure is the list
    // filled and the health read; the table paints only the rows in view, whatever M is.
    {
        CStandardMethods methods;
        CServerList servers;
        for (const QString& url : std::as_const(urls)) {
            CServerDescription server;
            server.m_strScriptUrl = url;
            server.m_pMethod = methods.Get();
            server.m_strPadVar = QStringLiteral("pad_url");
            server.m_strCategoryVar = QStringLiteral("category");
            server.m_strEmailVar = QStringLiteral("email");
            server.m_strSought = QStringLiteral("Thank you");
            servers.Add(server);
        }
        std::vector<double> times;
        for (int r = 0; r < options.repeat; ++r) {
            QElapsedTimer timer;
            timer.start();
            auto dialog = std::make_unique<CServersDlg>(servers, methods.Set());
            dialog->SetHistory(&history);
            times.push_back(Ms(timer));
        }
        std::printf("Servers dialog with health: %.2f ms for %d sites (median of %d)\n", Median(times), options.sites,
            options.repeat);
        std::fflush(stdout);
    }

    // 5. The health query alone, as the dialog makes it.
    {
        std::vector<double> times;
        qsizetype told = 0;
        for (int r = 0; r < options.repeat; ++r) {
            QElapsedTimer timer;
            timer.start();
            const QHash<QString, CSiteHealth> health = history.Health(urls);
            times.push_back(Ms(timer));
            told = health.size();
        }
        std::printf("site-health query alone: %.2f ms for %lld sites (median of %d)\n", Median(times),
            static_cast<long long>(told), options.repeat);
    }
    return 0;
}
