// Finds the kept copies of one file whose folder has N snapshots (default
// 1,000), each holding the file among twenty others, in a revision tree
// whose other folders hold snapshots of their own. Timed against find(1)
// over the same folder (the same question asked by a standard tool) and over
// the whole revision tree (what a search without the layout has to do).
//
//   bench_file_history [--snapshots N] [--others M] [--keep]

#include "app/file_history.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

void writeFile(const QString& path, const QByteArray& content, qint64 secs)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(content);
    f.close();
    const struct timespec times[2] = {{secs, 0}, {secs, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// Snapshot folders named as the revision copy names them: one or more a day.
void makeSnapshots(const QString& folder, int count, bool withFile, qint64 baseSecs)
{
    QDir().mkpath(folder);
    const QDate first(2020, 1, 1);
    for (int i = 0; i < count; ++i) {
        QString name = QStringLiteral("BackUp ") + first.addDays(i / 2).toString(QStringLiteral("yyyy_MM_dd"));
        if (i % 2)
            name += QStringLiteral("_1");
        const QString snap = folder + name + QLatin1Char('/');
        QDir().mkpath(snap);
        for (int f = 0; f < 20; ++f)
            writeFile(snap + QStringLiteral("other%1.txt").arg(f), QByteArray(512, 'o'), baseSecs);
        if (withFile) {
            // Every copy has the working file's size; one in two its time too,
            // the others must be read to be told apart.
            QByteArray content(4096, 'p');
            content[0] = char('a' + i % 26);
            writeFile(snap + QStringLiteral("plan.dwg"), content, baseSecs + (i % 2 ? 0 : 86400LL * i));
        }
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeFind(const QStringList& args, int rounds, int& found)
{
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral("find"), args);
        p.waitForFinished(-1);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        found = int(p.readAllStandardOutput().count('\n'));
    }
    return median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    int snapshots = 1000;
    int others = 50;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--snapshots") && i + 1 < argc)
            snapshots = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--others") && i + 1 < argc)
            others = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--keep"))
            keep = true;
    }
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/parvell-history-XXXXXX"));
    dir.setAutoRemove(!keep);
    const QString root = dir.path() + QLatin1Char('/');
    const qint64 base = QDateTime(QDate(2024, 5, 1), QTime(10, 0)).toSecsSinceEpoch();
    TDataRec entry;
    entry.TagetDir = root + QStringLiteral("work/");
    entry.RevisionPath = root + QStringLiteral("rev/");
    QDir().mkpath(entry.TagetDir + QStringLiteral("d"));
    QByteArray working(4096, 'p');
    working[0] = 'a';
    writeFile(entry.TagetDir + QStringLiteral("d/plan.dwg"), working, base);
    std::fprintf(stderr, "generating %d snapshots of the file and %d other folders of 100 snapshots in %s\n", snapshots,
                 others, qPrintable(root));
    makeSnapshots(entry.RevisionPath + QStringLiteral("d/"), snapshots, true, base);
    for (int o = 0; o < others; ++o)
        makeSnapshots(entry.RevisionPath + QStringLiteral("folder%1/").arg(o), 100, false, base);

    constexpr int Rounds = 11;
    std::vector<double> ms;
    size_t found = 0;
    for (int r = 0; r < Rounds; ++r) {
        std::atomic_bool stop{false};
        QElapsedTimer t;
        t.start();
        const TFileHistory history = FindFileHistory(entry, entry.TagetDir + QStringLiteral("d/plan.dwg"), stop);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        found = history.versions.size();
    }
    const double engine = median(ms);
    int findFolder = 0;
    int findTree = 0;
    const double folder = timeFind({entry.RevisionPath + QStringLiteral("d"), QStringLiteral("-mindepth"),
                                    QStringLiteral("2"), QStringLiteral("-maxdepth"), QStringLiteral("2"),
                                    QStringLiteral("-name"), QStringLiteral("plan.dwg")},
                                   Rounds, findFolder);
    const double tree =
        timeFind({entry.RevisionPath, QStringLiteral("-name"), QStringLiteral("plan.dwg")}, Rounds, findTree);
    std::printf("copies found: history %zu, find %d / %d\n", found, findFolder, findTree);
    std::printf("history (with comparison)           %8.1f ms\n", engine);
    std::printf("find over the file's snapshot folder %8.1f ms   ratio %.2f\n", folder, engine / folder);
    std::printf("find over the whole revision tree    %8.1f ms   ratio %.2f\n", tree, engine / tree);
    std::printf("target: history <= 200 ms: %s\n", engine <= 200.0 ? "met" : "NOT met");
    return found == size_t(snapshots) ? 0 : 1;
}
