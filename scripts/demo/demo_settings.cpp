// Writes a demonstration home for screenshots: a settings folder with two
// backup entries and the folders they protect, filled with a few drawings.
// Usage: parvell_demo_settings <home folder>
#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/program_state.h"
#include "app/system_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Creates or overwrites one file. The callers below pass filler of 4096 or 8192 equal bytes, so
// the files have a size but are not real documents.
void write(const QString& path, const QByteArray& content)
{
    // QFile does not create folders, so the parent must exist first. Names such as "部品/ねじ.sldprt"
    // rely on this for their subfolder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: parvell_demo_settings <home folder>\n", stderr);
        return 2;
    }
    // The absolute path makes a relative argument independent of the working folder. It normally
    // has no trailing slash, so one is added here and the paths below are built by plain
    // appending.
    const QString home = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const QString settings = home + QStringLiteral(".config/Corvane_Ridge SoftWare/Parvell/");
    QDir().mkpath(settings);
    const QString work = home + QStringLiteral("図面/");
    const QString models = home + QStringLiteral("モデル/");
    for (const char* name : {"平面図.dwg", "立面図.dwg", "断面図.dwg", "仕様書.docx", "見積書.xlsx"})
        write(work + QString::fromUtf8(name), QByteArray(4096, 'd'));
    for (const char* name : {"本体.sldprt", "ふた.sldprt", "組立.sldasm", "部品/ねじ.sldprt", "部品/ばね.sldprt"})
        write(models + QString::fromUtf8(name), QByteArray(8192, 'm'));

    ProgramState state;
    // SaveSystemSettings gets nothing but the state, so the folder and the ini path must be in it
    // before the save.
    state.process.folders.settings = settings;
    state.process.folders.iniPath = settings + QStringLiteral("Parvell.ini");
    state.settings.SetupDoneF = true;
    state.process.flags.startVisible = true;
    state.process.flags.appOpenAutoExecF = true;
    TEntryStore& entries = state.entries;
    entries.FreeAllEntries();
    // NewEntry accepts an index up to the current count, so 0 and then 1 append to the list just
    // emptied. Inserting elsewhere would shift the entries that follow.
    entries.NewEntry(0, QStringLiteral("図面"), state.settings.GlobalFilters);
    TDataRec* drawings = entries.EntryAt(0);
    drawings->TagetDir = work;
    drawings->RevisionPath = home + QStringLiteral("バックアップ/図面/");
    drawings->RevisionCopyF = true;
    drawings->OpenSycF_r = true;
    drawings->UpdateListF = true;
    entries.NewEntry(1, QStringLiteral("モデル"), state.settings.GlobalFilters);
    // EntryAt returns a pointer into the store, so these assignments change the stored entry
    // directly and need no write back.
    TDataRec* parts = entries.EntryAt(1);
    parts->TagetDir = models;
    // The stick is plugged in: a mirror folder is made only where its
    // parent exists, never through a missing mount point.
    QDir().mkpath(home + QStringLiteral("USB"));
    parts->MirrorPath = home + QStringLiteral("USB/モデル/");
    parts->MirroringF = true;
    parts->MirrorDelF = true;
    parts->SubFoldercopyF = true;
    entries.SetCurrent(0);
    SaveSystemSettings(state);
    entries.FreeAllEntries();
    std::printf("%s\n", settings.toLocal8Bit().constData());
    return 0;
}
