/*
 * Checks how backup entries are written to the settings folder, read back and recovered after
 * damage. Most tests fill m_state.entries, call SaveEntries, free the entries and call
 * LoadEntries, then compare the result with a sample that can be rebuilt from its seed. Damaged or
 * older files are made by editing the lines of an encoded block, and the recorded messages show
 * which recovery path was taken. Further tests cover unique names, the editing of the entry list,
 * backup date stamps and the parsing of stored integers.
 */
#include "app/entry_file_format.h"
#include "app/item_list_store.h"
#include "app/legacy_text.h"
#include "engine/file_time.h"
#include "store_fixture.h"
#include "support/case_name.h"

#include <QDir>

namespace {

// An entry with every field away from its default, varied by seed.
TDataRec sampleEntry(int seed)
{
    // The same seed gives the same record, so a test can call this again later to get the expected
    // values instead of keeping a copy.
    TDataRec r;
    const QString s = QString::number(seed);
    r.BackUpName = QStringLiteral("図面_") + s;
    r.TagetDir = QStringLiteral("/home/u/work") + s + u'/';
    // Kept equal to TagetDir, which is also what the load test further down expects of an entry
    // that was read.
    r.OldCurDir = r.TagetDir;
    r.CopyExt = QStringLiteral(".dwg.xls");
    r.RejectPath = QStringLiteral("old|tmp");
    r.AllRejectPath = QStringLiteral("cache");
    r.MirrorPath = QStringLiteral("/mnt/mirror") + s + u'/';
    r.RevisionPath = QStringLiteral("/mnt/rev") + s + u'/';
    r.LastBackUp = QStringLiteral("2024年05月06日 07:08");
    r.AutodelDay = 30 + seed;
    r.LastBackUp2 = 45000 + seed;
    r.maxlistc = 50 + seed;
    r.ColumnWidth1 = 301 + seed;
    r.ColumnWidth2 = 202;
    r.ColumnWidth4 = 99;
    r.SubcopyPath1_1 = QStringLiteral("/s/11");
    r.SubcopyPath1_2 = QStringLiteral("/s/12");
    r.SubcopyPath2_1 = QStringLiteral("/s/21");
    r.SubcopyPath2_2 = QStringLiteral("/s/22");
    r.SubcopyRejPath1 = QStringLiteral("r1");
    r.SubcopyRejPath2 = QStringLiteral("r2");
    r.allSubcopyRejPath1 = QStringLiteral("a1");
    r.allSubcopyRejPath2 = QStringLiteral("a2");
    r.SubCopyExt1 = QStringLiteral(".c1");
    r.SubCopyExt2 = QStringLiteral(".c2");
    r.SycCopy1Name = QStringLiteral("同期1");
    r.SycCopy2Name = QStringLiteral("sync 2");
    // Empty texts fall on different places as the seed changes: seed 0 empties 0, 4, 8 and so on,
    // seed 1 empties 3, 7, 11. That way a blank is tried at the start, middle and end of a group
    // of three.
    for (int i = 0; i < 21; ++i)
        r.filttext[size_t(i)] = (i + seed) % 4 == 0 ? QString() : QStringLiteral("f%1").arg(i);
    // Bit words from a pattern, so every Boolean is exercised across seeds.
    DecodeOptionWord(0xFFFFFu * 0x9E3779B9u >> (seed % 7), r);
    // Starts from all 22 trigger bits and switches off every second one in a range that moves with
    // the seed; seed 0 gives 0x3EAAAA. The largest shift, 4, gives 0x155550, which still lies
    // within the 22 bits.
    DecodeTriggerWord(0x3FFFFFu ^ (0x15555u << (seed % 5)), r);
    return r;
}

// Compares the settings that are meant to survive a save. The Booleans are compared through their
// two bit words, so a new flag is covered here once it has a bit. SelectFileItem and FileList are
// left out, as they are not part of an entry block. A new stored field needs a line here and a
// value in sampleEntry.
void expectSameSettings(const TDataRec& a, const TDataRec& b)
{
    EXPECT_EQ(a.BackUpName, b.BackUpName);
    EXPECT_EQ(a.TagetDir, b.TagetDir);
    EXPECT_EQ(a.OldCurDir, b.OldCurDir);
    EXPECT_EQ(a.CopyExt, b.CopyExt);
    EXPECT_EQ(a.RejectPath, b.RejectPath);
    EXPECT_EQ(a.AllRejectPath, b.AllRejectPath);
    EXPECT_EQ(a.MirrorPath, b.MirrorPath);
    EXPECT_EQ(a.RevisionPath, b.RevisionPath);
    EXPECT_EQ(a.LastBackUp, b.LastBackUp);
    EXPECT_EQ(EncodeOptionWord(a), EncodeOptionWord(b));
    EXPECT_EQ(EncodeTriggerWord(a), EncodeTriggerWord(b));
    EXPECT_EQ(a.AutodelDay, b.AutodelDay);
    EXPECT_EQ(a.LastBackUp2, b.LastBackUp2);
    EXPECT_EQ(a.maxlistc, b.maxlistc);
    EXPECT_EQ(a.ColumnWidth1, b.ColumnWidth1);
    EXPECT_EQ(a.ColumnWidth2, b.ColumnWidth2);
    EXPECT_EQ(a.ColumnWidth4, b.ColumnWidth4);
    EXPECT_EQ(a.SubcopyPath1_1, b.SubcopyPath1_1);
    EXPECT_EQ(a.SubcopyPath1_2, b.SubcopyPath1_2);
    EXPECT_EQ(a.SubcopyPath2_1, b.SubcopyPath2_1);
    EXPECT_EQ(a.SubcopyPath2_2, b.SubcopyPath2_2);
    EXPECT_EQ(a.SubcopyRejPath1, b.SubcopyRejPath1);
    EXPECT_EQ(a.SubcopyRejPath2, b.SubcopyRejPath2);
    EXPECT_EQ(a.allSubcopyRejPath1, b.allSubcopyRejPath1);
    EXPECT_EQ(a.allSubcopyRejPath2, b.allSubcopyRejPath2);
    EXPECT_EQ(a.SubCopyExt1, b.SubCopyExt1);
    EXPECT_EQ(a.SubCopyExt2, b.SubCopyExt2);
    EXPECT_EQ(a.SycCopy1Name, b.SycCopy1Name);
    EXPECT_EQ(a.SycCopy2Name, b.SycCopy2Name);
    EXPECT_EQ(a.filttext, b.filttext);
}

// Adds sample entries and hand-edited store files to the shared store fixture.
class EntryStoreTest : public StoreFixture {
protected:
    // The index is the seed, so after a load entry i can be compared with sampleEntry(i).
    void addEntries(int count)
    {
        for (int i = 0; i < count; ++i)
            m_state.entries.List().push_back(std::make_unique<TDataRec>(sampleEntry(i)));
    }

