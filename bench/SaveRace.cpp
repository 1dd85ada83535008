// quellix_save_race: two processes save one file over and over through CSaveGuard, each adding a
// line to what it last read, as two copies of the program saving the same database would. Every
// save that reports success must leave its line in the file; a line that is missing at the end is
// an update one writer lost to the other. Prints the rounds, the saves, the conflicts, the saves
// refused because the other writer held the file, the lost updates and the time taken.

#include "platform/FileException.h"
#include "platform/SaveConflict.h"
#include "platform/SaveGuard.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Counts {
    long saved = 0;
    long conflicts = 0;
    long busy = 0;
};

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Counts Writer(const QString& path, int writer, long rounds)
{
    Counts counts;
    CSaveGuard guard;
    for (long round = 0; round < rounds; ++round) {
        // What this writer believes the file holds: read afresh, as a program that reloads would.
        const QByteArray loaded = ReadFile(path);
        guard.SetLoaded(loaded);
        const QByteArray line = QByteArray::number(writer) + ' ' + QByteArray::number(round) + '\n';
        try {
            if (guard.Save(path, loaded + line))
                ++counts.saved;
        } catch (const CSaveConflict&) {
            ++counts.conflicts;
        } catch (const CFileException&) {
            ++counts.busy;
        }
    }
    return counts;
}

} // namespace

int main(int argc, char* argv[])
{
    long rounds = 20000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atol(argv[++i]);
        } else {
            std::fputs("Usage: quellix_save_race [--rounds N]   (N saves per writer, default 20000)\n", stderr);
            return 2;
        }
    }
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("race.dat"));
    {
        // An empty file to start from: a writer that found none would take that for a change.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
    }

    int pipes[2][2];
    pid_t children[2];
    QElapsedTimer timer;
    timer.start();
    for (int writer = 0; writer < 2; ++writer) {
        if (::pipe(pipes[writer]) != 0)
            return 1;
        children[writer] = ::fork();
        if (children[writer] == 0) {
            const Counts counts = Writer(path, writer, rounds);
            [[maybe_unused]] const ssize_t written = ::write(pipes[writer][1], &counts, sizeof counts);
            ::_exit(0);
        }
        ::close(pipes[writer][1]);
    }
    Counts total;
    for (int writer = 0; writer < 2; ++writer) {
        Counts counts;
        if (::read(pipes[writer][0], &counts, sizeof counts) != sizeof counts)
            return 1;
        ::waitpid(children[writer], nullptr, 0);
        total.saved += counts.saved;
        total.conflicts += counts.conflicts;
        total.busy += counts.busy;
    }
    const qint64 elapsed = timer.elapsed();
    const long lines = ReadFile(path).count('\n');
    std::printf("rounds per writer: %ld\nsaves: %ld\nconflicts: %ld\nrefused while held: %ld\n"
                "lines in the file: %ld\nlost updates: %ld\ntime: %lld ms\n",
        rounds, total.saved, total.conflicts, total.busy, lines, total.saved - lines, static_cast<long long>(elapsed));
    return total.saved == lines ? 0 : 1;
}
