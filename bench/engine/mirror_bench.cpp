// Incremental copy, mirroring and a two-way synchronised copy of a generated
// tree through the engine (null host, its own job thread) against rsync in
// the same run. Each run is a child process so that its time and peak memory
// are its own.
//
//   bench_engine_mirror [--files N] [--folders M] [--keep]
//   bench_engine_mirror --run-mirror <target> <mirror> <0|1>   (one engine job; 1 = mirroring)
//   bench_engine_mirror --run-sync <folder1> <folder2>         (one two-way copy)

#include "engine/job_host.h"
#include "engine/job_model.h"
#include "engine/job_thread.h"

#include "child_run.h"
#include "tree_generator.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Two runs one after the other count as one (rsync needs two for both ways).
ChildResult runTwo(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    ChildResult first = runChild(a);
    const ChildResult second = runChild(b);
    first.ok = first.ok && second.ok;
    first.seconds += second.seconds;
    first.maxRssKb = std::max(first.maxRssKb, second.maxRssKb);
    return first;
}

int runJob(TbackUpState state, const TDataRec& e, const TSycCopyParam& sync)
{
    TJobSettings settings; // every line category shown, as by default
    settings.RecycleDeleteF = false;
    TJobState jobState;
    jobState.BeginJob();
    jobState.YesToAllF = true;
    TNullJobHost host;
    TBackUpJobThread job(state, false, false, sync, TDeleteFolderParam{}, host, {e}, 0, settings, jobState);
    job.start();
    job.wait();
    std::fprintf(stderr, "  engine: %d copied, %d deleted, %d errors\n", jobState.CopiedCount.load(),
                 jobState.DeletedFileCount.load(), jobState.ErrorCount.load());
    return jobState.ErrorCount == 0 ? 0 : 1;
}

TDataRec benchEntry(const QString& target, const QString& mirror, bool mirroring)
{
    TDataRec e;
    e.BackUpName = QStringLiteral("bench");
    e.TagetDir = target;
    e.MirrorPath = mirror;
    e.RevisionCopyF = false;
    e.MirroringF = true;
    e.MirrorDelF = mirroring;
    e.SubFoldercopyF = true;
    e.FoldertaisyoF = false;
    e.CopyExt = QString();
    e.AddcopyUpdateF = true;
    return e;
}

