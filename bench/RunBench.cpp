// What one headless pass costs beyond the configured delays and the browser's own work.
//
// A local HTTP server plays N sites (GET and POST, accepting and rejecting). Three clients visit
// them in turn: a plain HTTP client, the real program (`quellix --headless` with delay 1 in a
// temporary data folder) and a bare loop that drives the same page controller directly through
// the same page sequence as the program does per site (about:blank, the request, the body text).
// The program's pass should take the 59 delays plus the bare loop's time, and nothing more.

#include "SiteServer.h"
#include "WindowPass.h"
#include "app/HTMLCtrl.h"
#include "app/SandboxCheck.h"
#include "browser/BrowserProfile.h"
#include "browser/PageController.h"
#include "settings/AppSettings.h"
#include "support/platform/HeadlessProcess.h"
#include "support/platform/RunFiles.h"
#include "support/platform/TempDataDir.h"

#include <QApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWidget>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWindowSites = 1200; // 2,400 rows at the end of the pass

struct LoopResult {
    double ms = 0;
    int accepted = 0;
    std::vector<double> siteMs; // about:blank, the request and the body text of each site
    std::vector<double> steps[3]; // each of the three alone
};

LoopResult PlainClient(const SiteServer& server, const std::vector<Site>& sites)
{
    LoopResult result;
    std::map<int, std::unique_ptr<httplib::Client>> clients; // one per host
    for (const Site& site : sites) {
        if (!clients.contains(site.host))
            clients[site.host] = std::make_unique<httplib::Client>(server.Address(site), server.Port(site));
    }
    const auto start = Clock::now();
    for (const Site& site : sites) {
        httplib::Client& client = *clients.at(site.host);
        const auto res = site.post ? client.Post(site.path, Fields(), "application/x-www-form-urlencoded")
                                   : client.Get(site.path + "?" + Fields());
        if (res && res->body.find(kSought) != std::string::npos)
            ++result.accepted;
    }
    result.ms = Ms(Clock::now() - start);
    return result;
}

// Whether the bare loop idles the delay before site `index`: always, or in a long pass only
// before the sites of the first and the last stretch (their cost is what gets compared, and
// idling through all the others would make the loop last as long as the pass).
bool IdlesBefore(size_t index, size_t count, int stretch)
{
    return index > 0 && (stretch <= 0 || index < static_cast<size_t>(stretch) || index >= count - stretch);
}

