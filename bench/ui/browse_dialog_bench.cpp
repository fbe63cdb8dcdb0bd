// Opens the browse dialog on a folder of many files and types a filter into
// it, on the offscreen platform. Measures the time until the first rows are
// shown, the time from each filter keystroke (once the typing pause is over)
// until the list shows the matching rows, and the longest stall of the
// window thread meanwhile. "ls -l" over the same folder in the same run is
// the reference.

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/folder_listing.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "platform/messages.h"
#include "ui/file_list_model.h"
#include "ui/file_open_form.h"
#include "stall_meter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

bool writeFolder(const QString& folder, int files)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < files; ++i) {
        QFile file(folder + QStringLiteral("/drawing_%1_rev%2.dwg").arg(i, 5, 10, QLatin1Char('0')).arg(i % 7));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("x");
    }
    return true;
}

double waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    return double(timer.nsecsElapsed()) / 1e6;
}

double runReference(const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    ls.start(QStringLiteral("ls"), arguments);
    ls.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class QuietReporter final : public MessageReporter {
public:
    void messageOK(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    void messagePlain(const QString& text) override { messageOK(text); }
    bool confirmOKCancel(const QString&) override { return false; }
    bool confirmYesNo(const QString&) override { return false; }
    int confirmYesNoAll(const QString&, bool) override { return AnswerCancel; }
    void soundBeep(int) override { }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietReporter reporter;
    SetMessageReporter(&reporter);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/parvell-bench-XXXXXX"));
    const QString settings = home.path() + QStringLiteral("/settings/");
    const QString folder = home.path() + QStringLiteral("/work/");
    QDir().mkpath(settings);
    std::printf("generating %d files...\n", files);
    if (!writeFolder(folder, files)) {
        std::fprintf(stderr, "could not write the folder\n");
        return 1;
    }
    ProgramState state;
    state.process.folders.settings = settings;
    state.process.folders.iniPath = settings + QStringLiteral("Parvell.ini");
    state.settings = TSystemSettings();
    state.settings.SetupDoneF = true;
    state.entries.NewEntry(0, QStringLiteral("bench"), state.settings.GlobalFilters);
    state.entries.EntryAt(0)->TagetDir = folder;
    state.entries.EntryAt(0)->RevisionPath = folder;
    state.entries.SetCurrent(0);

    StallMeter stalls;
    QStringList clipboard;
    std::vector<double> firstRows, allRows, lsTimes, steps, fresh, shows;
    qint64 longestOpen = 0;
    qint64 longestFilter = 0;
    const QString typed = QStringLiteral("drawing_1234");
    for (int round = 0; round < 5; ++round) {
        lsTimes.push_back(runReference({QStringLiteral("-l"), folder}));

        TFileOpenForm form(state, folder, clipboard);
        QElapsedTimer open;
        open.start();
        // Showing the window (layout, fonts, first paint) is timed apart:
        // the stall counted is the one while the folder is read.
        form.show();
        shows.push_back(double(open.nsecsElapsed()) / 1e6);
        stalls.start();
        waitUntil([&] { return form.fileModel()->rowCount() > 0; });
        QApplication::processEvents(); // the rows are painted
        firstRows.push_back(double(open.nsecsElapsed()) / 1e6);
        // The first rows of a large folder come while it is still read: the
        // whole listing follows.
        waitUntil([&] { return !form.listingPending(); });
        allRows.push_back(double(open.nsecsElapsed()) / 1e6);
        longestOpen = std::max(longestOpen, stalls.stop());
        if (form.fileModel()->rowCount() != files)
            std::fprintf(stderr, "listed %d rows of %d\n", form.fileModel()->rowCount(), files);

        // Each keystroke, as the list follows it once the typing pause is over.
        stalls.start();
        for (int n = 1; n <= typed.size(); ++n) {
            QElapsedTimer step;
            bool shown = false;
            const QMetaObject::Connection reset =
                QObject::connect(form.fileModel(), &QAbstractItemModel::modelReset, [&] {
                    if (!shown)
                        steps.push_back(double(step.nsecsElapsed()) / 1e6);
                    shown = true;
                });
            step.start();
            form.filterBox()->setEditText(typed.left(n));
            form.treeTimer()->start(0);
            waitUntil([&] { return shown && !form.treeTimer()->isActive() && !form.listingPending(); });
            fresh.push_back(double(step.nsecsElapsed()) / 1e6);
            QObject::disconnect(reset);
        }
        longestFilter = std::max(longestFilter, stalls.stop());
        if (form.fileModel()->rowCount() != 10)
            std::fprintf(stderr, "filter left %d rows\n", form.fileModel()->rowCount());
        form.filterBox()->setEditText(QString());
        form.reject();
    }
    // The filter step alone, off the window: the matching names of 50,000
    // read before, sorted newest first.
    std::vector<double> filterOnly;
    const TFolderListing full = ListFolderItems(folder, QString(), timesort, false);
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const TFolderListing filtered = FilterFolderListing(full, QStringLiteral("drawing_1"), timesort, false);
        filterOnly.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // The window thread's share: 50,000 rows into the list and drawn.
    std::vector<double> windowShare;
    {
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        TFileListModel model;
        view.setModel(&model);
        view.resize(600, 400);
        view.show();
        QApplication::processEvents();
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer timer;
            timer.start();
            model.setListing(folder, round % 2 ? TItemList() : full.items, Tfilttext{});
            view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
            view.viewport()->repaint();
            QApplication::processEvents();
            windowShare.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("the window thread putting %zu rows into the list and drawing them: median %.1f ms\n",
                full.items.size(), median(windowShare));
    std::printf("filtering %zu names read before (on the window thread): median %.1f ms\n", full.unfiltered->size(),
                median(filterOnly));
    const double first = median(firstRows);
    const double ls = median(lsTimes);
    const double step = median(steps);
    std::printf(
        "%d files: first rows shown after %.1f ms (median of 5, showing the window %.1f ms of it; ls -l of the "
        "folder %.1f ms, ratio %.2f); every row after %.1f ms; longest window stall while the folder is read %lld ms\n",
        files, first, median(shows), ls, first / ls, median(allRows), longestOpen);
    std::printf("filter keystroke to matching rows shown: median %.1f ms, worst %.1f ms (%zu keystrokes); "
                "to the new reading shown: median %.1f ms; longest window stall while filtering %lld ms\n",
                step, *std::max_element(steps.begin(), steps.end()), steps.size(), median(fresh), longestFilter);
    state.entries.FreeAllEntries();
    return 0;
}
