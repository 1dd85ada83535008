#include "WindowPass.h"

#include "app/MainDlg.h"
#include "resources/ResourceIds.h"
#include "support/app/SessionWindow.h"
#include "support/platform/TempDataDir.h"
#include "widgets/MessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

enum Block { FirstStretch, LeftAlone, Scrolled, ResizedInDrags, ResizedSlowly, Unmeasured };
constexpr int kBlocks = Unmeasured;
const char* const kBlockNames[] = { "first stretch, left alone", "last sites, left alone", "last sites, list scrolled",
    "last sites, resized in drags", "last sites, resized slowly" };

constexpr int kProbeMs = 10; // the event-loop probe's interval
constexpr int kHandleMs = 30; // one scroll or resize this often
// Resized in drags: every 30 ms for a second, then left for four; slowly: every 120 ms throughout.
constexpr double kDragMs = 1000;
constexpr double kDragEveryMs = 5000;
constexpr int kSlowTicks = 4;

struct BlockFigures {
    std::vector<double> siteMs; // a site's row to its result row
    std::vector<double> gapMs; // a result row to the next site's row, less the delay
    std::vector<double> lateMs; // how late each probe tick came
    std::vector<double> blockMeans; // per block of a quarter stretch: row to row per site
    int actions = 0;
};

Block BlockOf(size_t site, size_t count, int stretch)
{
    if (site < static_cast<size_t>(stretch))
        return FirstStretch;
    const size_t tail = 2 * static_cast<size_t>(stretch);
    if (site >= count || site < count - tail)
        return Unmeasured;
    // Left alone, scrolled, left alone, resized in drags, left alone, scrolled, left alone, resized
    // slowly.
    const size_t block = (site - (count - tail)) / (stretch / 4);
    return block % 2 == 0 ? LeftAlone : block % 4 == 1 ? Scrolled : block == 3 ? ResizedInDrags : ResizedSlowly;
}

// One step of a user who keeps scrolling the list: three notches of the mouse wheel down, three
// up, then a drag of the scroll bar's thumb to anywhere.
void Scroll(QTableWidget& list, int step, std::mt19937& random)
{
    QWidget* viewport = list.viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    if (step % 3 < 2) {
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, step % 3 ? 360 : -360), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    } else {
        QScrollBar* bar = list.verticalScrollBar();
        bar->setValue(std::uniform_int_distribution<int>(0, std::max(0, bar->maximum()))(random));
    }
}

// One step of a user who keeps dragging the window's corner out and back.
void Resize(CMainDlg& window, int step, const QSize& size)
{
    const int reach = step % 16 < 8 ? step % 8 : 8 - step % 8;
    window.resize(size + QSize(30 * reach, 20 * reach));
}

} // namespace

