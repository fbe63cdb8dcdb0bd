/*
 * Checks how the item lists of all entries are saved to one text file and loaded back. Each entry
 * is a block: its name, the number of items, then three lines per item for name, time and size.
 * Loading takes the entries already in the state and looks up each one's block by name, so entries
 * must be added before LoadItemLists. Problems in one block are reported and do not keep the other
 * entries from loading.
 */
#include "app/item_list_store.h"
#include "app/legacy_text.h"
#include "engine/file_time.h"
#include "store_fixture.h"

namespace {

// Lists are handled through the fixture's state, and problems are read from its reporter. Tests
// either save lists and load them again, or write the lines of the file by hand to control its
// exact content.
class ItemListStoreTest : public StoreFixture {
protected:
    void addEntry(const QString& name)
    {
        auto rec = std::make_unique<TDataRec>();
        rec->BackUpName = name;
        m_state.entries.List().push_back(std::move(rec));
    }
    // Takes local time, as the stored time lines do, so the expected values hold in whatever time
    // zone the test runs.
    static FileTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
    {
        return LocalTimeToFileTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
    }
    void writeList(const QStringList& lines) { writeSettingsFile(ItemListFileName, utf8File(lines)); }
};

// The values sit at the edges: a size of 5 GiB that does not fit in 32 bits, a size of -1,
// milliseconds that must survive the decimal day number, an item named "1.5" that looks like a
// time line, and an entry with no items at all.
TEST_F(ItemListStoreTest, ThreeEntriesRoundTripNamesSizesAndTimes)
{
    addEntry(QStringLiteral("A"));
    addEntry(QStringLiteral("図面"));
    addEntry(QStringLiteral("empty"));
    m_state.entries.List()[0]->FileList = {
        {QStringLiteral("sub/drawing.dwg"), 5'368'709'120LL, at(2024, 3, 1, 12, 30, 15, 250)},
        {QStringLiteral("/elsewhere/x.txt"), 0, at(1999, 12, 31, 23, 59, 59, 999)}};
    m_state.entries.List()[1]->FileList = {{QStringLiteral("設計書.doc"), -1, at(2024, 3, 2, 0, 0, 0)},
                                           {QStringLiteral("1.5"), 42, at(2010, 7, 7, 7, 7, 7, 7)}};
    std::vector<TItemList> before;
    for (const auto& e : m_state.entries.List())
        before.push_back(e->FileList);

    SaveItemLists(m_state);
    const QByteArray file = readSettingsFile(ItemListFileName);
    // The literal is split after the mark because a hexadecimal escape takes in every hex digit
    // that follows; written together, the "A" would become part of "\xBF".
    EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF"
                                "A\r\n2\r\nsub/drawing.dwg\r\n"));
    // Emptied so that whatever is compared below can only have come from the file.
    for (auto& e : m_state.entries.List())
        e->FileList.clear();

    LoadItemLists(m_state);
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << qPrintable(m_reporter.messages.join(u'|'));
    for (size_t k = 0; k < 3; ++k) {
        const TItemList& got = m_state.entries.List()[k]->FileList;
        ASSERT_EQ(got.size(), before[k].size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, before[k][i].name);
            EXPECT_EQ(got[i].size, before[k][i].size);
            EXPECT_EQ(got[i].lastWrite, before[k][i].lastWrite) << k << " " << i;
        }
    }
}

// Times are days since 1899-12-30 with the time of day as a fraction, so midnight leaves no
// decimals: 2024-03-02 is 45353. The line has index 3, after the entry name, the count and the
// item name.
TEST_F(ItemListStoreTest, MidnightTimeIsWrittenWholeAndReadAsADayNumber)
{
    addEntry(QStringLiteral("A"));
    m_state.entries.List()[0]->FileList = {{QStringLiteral("m.txt"), 1, at(2024, 3, 2, 0, 0, 0)}};
    SaveItemLists(m_state);
    const QStringList lines = SplitTextLines(DecodeStoredText(readSettingsFile(ItemListFileName)));
    EXPECT_EQ(lines.at(3), QStringLiteral("45353"));
    m_state.entries.List()[0]->FileList.clear();
    LoadItemLists(m_state);
    ASSERT_EQ(m_state.entries.List()[0]->FileList.size(), 1u);
    EXPECT_EQ(m_state.entries.List()[0]->FileList[0].lastWrite, at(2024, 3, 2, 0, 0, 0));
}

