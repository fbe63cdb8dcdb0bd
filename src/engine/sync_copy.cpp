/*
 * Synchronises two folders, one-way or in both directions, and keeps the small hand-over file that
 * turns a later copy one-way. EntrySyncCopy checks the two folders of an entry, reads their
 * hand-over files, fills a TSycCopyParam and passes it to SyncCopyJob, which deletes and copies.
 * WriteHandOverAtJobEnd leaves a hand-over file in the destination for a later run. Files that
 * were read successfully are collected in FJob.UsedSynchroFiles, and DeleteUsedSynchroFiles has to
 * run after the job's copies, or the same hand-over would steer the next job too.
 */
#include "engine/sync_copy.h"

#include "engine/file_delete.h"
#include "engine/folder_identity.h"
#include "engine/job_lines.h"
#include "engine/job_log.h"
#include "engine/job_thread.h"
#include "engine/list_save.h"
#include "platform/messages.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "platform/stored_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

THandOver ReadHandOverFile(const QString& folder)
{
    THandOver h;
    const QString path = AddBackslash(folder) + SynchroDataFileName;
    // Only a regular file is opened, never in a way that waits: a pipe under
    // the name would hold the job for ever.
    const int fd = OpenStoredFile(path);
    // errno is looked at before any other call can change it. A missing file, or a folder under
    // the name, counts as no hand-over; a refused permission (EACCES) counts as present, so the
    // copy still becomes one-way.
    if (fd < 0) {
        // A hand-over file that is there but cannot be read still counts.
        h.present = errno != ENOENT && errno != ENOTDIR && errno != EINVAL && errno != EISDIR;
        return h;
    }
    h.present = true;
    QFile file;
    // QFile takes over the descriptor only when this open succeeds, and then closes it on
    // destruction; after a failure it has to be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return h;
    }
    // The cap keeps a huge file under this name from being loaded whole. Without a newline, all
    // the bytes read count as the first line; "2\r\n" is trimmed to "2".
    QByteArray data = file.read(4096);
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const qsizetype end = data.indexOf('\n');
    const QString line = QString::fromUtf8(end < 0 ? data : data.left(end)).trimmed();
    bool ok = false;
    const int value = line.toInt(&ok);
    if (!ok)
        return h;
    h.readable = true;
    // Only the two lowest bits count: 3 sets both options, 2 only keeps newer files, and 4 is
    // readable with both options off.
    h.delFileF = (value & 1) != 0;
    h.dontNewWriteF = (value & 2) != 0;
    return h;
}

int HandOverValue(bool delFileF, bool dontNewWriteF)
{
    // The inverse of the bit tests in ReadHandOverFile. With both options off the result is 0,
    // which still makes the later copy one-way, because the presence of the file decides that.
    return (dontNewWriteF ? 2 : 0) + (delFileF ? 1 : 0);
}

namespace {

// Routes the write-error line of the job-file routine into the window's job
// log while the end handler writes the hand-over file.
class EndLineSink final : public JobLineSink {
public:
    EndLineSink(TJobState& state, TJobLog& log, bool errorsShown)
        : m_state(state), m_log(log), m_errorsShown(errorsShown)
    {
        // The sink in place before is remembered and put back by the destructor, so the
        // redirection lasts exactly as long as this object.
        m_previous = SetJobLineSink(this);
    }
    ~EndLineSink() override { SetJobLineSink(m_previous); }

    void reportLine(const QString& text, bool show, bool log) override { m_log.ReportLine(text, show, log); }
    void reportLineEnd(const QString& text, bool show, bool log) override { m_log.ReportLineEnd(text, show, log); }
    bool errorsShown() const override { return m_errorsShown; }
    void countError() override { ++m_state.ErrorCount; }

private:
    TJobState& m_state;
    TJobLog& m_log;
    bool m_errorsShown;
    JobLineSink* m_previous = nullptr;
};

} // namespace