int WindowPass(const SiteServer& server, const std::vector<Site>& sites, int stretch, bool viewHtml)
{
    const size_t count = sites.size();
    const TempDataDir dir;
    server.WriteDataFolder(dir, sites, viewHtml);
    QString summary;
    CMessageBox::SetHandler([&](QWidget*, const CMessageBox::Box& box) {
        summary = box.text;
        return CMessageBox::AnswerOk;
    });

    SessionWindow window;
    window.show();
    auto* list = window.findChild<QTableWidget*>(Ids::ControlName(Ids::IDC_STATUS_LIST));
    auto* start = window.findChild<QPushButton*>(Ids::ControlName(Ids::IDC_START));
    if (!list || !start) {
        std::fprintf(stderr, "quellix_bench: the window has no status list or Start button\n");
        return 1;
    }
    const QSize size = window.size();

    std::vector<Clock::time_point> rowTimes;
    QObject::connect(
        list->model(), &QAbstractItemModel::rowsInserted, list, [&](const QModelIndex&, int first, int last) {
            rowTimes.resize(static_cast<size_t>(last) + 1);
            for (int row = first; row <= last; ++row)
                rowTimes[static_cast<size_t>(row)] = Clock::now();
        });
    // The site in progress, or the next one between two sites.
    const auto site = [&] { return static_cast<size_t>(list->rowCount()) / 2; };

    std::array<BlockFigures, kBlocks> figures;
    std::mt19937 random(7);
    int step = 0;
    int tick = 0;
    const auto started = Clock::now();
    QTimer handler;
    QObject::connect(&handler, &QTimer::timeout, list, [&] {
        const Block block = BlockOf(site(), count, stretch);
        if (block == Scrolled) {
            Scroll(*list, step++, random);
            ++figures[block].actions;
        } else if ((block == ResizedInDrags && std::fmod(Ms(Clock::now() - started), kDragEveryMs) < kDragMs)
            || (block == ResizedSlowly && ++tick % kSlowTicks == 0)) {
            Resize(window, step++, size);
            ++figures[block].actions;
        } else if (block != ResizedInDrags && block != ResizedSlowly && window.size() != size) {
            window.resize(size);
        }
    });
    auto lastTick = Clock::now();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, list, [&] {
        const auto now = Clock::now();
        const Block block = BlockOf(site(), count, stretch);
        if (block != Unmeasured && list->rowCount() > 0)
            figures[block].lateMs.push_back(std::max(0.0, Ms(now - lastTick) - kProbeMs));
        lastTick = now;
    });

    QEventLoop loop;
    int outcome = -1;
    QObject::connect(&window, &CMainDlg::RunFinished, &loop, [&](int ended) {
        outcome = ended;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(static_cast<int>(count) * (kDelaySeconds * 1000 + 3000) + 60000);
    handler.start(kHandleMs);
    probe.start(kProbeMs);
    start->click();
    loop.exec();
    handler.stop();
    probe.stop();

    // Every site shows its row and then its result row, in order.
    int accepted = 0, accepting = 0;
    bool rowsRight = static_cast<size_t>(list->rowCount()) == 2 * count && rowTimes.size() == 2 * count;
    for (size_t i = 0; rowsRight && i < count; ++i) {
        const QString status = list->item(static_cast<int>(2 * i + 1), 0)->text();
        rowsRight = list->item(static_cast<int>(2 * i), 0)->text() == QLatin1String("SUBMITTING")
            && (status == QLatin1String("DONE") || status == QLatin1String("ERROR"));
        accepted += status == QLatin1String("DONE");
        accepting += sites[i].accepts;
    }
    if (!rowsRight || accepted != accepting) {
        std::fprintf(stderr,
            "quellix_bench: the window's pass did not end as expected (outcome %d, %d rows, %d accepted)\n%s\n",
            outcome, list->rowCount(), accepted, qPrintable(summary));
        return 1;
    }

    const int quarter = stretch / 4;
    for (size_t i = 0; i < count; ++i) {
        const Block block = BlockOf(i, count, stretch);
        if (block == Unmeasured)
            continue;
        BlockFigures& f = figures[block];
        f.siteMs.push_back(Ms(rowTimes[2 * i + 1] - rowTimes[2 * i]));
        if (i > 0)
            f.gapMs.push_back(Ms(rowTimes[2 * i] - rowTimes[2 * i - 1]) - kDelaySeconds * 1000.0);
        // A block's row-to-row time per site, from its first row to the next block's first row (the
        // last block ends with the pass, which has no delay after its last site).
        const size_t regionStart = block == FirstStretch ? 0 : count - 2 * stretch;
        const size_t end = i + quarter;
        if ((i - regionStart) % quarter == 0 && end <= count) {
            const double ms = end < count ? Ms(rowTimes[2 * end] - rowTimes[2 * i])
                                          : Ms(rowTimes[2 * count - 1] - rowTimes[2 * i]) + kDelaySeconds * 1000.0;
            f.blockMeans.push_back(ms / quarter - kDelaySeconds * 1000.0);
        }
    }

    std::printf("\nThe window's pass: %zu sites, %d rows at the end; blocks of %d sites at the end alternate\n", count,
        list->rowCount(), quarter);
    std::printf("%-36s %10s %10s %14s %10s %10s %8s\n", "", "in a site", "between", "per block", "late p99", "late max",
        "actions");
    for (int b = 0; b < kBlocks; ++b) {
        const BlockFigures& f = figures[b];
        QString blocks = QStringLiteral("-");
        if (!f.blockMeans.empty()) {
            const auto [low, high] = std::minmax_element(f.blockMeans.begin(), f.blockMeans.end());
            blocks = QStringLiteral("%1..%2").arg(*low, 0, 'f', 1).arg(*high, 0, 'f', 1);
        }
        std::printf("%-36s %7.1f ms %7.1f ms %11s ms %7.1f ms %7.1f ms %8d\n", kBlockNames[b], Median(f.siteMs),
            Median(f.gapMs), qPrintable(blocks), Quantile(f.lateMs, 0.99), Quantile(f.lateMs, 1.0), f.actions);
    }
    std::printf("(in a site: median row to result row; between: median result row to next row less the delay;\n"
                " per block: row to row per site less the delay, lowest..highest block; late: how much later than\n"
                " every %d ms the window's event loop answered)\n\n%s\n",
        kProbeMs, qPrintable(summary));
    return 0;
}
