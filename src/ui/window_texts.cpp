/*
 * Builds the display strings for an entry from its fields and a few flags, and finds the folder
 * path inside a line of log text. The functions keep no state and change nothing in the entry, so
 * they can be called in whatever order the window needs. The three copy hints share one helper
 * that adds the subfolder suffix.
 */
#include "ui/window_texts.h"

#include "engine/data_rec.h"

#include <QStringList>

QString WindowTitle(bool allModeF, const TDataRec& entry)
{
    // All-entries mode is tested first, so the entry's own target, set or not, plays no part in
    // that title.
    if (allModeF)
        return TitleBase + QStringLiteral(" ＞すべてを対象");
    if (entry.TagetDir.isEmpty())
        return TitleBase + QStringLiteral(" ＜未設定＞");
    return TitleBase + QStringLiteral(" ＞ BackUP:[ ") + entry.TagetDir + QStringLiteral(" ]");
}

QString LastBackUpLine(const TDataRec& entry)
{
    if (entry.LastBackUp.isEmpty())
        return QStringLiteral("＜BackUp 未実施＞");
    return QStringLiteral("最終BackUp ") + entry.LastBackUp;
}

QString LastRunNote(int errors, bool leftOutF)
{
    // Both notes can apply at once; they are then joined by "。" inside one pair of brackets, and a
    // single note gets no "。".
    QStringList parts;
    if (errors > 0)
        parts << QStringLiteral("前回の作業でｴﾗｰが%1件発生しました").arg(errors);
    if (leftOutF)
        parts << QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞが対象外のため何もｺﾋﾟｰしませんでした");
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("（") + parts.join(QStringLiteral("。")) + QStringLiteral("）");
}

QString LastBackUpMarker(const TDataRec& entry, qint32 todayDayNumber)
{
    // -1 marks an entry without a backup and must not enter the subtraction as a day number.
    if (entry.LastBackUp2 == -1)
        return QStringLiteral("bit3");
    // Day 1000 against a last backup on day 965 gives 35, hence bit4. The limits belong to the
    // older class: 60 gives bit3, 59 bit4, 30 bit4, 29 bit5. A backup dated after today gives a
    // negative age and bit5.
    const qint32 age = todayDayNumber - entry.LastBackUp2;
    if (age >= 60)
        return QStringLiteral("bit3");
    if (age >= 30)
        return QStringLiteral("bit4");
    return QStringLiteral("bit5");
}

QString JobEntryCaption(bool allModeF, const TDataRec& entry)
{
    if (allModeF)
        return QStringLiteral(" ＞すべてを対象");
    return QStringLiteral(" ＞") + entry.BackUpName + QStringLiteral("BackUP:[ ") + entry.TagetDir
           + QStringLiteral(" ]");
}

namespace {

QString withSubFolder(QString text, bool subFolderF)
{
    if (subFolderF)
        text += QStringLiteral(" with SubFolder");
    return text;
}

} // namespace

QString RevisionCopyHint(const TDataRec& entry)
{
    return withSubFolder(TitleBase + QStringLiteral(" ＞ RevisionCopy:[ ") + entry.TagetDir + QStringLiteral(" ]"),
                         entry.SubFoldercopyF);
}

QString MirrorCopyHint(const TDataRec& entry)
{
    // MirrorDelF decides both the word and the arrow: "Mirror" with "<->", or "AddCopy" with "->".
    const QString text = entry.MirrorDelF ? TitleBase + QStringLiteral(" ＞ Mirror:[ ") + entry.TagetDir
                                                + QStringLiteral(" <-> ") + entry.MirrorPath + QStringLiteral(" ]")
                                          : TitleBase + QStringLiteral(" ＞ AddCopy:[ ") + entry.TagetDir
                                                + QStringLiteral(" -> ") + entry.MirrorPath + QStringLiteral(" ]");
    return withSubFolder(text, entry.SubFoldercopyF);
}

QString SyncCopyHint(const TDataRec& entry, int copyNumber)
{
    // Every number other than 1 is taken as the second copy.
    const bool first = copyNumber == 1;
    const QString& name = first ? entry.SycCopy1Name : entry.SycCopy2Name;
    const bool pathsSet = first ? (!entry.SubcopyPath1_1.isEmpty() && !entry.SubcopyPath1_2.isEmpty())
                                : (!entry.SubcopyPath2_1.isEmpty() && !entry.SubcopyPath2_2.isEmpty());
    QString part;
    // "<未設定>" appears only when the name is empty and at least one of the two paths is missing; a
    // name alone, or both paths alone, is enough for the brackets.
    if (pathsSet || !name.isEmpty())
        part = QStringLiteral("[ ") + name + QStringLiteral(" ]");
    else
        part = QStringLiteral("<未設定>");
    return withSubFolder(TitleBase + (first ? QStringLiteral(" ＞ Copy1:") : QStringLiteral(" ＞ Copy2:")) + part,
                         first ? entry.SubFoldercopyop1 : entry.SubFoldercopyop2);
}

LogPath PathInLogText(const QString& text)
{
    // The characters that may stand before a path, the full-width space among them. A slash after
    // anything else, as in "a/b", does not start one.
    static const QString openers = QStringLiteral(" \t:[(\"'>　");
    LogPath result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('/'))
            continue;
        if (i == 0 || openers.contains(text.at(i - 1))) {
            // In "[ /home/a/b.txt ]" the slash at 2 follows a space; the last slash of the rest is
            // at 7, so path is "/home/a/" and start is 2. The file name and the closing bracket
            // fall away.
            const QString rest = text.mid(i);
            const qsizetype last = rest.lastIndexOf(QLatin1Char('/'));
            result.path = rest.left(last + 1);
            result.start = int(i);
            return result;
        }
    }
    return result;
}