bool WriteHandOverAtJobEnd(const TSycCopyParam& param, bool jobResult, TJobState& state, TJobLog& log, bool errorsShown)
{
    // When no file is due the answer is true, so callers see false only for a failed write.
    // EntrySyncCopy sets cbattonCopyF to false, so the copies it starts leave no hand-over.
    if (!jobResult || !param.cbattonCopyF || state.AbortF || param.cPath2.isEmpty())
        return true;
    EndLineSink sink(state, log, errorsShown);
    return SaveJobFile({QString::number(HandOverValue(param.cDelFileF, param.cDontNewWriteF))},
                       AddBackslash(param.cPath2) + SynchroDataFileName, true);
}

bool DeleteHandOverFile(const QString& folder)
{
    const QString path = AddBackslash(folder) + SynchroDataFileName;
    // Nothing under the name, or a folder there, means there is nothing to delete and counts as
    // success.
    if (!QFileInfo(path).isFile())
        return true;
    return DeleteFileEx(path, false);
}

void DeleteUsedSynchroFiles(TJobState& state)
{
    for (const QString& path : std::as_const(state.UsedSynchroFiles))
        DeleteFileEx(path, false);
    // Emptying the list keeps a second call from deleting hand-over files written to the same
    // paths since.
    state.UsedSynchroFiles.clear();
}

// Returns whether folder has a hand-over. On false the three output flags are left untouched, so
// the caller must initialise them.
bool TBackUpJobThread::ReadHandOver(const QString& folder, bool recordF, bool& onewayF, bool& delFileF,
                                    bool& dontNewWriteF)
{
    const THandOver h = ReadHandOverFile(folder);
    if (!h.present)
        return false;
    onewayF = true;
    delFileF = h.delFileF;
    dontNewWriteF = h.dontNewWriteF;
    // An unreadable hand-over still makes the copy one-way, but with deletion and keeping newer
    // files both off. It is not recorded, so it stays in the folder after the job.
    if (!h.readable) {
        FHost.showMessage(QStringLiteral("Error:SubCopy2"));
        return true;
    }
    if (recordF) {
        const QString path = AddBackslash(folder) + SynchroDataFileName;
        // Several copies of one job may read the same file, since it is deleted only at the end;
        // it is listed once.
        if (!FJob.UsedSynchroFiles.contains(path))
            FJob.UsedSynchroFiles.append(path);
    }
    return true;
}

bool TBackUpJobThread::CheckSyncFolders(const QString& folder1, const QString& folder2)
{
    QString line1;
    QString line2;
    bool ok1 = false;
    bool ok2 = false;
    // Both folders are checked even if the first fails, so each can supply its own error line. The
    // lines are reported once the check has returned.
    FHost.runPathCheck([&] {
        ok1 = CheckSubcopyPath_com(folder1, false, FJob, line1);
        ok2 = CheckSubcopyPath_com(folder2, true, FJob, line2);
        return ok1 && ok2;
    });
    if (!line1.isEmpty())
        Report(line1, LineKind::Errors, false);
    if (!line2.isEmpty())
        Report(line2, LineKind::Errors, false);
    return ok1 && ok2;
}