    // A store file of one block whose lines are taken from a saved entry and
    // then changed.
    QStringList oneBlock(const std::function<void(QStringList&)>& edit)
    {
        // Scale 1.0 leaves the column widths as they are.
        QStringList block = EncodeEntryBlock(sampleEntry(1), 1.0);
        edit(block);
        return QStringList({QStringLiteral("1.48"), QStringLiteral("1")}) + block;
    }

    // The upgrade rules follow settings.Version, not the mark in the file: the mark stays 1.48
    // while a test passes 1261 or 1271. Version is therefore set before the load.
    bool loadLines(const QStringList& lines, int version = 1480)
    {
        m_state.settings.Version = version;
        writeSettingsFile(EntryFileName, utf8File(lines));
        return LoadEntries(m_state);
    }
};

TEST_F(EntryStoreTest, EveryFieldOfSeveralEntriesRoundTrips)
{
    addEntries(3);
    // Copies of the records, not pointers, because FreeAllEntries below destroys the originals.
    std::vector<TDataRec> before;
    for (const auto& e : m_state.entries.List())
        before.push_back(*e);
    SaveEntries(m_state);
    m_state.entries.FreeAllEntries();

    const QByteArray file = readSettingsFile(EntryFileName);
    // The file begins with the UTF-8 byte order mark, then the version mark and the number of
    // entries.
    EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF"
                                "1.48\r\n3\r\n"));
    // Two header lines and 50 lines for each of three entries make 152 line ends, the last line
    // included.
    EXPECT_EQ(file.count("\r\n"), 2 + 3 * 50);
    // Equal counts mean that no line ends in a bare line feed.
    EXPECT_EQ(file.count('\n'), file.count("\r\n"));

    ASSERT_TRUE(LoadEntries(m_state));
    ASSERT_EQ(m_state.entries.EntryCount(), 3);
    for (int i = 0; i < 3; ++i)
        expectSameSettings(*m_state.entries.EntryAt(i), before[size_t(i)]);
    // The mark is read back from the first line of the file.
    EXPECT_EQ(m_state.entries.VersionMark(), QStringLiteral("1.48"));
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << qPrintable(m_reporter.messages.join(u'|'));
}

TEST_F(EntryStoreTest, ColumnWidthsAt150PercentAreStoredIn96DpiUnits)
{
    setScale(1.5);
    addEntries(2);
    // Set to 300 because it divides evenly by 1.5; a width that had to be rounded might not come
    // back unchanged.
    for (const auto& e : m_state.entries.List())
        e->ColumnWidth1 = 300;
    SaveEntries(m_state);
    const QStringList lines = SplitTextLines(DecodeStoredText(readSettingsFile(EntryFileName)));
    EXPECT_EQ(lines.at(2 + 47), QStringLiteral("200"));
    EXPECT_EQ(lines.at(2 + 50 + 47), QStringLiteral("200"));
    m_state.entries.FreeAllEntries();
    ASSERT_TRUE(LoadEntries(m_state));
    EXPECT_EQ(m_state.entries.EntryAt(0)->ColumnWidth1, 300);
    EXPECT_EQ(m_state.entries.EntryAt(1)->ColumnWidth1, 300);
}

