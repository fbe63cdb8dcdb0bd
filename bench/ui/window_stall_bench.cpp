// The longest stall of the window thread while folders are read and files
// copied from the windows, on the offscreen platform: a folder chooser and
// the browse dialog opening a folder of many files and a folder on a share
// that answers each call after 200 ms (a FUSE file system, when the run may
// mount one), a 1 GB file restored from a snapshot, and how long a job takes
// to end after the stop command in the middle of a 4 GB file. "ls -l" and
// "cp" over the same files in the same run are the references.

#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "engine/selection_rules.h"
#include "platform/messages.h"
#include "ui/dir_select_form.h"
#include "ui/file_list_model.h"
#include "ui/file_open_form.h"
#include "ui/item_list_view.h"
#include "ui/main_commands.h"
#include "ui/main_window.h"
#include "stall_meter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// Runs the event loop until done() holds or limitMs passed; the time taken.
double waitUntil(const std::function<bool()>& done, qint64 limitMs = 600000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    return double(timer.nsecsElapsed()) / 1e6;
}

double runTool(const QString& program, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, arguments);
    p.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

class YesReporter final : public MessageReporter {
public:
    void messageOK(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    void messagePlain(const QString& text) override { messageOK(text); }
    bool confirmOKCancel(const QString&) override { return true; }
    bool confirmYesNo(const QString&) override { return true; }
    int confirmYesNoAll(const QString&, bool) override { return AnswerAll; }
    void soundBeep(int) override { }
};

bool writeFolder(const QString& folder, int files)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < files; ++i) {
        QFile file(folder + QStringLiteral("drawing_%1.dwg").arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("x");
    }
    return true;
}

// A file of real data (a sparse one would be copied by cp in no time).
bool writeData(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, 'p');
    for (qint64 done = 0; done < bytes; done += block.size()) {
        block[0] = char(done >> 20);
        if (file.write(block) != block.size())
            return false;
    }
    return file.flush();
}

// A sparse file: it is written in no time, and its copy writes every byte.
bool writeFile(const QString& path, qint64 bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("start") == 5 && file.resize(bytes);
}

// The share that answers each call after 200 ms, or none where FUSE cannot
// be used.
class SlowShare {
public:
    explicit SlowShare(const QString& mount) : m_mount(mount)
    {
        QDir().mkpath(mount);
        if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0
            || !QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/fusepy.py")))
            return;
        m_server.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(PARVELL_SOURCE_DIR "/tests/support/slow_fs.py"), mount,
                        QStringLiteral("--delay"), QStringLiteral("200"), QStringLiteral("--files"),
                        QStringLiteral("20")});
        for (int i = 0; i < 500 && !mounted(); ++i)
            QThread::msleep(20);
    }
    ~SlowShare()
    {
        if (mounted())
            QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-uz"), m_mount});
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
    bool mounted() const
    {
        QFile table(QStringLiteral("/proc/self/mounts"));
        return table.open(QIODevice::ReadOnly)
               && table.readAll().contains(QFile::encodeName(QDir::cleanPath(m_mount)) + ' ');
    }

private:
    QString m_mount;
    QProcess m_server;
};

struct Figure {
    qint64 stallMs = 0;
    double doneMs = 0;
};

// The rows the chooser shows for folder (its own rules for temporary names).
int chooserRows(const QString& folder)
{
    TItemList list;
    GetFolderFiles(folder + QStringLiteral("*.*"), list, true, QString(), true);
    return int(list.size());
}

Figure chooserOpens(const ProgramState& state, const QString& folder, int rows)
{
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    // Making and showing the chooser count: that is where a chooser that
    // reads on the window thread does its reading.
    meter.start();
    TDirSelectForm chooser(state, folder);
    chooser.show();
    waitUntil([&] { return chooser.FileView->topLevelItemCount() >= rows; }, 120000);
    Figure f{meter.stop(), double(clock.nsecsElapsed()) / 1e6};
    if (chooser.FileView->topLevelItemCount() != rows)
        std::fprintf(stderr, "the chooser shows %d rows of %d in %s\n", chooser.FileView->topLevelItemCount(), rows,
                     qPrintable(chooser.currentFolder()));
    chooser.reject();
    return f;
}

Figure browseOpens(ProgramState& state, const QString& folder, int rows)
{
    QStringList clipboard;
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    meter.start();
    TFileOpenForm form(state, folder, clipboard);
    form.show();
    waitUntil([&] { return !form.listingPending() && form.fileModel()->rowCount() >= rows; });
    Figure f{meter.stop(), double(clock.nsecsElapsed()) / 1e6};
    form.reject();
    return f;
}