void TBackUpJobThread::EntrySyncCopy(TbackUpState State, int index, int copyNo)
{
    if (StopRequested())
        return;
    const TDataRec& e = Entry(index);
    const bool first = copyNo == 1;
    const QString folder1 = AddBackslash(first ? e.SubcopyPath1_1 : e.SubcopyPath2_1);
    const QString folder2 = AddBackslash(first ? e.SubcopyPath1_2 : e.SubcopyPath2_2);
    if (folder1.isEmpty() || folder2.isEmpty() || !(first ? e.subcopy1F : e.subcopy2F))
        return;
    if (!CheckSyncFolders(folder1, folder2))
        return;

    bool oneway1 = false, del1 = false, dontNew1 = false;
    bool oneway2 = false, del2 = false, dontNew2 = false;
    bool in1 = false, in2 = false;
    // The close-time copy leaves hand-overs for the next start.
    if (State != TbackUpState::stClose) {
        // Both folders are read even when the first already decides the direction. That way a
        // readable hand-over in folder 2 is also recorded and deleted at the job's end, instead of
        // reversing the next copy.
        in1 = ReadHandOver(folder1, true, oneway1, del1, dontNew1);
        in2 = ReadHandOver(folder2, true, oneway2, del2, dontNew2);
    }

    TSycCopyParam p;
    p.cRecindex = index;
    p.cOpcopyNo = copyNo;
    p.cBackUpExt = first ? e.SubCopyExt1 : e.SubCopyExt2;
    p.cRejpath = first ? e.SubcopyRejPath1 : e.SubcopyRejPath2;
    p.callRejpath = first ? e.allSubcopyRejPath1 : e.allSubcopyRejPath2;
    p.cSubFolderCopyF = first ? e.SubFoldercopyop1 : e.SubFoldercopyop2;
    p.cExttaisyoF = first ? e.subcopy1ExttaisyoF : e.subcopy2ExttaisyoF;
    p.cFolderTaisyoF = first ? e.subcopy1FoldertaisyoF : e.subcopy2FoldertaisyoF;
    p.cUpdateListF = first ? e.Subcopy1UpdateListF : e.Subcopy2UpdateListF;
    p.cbattonCopyF = false;
    // The folder holding the hand-over becomes the source, and folder 1 wins when both hold one.
    // For example, a file with 1 only in folder 2 copies folder 2 to folder 1 and deletes from
    // folder 1 what folder 2 lacks.
    if (in1) {
        p.cPath1 = folder1;
        p.cPath2 = folder2;
        p.cOnewaycopyF = true;
        p.cDelFileF = del1;
        p.cDontNewWriteF = dontNew1;
    } else if (in2) {
        p.cPath1 = folder2;
        p.cPath2 = folder1;
        p.cOnewaycopyF = true;
        p.cDelFileF = del2;
        p.cDontNewWriteF = dontNew2;
    } else {
        p.cPath1 = folder1;
        p.cPath2 = folder2;
        p.cOnewaycopyF = false;
        p.cDelFileF = false;
        p.cDontNewWriteF = false;
    }
    FSycCopyParam = p;
    SyncCopyJob(FSycCopyParam);
}