TEST_F(EntryStoreTest, BlockLinesSitWhereTheFormatPutsThem)
{
    TDataRec r = sampleEntry(2);
    r.SelectFileItem = 7;
    const QStringList b = EncodeEntryBlock(r, 1.0);
    // The loader finds fields by their position, so the block length is part of the format. The
    // check is an ASSERT because the lines below index up to 46.
    ASSERT_EQ(b.size(), 50);
    EXPECT_EQ(b[0], r.BackUpName);
    EXPECT_EQ(b[1], r.TagetDir);
    EXPECT_EQ(b[3], r.MirrorPath);
    EXPECT_EQ(b[4], r.RejectPath);
    // Three filter texts share one line, joined by "|".
    EXPECT_EQ(b[14], r.filttext[0] + u'|' + r.filttext[1] + u'|' + r.filttext[2]);
    EXPECT_EQ(b[24], QString::number(r.AutodelDay));
    EXPECT_EQ(b[25], QStringLiteral("0"));
    EXPECT_EQ(b[26], QString::number(r.maxlistc));
    EXPECT_EQ(b[27], QString::number(r.LastBackUp2));
    EXPECT_EQ(b[29], r.RevisionPath);
    EXPECT_EQ(b[32], r.AllRejectPath);
    EXPECT_EQ(b[45], QString::number(EncodeTriggerWord(r)));
    EXPECT_EQ(b[46], QString::number(EncodeOptionWord(r)));
    // These lines are blank but still take up their places; leaving one out would move the trigger
    // and option words at 45 and 46.
    for (int empty : {21, 22, 23, 28, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44})
        EXPECT_TRUE(b[empty].isEmpty()) << empty;
}

TEST_F(EntryStoreTest, NewEntryDefaultsMatchTheBitWordsOfANewFile)
{
    TDataRec fresh;
    // Option word of a new entry: ExttaisyoF, FoldertaisyoF, RevisionCopyF,
    // UpdateListF, subcopy1/2ExttaisyoF, Subcopy1/2UpdateListF.
    EXPECT_EQ(EncodeOptionWord(fresh), 0x200u | 0x400u | 0x40u | 0x8000u | 0x800u | 0x2000u | 0x20000u | 0x40000u);
    // Of the 22 trigger bits, the two lowest start switched off and the other 20 switched on.
    EXPECT_EQ(EncodeTriggerWord(fresh), 0x3FFFFCu);
}

// Sends one bit at a time through decode and encode. A new record starts with many flags on, so
// getting back exactly that one bit also shows that decoding clears the flags whose bits are 0.
TEST_F(EntryStoreTest, BitWordsMapEachBitToItsField)
{
    for (int bit = 0; bit < 22; ++bit) {
        TDataRec r;
        DecodeTriggerWord(1u << bit, r);
        EXPECT_EQ(EncodeTriggerWord(r), 1u << bit) << bit;
    }
    for (int bit = 0; bit < 20; ++bit) {
        TDataRec r;
        DecodeOptionWord(1u << bit, r);
        // Bits 4 and 5 of the option word have no field, so they are lost on the way and come back
        // as 0.
        EXPECT_EQ(EncodeOptionWord(r), (bit == 4 || bit == 5) ? 0u : 1u << bit) << bit;
    }
    // A round trip alone would not notice two flags swapped in both directions, so a few bits are
    // also checked against named fields.
    TDataRec r;
    DecodeOptionWord(0x80000u | 0x100u | 1u, r);
    EXPECT_TRUE(r.ZoubunDelF && r.MirrorDelF && r.SubFoldercopyF);
    EXPECT_FALSE(r.UpdateListF || r.RevisionCopyF);
    DecodeTriggerWord(0x200000u | 0x40000u | 2u, r);
    EXPECT_TRUE(r.TaskSycF_C2 && r.TaskSycF_r && r.subcopy2F);
    EXPECT_FALSE(r.subcopy1F || r.TaskSycF_C1 || r.AllSycF_r);
}

TEST_F(EntryStoreTest, Version1261ForcesTheListUpdateFlagsOn)
{
    // With option word 0 every flag would be off. Version 1261 switches the three list update
    // flags on after reading and leaves the others as stored.
    ASSERT_TRUE(loadLines(oneBlock([](QStringList& b) { b[46] = QStringLiteral("0"); }), 1261));
    const TDataRec& e = *m_state.entries.EntryAt(0);
    EXPECT_TRUE(e.UpdateListF && e.Subcopy1UpdateListF && e.Subcopy2UpdateListF);
    EXPECT_FALSE(e.RevisionCopyF || e.ExttaisyoF || e.AddcopyUpdateF);

    // The first entry is freed so that EntryAt(0) below comes from the second load.
    m_state.entries.FreeAllEntries();
    // 1262 is the first version that takes the stored word as it is, so the two loads pin down the
    // limit.
    ASSERT_TRUE(loadLines(oneBlock([](QStringList& b) { b[46] = QStringLiteral("0"); }), 1262));
    EXPECT_FALSE(m_state.entries.EntryAt(0)->UpdateListF);
}