void print(const char* what, const Figure& f, const char* reference = nullptr, double referenceMs = 0)
{
    std::printf("%-44s longest stall %5lld ms, done after %7.0f ms", what, f.stallMs, f.doneMs);
    if (reference)
        std::printf("; %s %.0f ms (ratio %.2f)", reference, referenceMs, f.doneMs / referenceMs);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    YesReporter reporter;
    SetMessageReporter(&reporter);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const qint64 restoreBytes = qint64(1) << 30;
    const qint64 stopBytes = qint64(4) << 30;

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/parvell-bench-XXXXXX"));
    const QString settings = home.path() + QStringLiteral("/settings/");
    const QString many = home.path() + QStringLiteral("/many/");
    const QString work = home.path() + QStringLiteral("/work/");
    const QString revisions = home.path() + QStringLiteral("/rev/");
    const QString snapshot = revisions + QStringLiteral("BackUp 2024_05_17/");
    const QString mirror = home.path() + QStringLiteral("/mirror/");
    QDir().mkpath(settings);
    QDir().mkpath(snapshot);
    QDir().mkpath(mirror);
    QDir().mkpath(work);
    std::printf("generating %d files, a 1 GB and a 4 GB file...\n", files);
    if (!writeFolder(many, files) || !writeData(snapshot + QStringLiteral("model.bin"), restoreBytes)
        || !writeFile(work + QStringLiteral("huge.bin"), stopBytes)) {
        std::fprintf(stderr, "could not write the files\n");
        return 1;
    }
    ::sync();

    ProgramState state;
    state.process.folders.settings = settings;
    state.process.folders.iniPath = settings + QStringLiteral("Parvell.ini");
    state.process.flags.startVisible = true;
    state.settings.SetupDoneF = true;
    state.entries.NewEntry(0, QStringLiteral("bench"), state.settings.GlobalFilters);
    TDataRec* entry = state.entries.EntryAt(0);
    entry->TagetDir = work;
    entry->RevisionPath = revisions;
    entry->MirrorPath = mirror;
    entry->MirroringF = true;
    entry->MirrorDelF = false;
    entry->RevisionCopyF = false;
    entry->SubFoldercopyF = false;
    state.entries.SetCurrent(0);
    SaveSystemSettings(state);
    state.entries.FreeAllEntries();
    LoadSystemSettings(state);

    // The first window of the run pays for fonts and styles: one of each
    // kind is shown and closed before anything is measured.
    {
        const QString empty = home.path() + QStringLiteral("/empty/");
        QDir().mkpath(empty);
        chooserOpens(state, empty, 0);
        browseOpens(state, empty, 0);
    }
    const double ls = runTool(QStringLiteral("ls"), {QStringLiteral("-l"), many});
    print("chooser, 50,000-file folder", chooserOpens(state, many, chooserRows(many)), "ls -l", ls);
    print("browse dialog, 50,000-file folder", browseOpens(state, many, files), "ls -l", ls);
    {
        SlowShare share(home.path() + QStringLiteral("/share"));
        if (share.mounted()) {
            const QString folder = home.path() + QStringLiteral("/share/files/");
            const double lsShare = runTool(QStringLiteral("ls"), {QStringLiteral("-l"), folder});
            print("chooser, share of 200 ms a call", chooserOpens(state, folder, chooserRows(folder)), "ls -l",
                  lsShare);
            print("browse dialog, share of 200 ms a call", browseOpens(state, folder, 20), "ls -l", lsShare);
        } else {
            std::printf("share of 200 ms a call: skipped (needs the superuser, /dev/fuse and python3-fusepy)\n");
        }
    }

    // Restoring a 1 GB file from the snapshot into the target folder.
    {
        const double cp = runTool(QStringLiteral("cp"),
                                  {snapshot + QStringLiteral("model.bin"), home.path() + QStringLiteral("/cp.bin")});
        QFile::remove(home.path() + QStringLiteral("/cp.bin"));
        QStringList clipboard;
        TFileOpenForm form(state, snapshot, clipboard);
        form.show();
        waitUntil([&] { return !form.listingPending() && form.fileModel()->rowCount() == 1; });
        form.fileList()->selectionModel()->setCurrentIndex(
            form.fileModel()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        StallMeter meter;
        meter.start();
        QElapsedTimer clock;
        clock.start();
        form.MoveMainFolderB->trigger();
        waitUntil(
            [&] { return QFileInfo(work + QStringLiteral("model.bin")).size() == restoreBytes && form.isEnabled(); });
        Figure f{meter.stop(), double(clock.nsecsElapsed()) / 1e6};
        form.reject();
        print("restore of a 1 GB file", f, "cp", cp);
    }

    // Stop in the middle of a 4 GB file's copy.
    {
        TParvellMainForm window(state);
        window.show();
        waitUntil([&] { return window.commands()->MirrorCopyAction->isEnabled(); }, 10000);
        window.commands()->MirrorCopyAction->trigger();
        waitUntil([] { return false; }, 1500);
        QElapsedTimer clock;
        clock.start();
        window.commands()->StopAction->trigger();
        waitUntil([&] { return !window.jobRunning(); });
        const double latency = double(clock.nsecsElapsed()) / 1e6;
        std::printf("%-44s %.0f ms from the stop to the job's end (mirror copy %s, %d errors)\n",
                    "stop during a 4 GB copy", latency,
                    QFile::exists(mirror + QStringLiteral("huge.bin")) ? "left behind" : "not made",
                    int(window.jobState().ErrorCount));
    }
    state.entries.FreeAllEntries();
    return 0;
}
