// What one deleted file costs: N files of one folder removed with unlink,
// moved to the trash the way the mirror deletion walk does (one info file
// and one rename relative to the open folder), and moved with the desktop's
// own trash routine (GIO), interleaved over several rounds in one process.
// The trash is a private one under a temporary home; it is emptied
// (untimed) before every round.
//
//   bench_engine_trash [--files N] [--rounds R] [--work DIR]

#include "engine/file_delete.h"
#include "engine/open_folder.h"
#include "engine/trash_mover.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Takes the list by value, so sorting leaves the caller's order alone. An even count averages the
// middle pair: 1, 2, 3, 10 gives 2.5. An empty list, as with zero rounds, gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Leaves the folder holding file_0.dwg up to the last number, 4096 bytes each. The deletion loop
// in main builds the same names again, so the two patterns must change together.
void fill(const QString& folder, int files)
{
    QDir().mkpath(folder);
    const QByteArray body(4096, 'x');
    for (int i = 0; i < files; ++i) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("file_%1.dwg").arg(i));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (::write(fd, body.constData(), size_t(body.size())) < 0)
                std::perror("write");
            ::close(fd);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    int files = 10000;
    int rounds = 5;
    QString work = QDir::tempPath() + QStringLiteral("/parvell-trash-bench-%1/").arg(::getpid());
    // Options are read as flag and value pairs: an unknown flag is skipped together with its
    // value, and a last word without a partner is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--work") == 0)
            work = QString::fromLocal8Bit(argv[i + 1]) + QLatin1Char('/');
    }
    const QString home = work + QStringLiteral("home/");
    const QString data = home + QStringLiteral(".local/share/");
    QDir().mkpath(data);
    // Must come before the first trash call, because GLib looks up the user data directory once
    // and keeps it. From here on the home trash is the Trash folder under data, which each pass
    // empties.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    // Under the same home as the trash, so that both normally lie on one file system and a move
    // can be a plain rename.
    const QString folder = home + QStringLiteral("mirror/");

    std::vector<double> unlinkTimes, moverTimes, gioTimes;
    for (int round = 0; round < rounds; ++round) {
        for (int way = 0; way < 3; ++way) {
            // Rotates the order so that no way keeps the first place: round 0 runs 0, 1, 2, round
            // 1 runs 1, 2, 0 and round 2 runs 2, 0, 1.
            const int which = (way + round) % 3;
            // Every pass deletes the same file names, so entries left from an earlier pass would
            // clash with the new ones in the trash.
            std::filesystem::remove_all(QFile::encodeName(data + QStringLiteral("Trash")).toStdString());
            fill(folder, files);
            ::sync();
            // Opening the folder and constructing the mover fall inside the timed part for all
            // three ways, including those that don't use them.
            const auto start = std::chrono::steady_clock::now();
            int failed = 0;
            const TOpenFolder open = TOpenFolder::openPath(folder);
            TTrashMover mover;
            for (int i = 0; i < files; ++i) {
                const QString name = QStringLiteral("file_%1.dwg").arg(i);
                const QByteArray raw = QFile::encodeName(name);
                bool ok = false;
                if (which == 0)
                    ok = open.removeFile(raw.constData());
                else if (which == 1)
                    ok = mover.moveAt(open.fd(), folder, raw.constData());
                else
                    ok = DeleteFileEx(folder + name, true);
                // Failures are counted and reported, but the time of the pass still enters the
                // median.
                failed += ok ? 0 : 1;
            }
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (failed)
                std::fprintf(stderr, "way %d: %d failed\n", which, failed);
            (which == 0 ? unlinkTimes : which == 1 ? moverTimes : gioTimes).push_back(s);
        }
    }
    const double u = median(unlinkTimes), m = median(moverTimes), g = median(gioTimes);
    std::printf("%d files, median of %d rounds\n", files, rounds);
    // Seconds become microseconds per file: 0.05 s for 10000 files is 5 us.
    std::printf("unlink          %8.3f s  %6.1f us/file\n", u, u * 1e6 / files);
    std::printf("trash (walk)    %8.3f s  %6.1f us/file  %5.2fx unlink\n", m, m * 1e6 / files, u > 0 ? m / u : 0);
    std::printf("trash (GIO)     %8.3f s  %6.1f us/file  %5.2fx unlink\n", g, g * 1e6 / files, u > 0 ? g / u : 0);
    std::filesystem::remove_all(QFile::encodeName(work).toStdString());
    return 0;
}
