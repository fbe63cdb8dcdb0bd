/*
 * Checks texts and markers derived from an entry's fields, and the folder picked out of a log
 * line, without creating a window. The title and hint tests change one entry step by step, so
 * later expectations rest on fields set earlier. The marker and log line tests run through tables
 * and print the failing input.
 */
#include "ui/window_texts.h"

#include "engine/data_rec.h"

#include <gtest/gtest.h>

TEST(WindowTitle, FollowsModeAndTarget)
{
    TDataRec entry;
    EXPECT_EQ(WindowTitle(false, entry), QStringLiteral("Parvell ＜未設定＞"));
    entry.TagetDir = QStringLiteral("/home/u/work/");
    EXPECT_EQ(WindowTitle(false, entry), QStringLiteral("Parvell ＞ BackUP:[ /home/u/work/ ]"));
    // The true mode wins over the folder still set in the entry.
    EXPECT_EQ(WindowTitle(true, entry), QStringLiteral("Parvell ＞すべてを対象"));
    EXPECT_EQ(LastBackUpLine(entry), QStringLiteral("＜BackUp 未実施＞"));
    entry.LastBackUp = QStringLiteral("2024年05月17日 14:05");
    EXPECT_EQ(LastBackUpLine(entry), QStringLiteral("最終BackUp 2024年05月17日 14:05"));
}

TEST(LastBackUpMarker, AgesInDays)
{
    struct Case {
        qint32 lastBackUp2;
        const char* marker;
    };
    const qint32 today = 45500;
    // Ages of 60, 59, 30 and 29 days pin both borders: 45440 still gives bit3, 45441 gives bit4
    // and 45471 gives bit5. The value -1 shares the oldest marker.
    const Case cases[] = {{-1, "bit3"},         {today - 60, "bit3"}, {today - 59, "bit4"},
                          {today - 30, "bit4"}, {today - 29, "bit5"}, {today, "bit5"}};
    for (const Case& c : cases) {
        TDataRec entry;
        entry.LastBackUp2 = c.lastBackUp2;
        EXPECT_EQ(LastBackUpMarker(entry, today), QString::fromLatin1(c.marker)) << c.lastBackUp2;
    }
}

TEST(CopyHints, NameTheFoldersOfEachCopy)
{
    TDataRec entry;
    entry.TagetDir = QStringLiteral("/w/");
    entry.MirrorPath = QStringLiteral("/m/");
    entry.SubFoldercopyF = true;
    EXPECT_EQ(RevisionCopyHint(entry), QStringLiteral("Parvell ＞ RevisionCopy:[ /w/ ] with SubFolder"));
    EXPECT_EQ(MirrorCopyHint(entry), QStringLiteral("Parvell ＞ AddCopy:[ /w/ -> /m/ ] with SubFolder"));
    entry.MirrorDelF = true;
    entry.SubFoldercopyF = false;
    EXPECT_EQ(MirrorCopyHint(entry), QStringLiteral("Parvell ＞ Mirror:[ /w/ <-> /m/ ]"));
    EXPECT_EQ(SyncCopyHint(entry, 1), QStringLiteral("Parvell ＞ Copy1:<未設定>"));
    entry.SycCopy2Name = QStringLiteral("NAS");
    // The second copy has its own subfolder flag; SubFoldercopyF is false by now.
    entry.SubFoldercopyop2 = true;
    EXPECT_EQ(SyncCopyHint(entry, 2), QStringLiteral("Parvell ＞ Copy2:[ NAS ] with SubFolder"));
}

TEST(PathInLogText, FindsTheFolderOfALogLine)
{
    struct Case {
        const char* text;
        const char* path;
        int start;
    };
    // start counts QString characters, not UTF-8 bytes: three blanks, six characters of tag and
    // one blank give 10. The slash in the last text starts no path.
    const Case cases[] = {
        {"   [ｺﾋﾟｰ] /home/u/work/sub/a.dwg", "/home/u/work/sub/", 10},
        {"Error:/home/u/work/\r\nは削除できませんでした(007)", "/home/u/work/", 6},
        {"/srv/data/x.txt <OK>", "/srv/data/", 0},
        {"作業が終了しました。", "", -1},
        {"増分/ﾐﾗｰ", "", -1},
    };
    for (const Case& c : cases) {
        const LogPath found = PathInLogText(QString::fromUtf8(c.text));
        EXPECT_EQ(found.path, QString::fromUtf8(c.path)) << c.text;
        EXPECT_EQ(found.start, c.start) << c.text;
    }
}