// A whole number can be either form: 45353 is a day number, while the packed value here is about
// 1.39 billion, so the two are told apart by value. Packed dates count years from 1980 (41 is
// 2021) and seconds in steps of two (15 is 30). The half in 45353.5 is noon.
TEST_F(ItemListStoreTest, TimeLinesReadPackedDosFormAndDayNumbers)
{
    addEntry(QStringLiteral("A"));
    // 2021-06-15 10:20:30: date (41 << 9 | 6 << 5 | 15), time (10 << 11 | 20 << 5 | 15).
    const qint64 packed = (qint64((41 << 9) | (6 << 5) | 15) << 16) | ((10 << 11) | (20 << 5) | 15);
    writeList({QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("old.dwg"), QString::number(packed),
               QStringLiteral("10"), QStringLiteral("noon.dwg"), QStringLiteral("45353.5"), QStringLiteral("20")});
    LoadItemLists(m_state);
    const TItemList& items = m_state.entries.List()[0]->FileList;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].lastWrite, at(2021, 6, 15, 10, 20, 30));
    EXPECT_EQ(items[1].lastWrite, at(2024, 3, 2, 12, 0, 0));
}

// The block named "b" serves entry "B", as names are compared without regard to case. An entry
// without a block gets a message and an empty list.
TEST_F(ItemListStoreTest, MissingBlockIsReportedAndTheNextEntryStillLoads)
{
    addEntry(QStringLiteral("Gone"));
    addEntry(QStringLiteral("B"));
    writeList(
        {QStringLiteral("b"), QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("45000"), QStringLiteral("3")});
    LoadItemLists(m_state);
    EXPECT_EQ(m_reporter.messages, QStringList(QStringLiteral("Gone のﾃﾞｰﾀが存在しません。")));
    EXPECT_TRUE(m_state.entries.List()[0]->FileList.empty());
    EXPECT_EQ(m_state.entries.List()[1]->FileList.size(), 1u);
}

TEST_F(ItemListStoreTest, TheFirstEqualLineInTheWholeFileIsTaken)
{
    // Entry B matches the item name "b" of entry A's block before its own
    // block, and reads on from there.
    addEntry(QStringLiteral("A"));
    addEntry(QStringLiteral("B"));
    writeList({QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("b"), QStringLiteral("45000"),
               QStringLiteral("1"), QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("real"),
               QStringLiteral("45000.5"), QStringLiteral("7")});
    // B starts at index 2, takes "45000" as its count and "1" as the first item's name, and then
    // fails on "B" as a time. The message ends in 4, the index of the line where that item begins,
    // counted from 0.
    LoadItemLists(m_state);
    EXPECT_EQ(m_reporter.messages, QStringList(QStringLiteral("B のﾌｧｲﾙﾘｽﾄ読み込み中にｴﾗｰが発生しました。_0124")));
    EXPECT_EQ(m_state.entries.List()[0]->FileList.size(), 1u);
    EXPECT_TRUE(m_state.entries.List()[1]->FileList.empty());
}