// The program's page sequence per site, on a worker thread, with the browser on this thread.
LoopResult BareLoop(const SiteServer& server, const std::vector<Site>& sites,
    const std::function<void(CPageController&)>& tune = {}, bool disableInput = false, bool shownInHiddenWindow = false,
    int stretch = 0)
{
    LoopResult result;
    // The program's window is never shown in a headless pass; its browser view is set visible in
    // it when the setting viewHTML is on. Otherwise the page has no view at all.
    QWidget window;
    CBrowserProfile profile;
    CPageController browser(profile.Get());
    std::optional<CHTMLCtrl> view;
    if (shownInHiddenWindow) {
        view.emplace(&window);
        view->ShowController(&browser);
        view->setVisible(true);
    }
    if (tune)
        tune(browser);
    QEventLoop loop;
    std::thread worker([&] {
        for (size_t index = 0; index < sites.size(); ++index) {
            const Site& site = sites[index];
            // The program waits its delay between two sites, and the engine idles meanwhile; the
            // bare loop idles as long, so that both meet the engine in the same state.
            if (IdlesBefore(index, sites.size(), stretch))
                std::this_thread::sleep_for(std::chrono::seconds(kDelaySeconds));
            const auto siteStart = Clock::now();
            if (disableInput)
                browser.SetInputEnabled(false);
            browser.NavigateAndWait(QStringLiteral("About:blank"), IBrowserControl::WaitForPage, std::nullopt);
            const auto blankDone = Clock::now();
            const std::int32_t loaded = site.post
                ? browser.NavigateAndWait(QString::fromStdString(server.Url(site)), IBrowserControl::WaitForPage,
                    QString::fromStdString(Fields()))
                : browser.NavigateAndWait(
                    QString::fromStdString(server.Url(site, Fields())), IBrowserControl::WaitForPage, std::nullopt);
            const auto requestDone = Clock::now();
            if (loaded == 0 && browser.GetBodyHtml().contains(QLatin1String(kSought)))
                ++result.accepted;
            if (disableInput)
                browser.SetInputEnabled(true);
            result.steps[0].push_back(Ms(blankDone - siteStart));
            result.steps[1].push_back(Ms(requestDone - blankDone));
            result.steps[2].push_back(Ms(Clock::now() - requestDone));
            result.siteMs.push_back(Ms(Clock::now() - siteStart));
        }
        // The browser's own time: the sites, without the idle time between them.
        result.ms = 0;
        for (const double ms : result.siteMs)
            result.ms += ms;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return result;
}

struct PassResult {
    bool ok = false;
    int exitCode = -1;
    double passMs = 0; // first "SUBMITTING" row to the last result row
    double processMs = 0; // start to exit
    double firstRequestMs = 0;
    int accepted = 0;
    int rejected = 0;
    std::vector<double> siteMs; // a site's "SUBMITTING" row to its result row
    std::vector<double> gapMs; // a result row to the next site's "SUBMITTING" row
    std::vector<Clock::time_point> rowTimes; // each site's "SUBMITTING" row
    std::vector<Clock::time_point> resultTimes; // each site's result row
    HeadlessProcess::Memory peak;
    HeadlessProcess::Memory peakAtStretch; // when the first stretch's last result row came
    int mostInProgress = 0; // sites between their "SUBMITTING" row and their result row, most at once
    qint64 dataKb = 0; // the data folder after the pass (log, reports, kept pages)
    qint64 logKb = 0;
    QString summary;
};

qint64 FolderKb(const QString& path)
{
    qint64 bytes = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += it.nextFileInfo().size();
    return bytes / 1024;
}

// How the program's pass is set up beyond the sites: the defaults are the benchmark's usual pass.
struct PassOptions {
    bool viewHtml = true;
    int stretch = 0; // > 0: the memory is also taken when this many sites have ended
    int delaySeconds = kDelaySeconds;
    int latencyMs = 0; // how long each site takes to answer
    int parallel = 0; // > 0: --parallel N
    int siteTimeout = -1; // >= 0: --site-timeout S
    int spinning = 0; // sites whose page spins for ever (each costs the site time-out)
};

PassResult HeadlessPass(
    const QString& program, SiteServer& server, const std::vector<Site>& sites, const PassOptions& options)
{
    PassResult result;
    const int stretch = options.stretch;
    const TempDataDir dir;
    server.WriteDataFolder(dir, sites, options.viewHtml, options.delaySeconds);
    server.Mark();
    QStringList arguments { QStringLiteral("--headless"), QStringLiteral("--data-dir"), dir.Path() };
    if (options.parallel > 0)
        arguments << QStringLiteral("--parallel") << QString::number(options.parallel);
    if (options.siteTimeout >= 0)
        arguments << QStringLiteral("--site-timeout") << QString::number(options.siteTimeout);
    HeadlessProcess run(program, arguments);
    if (!run.Start()) {
        std::fprintf(stderr, "quellix_bench: cannot start %s\n", qPrintable(program));
        return result;
    }
    const int timeoutMs
        = static_cast<int>(sites.size()) * (std::max(1, options.delaySeconds) * 1000 + options.latencyMs + 2000)
        + options.spinning * (options.siteTimeout >= 0 ? options.siteTimeout : 120) * 1000 + 30000;
    if (stretch > 0) {
        int results = 0;
        run.WaitForLine(
            [&](const QString& line) {
                results += line.startsWith(QLatin1String("DONE\t")) || line.startsWith(QLatin1String("ERROR\t"));
                return results >= stretch;
            },
            timeoutMs);
        result.peakAtStretch = run.PeakMemory();
    }
    if (!run.WaitForExit(timeoutMs)) {
        std::fprintf(stderr, "quellix_bench: the pass did not end within %d s\n", timeoutMs / 1000);
        return result;
    }
    const auto exited = Clock::now();
    result.exitCode = run.ExitCode();
    result.processMs = Ms(exited - run.StartTime());
    result.peak = run.PeakMemory();
    if (const auto first = server.FirstRequest())
        result.firstRequestMs = Ms(*first - run.StartTime());
    result.dataKb = FolderKb(dir.Path());
    result.logKb = QFileInfo(dir.FilePath(RunFiles::LogName())).size() / 1024;

    std::optional<Clock::time_point> firstRow, lastRow, lastResult;
    bool inSummary = false;
    int inProgress = 0;
    for (const HeadlessProcess::Line& line : run.Lines()) {
        // The summary box is printed as "Information: " and its text, which has two lines.
        if (inSummary)
            result.summary += QLatin1Char('\n') + line.text;
        inSummary = line.text.startsWith(QLatin1String("Information: "));
        if (line.text.startsWith(QLatin1String("SUBMITTING\t"))) {
            if (!firstRow)
                firstRow = line.time;
            if (lastResult)
                result.gapMs.push_back(Ms(line.time - *lastResult));
            lastRow = line.time;
            result.rowTimes.push_back(line.time);
            result.mostInProgress = std::max(result.mostInProgress, ++inProgress);
        }
        const bool done = line.text.startsWith(QLatin1String("DONE\t"));
        if (done || line.text.startsWith(QLatin1String("ERROR\t"))) {
            lastResult = line.time;
            --inProgress;
            result.resultTimes.push_back(line.time);
            ++(done ? result.accepted : result.rejected);
            if (lastRow)
                result.siteMs.push_back(Ms(line.time - *lastRow));
        }
        if (inSummary)
            result.summary = line.text;
    }
    if (firstRow && lastResult)
        result.passMs = Ms(*lastResult - *firstRow);
    result.ok = result.exitCode == 0 && firstRow && lastResult
        && result.accepted + result.rejected == static_cast<int>(sites.size())
        && result.rowTimes.size() == sites.size();
    if (!result.ok)
        std::fprintf(stderr, "quellix_bench: the pass failed (exit %d)\n%s\n%s\n", result.exitCode,
            qPrintable(run.Output()), run.ErrorOutput().constData());
    return result;
}

void Row(const char* what, const QString& value, const char* target = "")
{
    std::printf("%-44s %14s   %s\n", what, qPrintable(value), target);
}

QString Num(double value, int decimals, const char* unit)
{
    return QString::number(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(unit);
}

// The bare loop's cost per site with engine settings that no site and no user can tell apart,
// each variant run three times in turn with the others (a busy machine drifts).
int EngineVariants(const SiteServer& server, const std::vector<Site>& sites)
{
    using Tune = std::function<void(CPageController&)>;
    const Tune iconsOff = [](CPageController& b) {
        b.Page()->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        b.Page()->settings()->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    };
    const Tune noCache = [](CPageController& b) { b.Page()->profile()->setHttpCacheType(QWebEngineProfile::NoCache); };
    const std::vector<std::pair<const char*, Tune>> variants {
        { "as built", {} },
        { "as built, input off around each site", {} },
        { "as built, set visible in a hidden window", {} },
        { "no page icons", iconsOff },
        { "no HTTP cache", noCache },
        { "no page icons, no HTTP cache",
            [&](CPageController& b) {
                iconsOff(b);
                noCache(b);
            } },
    };
    std::vector<std::vector<double>> siteMs(variants.size());
    std::vector<double> totalMs(variants.size());
    for (int round = 0; round < 3; ++round) {
        for (size_t v = 0; v < variants.size(); ++v) {
            const LoopResult r = BareLoop(server, sites, variants[v].second, v == 1, v == 2);
            siteMs[v].insert(siteMs[v].end(), r.siteMs.begin(), r.siteMs.end());
            totalMs[v] += r.ms;
        }
    }
    std::printf("\n%-44s %10s %10s\n", "bare loop per site", "mean", "median");
    for (size_t v = 0; v < variants.size(); ++v)
        std::printf("%-44s %7.1f ms %7.1f ms\n", variants[v].first, totalMs[v] / 3 / sites.size(), Median(siteMs[v]));
    return 0;
}

// Sites [first, first + stretch) of a long pass: the program's time per site over the floor, and
// the bare loop's, as the overall figures are computed.
struct Stretch {
    double programMs = 0; // first row to last result, per site
    double overheadMs = 0;
    double browserBeforeMs = 0;
    double browserAfterMs = 0;
};

Stretch MeasureStretch(
    const PassResult& run, const LoopResult& before, const LoopResult& after, size_t first, int stretch)
{
    const size_t last = first + stretch - 1;
    double beforeMs = 0, afterMs = 0;
    for (size_t i = first; i <= last; ++i) {
        beforeMs += before.siteMs[i];
        afterMs += after.siteMs[i];
    }
    const double programMs = Ms(run.resultTimes[last] - run.rowTimes[first]);
    const double floor = (stretch - 1) * kDelaySeconds * 1000.0 + (beforeMs + afterMs) / 2;
    return { programMs / stretch, (programMs - floor) / stretch, beforeMs / stretch, afterMs / stretch };
}

void PrintLongPass(const PassResult& run, const LoopResult& before, const LoopResult& after, int count, int stretch)
{
    const Stretch head = MeasureStretch(run, before, after, 0, stretch);
    const Stretch tail = MeasureStretch(run, before, after, count - stretch, stretch);
    const auto pair = [](double a, double b, int decimals, const char* unit) {
        return QString::number(a, 'f', decimals) + QStringLiteral(" / ") + Num(b, decimals, unit);
    };
    std::printf("\nA long pass: the first %d sites / the last %d (the bare loop idles the delay only there)\n", stretch,
        stretch);
    Row("our overhead per site over the floor", pair(head.overheadMs, tail.overheadMs, 1, "ms"),
        "last <= first + 10 %");
    Row("browser per site, bare loop before the pass", pair(head.browserBeforeMs, tail.browserBeforeMs, 1, "ms"));
    Row("browser per site, bare loop after the pass", pair(head.browserAfterMs, tail.browserAfterMs, 1, "ms"));
    Row("program per site, delays included", pair(head.programMs, tail.programMs, 1, "ms"));
    const QString at = QStringLiteral("site %1 / end").arg(stretch);
    Row(qPrintable(QStringLiteral("peak memory, PSS (%1)").arg(at)),
        pair(run.peakAtStretch.pssKb / 1024.0, run.peak.pssKb / 1024.0, 0, "MB"), "growth < 50 MB");
    Row(qPrintable(QStringLiteral("  the same as a sum of RSS (%1)").arg(at)),
        pair(run.peakAtStretch.rssKb / 1024.0, run.peak.rssKb / 1024.0, 0, "MB"));
    Row("data folder after the pass (log)",
        Num(run.dataKb, 0, "KB") + QStringLiteral(" (") + Num(run.logKb, 0, "KB") + QLatin1Char(')'));
}

// Only the program's pass, for passes whose time is the sites' latency and the delays spread over
// several sites at once: the bare loop's floor assumes one site at a time and does not apply.
int PassOnly(const QString& program, SiteServer& server, const std::vector<Site>& sites, const PassOptions& options,
    int accepting, double baselineMs)
{
    const PassResult run = HeadlessPass(program, server, sites, options);
    if (!run.ok)
        return 1;
    if (server.WrongMethods() > 0) {
        std::fprintf(
            stderr, "quellix_bench: %d requests reached a site with the other method\n", server.WrongMethods());
        return 1;
    }
    if (run.accepted != accepting) {
        std::fprintf(
            stderr, "quellix_bench: accepted counts differ: expected %d, program %d\n", accepting, run.accepted);
        return 1;
    }
    const int count = static_cast<int>(sites.size());
    std::printf("\n");
    Row("", QStringLiteral("measured"));
    Row("pass: first row to last result", Num(run.passMs, 0, "ms"));
    Row("  process: start to exit", Num(run.processMs, 0, "ms"));
    Row("sites per second", QString::number(count * 1000.0 / run.passMs, 'f', 2));
    Row("most sites in progress at once", QString::number(run.mostInProgress));
    Row("start to first request", Num(run.firstRequestMs, 0, "ms"));
    Row("peak memory of the process tree (PSS)", Num(run.peak.pssKb / 1024.0, 0, "MB"));
    Row("  the same as a sum of RSS", Num(run.peak.rssKb / 1024.0, 0, "MB"));
    Row("  processes in the tree (most at once)", QString::number(run.peak.processes));
    if (options.stretch > 0)
        Row(qPrintable(QStringLiteral("peak PSS at site %1 / at the end").arg(options.stretch)),
            QString::number(run.peakAtStretch.pssKb / 1024.0, 'f', 0) + QStringLiteral(" / ")
                + Num(run.peak.pssKb / 1024.0, 0, "MB"));
    if (baselineMs > 0)
        Row(qPrintable(QStringLiteral("baseline (%1 ms) / this pass").arg(baselineMs, 0, 'f', 0)),
            QString::number(baselineMs / run.passMs, 'f', 2) + QLatin1Char('x'));
    Row("data folder after the pass (log)",
        Num(run.dataKb, 0, "KB") + QStringLiteral(" (") + Num(run.logKb, 0, "KB") + QLatin1Char(')'));
    std::printf("\n%s\n", qPrintable(run.summary));
    return 0;
}

void Usage()
{
    std::fputs("Usage: quellix_bench [--sites N] [--stretch N] [--program PATH] [--no-pass] [--no-view-html]\n"
               "                     [--engine-variants] [--window] [--no-sandbox]\n"
               "       quellix_bench [--sites N] [--stretch N] [--parallel N] [--site-latency MS] [--hosts K]\n"
               "                     [--delay S] [--baseline-ms MS] [--program PATH] [--no-view-html]\n"
               "  --sites N       number of sites (default 60)\n"
               "  --stretch N     with at least 2N sites, also compare the first N sites with the last N\n"
               "                  (default 100)\n"
               "  --program PATH  the quellix executable (default: the one built beside this)\n"
               "  --no-pass       only the bare browser loop and the plain client (quick)\n"
               "  --no-view-html  the pass with the setting viewHTML off\n"
               "  --engine-variants  the bare loop with engine settings that might save time\n"
               "  --window        a pass in the program's window on the display instead (default 1200\n"
               "                  sites): the last 2 x stretch sites alternate between blocks left alone\n"
               "                  and blocks with the list scrolled or the window resized all the time\n"
               "  --no-sandbox    the browsers without their sandbox, here and in the program (needed as\n"
               "                  root, as for the program)\n"
               "Several sites at once: any of these runs only the program's pass and prints its time, sites per\n"
               "second and memory (at site `stretch` too, when there are more sites than that):\n"
               "  --parallel N       the program runs with --parallel N (1 to 8)\n"
               "  --site-latency MS  every site answers MS ms after its request (default 0)\n"
               "  --hosts K          the sites spread over K servers on 127.0.0.2 to 127.0.0.(K+1), site i\n"
               "                     on server i mod K (default 1: one server on 127.0.0.1)\n"
               "  --delay S          the setting delay (default 1)\n"
               "  --baseline-ms MS   also print MS divided by this pass's time (e.g. the N = 1 pass's)\n"
               "  --spinning K       K of the sites that would not accept answer with a page whose script\n"
               "                     never ends (each times out)\n"
               "  --site-timeout S   the program runs with --site-timeout S\n",
        stderr);
}

} // namespace

int main(int argc, char* argv[])
{
    int count = 60;
    int stretch = 100;
    QString program = QStringLiteral(QUELLIX_PROGRAM);
    bool pass = true;
    bool variants = false;
    bool viewHtml = true;
    bool window = false;
    bool sitesGiven = false;
    bool noSandbox = false;
    // Several sites at once: any of these runs the pass alone (PassOnly).
    PassOptions passOptions;
    int hosts = 1;
    double baselineMs = 0;
    bool passOnly = false;
    const auto number = [&](int& i, int& value, int minimum, int maximum) {
        if (i + 1 >= argc)
            return false;
        char* end = nullptr;
        const long parsed = std::strtol(argv[++i], &end, 10);
        value = static_cast<int>(parsed);
        passOnly = true;
        return *end == 0 && parsed >= minimum && parsed <= maximum;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sites" && i + 1 < argc) {
            count = std::atoi(argv[++i]);
            sitesGiven = true;
        } else if (arg == "--stretch" && i + 1 < argc) {
            stretch = std::atoi(argv[++i]);
        } else if (arg == "--program" && i + 1 < argc) {
            program = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--no-pass") {
            pass = false;
        } else if (arg == "--no-view-html") {
            viewHtml = false;
        } else if (arg == "--window") {
            window = true;
        } else if (arg == "--engine-variants") {
            variants = true;
        } else if (arg == "--no-sandbox") {
            noSandbox = true;
        } else if (arg == "--parallel") {
            if (!number(i, passOptions.parallel, 1, 8)) {
                Usage();
                return 2;
            }
        } else if (arg == "--site-latency") {
            if (!number(i, passOptions.latencyMs, 0, 600000)) {
                Usage();
                return 2;
            }
        } else if (arg == "--hosts") {
            if (!number(i, hosts, 1, 250)) {
                Usage();
                return 2;
            }
        } else if (arg == "--delay") {
            if (!number(i, passOptions.delaySeconds, 0, 60)) {
                Usage();
                return 2;
            }
        } else if (arg == "--spinning") {
            if (!number(i, passOptions.spinning, 1, 1000)) {
                Usage();
                return 2;
            }
        } else if (arg == "--site-timeout") {
            if (!number(i, passOptions.siteTimeout, 1, 3600)) {
                Usage();
                return 2;
            }
        } else if (arg == "--baseline-ms" && i + 1 < argc) {
            baselineMs = std::atof(argv[++i]);
            passOnly = true;
        } else {
            Usage();
            return 2;
        }
    }
    if (window && !sitesGiven)
        count = kWindowSites;
    if (count < 2 || stretch < 2 || (window && (stretch % 4 != 0 || count < 3 * stretch))
        || (passOnly && (window || variants || !pass))) {
        Usage();
        return 2;
    }

    if (!window) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("quellix_bench: --window shows the window: run it on a display, or under xvfb-run\n", stderr);
        return 2;
    }
    // The program started here inherits the switch (QTWEBENGINE_DISABLE_SANDBOX).
    if (!SandboxCheck::Prepare(noSandbox))
        return 2;
    CBrowserProfile::PrepareEnvironment();
    QApplication app(argc, argv);

    std::vector<Site> sites = MakeSites(count, hosts);
    // Spinning sites are taken from those that would not accept, from the first on.
    int spinning = 0;
    for (Site& site : sites) {
        if (spinning < passOptions.spinning && !site.accepts) {
            site.spins = true;
            ++spinning;
        }
    }
    passOptions.spinning = spinning;
    int accepting = 0, posts = 0;
    for (const Site& site : sites) {
        accepting += site.accepts;
        posts += site.post;
    }
    SiteServer server(sites, hosts, passOptions.latencyMs);
    if (passOnly) {
        for (const Site& site : sites) {
            if (server.Port(site) <= 0) {
                std::fprintf(stderr, "quellix_bench: no server on %s\n", server.Address(site).c_str());
                return 1;
            }
        }
        std::printf("Quellix pass benchmark: %d sites on %s (%d GET, %d POST; %d accept), delay %d s, latency %d ms, "
                    "%s, viewHTML %d, %d spinning, site time-out %s\n",
            count,
            hosts == 1 ? "127.0.0.1"
                       : qPrintable(QStringLiteral("%1 hosts (127.0.0.2 to 127.0.0.%2)").arg(hosts).arg(hosts + 1)),
            count - posts, posts, accepting, passOptions.delaySeconds, passOptions.latencyMs,
            passOptions.parallel > 0 ? qPrintable(QStringLiteral("--parallel %1").arg(passOptions.parallel))
                                     : "the setting's sites at once",
            viewHtml ? 1 : 0, passOptions.spinning,
            passOptions.siteTimeout >= 0 ? qPrintable(QStringLiteral("%1 s").arg(passOptions.siteTimeout)) : "120 s");
        const CAppSettings::Bounds delays = CAppSettings::Range(&CAppSettings::delay);
        if (passOptions.delaySeconds < delays.minimum)
            std::printf("note: the program takes a delay from %d s: it waits %d s\n", delays.minimum, delays.minimum);
        std::fflush(stdout);
        passOptions.viewHtml = viewHtml;
        passOptions.stretch = count > stretch ? stretch : 0;
        return PassOnly(program, server, sites, passOptions, accepting, baselineMs);
    }

    std::printf("Quellix run benchmark: %d sites on 127.0.0.1 (%d GET, %d POST; %d accept), delay %d s, viewHTML %d\n",
        count, count - posts, posts, accepting, kDelaySeconds, viewHtml ? 1 : 0);
    std::fflush(stdout);

    // The bare loop runs before and after the pass, each time with a browser of its own started
    // cold as the program's is; their mean is the floor, so that a machine that got busier or
    // quieter during the pass does not count for or against the program.
    if (variants)
        return EngineVariants(server, sites);
    if (window)
        return WindowPass(server, sites, stretch, viewHtml);

    // A long pass compares its first stretch of sites with its last.
    const int longStretch = pass && count >= 2 * stretch ? stretch : 0;
    const LoopResult plain = PlainClient(server, sites);
    const LoopResult bareBefore = BareLoop(server, sites, {}, false, false, longStretch);
    PassResult run;
    if (pass) {
        PassOptions options;
        options.viewHtml = viewHtml;
        options.stretch = longStretch;
        run = HeadlessPass(program, server, sites, options);
        if (!run.ok)
            return 1;
        // A long run says what it has so far: the bare loop after the pass takes minutes more.
        if (longStretch > 0) {
            std::printf("pass done: %.0f ms, peak PSS %.0f MB at site %d, %.0f MB at the end\n", run.passMs,
                run.peakAtStretch.pssKb / 1024.0, longStretch, run.peak.pssKb / 1024.0);
            std::fflush(stdout);
        }
    }
    const LoopResult bareAfter = BareLoop(server, sites, {}, false, false, longStretch);
    LoopResult bare;
    bare.ms = (bareBefore.ms + bareAfter.ms) / 2;
    bare.siteMs = bareBefore.siteMs;
    bare.siteMs.insert(bare.siteMs.end(), bareAfter.siteMs.begin(), bareAfter.siteMs.end());
    for (int step = 0; step < 3; ++step) {
        bare.steps[step] = bareBefore.steps[step];
        bare.steps[step].insert(bare.steps[step].end(), bareAfter.steps[step].begin(), bareAfter.steps[step].end());
    }
    if (server.WrongMethods() > 0) {
        std::fprintf(
            stderr, "quellix_bench: %d requests reached a site with the other method\n", server.WrongMethods());
        return 1;
    }
    if (plain.accepted != accepting || bareBefore.accepted != accepting || bareAfter.accepted != accepting
        || (pass && run.accepted != accepting)) {
        std::fprintf(stderr, "quellix_bench: accepted counts differ: expected %d, plain %d, bare %d/%d, program %d\n",
            accepting, plain.accepted, bareBefore.accepted, bareAfter.accepted, run.accepted);
        return 1;
    }

    const double browserPerSite = bare.ms / count;
    const double plainPerSite = plain.ms / count;
    std::printf("\n");
    Row("", QStringLiteral("measured"), "target");
    if (pass) {
        const double floor = (count - 1) * kDelaySeconds * 1000.0 + bare.ms;
        Row("pass: first row to last result", Num(run.passMs, 0, "ms"));
        Row("  process: start to exit", Num(run.processMs, 0, "ms"));
        Row("floor: delays + bare browser loop", Num(floor, 0, "ms"));
        Row("our overhead per site over the floor", Num((run.passMs - floor) / count, 1, "ms"), "< 10 ms");
        // The same from medians, which a few sites slowed by the machine's other work do not move.
        const double inSite = Median(run.siteMs) - Median(bare.siteMs);
        const double between = Median(run.gapMs) - kDelaySeconds * 1000.0;
        Row("  from medians: within a site + between", Num(inSite + between, 1, "ms"));
        Row("    within a site (row to row - bare)", Num(inSite, 1, "ms"));
        Row("    between sites (row to row - delay)", Num(between, 1, "ms"));
    }
    Row("browser per site (bare loop, before/after)",
        QString::number(bareBefore.ms / count, 'f', 1) + QStringLiteral(" / ") + Num(bareAfter.ms / count, 1, "ms"));
    Row("  median", Num(Median(bare.siteMs), 1, "ms"));
    Row("  medians of about:blank / request / body",
        QStringLiteral("%1 / %2 / %3 ms")
            .arg(Median(bare.steps[0]), 0, 'f', 1)
            .arg(Median(bare.steps[1]), 0, 'f', 1)
            .arg(Median(bare.steps[2]), 0, 'f', 1));
    Row("plain HTTP client per site", Num(plainPerSite, 2, "ms"));
    Row("browser / plain client", QString::number(browserPerSite / plainPerSite, 'f', 0) + QLatin1Char('x'));
    if (pass) {
        Row("start to first request", Num(run.firstRequestMs, 0, "ms"), "< 1000 ms");
        Row("peak memory of the process tree (PSS)", Num(run.peak.pssKb / 1024.0, 0, "MB"), "< 400 MB");
        Row("  the same as a sum of RSS", Num(run.peak.rssKb / 1024.0, 0, "MB"));
        Row("  processes in the tree (most at once)", QString::number(run.peak.processes));
        if (longStretch > 0)
            PrintLongPass(run, bareBefore, bareAfter, count, longStretch);
        std::printf("\n%s\n", qPrintable(run.summary));
    }
    return 0;
}