// Makes the two copies differ in one file of every hundred: half of them
// newer in folder 1, half newer in folder 2.
int diverge(const QString& folder1, const QString& folder2)
{
    QStringList names;
    QDirIterator it(folder1, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(folder1.size());
    names.sort();
    int changed = 0;
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    for (qsizetype i = 0; i < names.size(); i += 100) {
        const QString path = ((changed % 2) ? folder2 : folder1) + names[i];
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            continue;
        file.write("changed\n");
        file.setFileTime(later, QFileDevice::FileModificationTime);
        ++changed;
    }
    return changed;
}

// The no-change runs are short and feel which one ran first (cache state,
// other load): each of the two runs three times, alternating, and the
// fastest run of each counts.
void bestOfAlternating(ChildResult& a, const std::vector<std::string>& argsA, ChildResult& b,
                       const std::vector<std::string>& argsB)
{
    for (int i = 0; i < 3; ++i) {
        const ChildResult ra = runChild(argsA);
        const ChildResult rb = runChild(argsB);
        if (i == 0 || !ra.ok || ra.seconds < a.seconds)
            a = ra.ok ? ra : ChildResult{};
        if (i == 0 || !rb.ok || rb.seconds < b.seconds)
            b = rb.ok ? rb : ChildResult{};
        if (!a.ok || !b.ok)
            return;
    }
}

void row(const char* name, const ChildResult& r)
{
    std::printf("%-40s %10.3f %12.1f\n", name, r.seconds, r.maxRssKb / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--run-mirror") == 0)
        return runJob(TbackUpState::stManualMirrCopy,
                      benchEntry(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), argv[4][0] == '1'),
                      TSycCopyParam{});
    if (argc == 4 && std::strcmp(argv[1], "--run-sync") == 0) {
        TSycCopyParam p;
        p.cRecindex = 0;
        p.cPath1 = QString::fromLocal8Bit(argv[2]);
        p.cPath2 = QString::fromLocal8Bit(argv[3]);
        p.cSubFolderCopyF = true;
        p.cOnewaycopyF = false;
        return runJob(TbackUpState::stManualSycCopy, benchEntry(p.cPath1, QString(), false), p);
    }

    TreeShape shape;
    bool keep = false;
    ParseTreeArguments(argc, argv, shape, keep);

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/parvell-bench-XXXXXX"));
    work.setAutoRemove(!keep);
    const QString base = work.path() + QLatin1Char('/');
    const QString source = base + QStringLiteral("target/");
    auto path = [&](const char* name) { return (base + QLatin1String(name) + QLatin1Char('/')).toStdString(); };

    std::printf("generating %d files in %d folders under %s\n", shape.files, shape.folders, qPrintable(base));
    TreeStats stats;
    if (!GenerateTree(source, shape, stats)) {
        std::fprintf(stderr, "tree generation failed\n");
        return 2;
    }
    std::printf("tree: %lld files, %lld folders, %.1f MB\n", stats.files, stats.folders, double(stats.bytes) / 1e6);

    const std::string program = argv[0];
    const std::string src = source.toStdString();
    auto engine = [&](const char* mirror, const char* mode) {
        return std::vector<std::string>{program, "--run-mirror", src, path(mirror), mode};
    };

    // Incremental copy against rsync -a.
    const ChildResult rsyncFirst = runChild({"rsync", "-a", src, path("rsync-inc")});
    const ChildResult incFirst = runChild(engine("inc", "0"));
    ChildResult incSame, rsyncSame;
    bestOfAlternating(incSame, engine("inc", "0"), rsyncSame, {"rsync", "-a", src, path("rsync-inc")});
    // Mirroring against rsync -a --delete.
    const ChildResult rsyncDelFirst = runChild({"rsync", "-a", "--delete", src, path("rsync-mir")});
    const ChildResult mirFirst = runChild(engine("mir", "1"));
    ChildResult mirSame, rsyncDelSame;
    bestOfAlternating(mirSame, engine("mir", "1"), rsyncDelSame, {"rsync", "-a", "--delete", src, path("rsync-mir")});

    // Two-way copy of two trees that differ in 1 % of their files, against
    // rsync -a --update in both directions.
    const std::string one = path("one"), two = path("two"), r1 = path("r1"), r2 = path("r2");
    for (const std::string& copy : {one, two, r1, r2})
        runChild({"rsync", "-a", src, copy});
    const int changedEngine = diverge(QString::fromStdString(one), QString::fromStdString(two));
    diverge(QString::fromStdString(r1), QString::fromStdString(r2));
    const ChildResult syncEngine = runChild({program, "--run-sync", one, two});
    const ChildResult syncRsync = runTwo({"rsync", "-a", "--update", r1, r2}, {"rsync", "-a", "--update", r2, r1});

    const bool ok = rsyncFirst.ok && incFirst.ok && incSame.ok && rsyncSame.ok && rsyncDelFirst.ok && mirFirst.ok
                    && mirSame.ok && rsyncDelSame.ok && syncEngine.ok && syncRsync.ok;
    std::printf("\n%-40s %10s %12s\n", "run", "seconds", "peak RSS MB");
    row("rsync -a, first copy", rsyncFirst);
    row("engine incremental, first copy", incFirst);
    row("rsync -a, nothing changed", rsyncSame);
    row("engine incremental, nothing changed", incSame);
    row("rsync -a --delete, first copy", rsyncDelFirst);
    row("engine mirroring, first copy", mirFirst);
    row("rsync -a --delete, nothing changed", rsyncDelSame);
    row("engine mirroring, nothing changed", mirSame);
    std::printf("two-way copy, %d files changed on either side:\n", changedEngine);
    row("rsync -a --update, both ways", syncRsync);
    row("engine synchronised copy, both ways", syncEngine);

    std::printf("\nratios (engine / rsync; target <= 1.0):\n");
    std::printf("  incremental, first copy:   %.2f\n", incFirst.seconds / rsyncFirst.seconds);
    std::printf("  incremental, no change:    %.2f\n", incSame.seconds / rsyncSame.seconds);
    std::printf("  mirroring, first copy:     %.2f\n", mirFirst.seconds / rsyncDelFirst.seconds);
    std::printf("  mirroring, no change:      %.2f\n", mirSame.seconds / rsyncDelSame.seconds);
    std::printf("  two-way, 1 %% changed:      %.2f\n", syncEngine.seconds / syncRsync.seconds);
    if (!ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    return 0;
}