// The message ends in a line index counted from 0, after 011 for a bad count and 012 for a bad
// item. A's count is at index 1. B's second item begins at 7 and has no valid time. C promises
// five items, but the file ends after one, so the next would begin at 18.
TEST_F(ItemListStoreTest, BadCountAndBadItemAreReportedWithTheirLines)
{
    addEntry(QStringLiteral("A"));
    addEntry(QStringLiteral("B"));
    addEntry(QStringLiteral("C"));
    writeList({QStringLiteral("A"), QStringLiteral("many"), QStringLiteral("B"), QStringLiteral("3"),
               QStringLiteral("b1"), QStringLiteral("45000.25"), QStringLiteral("1"), QStringLiteral("b2"),
               QStringLiteral("not a time"), QStringLiteral("2"), QStringLiteral("b3"), QStringLiteral("45000"),
               QStringLiteral("3"), QStringLiteral("C"), QStringLiteral("5"), QStringLiteral("c1"),
               QStringLiteral("45000"), QStringLiteral("9")});
    LoadItemLists(m_state);
    EXPECT_EQ(m_reporter.messages, QStringList({QStringLiteral("A のﾌｧｲﾙﾘｽﾄ読み込み中にｴﾗｰが発生しました。_0111"),
                                                QStringLiteral("B のﾌｧｲﾙﾘｽﾄ読み込み中にｴﾗｰが発生しました。_0127"),
                                                QStringLiteral("C のﾌｧｲﾙﾘｽﾄ読み込み中にｴﾗｰが発生しました。_01218")}));
    EXPECT_TRUE(m_state.entries.List()[0]->FileList.empty());
    // Items read before the bad one are kept and reading of that block stops there, so "b3" is not
    // loaded although its own lines are well formed.
    ASSERT_EQ(m_state.entries.List()[1]->FileList.size(), 1u);
    EXPECT_EQ(m_state.entries.List()[1]->FileList[0].name, QStringLiteral("b1"));
    EXPECT_EQ(m_state.entries.List()[2]->FileList.size(), 1u);
}

// A missing file is taken as having nothing stored yet: no message appears, and the entries
// themselves are left alone.
TEST_F(ItemListStoreTest, WithoutTheFileEveryEntryStaysWithAnEmptyList)
{
    addEntry(QStringLiteral("A"));
    addEntry(QStringLiteral("B"));
    addEntry(QStringLiteral("C"));
    LoadItemLists(m_state);
    EXPECT_EQ(m_state.entries.Names(), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_TRUE(m_reporter.messages.isEmpty());
    for (const auto& e : m_state.entries.List())
        EXPECT_TRUE(e->FileList.empty());
}

// The entry name has to be decoded correctly before its block can be found at all, so a wrong
// encoding would show as a missing block. The lone CR must also count as a line end.
TEST_F(ItemListStoreTest, AListWithoutMarkIsReadAsShiftJis)
{
    addEntry(QStringLiteral("設計"));
    // "設計", 1 item "図.dwg", in Shift-JIS with CR line ends only.
    writeSettingsFile(ItemListFileName, QByteArray("\x90\xDD\x8C\x76\r1\r\x90\x7D.dwg\r45000.5\r77\r"));
    LoadItemLists(m_state);
    ASSERT_EQ(m_state.entries.List()[0]->FileList.size(), 1u);
    EXPECT_EQ(m_state.entries.List()[0]->FileList[0].name, QStringLiteral("図.dwg"));
    EXPECT_EQ(m_state.entries.List()[0]->FileList[0].size, 77);
}

// A line break inside a name would shift the three-line rhythm of everything after it. The count
// must leave the item out as well: if A's block still said 2, the load would take the line "B" as
// the name of A's second item and report an error.
TEST_F(ItemListStoreTest, NamesWithLineBreaksAreLeftOutOfTheFile)
{
    addEntry(QStringLiteral("A"));
    addEntry(QStringLiteral("B"));
    m_state.entries.List()[0]->FileList = {{QStringLiteral("bad\nname"), 1, at(2024, 1, 1, 1, 1, 1)},
                                           {QStringLiteral("good"), 2, at(2024, 1, 1, 1, 1, 1)}};
    m_state.entries.List()[1]->FileList = {{QStringLiteral("b"), 3, at(2024, 1, 1, 1, 1, 1)}};
    SaveItemLists(m_state);
    for (auto& e : m_state.entries.List())
        e->FileList.clear();
    LoadItemLists(m_state);
    EXPECT_TRUE(m_reporter.messages.isEmpty());
    ASSERT_EQ(m_state.entries.List()[0]->FileList.size(), 1u);
    EXPECT_EQ(m_state.entries.List()[0]->FileList[0].name, QStringLiteral("good"));
    EXPECT_EQ(m_state.entries.List()[1]->FileList.size(), 1u);
}

} // namespace
