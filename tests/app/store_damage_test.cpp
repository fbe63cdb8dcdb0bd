/*
 * Feeds damaged copies of a saved entry store and its item list to LoadEntries and checks how the
 * load ends. SetUp saves three known entries and keeps the bytes of both files as the good copies.
 * The store tests pass cut, altered or invented bytes to loadDamaged, which writes the files,
 * loads and checks that the outcome is consistent. The item list test has a stricter check of its
 * own, because damage there must not make the load fail.
 */
#include "app/entry_file_format.h"
#include "app/item_list_store.h"
#include "engine/file_time.h"
#include "store_fixture.h"

namespace {

// Damaged versions of real saved files go through the loaders: every load
// ends (no crash, no hang), either with entries or with the recovery and the
// program marked to end.
class StoreDamageTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        for (int k = 0; k < 3; ++k) {
            m_state.entries.NewEntry(k, QStringLiteral("Entry"), m_state.settings.GlobalFilters);
            TDataRec& e = *m_state.entries.EntryAt(k);
            e.TagetDir = QStringLiteral("/home/u/図面%1/").arg(k);
            e.RevisionPath = QStringLiteral("/mnt/rev%1/").arg(k);
            for (int i = 0; i < 4; ++i)
                e.FileList.push_back({QStringLiteral("sub/file%1.dwg").arg(i), 1000LL * i + k,
                                      LocalTimeToFileTime(QDateTime(QDate(2024, 1, 1 + i), QTime(10, i, 0)))});
        }
        SaveEntries(m_state);
        store = readSettingsFile(EntryFileName);
        items = readSettingsFile(ItemListFileName);
        m_state.entries.FreeAllEntries();
    }

    // Loads the store as given, with the good store as its ".bak".
    void loadDamaged(const QByteArray& data, const std::string& what)
    {
        SCOPED_TRACE(what);
        m_state.entries.FreeAllEntries();
        m_reporter.messages.clear();
        // The flag outlives a load, so a recovery in the round before would otherwise fail the
        // check of a load that succeeds.
        m_state.process.flags.loadFailedF = false;
        writeSettingsFile(EntryFileName, data);
        writeSettingsFile(EntryBakFileName, store);
        writeSettingsFile(ItemListFileName, items);
        const bool loaded = LoadEntries(m_state);
        if (loaded) {
            EXPECT_FALSE(m_state.process.flags.loadFailedF);
            EXPECT_GE(m_state.entries.EntryCount(), 1);
            for (const auto& e : m_state.entries.List())
                EXPECT_LE(e->FileList.size(), 4u);
        } else {
            EXPECT_TRUE(m_state.process.flags.loadFailedF);
            EXPECT_EQ(m_state.entries.EntryCount(), 0);
            EXPECT_TRUE(m_reporter.messages.contains(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定が存在しないか、壊れています。")));
            EXPECT_EQ(readSettingsFile(EntryFileName), store); // the good generation is back
        }
    }

    QByteArray store;
    QByteArray items;
};

TEST_F(StoreDamageTest, TruncatedStoresLoadOrRecover)
{
    int recovered = 0;
    // The first cut, at 0, gives an empty file. A store of 300 bytes gives 100 cuts, and more than
    // 90 of them must end in recovery, which leaves room for 9 loads that succeed.
    for (qsizetype n = 0; n < store.size(); n += 3) {
        loadDamaged(store.left(n), "store cut at " + std::to_string(n));
        recovered += m_state.process.flags.loadFailedF ? 1 : 0;
    }
    // Only a cut inside the last line can still give three whole blocks.
    EXPECT_GT(recovered, int(store.size() / 3) - 10);
}

TEST_F(StoreDamageTest, ByteFlippedStoresLoadOrRecover)
{
    // XOR with a non-zero mask changes the byte whatever it was. 0xA5 also flips the top bit: an
    // ASCII '1' (0x31) becomes 0x94, which is no longer ASCII.
    for (qsizetype i = 0; i < store.size(); i += 2)
        loadDamaged(QByteArray(store).replace(i, 1, QByteArray(1, char(store.at(i) ^ 0xA5))),
                    "byte flipped at " + std::to_string(i));
}

TEST_F(StoreDamageTest, DamagedItemListsNeverStopTheLoad)
{
    // ASSERT_TRUE returns from this lambda alone, so the loops below go on to the next variant
    // after a failure.
    auto loadItems = [this](const QByteArray& data, const std::string& what) {
        SCOPED_TRACE(what);
        m_state.entries.FreeAllEntries();
        writeSettingsFile(EntryFileName, store);
        writeSettingsFile(ItemListFileName, data);
        ASSERT_TRUE(LoadEntries(m_state));
        EXPECT_EQ(m_state.entries.EntryCount(), 3);
        for (const auto& e : m_state.entries.List())
            EXPECT_LE(e->FileList.size(), 4u);
        EXPECT_FALSE(m_state.process.flags.loadFailedF);
    };
    for (qsizetype n = 0; n < items.size(); n += 5)
        loadItems(items.left(n), "items cut at " + std::to_string(n));
    // 0x5A leaves the top bit as it is: '0' (0x30) becomes 'j' (0x6A), so a digit turns into a
    // letter rather than a broken character.
    for (qsizetype i = 0; i < items.size(); i += 3)
        loadItems(QByteArray(items).replace(i, 1, QByteArray(1, char(items.at(i) ^ 0x5A))),
                  "item byte flipped at " + std::to_string(i));
}

TEST_F(StoreDamageTest, BinaryAndHugeCountsEndQuickly)
{
    QByteArray junk;
    // 131 is odd, so each run of 256 bytes holds every byte value once, NUL, CR and LF included.
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 131 + 7) & 0xFF));
    loadDamaged(junk, "binary");
    // The count is the largest 32-bit int while real entry lines still follow it, so the load has
    // to stop at the end of the data and not at the count.
    loadDamaged(QByteArray("1.48\r\n2147483647\r\n") + store.mid(store.indexOf("\r\n", 10) + 2), "huge count");
    loadDamaged(QByteArray("1.48\r\n-5\r\n"), "negative count");
    loadDamaged(QByteArray("1.48"), "mark only");
    // A UTF-16 byte-order mark followed by seven bytes: three whole code units and a half one at
    // the end.
    loadDamaged(QByteArray("\xFF\xFE") + QByteArray(7, '\0'), "odd UTF-16");
}

} // namespace