// The result is 1 on each path, also after a stop, a refusal or a declined question, so it says
// nothing about success. Problems show in the reports and the error count.
int TBackUpJobThread::SyncCopyJob(const TSycCopyParam& param)
{
    if (StopRequested())
        return 1;
    const QString path1 = AddBackslash(param.cPath1);
    const QString path2 = AddBackslash(param.cPath2);
    // A relative path would depend on the process's current directory, so it ends the copy here
    // without a message.
    if (path1.isEmpty() || path2.isEmpty() || QDir::isRelativePath(path1) || QDir::isRelativePath(path2))
        return 1;
    const QString name =
        param.cRecindex >= 0 && param.cRecindex < EntryCount() ? Entry(param.cRecindex).BackUpName : QString();
    // Two names of one folder, or one folder inside the other: copying would
    // go onto the files themselves and deleting would reach the source.
    if (FoldersOverlap(path1, path2)) {
        Report(QStringLiteral("Error:") + path1 + QStringLiteral(" と ") + path2
                   + QStringLiteral(" は同じﾌｫﾙﾀﾞか、一方が他方の中にあるため同期ｺﾋﾟｰをしません"),
               LineKind::Errors, true);
        CountError();
        return 1;
    }
    const QString number = QString::number(param.cOpcopyNo);
    // Both folders are fixed as the copy begins: either may be the partner.
    FixRootIdentity(path1);
    FixRootIdentity(path2);

    // One set of rules serves both the deletion and the walks, so they select files and folders by
    // the same lists.
    TWalkRules rules;
    rules.extList = param.cBackUpExt;
    rules.extOnlyListedF = param.cExttaisyoF;
    rules.descendF = param.cSubFolderCopyF;
    rules.firstOnlyListedF = param.cFolderTaisyoF;
    rules.deeperList = param.callRejpath;
    rules.firstList = param.cRejpath;

    if (param.cOnewaycopyF) {
        const QString title = name + QStringLiteral(" の上書ｺﾋﾟｰ(") + number + QLatin1Char(')');
        // "Yes to all" is kept in FJob, so later one-way copies of the job start without asking.
        // Any answer other than the two kinds of yes returns before anything is deleted or copied.
        if (!FJob.YesToAllF) {
            FHost.soundBeep(3);
            QString question =
                QStringLiteral("次の上書きｺﾋﾟｰを実行しますか？\r") + path1 + QStringLiteral(" -> ") + path2;
            if (param.cDelFileF)
                question += QStringLiteral("\r\r注意! ｺﾋﾟｰ先にある関連のないﾌｧｲﾙはすべて削除されます。");
            AskConfirm(question);
            if (DialogResult == mrYesToAll)
                FJob.YesToAllF = true;
            else if (DialogResult != mrYes)
                return 1;
        }
        Report(title + QStringLiteral("をしています..."), LineKind::Always, false);
        if (param.cDelFileF) {
            if (Shown(LineKind::Progress))
                Report(path2 + QStringLiteral(" の親ﾌｫﾙﾀﾞに存在しないﾌｧｲﾙの削除を実行しています..."),
                       LineKind::Progress, false);
            MirrorDeleteTree(param.cRecindex, path2, path1, path2, false, rules);
        }
        // A stop requested during the deletion ends the copy here, before any file is copied.
        if (StopRequested())
            return 1;
        // This flag is shared by all walks of the thread, so it is reset before each copy; a
        // leftover true would suppress the message that there was nothing to copy.
        CopiedSomethingF = false;
        quint8 diskState = 0;
        TPairWalkOptions options;
        options.itemListMode = 0;
        options.deleteSourceF = false;
        options.dontOverwriteNewerF = param.cDontNewWriteF;
        options.arrowF = true;
        options.overwriteNewerF = true;
        options.label = QStringLiteral("上書");
        options.partnerRoot = path2;
        PairWalk(param.cRecindex, path1, path2, diskState, false, options, rules);
        // A disk state of 2 or more reports the copy as abandoned. A state of 1 prints neither
        // closing line, and only 0 with nothing copied reports that there was nothing to do.
        if (diskState >= 2)
            Report(title + QStringLiteral(" の同期ｺﾋﾟｰを中止しました。"), LineKind::Errors, true);
        else if (!CopiedSomethingF && diskState == 0 && Shown(LineKind::Progress))
            Report(title + QStringLiteral("にｺﾋﾟｰするﾌｧｲﾙはありませんでした。"), LineKind::Progress, false);
        return 1;
    }

    const QString title = name + QStringLiteral(" の同期ｺﾋﾟｰ(") + number + QLatin1Char(')');
    CopiedSomethingF = false;
    Report(title + QStringLiteral("をしています..."), LineKind::Always, true);
    TPairWalkOptions options;
    options.itemListMode = param.cUpdateListF ? 2 : 0;
    options.deleteSourceF = false;
    options.dontOverwriteNewerF = false;
    options.overwriteNewerF = false;
    options.label = QStringLiteral("同期");
    // Each direction has its own disk state, so trouble while writing to one folder does not carry
    // over into the walk that writes to the other.
    quint8 diskA = 0;
    quint8 diskB = 0;
    // The second walk runs with source and destination exchanged after the first has finished, so
    // it already meets the files the first one copied. Only a stop request skips it; a high diskA
    // does not.
    if (!StopRequested()) {
        options.arrowF = true;
        options.partnerRoot = path2;
        PairWalk(param.cRecindex, path1, path2, diskA, false, options, rules);
    }
    if (!StopRequested()) {
        options.arrowF = false;
        options.partnerRoot = path1;
        PairWalk(param.cRecindex, path2, path1, diskB, false, options, rules);
    }
    // Trouble in either direction reports the whole copy as abandoned. The "nothing to copy" line
    // needs both states at 0 and no file copied by either walk, which works because
    // CopiedSomethingF is reset once, before the first.
    if (diskA >= 2 || diskB >= 2)
        Report(title + QStringLiteral(" の同期ｺﾋﾟｰを中止しました。"), LineKind::Errors, true);
    else if (!CopiedSomethingF && diskA == 0 && diskB == 0 && Shown(LineKind::Progress))
        Report(title + QStringLiteral("にｺﾋﾟｰするﾌｧｲﾙはありませんでした。"), LineKind::Progress, false);
    return 1;
}