TEST_F(EntryStoreTest, Version1271FillsAnEmptyTriggerLine)
{
    // A blank trigger line has no number to read, so at this version the flags are filled in: 20
    // of the 22 are on, and the two TaskSycF flags of C1 and C2 stay off.
    ASSERT_TRUE(loadLines(oneBlock([](QStringList& b) { b[45].clear(); }), 1271));
    const TDataRec& e = *m_state.entries.EntryAt(0);
    EXPECT_TRUE(e.subcopy1F && e.subcopy2F);
    EXPECT_TRUE(e.AllSycF_r && e.BackUpSycF_r && e.OpenSycF_r && e.CloseSycF_r && e.TaskSycF_r);
    EXPECT_TRUE(e.AllSycF_m && e.BackUpSycF_m && e.OpenSycF_m && e.CloseSycF_m && e.TaskSycF_m);
    EXPECT_TRUE(e.AllSycF_C1 && e.BackUpSycF_C1 && e.OpenSycF_C1 && e.CloseSycF_C1);
    EXPECT_TRUE(e.AllSycF_C2 && e.BackUpSycF_C2 && e.OpenSycF_C2 && e.CloseSycF_C2);
    EXPECT_FALSE(e.TaskSycF_C1 || e.TaskSycF_C2);
}

TEST_F(EntryStoreTest, EmptyTriggerLineOfACurrentVersionFailsTheLoad)
{
    // The same blank line under the current version is damage, not an older format, and the
    // message ends in stage _005.
    EXPECT_FALSE(loadLines(oneBlock([](QStringList& b) { b[45].clear(); }), 1480));
    EXPECT_TRUE(m_reporter.messages.contains(QStringLiteral("設定ﾃﾞｰﾀの読み込み中にエラーが発生しました。_005")));
}

TEST_F(EntryStoreTest, EmptyLinesTakeTheirDefaultsAndHexNumbersAreRead)
{
    // Taken before the load. The day number may step up by one before the loader reads the clock,
    // so the checks below accept today or today + 1.
    const qint32 today = TodayDayNumber();
    ASSERT_TRUE(loadLines(oneBlock([](QStringList& b) {
        b[29].clear(); // revision path
        b[26].clear(); // maxlistc
        b[27].clear(); // last backup day
        b[47].clear(); // column widths
        b[48].clear();
        b[49].clear();
        // A leading "$" marks hexadecimal: $1E is 30.
        b[24] = QStringLiteral("$1E"); // AutodelDay
        // Switches on ExttaisyoF alone. RevisionCopyF, on in a new record, has to end up off,
        // which shows that the stored word replaces the defaults.
        b[46] = QStringLiteral("$200");
    })));
    const TDataRec& e = *m_state.entries.EntryAt(0);
    // A blank revision path falls back to the target folder.
    EXPECT_EQ(e.RevisionPath, e.TagetDir);
    EXPECT_EQ(e.OldCurDir, e.TagetDir);
    EXPECT_EQ(e.maxlistc, 200);
    EXPECT_GE(e.LastBackUp2, today);
    EXPECT_LE(e.LastBackUp2, today + 1);
    // The widths have their own defaults, 250, 200 and 150, in place of the sample's 302, 202 and
    // 99.
    EXPECT_EQ(e.ColumnWidth1, 250);
    EXPECT_EQ(e.ColumnWidth2, 200);
    EXPECT_EQ(e.ColumnWidth4, 150);
    EXPECT_EQ(e.AutodelDay, 30);
    EXPECT_TRUE(e.ExttaisyoF);
    EXPECT_FALSE(e.RevisionCopyF);
}

TEST_F(EntryStoreTest, FilterLinesSplitIntoThreeTexts)
{
    ASSERT_TRUE(loadLines(oneBlock([](QStringList& b) {
        // Four parts for three places: the empty second part is kept as an empty text, and the
        // fourth, "d", is dropped.
        b[14] = QStringLiteral("a||c|d");
        b[15] = QStringLiteral(".dwg");
        b[16].clear();
        b[17] = QStringLiteral("|x");
    })));
    const Tfilttext& f = m_state.entries.EntryAt(0)->filttext;
    EXPECT_EQ((std::array<QString, 3>{f[0], f[1], f[2]}), (std::array<QString, 3>{"a", "", "c"}));
    // Parts missing at the end become empty texts and do not keep older content.
    EXPECT_EQ((std::array<QString, 3>{f[3], f[4], f[5]}), (std::array<QString, 3>{".dwg", "", ""}));
    EXPECT_EQ((std::array<QString, 3>{f[6], f[7], f[8]}), (std::array<QString, 3>{"", "", ""}));
    EXPECT_EQ((std::array<QString, 3>{f[9], f[10], f[11]}), (std::array<QString, 3>{"", "x", ""}));
}

