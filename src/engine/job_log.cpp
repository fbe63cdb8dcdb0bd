/*
 * Turns a job's events into log text, draws the lines in the pane and collects them in LogLines
 * until they are saved as a file. WriteJobHeader and WriteJobSummary build their lines and pass
 * them to StatusDraw, while ReportLine and ReportLineEnd take finished text with separate flags
 * for the pane and the buffer. SaveLogList empties the buffer, so the summary has to be written
 * before it; a later line would end up in the next job's file.
 */
#include "engine/job_log.h"

#include "engine/job_model.h"
#include "engine/list_save.h"
#include "engine/old_folders_plan.h"
#include "platform/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

QString JobHeaderTime(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // Each arg() fills the lowest-numbered marker still open, so the calls must keep the order of
    // the markers. Month 3 gives 03 and hour 9 gives 09.
    return QStringLiteral("%1年%2月%3日 %4 %5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        // The log is Japanese whatever the locale the program runs under.
        .arg(QLocale(QLocale::Japanese, QLocale::Japan).dayName(d.dayOfWeek(), QLocale::LongFormat))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString LogFileName(int digit)
{
    return QStringLiteral("ParvellLog%1.txt").arg(digit);
}

void TJobLog::ReportLine(const QString& text, bool show, bool log)
{
    if (show && m_pane)
        m_pane->beginDraw(text);
    if (log)
        LogLines.append(text);
}

void TJobLog::ReportLineEnd(const QString& text, bool show, bool log)
{
    if (show && m_pane)
        m_pane->endDraw(text);
    // The pane joins the text to its last line, but the buffer gets it as an entry of its own.
    if (log)
        LogLines.append(text);
}

void TJobLog::StatusDraw(const QString& text, bool show)
{
    if (show && m_pane)
        m_pane->beginDraw(text);
    // Kept even when there is no pane or show is false.
    LogLines.append(text);
}

void TJobLog::WriteJobHeader(const QString& kind, bool allmodeF, const QDateTime& now)
{
    // Title and time form one entry with a line break inside, so LogLines grows by one here, not
    // two.
    StatusDraw(QStringLiteral("------------ ") + (allmodeF ? QStringLiteral("すべての") : QString()) + kind
                   + QStringLiteral("開始 (中止:Esc)") + QStringLiteral("------------") + QStringLiteral("\r\n")
                   + JobHeaderTime(now),
               true);
}

void TJobLog::WriteJobSummary(bool MessShowF, bool MentemodeF, const TJobState& state)
{
    // This keeps the summary out of the log file too, since StatusDraw would store every line.
    if (!MessShowF)
        return;
    StatusDraw(QStringLiteral("------------------------"), true);
    StatusDraw(state.AbortF ? QStringLiteral("作業を中断しました。") : QStringLiteral("作業が終了しました。"), true);
    if (MentemodeF) {
        StatusDraw(QString::number(state.DeletedFolderCount.load())
                       + QStringLiteral("個のバックアップフォルダを削除しました。"),
                   true);
    } else {
        StatusDraw(QString::number(state.CopiedCount.load()) + QStringLiteral("個のファイルをコピーしました。"), true);
        StatusDraw(QString::number(state.DeletedFileCount.load()) + QStringLiteral("個のファイルを削除しました。"),
                   true);
        StatusDraw(QString::number(state.DeletedFolderCount.load()) + QStringLiteral("個のフォルダを削除しました。"),
                   true);
    }
    StatusDraw(QString::number(state.ErrorCount.load()) + QStringLiteral("件のエラーが発生しました。"), true);
    // A pass that found nothing to copy because every file is below a
    // subfolder it leaves out reads like a clean run otherwise.
    for (const QString& folder : state.LeftOutFolders)
        StatusDraw(LeftOutLine(folder), true);
    // A maintenance ends with what its deletions took away.
    if (MentemodeF)
        StatusDraw(QStringLiteral("削除したファイル: ") + QString::number(state.DeletedFileCount.load())
                       + QStringLiteral("個、解放した容量: ") + ByteSizeText(state.DeletedByteCount.load()),
                   true);
}

QString LeftOutLine(const QString& folder)
{
    return QStringLiteral("注意: ") + folder
           + QStringLiteral(
               " にはｺﾋﾟｰするﾌｧｲﾙがなく、ｻﾌﾞﾌｫﾙﾀﾞは対象外のため何もｺﾋﾟｰしませんでした。"
               "ｻﾌﾞﾌｫﾙﾀﾞのﾌｧｲﾙもｺﾋﾟｰするには、BackUpのﾌﾟﾛﾊﾟﾃｨで「ｻﾌﾞﾌｫﾙﾀﾞもｺﾋﾟｰする」をｵﾝにしてください。");
}

bool TJobLog::SaveLogList(const QString& logFolder)
{
    // An empty buffer counts as success and leaves the numbered files as they are, so a job
    // without lines pushes no older log out.
    if (LogLines.isEmpty())
        return true;
    bool written = false;
    try {
        // The logs name every file of the user's backups: their folder and
        // the logs themselves are the user's alone.
        if (!QFileInfo(logFolder).isDir() && QDir().mkpath(logFolder))
            QFile::setPermissions(logFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (QFileInfo(logFolder).isDir()) {
            // Number 9 is removed first because QFile::rename does not replace an existing file,
            // and 8 has to move there.
            QFile::remove(logFolder + LogFileName(9));
            if (WriteListUtf8(LogLines, logFolder + LogFileName(0), FileAccess::Private)) {
                written = true;
                // A file that cannot move (it exists under the next number
                // still) keeps its number.
                for (int n = 8; n >= 0; --n) {
                    // Counting down frees each number before the file below needs it: 8 becomes 9,
                    // then 7 becomes 8, and last the new file 0 becomes 1. Counting up would find
                    // the next number still taken.
                    const QString from = logFolder + LogFileName(n);
                    if (QFileInfo::exists(from))
                        QFile::rename(from, logFolder + LogFileName(n + 1));
                }
            }
        }
    } catch (...) {
        MessageOK(QStringLiteral("Error:SaveLogList"));
        // The exception may come during the renaming, after written was already set.
        written = false;
    }
    // This line reaches the pane only, as the buffer it also enters is cleared next.
    if (!written)
        StatusDraw(QStringLiteral("ﾛｸﾞﾌｧｲﾙを作成できませんでした。"), true);
    LogLines.clear();
    return written;
}
