// Revision copy of a generated tree through the engine (null host, its own
// job thread) against rsync -a in the same run: a first copy into an empty
// destination and a run with nothing changed. Each run is a child process so
// that its time and peak memory are its own.
//
//   bench_engine_revision [--files N] [--folders M] [--keep]
//   bench_engine_revision --run <target> <revision>      (one engine job)

#include "engine/job_host.h"
#include "engine/job_model.h"
#include "engine/job_thread.h"

#include "child_run.h"
#include "tree_generator.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

int runEngine(const QString& target, const QString& revision)
{
    TDataRec e;
    e.BackUpName = QStringLiteral("bench");
    e.TagetDir = target;
    e.RevisionPath = revision;
    e.SubFoldercopyF = true;
    e.FoldertaisyoF = false;
    e.CopyExt = QString();
    e.UpdateListF = true;
    TJobSettings settings; // every line category shown, as by default
    TJobState state;
    state.BeginJob();
    TNullJobHost host;
    TBackUpJobThread job(TbackUpState::stManualRevCopy, false, false, TSycCopyParam{}, TDeleteFolderParam{}, host, {e},
                         0, settings, state);
    job.start();
    job.wait();
    std::fprintf(stderr, "  engine: %d copied, %d errors\n", state.CopiedCount.load(), state.ErrorCount.load());
    return state.ErrorCount == 0 ? 0 : 1;
}

long long countFiles(const QString& folder)
{
    long long n = 0;
    QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir() && !info.isSymLink())
            n += countFiles(info.absoluteFilePath());
        else
            ++n;
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0)
        return runEngine(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    TreeShape shape;
    bool keep = false;
    ParseTreeArguments(argc, argv, shape, keep);

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/parvell-bench-XXXXXX"));
    work.setAutoRemove(!keep);
    const QString base = work.path() + QLatin1Char('/');
    const QString source = base + QStringLiteral("target/");
    const QString revision = base + QStringLiteral("rev/");
    const QString rsyncDest = base + QStringLiteral("rsync/");

    std::printf("generating %d files in %d folders under %s\n", shape.files, shape.folders, qPrintable(base));
    TreeStats stats;
    if (!GenerateTree(source, shape, stats)) {
        std::fprintf(stderr, "tree generation failed\n");
        return 2;
    }
    std::printf("tree: %lld files, %lld folders, %.1f MB\n", stats.files, stats.folders, double(stats.bytes) / 1e6);

    const std::string program = argv[0];
    const std::vector<std::string> engineArgs{program, "--run", source.toStdString(), revision.toStdString()};
    // The engine leaves a data file in every folder; rsync is told to pass
    // them by, so both copy the same files.
    const std::vector<std::string> rsyncArgs{"rsync", "-a", "--exclude=BackUpData.dat", source.toStdString(),
                                             rsyncDest.toStdString()};

    const ChildResult rsyncFirst = runChild(rsyncArgs);
    const ChildResult engineFirst = runChild(engineArgs);
    const ChildResult engineSame = runChild(engineArgs);
    const ChildResult rsyncSame = runChild(rsyncArgs);
    if (!rsyncFirst.ok || !engineFirst.ok || !engineSame.ok || !rsyncSame.ok) {
        std::fprintf(stderr, "a run failed (rsync %d/%d, engine %d/%d)\n", rsyncFirst.ok, rsyncSame.ok, engineFirst.ok,
                     engineSame.ok);
        return 1;
    }
    const long long snapshotFiles = countFiles(revision);

    std::printf("\n%-28s %10s %12s\n", "run", "seconds", "peak RSS MB");
    std::printf("%-28s %10.3f %12.1f\n", "rsync -a, first copy", rsyncFirst.seconds, rsyncFirst.maxRssKb / 1024.0);
    std::printf("%-28s %10.3f %12.1f\n", "engine, first run", engineFirst.seconds, engineFirst.maxRssKb / 1024.0);
    std::printf("%-28s %10.3f %12.1f\n", "rsync -a, nothing changed", rsyncSame.seconds, rsyncSame.maxRssKb / 1024.0);
    std::printf("%-28s %10.3f %12.1f\n", "engine, nothing changed", engineSame.seconds, engineSame.maxRssKb / 1024.0);
    std::printf("\nfirst run ratio (engine / rsync):      %.2f (target <= 1.0)\n",
                engineFirst.seconds / rsyncFirst.seconds);
    std::printf("no-change ratio (engine / rsync):      %.2f (target <= 1.5)\n",
                engineSame.seconds / rsyncSame.seconds);
    std::printf("snapshot entries written: %lld\n", snapshotFiles);

    return 0;
}
