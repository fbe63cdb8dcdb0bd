// Runs a revision copy of many small files through the main window and
// measures how long the window thread was kept from its event loop and what
// the log lines cost.

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "engine/job_model.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// Builds a throwaway tree and a saved entry, then times the same copy job with the per-file log
// lines off and on. main makes the tree once with writeTree and reuses one window for all runs;
// before each run resetRun clears what the last one left, and runJob starts the job and spins a
// local event loop until the window reports it finished. A RunResult carries the figures back, and
// main compares the two settings as a ratio per round.
bool writeTree(const QString& root, int files, int folders)
{
    QByteArray content(200, 'x');
    for (int f = 0; f < folders; ++f) {
        // With 1000 folders, file 1234 falls to folder 234 and lands in d4/s234, since 234 / 50 is
        // 4; no d folder holds more than 50 subfolders.
        const QString folder = root + QStringLiteral("/d%1/s%2").arg(f / 50).arg(f);
        if (!QDir().mkpath(folder))
            return false;
    }
    for (int i = 0; i < files; ++i) {
        const int f = i % folders;
        QFile file(root + QStringLiteral("/d%1/s%2/file%3.dwg").arg(f / 50).arg(f).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(content);
    }
    return true;
}

// Takes the tree back to its state before any run.
void resetRun(const QString& work, const QString& revisions)
{
    QDirIterator it(work, {QStringLiteral("BackUpData.dat")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
    // This takes the folder itself away too, hence the mkpath after it.
    QDir(revisions).removeRecursively();
    QDir().mkpath(revisions);
    // Dirty pages of the previous run would otherwise be written back during
    // the next one and charged to it.
    ::sync();
}

struct RunResult {
    double seconds = 0;
    qint64 longestStallMs = 0;
    int errors = 0;
    int copied = 0;
};

RunResult runJob(TParvellMainForm& window, bool fileLinesShown)
{
    TSystemSettings& settings = window.state().settings;
    // The one setting that differs between runs; the other levels are fixed on so that the ratio
    // reflects this level alone.
    settings.PrintLev2F = fileLinesShown;
    settings.PrintLev1F = true;
    settings.PrintLev3F = true;
    settings.PrintLev4F = true;

    QElapsedTimer gap;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(5);
    // restart() returns the milliseconds since the previous tick and begins the next gap, so an
    // idle loop already reads about 5 and only larger values mean a held-up thread.
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    // Polling still ends the loop if the job is over before exec() is entered, because the timer
    // fires only once events are processed. It can add about 20 ms to the measured time.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.jobRunning())
            loop.quit();
    });

    QElapsedTimer wall;
    wall.start();
    gap.start();
    ticker.start();
    poll.start();
    // The clocks already run here, so time spent inside StartJob itself counts towards both the
    // total and the first gap.
    window.StartJob(TbackUpState::stManualRevCopy, false, false);
    loop.exec();
    RunResult result;
    result.seconds = double(wall.nsecsElapsed()) / 1e9;
    result.longestStallMs = longest;
    result.errors = window.jobState().ErrorCount;
    result.copied = window.jobState().CopiedCount;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // At least one folder, because writeTree takes i % folders: 50 files would otherwise give 0.
    const int folders = std::max(1, files / 100);

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/parvell-bench-XXXXXX"));
    const QString settings = home.path() + QStringLiteral("/settings/");
    const QString work = home.path() + QStringLiteral("/work");
    const QString revisions = home.path() + QStringLiteral("/revisions");
    QDir().mkpath(settings);
    std::printf("generating %d files in %d folders...\n", files, folders);
    if (!writeTree(work, files, folders)) {
        std::fprintf(stderr, "could not write the tree\n");
        return 1;
    }

    ProgramState state;
    state.process.folders.settings = settings;
    state.process.folders.iniPath = settings + QStringLiteral("Parvell.ini");
    state.process.flags.startVisible = true;
    state.settings = TSystemSettings();
    state.settings.SetupDoneF = true;
    state.entries.NewEntry(0, QStringLiteral("bench"), state.settings.GlobalFilters);
    TDataRec* entry = state.entries.EntryAt(0);
    entry->TagetDir = work + QLatin1Char('/');
    entry->RevisionPath = revisions + QLatin1Char('/');
    entry->SubFoldercopyF = true;
    entry->RevisionCopyF = true;
    entry->UpdateListF = true;
    state.entries.SetCurrent(0);
    // Saving must come before the entries are freed and the settings reset, or the file would not
    // hold this entry. The pointer in entry is not used after that.
    SaveSystemSettings(state);
    state.entries.FreeAllEntries();
    state.settings = TSystemSettings();

    TParvellMainForm window(state);
    window.show();
    QApplication::processEvents();

    // Three rounds, the order of the two runs alternating, so neither is
    // always the one that follows the other's writes.
    std::vector<double> ratios;
    qint64 longestStall = 0;
    for (int round = 0; round < 3; ++round) {
        RunResult hidden;
        RunResult shown;
        for (int turn = 0; turn < 2; ++turn) {
            // Rounds 0 and 2 run hidden first, round 1 shown first.
            const bool showFiles = (turn == 0) == (round % 2 == 1);
            resetRun(work, revisions);
            (showFiles ? shown : hidden) = runJob(window, showFiles);
        }
        longestStall = std::max({longestStall, hidden.longestStallMs, shown.longestStallMs});
        ratios.push_back(shown.seconds / hidden.seconds);
        std::printf("round %d: file lines hidden %.2f s (longest stall %lld ms, %d copied, %d errors); "
                    "shown %.2f s (longest stall %lld ms, %d copied, %d errors); ratio %.2f\n",
                    round + 1, hidden.seconds, hidden.longestStallMs, hidden.copied, hidden.errors, shown.seconds,
                    shown.longestStallMs, shown.copied, shown.errors, ratios.back());
    }
    std::sort(ratios.begin(), ratios.end());
    // Index 1 is the median only because there are three rounds: 1.02, 1.10 and 1.30 give 1.10.
    std::printf("median ratio shown/hidden %.2f; longest stall %lld ms\n", ratios[1], longestStall);
    return 0;
}