TEST_F(EntryStoreTest, TwoEntriesInSixtyLinesFailAtStage004AndTheBakIsRestored)
{
    addEntries(2);
    SaveEntries(m_state); // first generation
    const QByteArray good = readSettingsFile(EntryFileName);
    // Nothing changed between the two saves, so the .bak and the store hold the same bytes, and
    // "good" can stand for either.
    SaveEntries(m_state); // now the first is the .bak
    m_state.entries.FreeAllEntries();
    QStringList lines = SplitTextLines(DecodeStoredText(good));
    // Two entries need 2 + 2 * 50 = 102 lines. With 60 the first entry is complete and the second
    // breaks off after 8 lines.
    lines = lines.mid(0, 60);
    writeSettingsFile(EntryFileName, utf8File(lines));

    EXPECT_FALSE(LoadEntries(m_state));
    EXPECT_EQ(m_reporter.messages,
              QStringList({QStringLiteral("設定ﾃﾞｰﾀの読み込み中にエラーが発生しました。_004"),
                           QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定が存在しないか、壊れています。"),
                           QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定を復元しました。\rParvellを再起動してください。")}));
    // The first entry could be read, but no half-loaded list is kept.
    EXPECT_EQ(m_state.entries.EntryCount(), 0);
    EXPECT_TRUE(m_state.process.flags.loadFailedF);
    // The .bak is moved, not copied: its name is gone and the store has its content.
    EXPECT_FALSE(exists(EntryBakFileName));
    EXPECT_EQ(readSettingsFile(EntryFileName), good);
}

TEST_F(EntryStoreTest, WithoutBakTheSettingsAreReset)
{
    // Written so that its removal by the reset can be seen.
    writeSettingsFile(QStringLiteral("Parvell.ini"), "[System]\r\nConfig1=20416\r\n");
    // "x2" is not a number, so the load stops at the count, before it reaches a block.
    writeSettingsFile(EntryFileName, utf8File({QStringLiteral("1.48"), QStringLiteral("x2")}));
    EXPECT_FALSE(LoadEntries(m_state));
    EXPECT_EQ(m_reporter.messages,
              QStringList({QStringLiteral("Parvell_data.ini が壊れています。"),
                           QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定が存在しないか、壊れています。"),
                           QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定を初期化します。\rParvellを再起動してください。")}));
    // With no .bak to go back to, the reset removes both the entry store and Parvell.ini, and the
    // program has to be restarted.
    EXPECT_FALSE(exists(EntryFileName));
    EXPECT_FALSE(exists(QStringLiteral("Parvell.ini")));
    EXPECT_TRUE(m_state.process.flags.loadFailedF);
}

TEST_F(EntryStoreTest, AFailedRestoreResetsTheSettings)
{
    writeSettingsFile(QStringLiteral("Parvell.ini"), "[System]\r\nConfig1=20416\r\n");
    // A ".bak" that cannot take the store's place: the store's name is held
    // by a folder that is not empty.
    writeSettingsFile(EntryBakFileName, "old");
    writeSettingsFile(EntryFileName + QStringLiteral("/keep"), "x");
    // The store's name belongs to a folder, so reading fails and recovery starts without a damaged
    // file being written first.
    EXPECT_FALSE(LoadEntries(m_state));
    EXPECT_TRUE(m_reporter.messages.contains(
        QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定の復元に失敗しました。設定を初期化します。\rParvellを再起動してください。")));
    // A .bak that cannot be put in place ends in the same reset as having none.
    EXPECT_FALSE(exists(QStringLiteral("Parvell.ini")));
}

TEST_F(EntryStoreTest, EmptyOrMissingStoreStartsTheRecovery)
{
    EXPECT_FALSE(LoadEntries(m_state));
    // A missing store gives the two recovery messages alone, with no stage message before them.
    EXPECT_EQ(m_reporter.messages.size(), 2);
    m_reporter.messages.clear();
    // Clears what the first failure left behind before the next case.
    m_state.process.flags.loadFailedF = false;
    writeSettingsFile(EntryFileName, QByteArray());
    EXPECT_FALSE(LoadEntries(m_state));
    EXPECT_EQ(m_reporter.messages.first(), QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定が存在しないか、壊れています。"));
    m_reporter.messages.clear();
    // A well-formed file with a count of 0 is treated like a missing one: a list without entries
    // is not a valid store.
    writeSettingsFile(EntryFileName, utf8File({QStringLiteral("1.48"), QStringLiteral("0")}));
    EXPECT_FALSE(LoadEntries(m_state));
    EXPECT_EQ(m_reporter.messages.first(), QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定が存在しないか、壊れています。"));
}

TEST_F(EntryStoreTest, SavingTwiceKeepsExactlyOneBakOfThePreviousFile)
{
    addEntries(1);
    SaveEntries(m_state);
    // The first save has no earlier file to keep.
    EXPECT_FALSE(exists(EntryBakFileName));
    const QByteArray first = readSettingsFile(EntryFileName);
    // Renamed so that the two generations differ and the .bak can be told apart from the store.
    m_state.entries.EntryAt(0)->BackUpName = QStringLiteral("renamed");
    SaveEntries(m_state);
    const QByteArray second = readSettingsFile(EntryFileName);
    EXPECT_EQ(readSettingsFile(EntryBakFileName), first);
    m_state.entries.EntryAt(0)->BackUpName = QStringLiteral("again");
    SaveEntries(m_state);
    // The older .bak is replaced, so just the previous generation remains.
    EXPECT_EQ(readSettingsFile(EntryBakFileName), second);
    // Hidden files are listed too, so a temporary file left by the save would fail the comparison.
    const QStringList files = QDir(m_state.process.folders.settings).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList({QStringLiteral("BackUpFileList.ini"), EntryBakFileName, EntryFileName}));
}

TEST_F(EntryStoreTest, AFailedWriteLeavesBothGenerationsAndStillWritesTheItemLists)
{
    addEntries(1);
    SaveEntries(m_state);
    SaveEntries(m_state);
    const QByteArray store = readSettingsFile(EntryFileName);
    const QByteArray bak = readSettingsFile(EntryBakFileName);
    // A settings folder that has gone away.
    m_state.process.folders.settings = m_home.path(QStringLiteral("settings/gone/"));
    SaveEntries(m_state);
    EXPECT_TRUE(m_reporter.messages.contains(QStringLiteral("Error:MA003")));
    // The second code shows that the save goes on to its next write after the first has failed.
    EXPECT_TRUE(m_reporter.messages.contains(QStringLiteral("Error:MA004")));
    // Points back to the real folder so that the helpers below read the two old files, which must
    // be unchanged.
    m_state.process.folders.settings = m_home.path(QStringLiteral("settings/"));
    EXPECT_EQ(readSettingsFile(EntryFileName), store);
    EXPECT_EQ(readSettingsFile(EntryBakFileName), bak);
}

TEST_F(EntryStoreTest, ShiftJisStoreWithoutMarkIsRead)
{
    QStringList lines = oneBlock([](QStringList& b) { b[0] = QStringLiteral("設計"); });
    // Built by hand because utf8File would write the whole text as UTF-8. The name goes in as
    // Shift-JIS bytes, and 0x90 cannot begin a UTF-8 character, so the data does not pass as UTF-8
    // and the reader has to use the other encoding.
    QByteArray data;
    for (const QString& l : lines) {
        if (l == QStringLiteral("設計"))
            data += QByteArray("\x90\xDD\x8C\x76");
        else
            data += l.toUtf8();
        data += "\r\n";
    }
    writeSettingsFile(EntryFileName, data);
    ASSERT_TRUE(LoadEntries(m_state));
    EXPECT_EQ(m_state.entries.EntryAt(0)->BackUpName, QStringLiteral("設計"));
}

TEST_F(EntryStoreTest, LineBreaksInAValueDoNotShiftTheFile)
{
    addEntries(2);
    // Written as it is, this value would take two lines, and every later field, including those of
    // the second entry, would be read one line too low.
    m_state.entries.EntryAt(0)->CopyExt = QStringLiteral(".a\r\n.b");
    SaveEntries(m_state);
    m_state.entries.FreeAllEntries();
    ASSERT_TRUE(LoadEntries(m_state));
    ASSERT_EQ(m_state.entries.EntryCount(), 2);
    // The carriage return and the line feed each become a space, hence two spaces between the
    // parts.
    EXPECT_EQ(m_state.entries.EntryAt(0)->CopyExt, QStringLiteral(".a  .b"));
    // The second entry shows that the lines after the changed value still sit in their places.
    EXPECT_EQ(m_state.entries.EntryAt(1)->BackUpName, sampleEntry(1).BackUpName);
}

struct UniqueCase {
    QStringList existing;
    QString wanted;
    QString given;
};

void PrintTo(const UniqueCase& c, std::ostream* os)
{
    *os << c.wanted.toStdString() << " among [" << c.existing.join(u',').toStdString() << "]";
}

// StoreFixture already brings the test base class, so the parameter is added through
// WithParamInterface; TestWithParam would bring a second one.
class UniqueEntryNames : public StoreFixture, public ::testing::WithParamInterface<UniqueCase> { };

// The name asked for may itself be in use; the result is the first numbered form that is free.
TEST_P(UniqueEntryNames, CountsUpUntilFree)
{
    for (const QString& name : GetParam().existing) {
        auto rec = std::make_unique<TDataRec>();
        rec->BackUpName = name;
        m_state.entries.List().push_back(std::move(rec));
    }
    EXPECT_EQ(m_state.entries.UniqueEntryName(GetParam().wanted), GetParam().given);
}

// A free name is given back unchanged. Otherwise the text from "_(" to ")" is cut out and the
// count goes on from its number: BackUpList_(9) gives _(10), and X_(1)Y becomes XY_(2). If there
// is no number, as in A_(x) or A_(), or no ")" after the "_(", counting starts at 2. Used names
// are compared without case, so BACKUPLIST_(2) pushes BackUpList on to _(3).
INSTANTIATE_TEST_SUITE_P(Cases, UniqueEntryNames,
                         ::testing::Values(UniqueCase{{}, "BackUpList", "BackUpList"},
                                           UniqueCase{{"BackUpList"}, "BackUpList", "BackUpList_(2)"},
                                           UniqueCase{{"backuplist", "BACKUPLIST_(2)"}, "BackUpList", "BackUpList_(3)"},
                                           UniqueCase{{"BackUpList_(9)"}, "BackUpList_(9)", "BackUpList_(10)"},
                                           UniqueCase{{"A_(x"}, "A_(x", "A_(2)"},
                                           UniqueCase{{"A_(x)"}, "A_(x)", "A_(2)"},
                                           UniqueCase{{"A_()", "A_(2)"}, "A_()", "A_(3)"},
                                           UniqueCase{{"X_(1)Y"}, "X_(1)Y", "XY_(2)"},
                                           UniqueCase{{"a)b_(3"}, "a)b_(3", "a)b_(2)"}),
                         [](const auto& info) { return CaseName(info.index, info.param.wanted); });

TEST_F(EntryStoreTest, NewDuplicateAndDeleteKeepTheListInOrder)
{
    // New entries take their filter texts from these global ones, as checked at index 1 below.
    m_state.settings.GlobalFilters[0] = QStringLiteral(".cad");
    EXPECT_EQ(m_state.entries.NewEntry(0, QStringLiteral("BackUpList"), m_state.settings.GlobalFilters),
              QStringLiteral("BackUpList"));
    EXPECT_EQ(m_state.entries.NewEntry(1, QStringLiteral("BackUpList"), m_state.settings.GlobalFilters),
              QStringLiteral("BackUpList_(2)"));
    // With two entries, positions 5 and -1 lie outside the list. The refusal is an empty name, and
    // the count stays 2.
    EXPECT_TRUE(m_state.entries.NewEntry(5, QStringLiteral("x"), m_state.settings.GlobalFilters).isEmpty());
    EXPECT_TRUE(m_state.entries.NewEntry(-1, QStringLiteral("x"), m_state.settings.GlobalFilters).isEmpty());
    ASSERT_EQ(m_state.entries.EntryCount(), 2);
    const TDataRec fresh;
    TDataRec made;
    ASSERT_TRUE(m_state.entries.ReadEntry(1, made));
    // Name and filters are what NewEntry is given from outside. With both set back to the
    // defaults, the rest must equal a default record.
    made.BackUpName = fresh.BackUpName;
    made.filttext = fresh.filttext;
    expectSameSettings(made, fresh);
    EXPECT_EQ(m_state.entries.EntryAt(1)->filttext[0], QStringLiteral(".cad"));

    *m_state.entries.EntryAt(0) = sampleEntry(4);
    m_state.entries.EntryAt(0)->BackUpName = QStringLiteral("BackUpList_(9)");
    m_state.entries.EntryAt(0)->SelectFileItem = 3;
    // The source gets a selection and a file so that the test can show neither is carried over.
    m_state.entries.EntryAt(0)->FileList.push_back(TItemRec{QStringLiteral("a.txt"), 1, 0});
    m_state.entries.SetCurrent(0);
    // The copy goes right after the current entry and becomes the current one; the entry that was
    // at 1 moves to 2.
    EXPECT_EQ(m_state.entries.DuplicateEntry(), 1);
    EXPECT_EQ(m_state.entries.Current(), 1);
    ASSERT_EQ(m_state.entries.EntryCount(), 3);
    const TDataRec& src = *m_state.entries.EntryAt(0);
    const TDataRec& dup = *m_state.entries.EntryAt(1);
    EXPECT_EQ(dup.BackUpName, QStringLiteral("BackUpList_(10)"));
    // The copy does not take over the source's revision path; it starts with the target folder
    // instead.
    EXPECT_EQ(dup.RevisionPath, src.TagetDir);
    EXPECT_EQ(dup.OldCurDir, src.TagetDir);
    EXPECT_TRUE(dup.LastBackUp.isEmpty());
    // The copy has not been backed up yet: its text is empty and its day is -1, not the source's
    // 45004.
    EXPECT_EQ(dup.LastBackUp2, -1);
    EXPECT_EQ(dup.SelectFileItem, 0);
    EXPECT_EQ(dup.ColumnWidth1, 250);
    EXPECT_EQ(dup.ColumnWidth4, 150);
    EXPECT_TRUE(dup.FileList.empty());
    // The source keeps its own file list.
    EXPECT_EQ(src.FileList.size(), 1u);
    EXPECT_EQ(dup.filttext, src.filttext);
    EXPECT_EQ(dup.CopyExt, src.CopyExt);
    EXPECT_EQ(EncodeOptionWord(dup), EncodeOptionWord(src));
    EXPECT_EQ(m_state.entries.EntryAt(2)->BackUpName, QStringLiteral("BackUpList_(2)"));

    // Deleting closes the gap, so the entry behind moves back to index 1.
    m_state.entries.DeleteEntry(1);
    EXPECT_EQ(m_state.entries.EntryAt(1)->BackUpName, QStringLiteral("BackUpList_(2)"));
    m_state.entries.FreeAllEntries();
    EXPECT_EQ(m_state.entries.EntryCount(), 0);
    m_state.entries.SetCurrent(0);
    // With no entry to copy, even after SetCurrent(0), the result is -1 instead of an index.
    EXPECT_EQ(m_state.entries.DuplicateEntry(), -1);
}

TEST_F(EntryStoreTest, MarkBackUpDoneStampsTextAndRoundedDay)
{
    m_state.entries.NewEntry(0, QStringLiteral("A"), m_state.settings.GlobalFilters);
    const QDateTime before = QDateTime::currentDateTime();
    m_state.entries.MarkBackUpDone(0);
    m_state.entries.MarkBackUpDone(3); // out of range: nothing
    const TDataRec& e = *m_state.entries.EntryAt(0);
    // The clock may pass into the next minute between the two calls, so the following minute is
    // accepted as well.
    EXPECT_TRUE(e.LastBackUp == LastBackUpText(before) || e.LastBackUp == LastBackUpText(before.addSecs(60)));
    EXPECT_NEAR(e.LastBackUp2, RoundedDayNumber(before), 1);

    // The text cuts off the seconds, while the day number is rounded. Days count from 1899-12-30,
    // so 2024-05-06 is 45418; 07:08 rounds down to it, and 18:00, three quarters through the day,
    // rounds up to 45419.
    const QDateTime morning(QDate(2024, 5, 6), QTime(7, 8, 30));
    EXPECT_EQ(LastBackUpText(morning), QStringLiteral("2024年05月06日 07:08"));
    EXPECT_EQ(RoundedDayNumber(morning), 45418);
    EXPECT_EQ(RoundedDayNumber(QDateTime(QDate(2024, 5, 6), QTime(18, 0))), 45419);
}

TEST_F(EntryStoreTest, LoadKeepsTheOrderAndFillsTheItemLists)
{
    addEntries(2);
    // The size is above 4,294,967,295, so it would not come back whole from a 32-bit field.
    m_state.entries.EntryAt(1)->FileList.push_back(
        TItemRec{QStringLiteral("sub/a.dwg"), 5'000'000'000LL,
                 LocalTimeToFileTime(QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)))});
    SaveEntries(m_state);
    m_state.entries.FreeAllEntries();
    ASSERT_TRUE(LoadEntries(m_state));
    // The names come back in the order in which they were saved.
    EXPECT_EQ(m_state.entries.Names(), QStringList({sampleEntry(0).BackUpName, sampleEntry(1).BackUpName}));
    ASSERT_EQ(m_state.entries.EntryItemCount(1), 1);
    TItemRec item;
    ASSERT_TRUE(m_state.entries.EntryItem(1, 0, item));
    EXPECT_EQ(item.size, 5'000'000'000LL);
    // The list holds one item, so index 1 is just past its end and is refused.
    EXPECT_FALSE(m_state.entries.EntryItem(1, 1, item));
}

} // namespace

namespace {

// value counts when ok is true; the refused cases fill in 0 as a filler.
struct IntCase {
    const char* text;
    bool ok;
    qint32 value;
};

void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\"";
}

class StoredIntegers : public ::testing::TestWithParam<IntCase> { };

TEST_P(StoredIntegers, DecimalOrDollarHex)
{
    qint32 v = 12345;
    EXPECT_EQ(ParseStoredInt(QString::fromLatin1(GetParam().text), v), GetParam().ok);
    // After a refusal the content of v is not checked, so callers should go by the return value.
    if (GetParam().ok) {
        EXPECT_EQ(v, GetParam().value);
    }
}

// Spaces around the number are allowed, but not inside it. Hexadecimal takes up to 32 bits and is
// read as a signed value, so $FFFFFFFF is -1 and $100000000 is too long. Decimal stops at
// 2147483647; one more is refused and does not wrap. A sign after "$", an exponent and trailing
// letters are refused too.
INSTANTIATE_TEST_SUITE_P(Cases, StoredIntegers,
                         ::testing::Values(IntCase{"42", true, 42}, IntCase{" -7 ", true, -7},
                                           IntCase{"$fffff", true, 0xFFFFF}, IntCase{"$FFFFFFFF", true, -1},
                                           IntCase{"0x1A", true, 26}, IntCase{"2147483647", true, INT_MAX},
                                           IntCase{"2147483648", false, 0}, IntCase{"$100000000", false, 0},
                                           IntCase{"", false, 0}, IntCase{"$", false, 0}, IntCase{"$-1", false, 0},
                                           IntCase{"1e3", false, 0}, IntCase{"12abc", false, 0},
                                           IntCase{"1 2", false, 0}),
                         [](const auto& info) { return CaseName(info.index, info.param.text); });

} // namespace
