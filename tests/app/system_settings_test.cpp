/*
 * Runs LoadSystemSettings and SaveSystemSettings over a temporary settings folder and checks the
 * values in memory, the files on disk and the reported messages. A test puts an ini, a filter list
 * or an entry store in place, or fills the state and saves it, then loads and compares. Values
 * kept in memory for the current display scale are stored for scale 1, so several tests run at 150
 * percent to show the conversion. Round-trip tests reset the settings between save and load, since
 * a value left in memory would hide one that was not read.
 */
#include "app/ini_file.h"
#include "app/legacy_text.h"
#include "app/startup.h"
#include "store_fixture.h"

#include <QDir>
#include <QFile>

namespace {

class SystemSettingsTest : public StoreFixture {
protected:
    void writeIni(const QString& body) { writeSettingsFile(QStringLiteral("Parvell.ini"), body.toUtf8()); }
    IniFile savedIni() const { return IniFile(m_state.process.folders.iniPath); }
    int savedInt(const char* key) const
    {
        // The fallback is a number no test expects, so a missing key can't pass for a stored 0.
        return savedIni().readInteger(SystemSection, QString::fromLatin1(key), -99999);
    }
};

TEST_F(SystemSettingsTest, WithoutIniEverySettingHasItsDefault)
{
    // The default size follows the scale but the corner and the splitter don't: 700 x 560 becomes
    // 1050 x 840, while 100, 100 and 240 stay as they are.
    setScale(1.5);
    LoadSystemSettings(m_state);

    const TSystemSettings& s = m_state.settings;
    EXPECT_EQ(s.WindowRect, QRect(100, 100, 1050, 840));
    EXPECT_EQ(s.SplitterPos, 240); // a whole job summary in sight
    EXPECT_TRUE(s.RecycleDeleteF);
    // The fixture had set the version to SettingsVersionWritten, so 0 shows that the load itself
    // assigns the value when the ini has none.
    EXPECT_EQ(s.Version, 0);
    EXPECT_EQ(s.HotkeyC, QStringLiteral("Ctrl+Alt+A"));
    EXPECT_EQ(m_state.entries.Current(), -1);
    EXPECT_EQ(s.OpenC, 1);
    // 20352 is 0x4F80, bits 7 to 11 and 14. These six bits match the six flags expected to be on
    // in the next line, so every other flag in the word is off.
    EXPECT_EQ(EncodeConfig1(s), 20352);
    EXPECT_TRUE(s.HelpBlockMenuF && s.RecycleDeleteF && s.PrintLev1F && s.PrintLev2F && s.PrintLev3F && s.PrintLev4F);
    EXPECT_FALSE(s.SetupDoneF || s.AppCloseAutoExecF || s.LastErrorF || s.AllModeF || s.AppAutoSearchF);
    EXPECT_EQ(s.GlobalFilters, TSystemSettings::DefaultGlobalFilters());
    EXPECT_EQ(m_state.entries.EntryCount(), 0);
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << qPrintable(m_reporter.messages.join(u'|'));
    EXPECT_FALSE(m_state.process.flags.loadFailedF);
}

TEST_F(SystemSettingsTest, ReadsStoredValuesAndRaisesNegativeCorners)
{
    // The folder filled in for %1 has to equal the one in the state, otherwise the load restarts
    // OpenC at 1 instead of counting on from 41 to 42.
    writeIni(QStringLiteral("[System]\r\nVersion=1480\r\nHotkeyC=Ctrl+Shift+B\r\nSolidWorksPath=non\r\n"
                            "top=-40\r\nleft=-7\r\nwidth=800\r\nheight=-5\r\nActiveTabIndex=2\r\n"
                            "SplitterPos=210\r\nOpenC=41\r\nMyDocumentdir=%1\r\nConfig1=$2041\r\n"
                            "GlFilttext4=.sldprt|.pas\r\nGlFilttext6=a||c|d\r\n")
                 .arg(m_state.process.folders.documents));
    LoadSystemSettings(m_state);
    const TSystemSettings& s = m_state.settings;
    EXPECT_EQ(s.Version, 1480);
    EXPECT_EQ(s.HotkeyC, QStringLiteral("Ctrl+Shift+B"));
    EXPECT_EQ(s.SolidWorksPath, QStringLiteral("non"));
    // Negative numbers are raised to 0 one by one: top, left and height change here, and the width
    // of 800 is kept.
    EXPECT_EQ(s.WindowRect, QRect(0, 0, 800, 0));
    EXPECT_EQ(m_state.entries.Current(), 2);
    EXPECT_EQ(s.SplitterPos, 210);
    EXPECT_EQ(s.OpenC, 42);
    // $2041: AppCloseAutoExecF, SetupDoneF, AfterWinDownF; the rest off.
    EXPECT_TRUE(s.AppCloseAutoExecF && s.SetupDoneF && s.AfterWinDownF);
    EXPECT_FALSE(s.HelpBlockMenuF || s.RecycleDeleteF || s.PrintLev1F);
    // Each GlFilttext key fills three neighbouring slots, and key n starts at slot 3 * (n - 1):
    // key 4 at 9, key 6 at 15. An empty piece between two bars still takes its slot, so the c of
    // "a||c|d" lands in 17 and not in 16.
    EXPECT_EQ(s.GlobalFilters[9], QStringLiteral(".sldprt"));
    EXPECT_EQ(s.GlobalFilters[10], QStringLiteral(".pas"));
    EXPECT_EQ(s.GlobalFilters[11], QString());
    EXPECT_EQ(s.GlobalFilters[15], QStringLiteral("a"));
    EXPECT_EQ(s.GlobalFilters[16], QString());
    EXPECT_EQ(s.GlobalFilters[17], QStringLiteral("c"));
    EXPECT_EQ(s.GlobalFilters[0], QStringLiteral(".xls")); // group 1 absent: default
}

TEST_F(SystemSettingsTest, IniWrittenInTheAnsiCodePageIsRead)
{
    // The file has no byte-order mark and its bytes are not valid UTF-8, so the load has to fall
    // back to the ANSI code page, Shift-JIS here.
    writeSettingsFile(QStringLiteral("Parvell.ini"),
                      QByteArray("[System]\r\nSolidWorksPath=/opt/\x90\xDD\x8C\x76/\r\nGlFilttext2=\x90\x7D|.doc\r\n"));
    LoadSystemSettings(m_state);
    EXPECT_EQ(m_state.settings.SolidWorksPath, QStringLiteral("/opt/設計/"));
    EXPECT_EQ(m_state.settings.GlobalFilters[3], QStringLiteral("図"));
    // A save writes the file as UTF-8, so the old encoding is gone after the first save.
    SaveSystemSettings(m_state);
    EXPECT_TRUE(readSettingsFile(QStringLiteral("Parvell.ini")).contains(QStringLiteral("/opt/設計/").toUtf8()));
}

TEST_F(SystemSettingsTest, MovedDocumentsFolderRestartsTheCounter)
{
    // The stored folder differs from the one in the state, so the counter starts again at 1 where
    // a matching folder would have given 42.
    writeIni(QStringLiteral("[System]\r\nOpenC=41\r\nMyDocumentdir=/elsewhere/Documents/\r\n"));
    LoadSystemSettings(m_state);
    EXPECT_EQ(m_state.settings.OpenC, 1);
}

TEST_F(SystemSettingsTest, SaveWritesEveryKeyInOrderAndKeepsOtherSections)
{
    writeIni(QStringLiteral("[FileOpenDlg]\r\nmask=*.dwg\r\n[System]\r\nOpenC=4\r\n[Mentenance]\r\nday=3\r\n"));
    m_state.process.flags.trayModeF = true;
    m_state.process.flags.startVisible = false;
    LoadSystemSettings(m_state);
    // The flag is set after the load because the load takes it from Config1. Were it stored in the
    // ini without an entry store beside it, the load would go into recovery.
    m_state.settings.SetupDoneF = true;
    // NewEntry returns the name the entry was given; an empty one would mean that no entry was
    // made.
    ASSERT_TRUE(m_state.entries.NewEntry(0, QStringLiteral("BackUpList"), m_state.settings.GlobalFilters).size());
    m_state.entries.SetCurrent(0);

    SaveSystemSettings(m_state);

    const IniFile ini = savedIni();
    EXPECT_EQ(ini.readString(QStringLiteral("FileOpenDlg"), QStringLiteral("mask"), QString()),
              QStringLiteral("*.dwg"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Mentenance"), QStringLiteral("day"), 0), 3);
    EXPECT_EQ(savedInt("Version"), 1480);
    // 20416 is the default word 20352 plus 64, the bit of SetupDoneF.
    EXPECT_EQ(savedInt("Config1"), 20416);
    // The load raised the stored 4 to 5, and the save writes that number without counting again.
    EXPECT_EQ(savedInt("OpenC"), 5);
    EXPECT_EQ(savedInt("ActiveTabIndex"), 0);
    EXPECT_EQ(savedInt("TrayModeF"), 1);
    EXPECT_EQ(savedInt("StartVisible"), 0);
    EXPECT_EQ(savedInt("AppOpenAutoExecF"), 0);
    // The three slots of a group are joined with bars, so an empty third slot leaves a bar at the
    // end.
    EXPECT_EQ(ini.readString(SystemSection, QStringLiteral("GlFilttext1"), QString()), QStringLiteral(".xls|.slddrw|"));
    EXPECT_EQ(ini.readString(SystemSection, QStringLiteral("MyDocumentdir"), QString()),
              m_state.process.folders.documents);

    // Section headers have no '=' and drop out, which leaves the keys of all sections in file
    // order. OpenC stays ahead of Version because it was already in the file: existing keys keep
    // their place and new ones are added behind them.
    QStringList keys;
    for (const QString& line : SplitTextLines(QString::fromUtf8(readSettingsFile(QStringLiteral("Parvell.ini"))))) {
        if (line.contains(u'='))
            keys << line.left(line.indexOf(u'='));
    }
    const QStringList expected{QStringLiteral("mask"),
                               QStringLiteral("OpenC"),
                               QStringLiteral("Version"),
                               QStringLiteral("HotkeyC"),
                               QStringLiteral("SolidWorksPath"),
                               QStringLiteral("top"),
                               QStringLiteral("left"),
                               QStringLiteral("width"),
                               QStringLiteral("height"),
                               QStringLiteral("SplitterPos"),
                               QStringLiteral("ActiveTabIndex"),
                               QStringLiteral("MyDocumentdir"),
                               QStringLiteral("Config1"),
                               QStringLiteral("TrayModeF"),
                               QStringLiteral("StartVisible"),
                               QStringLiteral("AppOpenAutoExecF"),
                               QStringLiteral("GlFilttext1"),
                               QStringLiteral("GlFilttext2"),
                               QStringLiteral("GlFilttext3"),
                               QStringLiteral("GlFilttext4"),
                               QStringLiteral("GlFilttext5"),
                               QStringLiteral("GlFilttext6"),
                               QStringLiteral("GlFilttext7"),
                               QStringLiteral("NotifyF"),
                               QStringLiteral("day")};
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(exists(QStringLiteral("Parvell_data.ini")));
    EXPECT_TRUE(exists(QStringLiteral("BackUpFileList.ini")));
    EXPECT_TRUE(exists(QStringLiteral("FilterList.ini")));
}

TEST_F(SystemSettingsTest, WindowAt150PercentRoundTripsAndIsClampedToTheScreens)
{
    // The left edge is pulled back to 3740, which is 3840 - 100, so that 100 pixels of the window
    // stay on the screen. Only the size is divided by the scale: 1050 / 1.5 = 700 and 840 / 1.5 =
    // 560, while corner and splitter are stored unchanged.
    setScale(1.5, QRect(0, 0, 3840, 2160));
    // Dragged off the right edge, then maximised: the window stores its
    // restored rectangle.
    m_state.settings.WindowRect = QRect(5000, 50, 1050, 840);
    m_state.settings.SplitterPos = 190;
    SaveSystemSettings(m_state);
    EXPECT_EQ(savedInt("left"), 3740);
    EXPECT_EQ(savedInt("top"), 50);
    EXPECT_EQ(savedInt("width"), 700);
    EXPECT_EQ(savedInt("height"), 560);
    EXPECT_EQ(savedInt("SplitterPos"), 190);

    m_state.settings = TSystemSettings();
    LoadSystemSettings(m_state);
    EXPECT_EQ(m_state.settings.WindowRect, QRect(3740, 50, 1050, 840));
    EXPECT_EQ(m_state.settings.SplitterPos, 190);
}

TEST_F(SystemSettingsTest, FilterHistoryRoundTripsAndAShiftJisListIsRead)
{
    // The empty last pattern is there on purpose: it has to come back as an item of its own and
    // not be lost at the end of the file.
    m_state.settings.FilterHistory = {QStringLiteral("*.dwg"), QStringLiteral("図面*.pdf"), QString()};
    SaveSystemSettings(m_state);
    EXPECT_TRUE(readSettingsFile(QStringLiteral("FilterList.ini")).startsWith("\xEF\xBB\xBF"));
    m_state.settings = TSystemSettings();
    LoadSystemSettings(m_state);
    EXPECT_EQ(m_state.settings.FilterHistory,
              QStringList({QStringLiteral("*.dwg"), QStringLiteral("図面*.pdf"), QString()}));

    // Without a byte-order mark the list is read as Shift-JIS. The line end after "*.txt" closes
    // that line and doesn't add an empty third item.
    writeSettingsFile(QStringLiteral("FilterList.ini"), QByteArray("\x90\xDD\x8C\x76*.dwg\r\n*.txt\r\n"));
    LoadSystemSettings(m_state);
    EXPECT_EQ(m_state.settings.FilterHistory, QStringList({QStringLiteral("設計*.dwg"), QStringLiteral("*.txt")}));
}

TEST_F(SystemSettingsTest, UnwritableFilesAreReportedAndTheRestIsSaved)
{
    // A folder that bears the file's name makes opening it for writing fail, whatever rights the
    // test runs with.
    QDir().mkpath(settingsPath(QStringLiteral("FilterList.ini")));
    QDir().mkpath(settingsPath(QStringLiteral("Parvell.ini")));
    ASSERT_FALSE(m_state.entries.NewEntry(0, QStringLiteral("A"), m_state.settings.GlobalFilters).isEmpty());
    SaveSystemSettings(m_state);
    // The messages come in the order of the writes, the filter list before the ini. The entry
    // store still has to be written, so neither failure may end the save early.
    EXPECT_EQ(m_reporter.messages, QStringList({settingsPath(QStringLiteral("FilterList.ini"))
                                                    + QStringLiteral("\rの書き込みに失敗しました。"),
                                                QStringLiteral("Error:MA006")}));
    EXPECT_TRUE(exists(QStringLiteral("Parvell_data.ini")));
}

TEST_F(SystemSettingsTest, UnreadableIniIsReportedWithItsStage)
{
    QDir().mkpath(settingsPath(QStringLiteral("Parvell.ini")));
    LoadSystemSettings(m_state);
    EXPECT_EQ(m_reporter.messages, QStringList(QStringLiteral("Error:MA005_001")));
    EXPECT_EQ(m_state.settings.HotkeyC, QStringLiteral("Ctrl+Alt+A"));

    m_reporter.messages.clear();
    // The folder has to go first, as writeIni needs the name for a real file. The second half then
    // moves the failure on to the filter list, which is read between Config1 and the filter
    // groups.
    QDir().rmdir(settingsPath(QStringLiteral("Parvell.ini")));
    QDir().mkpath(settingsPath(QStringLiteral("FilterList.ini")));
    writeIni(QStringLiteral("[System]\r\nConfig1=0\r\nGlFilttext1=x\r\n"));
    LoadSystemSettings(m_state);
    EXPECT_EQ(m_reporter.messages, QStringList(QStringLiteral("Error:MA005_002")));
    EXPECT_FALSE(m_state.settings.RecycleDeleteF);                        // read before the failure
    EXPECT_EQ(m_state.settings.GlobalFilters[0], QStringLiteral(".xls")); // after it: default
}

TEST_F(SystemSettingsTest, NothingIsWrittenAfterAFailedEntryLoad)
{
    // 20416 includes the SetupDoneF bit. An ini that says the user is set up, with no entry store
    // and no backup, counts as a loss and not as a first start.
    writeIni(QStringLiteral("[System]\r\nConfig1=20416\r\n"));
    LoadSystemSettings(m_state); // set up, but no entry store: recovery
    EXPECT_TRUE(m_state.process.flags.loadFailedF);
    // The recovery has removed the ini that the test wrote. The save after it must write nothing
    // while loadFailedF is set, or the empty state would be stored as the user's settings.
    EXPECT_FALSE(exists(QStringLiteral("Parvell.ini")));
    SaveSystemSettings(m_state);
    EXPECT_FALSE(exists(QStringLiteral("Parvell.ini")));
    EXPECT_FALSE(exists(QStringLiteral("Parvell_data.ini")));
    EXPECT_FALSE(exists(QStringLiteral("BackUpFileList.ini")));
    EXPECT_FALSE(exists(QStringLiteral("FilterList.ini")));
}

TEST_F(SystemSettingsTest, AWholeRunAt150PercentComesBackAsItWas)
{
    setScale(1.5);
    m_state.settings.SetupDoneF = true;
    m_state.entries.NewEntry(0, QStringLiteral("BackUpList"), m_state.settings.GlobalFilters);
    // The same name is used twice on purpose: the second entry has to come out as
    // "BackUpList_(2)".
    m_state.entries.NewEntry(1, QStringLiteral("BackUpList"), m_state.settings.GlobalFilters);
    // This entry is not the current one, so its stored 220 (330 / 1.5) shows that the conversion
    // covers more than the entry on display.
    m_state.entries.EntryAt(0)->ColumnWidth1 = 330; // shown earlier in the run
    m_state.entries.EntryAt(1)->FileList.push_back({QStringLiteral("a.dwg"), 7, 1'700'000'000'000'000'000LL});
    m_state.entries.SetCurrent(1);
    // What the window puts into the current entry before the save.
    TDataRec* current = m_state.entries.EntryAt(1);
    current->ColumnWidth1 = 300;
    current->ColumnWidth2 = 150;
    current->ColumnWidth4 = 90;
    current->SelectFileItem = 0;
    SaveSystemSettings(m_state);
    const QStringList lines = SplitTextLines(DecodeStoredText(readSettingsFile(EntryFileName)));
    EXPECT_EQ(lines.mid(2 + 50 + 47, 3), QStringList({"200", "100", "60"}));
    EXPECT_EQ(lines.at(2 + 47), QStringLiteral("220"));

    m_state.entries.FreeAllEntries();
    m_state.settings = TSystemSettings();
    // With the index back at -1, the 1 expected below can only come from the stored
    // ActiveTabIndex.
    m_state.entries.SetCurrent(-1);
    LoadSystemSettings(m_state);
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << qPrintable(m_reporter.messages.join(u'|'));
    EXPECT_EQ(m_state.settings.Version, 1480);
    EXPECT_TRUE(m_state.settings.SetupDoneF);
    EXPECT_EQ(m_state.entries.Current(), 1);
    EXPECT_EQ(m_state.entries.VersionMark(), QStringLiteral("1.48"));
    EXPECT_EQ(m_state.entries.Names(), QStringList({"BackUpList", "BackUpList_(2)"}));
    ASSERT_EQ(m_state.entries.EntryCount(), 2);
    EXPECT_EQ(m_state.entries.EntryAt(0)->ColumnWidth1, 330);
    EXPECT_EQ(m_state.entries.EntryAt(1)->ColumnWidth1, 300);
    EXPECT_EQ(m_state.entries.EntryAt(1)->ColumnWidth2, 150);
    EXPECT_EQ(m_state.entries.EntryAt(1)->ColumnWidth4, 90);
    ASSERT_EQ(m_state.entries.EntryItemCount(1), 1);
    EXPECT_EQ(m_state.entries.EntryItemList(1)->front().lastWrite, 1'700'000'000'000'000'000LL);
}

TEST_F(SystemSettingsTest, Config1BitsRoundTripOneByOne)
{
    // Bits 2, 3, 12 and 15 are left out because no flag is kept for them. A single bit must come
    // back alone, so decoding has to clear flags as well as set them.
    for (int bit : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14}) {
        TSystemSettings s;
        DecodeConfig1(1 << bit, s);
        EXPECT_EQ(EncodeConfig1(s), 1 << bit) << bit;
    }
    TSystemSettings s;
    DecodeConfig1(0xFFFF, s);
    // The four bits without a flag are dropped, which leaves 0x6FF3.
    EXPECT_EQ(EncodeConfig1(s), 0xFFFF & ~(1 << 2 | 1 << 3 | 1 << 12 | 1 << 15));
}

} // namespace

// A start whose "Parvell.ini" is gone, empty or overwritten with garbage but
// whose entry store is intact keeps the user's entries: they are loaded, no
// first entry is made, and the saves at the end write those same entries
// into the store and its ".bak".
TEST_F(SystemSettingsTest, EntriesSurviveAMissingOrDamagedIni)
{
    struct IniState {
        const char* what;
        bool present;
        QByteArray content;
    };
    QByteArray garbage;
    // 7919 is odd, so every byte value turns up in each run of 256 bytes, among them NUL, line
    // ends, '[' and '='.
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919 + 13) & 0xFF);
    const IniState states[] = {
        {"missing", false, {}},
        {"empty", true, {}},
        {"binary garbage", true, garbage},
    };

    for (const IniState& state : states) {
        SCOPED_TRACE(state.what);
        // A set-up user with two entries, saved the ordinary way.
        m_state.entries.FreeAllEntries();
        // State is shared by the three rounds, so each one starts from fresh settings and no
        // entries.
        m_state.settings = TSystemSettings();
        m_state.settings.SetupDoneF = true;
        m_state.entries.NewEntry(0, QStringLiteral("図面"), m_state.settings.GlobalFilters);
        m_state.entries.EntryAt(0)->TagetDir = QStringLiteral("/home/u/図面/");
        m_state.entries.EntryAt(0)->RevisionPath = QStringLiteral("/mnt/rev/"); // a load fills an empty one
        m_state.entries.EntryAt(0)->MirroringF = true;   // off by default: a reset entry would lose it
        m_state.entries.EntryAt(0)->UpdateListF = false; // an old-version migration would switch it on
        m_state.entries.NewEntry(1, QStringLiteral("モデル"), m_state.settings.GlobalFilters);
        m_state.entries.EntryAt(1)->TagetDir = QStringLiteral("/home/u/モデル/");
        m_state.entries.EntryAt(1)->RevisionPath = m_state.entries.EntryAt(1)->TagetDir;
        m_state.entries.EntryAt(1)->FileList.push_back({QStringLiteral("part.sldprt"), 4, 0});
        m_state.entries.SetCurrent(1);
        SaveSystemSettings(m_state);
        SaveSystemSettings(m_state); // the ".bak" holds the same two entries
        // These bytes are the reference for the end of the round, when the store and its backup
        // must hold the same lines.
        const QByteArray store = readSettingsFile(EntryFileName);
        m_state.entries.FreeAllEntries();
        m_state.settings = TSystemSettings();

        QFile::remove(settingsPath(QStringLiteral("Parvell.ini")));
        if (state.present)
            writeSettingsFile(QStringLiteral("Parvell.ini"), state.content);
        m_reporter.messages.clear();

        LoadSystemSettings(m_state);
        ASSERT_EQ(m_state.entries.EntryCount(), 2);
        EXPECT_EQ(m_state.entries.EntryAt(0)->BackUpName, QStringLiteral("図面"));
        EXPECT_TRUE(m_state.entries.EntryAt(0)->MirroringF);
        EXPECT_FALSE(m_state.entries.EntryAt(0)->UpdateListF) << "no migration of a store this version wrote";
        EXPECT_EQ(m_state.entries.EntryAt(1)->FileList.size(), 1u);
        // The ini that held this flag is gone or unreadable, so the load has to conclude from the
        // entry store that the user is set up.
        EXPECT_TRUE(m_state.settings.SetupDoneF);
        EXPECT_FALSE(m_state.process.flags.loadFailedF);
        EXPECT_TRUE(m_reporter.messages.isEmpty()) << qPrintable(m_reporter.messages.join(u'|'));

        // The program closes: hidden (save) and destroyed (save again).
        SaveSystemSettings(m_state);
        SaveSystemSettings(m_state);
        const QStringList storeLines = QString::fromUtf8(store).split(QStringLiteral("\r\n"));
        EXPECT_EQ(QString::fromUtf8(readSettingsFile(EntryFileName)).split(QStringLiteral("\r\n")), storeLines);
        EXPECT_EQ(QString::fromUtf8(readSettingsFile(EntryBakFileName)).split(QStringLiteral("\r\n")), storeLines);
    }
}

// Only a start without any entry store is a first start.
TEST_F(SystemSettingsTest, WithoutAStoreNoEntryIsLoadedOrInvented)
{
    // Unlike the recovery case, nothing here says that the user was set up: the ini is unreadable
    // and there is no store. The load therefore stays quiet, leaves loadFailedF off and makes no
    // entry.
    writeSettingsFile(QStringLiteral("Parvell.ini"), "\x01\x02garbage\xFF\xFE");
    LoadSystemSettings(m_state);
    EXPECT_EQ(m_state.entries.EntryCount(), 0);
    EXPECT_FALSE(m_state.settings.SetupDoneF);
    EXPECT_FALSE(m_state.process.flags.loadFailedF);
    EXPECT_FALSE(exists(EntryFileName));
}
