/*
 * Checks the sorts of TJUStrings against std::stable_sort over the same rows. Each row carries its
 * starting position in an attached Origin, so the tests can tell which of several equal rows ended
 * up where: merge and insertion sort must match the reference row by row, while quicksort may
 * order equal rows freely. RandomRows() makes the input, OriginList fills a list from it and
 * Listed() reads the rows back. Smaller tests cover custom compares, ranges, file name order and
 * Reverse().
 */
#include "text/ju_strings.h"

#include "text/compare_names.h"
#include "text/locale_compare.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Remembers the row's original position, to check stability.
class Origin final : public TRowObject {
public:
    explicit Origin(int at) : position(at) { }
    int position;
};

struct Row {
    QString text;
    int origin;
};

// A few thousand rows from a small alphabet: many duplicates, mixed case.
std::vector<Row> RandomRows(int count, quint32 seed)
{
    // Seeded, so a failing run can be repeated with the same rows.
    QRandomGenerator random(seed);
    const QString letters = QStringLiteral("abcABあア");
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        QString text;
        // One to three letters out of seven allow 7 + 49 + 343 = 399 texts, so a few thousand rows
        // must contain duplicates.
        const int length = 1 + random.bounded(3);
        for (int k = 0; k < length; ++k)
            text += letters[random.bounded(letters.size())];
        rows.push_back({text, i});
    }
    return rows;
}

// A list of the rows, each carrying its origin. The objects are held here:
// removing duplicates takes rows off without freeing their objects.
struct OriginList {
    OriginList(const std::vector<Row>& rows, bool caseSensitive)
    {
        list.SetCaseSensitive(caseSensitive);
        for (const Row& row : rows) {
            objects.push_back(std::make_unique<Origin>(row.origin));
            // The list gets the plain pointer. Growing the vector moves the unique_ptr, not the
            // Origin, so the pointer stays valid.
            list.AddObject(row.text, objects.back().get());
        }
    }
    // Declared before the list so that it is destroyed after it: the list never outlives the
    // objects its rows point to.
    std::vector<std::unique_ptr<Origin>> objects;
    TJUStrings list;
};

std::vector<Row> Listed(const TJUStrings& list)
{
    std::vector<Row> rows;
    // The cast holds only for lists whose rows were each added with an Origin, as OriginList does.
    for (int i = 0; i < list.Count(); ++i)
        rows.push_back({list.Get(i), static_cast<Origin*>(list.GetObject(i))->position});
    return rows;
}

std::vector<Row> StableReference(std::vector<Row> rows, bool caseSensitive)
{
    // Equal rows keep their starting order here, which makes the expected origins definite. The
    // rows were taken by value, so the caller's stay unsorted.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return (caseSensitive ? LocaleCompare(a.text, b.text) : LocaleCompareText(a.text, b.text)) < 0;
    });
    return rows;
}

void ExpectSameRows(const std::vector<Row>& actual, const std::vector<Row>& expected)
{
    // Leaves this function on a mismatch, so the loop cannot index past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].text, expected[i].text) << i;
        // This is the stability check: two swapped rows with the same text would pass the
        // comparison of texts.
        EXPECT_EQ(actual[i].origin, expected[i].origin) << i;
    }
}

// Goes through the list's own CompareStrings(), so one function serves both case settings.
int DefaultOrder(TJUStrings& list, int i1, int i2)
{
    return list.CompareStrings(list.Get(i1), list.Get(i2));
}

// The parameter is true for a case-sensitive list and also selects the matching compare in the
// reference.
class SortCaseTest : public ::testing::TestWithParam<bool> { };

TEST_P(SortCaseTest, MergeSortIsStableAgainstTheReference)
{
    const auto rows = RandomRows(3000, 11);
    OriginList origin(rows, GetParam());
    TJUStrings& list = origin.list;
    list.Sort();
    ExpectSameRows(Listed(list), StableReference(rows, GetParam()));
    // The depth is read after the sort has ended and must still be above zero; the progress
    // message quotes the same number.
    EXPECT_GT(list.SortDepth(), 0);
    EXPECT_EQ(list.ProgressMsg(), QStringLiteral("リストのソート中 [%1]").arg(list.SortDepth()));
}

TEST_P(SortCaseTest, InsertionSortIsStableAgainstTheReference)
{
    const auto rows = RandomRows(1500, 12);
    OriginList origin(rows, GetParam());
    TJUStrings& list = origin.list;
    list.InsertionSort(false);
    ExpectSameRows(Listed(list), StableReference(rows, GetParam()));
}

TEST_P(SortCaseTest, QuickSortOrdersTheSameRows)
{
    const auto rows = RandomRows(3000, 13);
    OriginList origin(rows, GetParam());
    TJUStrings& list = origin.list;
    list.QuickSort(DefaultOrder);
    const auto sorted = Listed(list);
    const auto reference = StableReference(rows, GetParam());
    ASSERT_EQ(sorted.size(), reference.size());
    std::vector<int> origins;
    for (size_t i = 0; i < sorted.size(); ++i) {
        // Equal rows may come in any order; the sequence of texts is fixed
        // up to rows that compare equal.
        EXPECT_EQ(list.CompareStrings(sorted[i].text, reference[i].text), 0) << i;
        // Text and object must move together: the origin is an index into the unsorted rows, where
        // the same text has to be found.
        EXPECT_EQ(sorted[i].text, rows[size_t(sorted[i].origin)].text);
        origins.push_back(sorted[i].origin);
    }
    // Once sorted, the origins must read 0, 1, 2 and so on without a gap, which proves that no row
    // was lost or doubled.
    std::sort(origins.begin(), origins.end());
    for (size_t i = 0; i < origins.size(); ++i)
        ASSERT_EQ(origins[i], int(i));
}

TEST_P(SortCaseTest, UniqueVariantsLeaveOneRowPerEqualGroup)
{
    const auto rows = RandomRows(2000, 14);
    const auto reference = StableReference(rows, GetParam());
    std::vector<int> firsts;
    // Equal rows are neighbours in the reference, so a row that differs from the one before starts
    // a group, and stability makes it the earliest of that group. Rows b, a, b sort to origins 1,
    // 0, 2, and firsts becomes 1, 0.
    for (size_t i = 0; i < reference.size(); ++i) {
        if (i == 0
            || (GetParam() ? LocaleCompare(reference[i].text, reference[i - 1].text)
                           : LocaleCompareText(reference[i].text, reference[i - 1].text))
                   != 0)
            firsts.push_back(reference[i].origin);
    }
    // Strictly rising neighbours rule out duplicates, and the count rules out a lost group. Which
    // row of a group survives is not checked here.
    auto check = [&](TJUStrings& list) {
        EXPECT_EQ(list.Count(), int(firsts.size()));
        for (int i = 1; i < list.Count(); ++i)
            EXPECT_LT(list.CompareStrings(list.Get(i - 1), list.Get(i)), 0) << i;
    };
    // Each variant starts from a fresh list, because removing duplicates changes the rows for
    // good.
    OriginList merged(rows, GetParam());
    merged.list.MergeSort(DefaultOrder, true);
    check(merged.list);
    // The stable merge keeps the first row of each equal group.
    for (int i = 0; i < merged.list.Count() && i < int(firsts.size()); ++i)
        EXPECT_EQ(static_cast<Origin*>(merged.list.GetObject(i))->position, firsts[size_t(i)]) << i;

    OriginList quick(rows, GetParam());
    quick.list.QuickSort(DefaultOrder, true);
    check(quick.list);

    OriginList insertion(rows, GetParam());
    insertion.list.InsertionSort(true);
    check(insertion.list);
}

INSTANTIATE_TEST_SUITE_P(CaseSensitivity, SortCaseTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "CaseSensitive" : "CaseInsensitive");
});

TEST(MergeSort, CustomCompareAndRangeKeepOtherRows)
{
    TJUStrings list;
    for (const char* s : {"ccc", "a", "bb", "dd", "e", "fff"})
        list.Add(QString::fromLatin1(s));
    // By length only: equal lengths keep their order.
    list.CustomSort([](TJUStrings& l, int i1, int i2) { return int(l.Get(i1).size() - l.Get(i2).size()); });
    // "a" stays before "e", "bb" before "dd" and "ccc" before "fff", since the compare calls them
    // equal.
    EXPECT_EQ(list.RawStrings().Rows(), (QStringList{"a", "e", "bb", "dd", "ccc", "fff"}));

    TJUStrings range;
    for (const char* s : {"z", "d", "c", "b", "a", "y"})
        range.Add(QString::fromLatin1(s));
    // Both ends belong to the range: rows 1 to 4 are sorted, while "z" and "y" stay in place
    // although they are out of order.
    range.MergeSort(1, 4);
    EXPECT_EQ(range.RawStrings().Rows(), (QStringList{"z", "a", "b", "c", "d", "y"}));
    range.MergeSort(3, 1);
    // Ends outside the list are cut to its rows, so this sorts all six. The call before it, with
    // its first end after its second, only has to return.
    range.MergeSort(-5, 99);
    EXPECT_EQ(range.RawStrings().Rows(), (QStringList{"a", "b", "c", "d", "y", "z"}));
}

TEST(QuickSort, StaysInsideTheRowsWithAnInconsistentCompare)
{
    TJUStrings list;
    for (int i = 0; i < 200; ++i)
        list.Add(QString::number(i % 7));
    // With this compare a row is less even than itself, so a scan that counts on the pivot to stop
    // it would run off the end. The indexes are counted rather than used to read rows.
    int outside = 0;
    // Claims every row is less than every other, itself included.
    list.QuickSort([&](TJUStrings& l, int i1, int i2) {
        if (i1 < 0 || i2 < 0 || i1 >= l.Count() || i2 >= l.Count())
            ++outside;
        return -1;
    });
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(list.Count(), 200);
}

TEST(FileSort, NaturalOrderWithEmptyRowFirst)
{
    TJUStrings list;
    for (const char* s : {"name10", "dir/b", "name2", "", "Name2", "dir/a10", "dir/a9"})
        list.Add(QString::fromLatin1(s));
    // The empty row comes first, then names without a folder, then those in "dir". "name2" and
    // "Name2" are equal and keep the order they were added in.
    list.FileSort();
    EXPECT_EQ(list.RawStrings().Rows(), (QStringList{"", "name2", "Name2", "name10", "dir/a9", "dir/a10", "dir/b"}));

    list.FileSort(true);
    // "Name2" is gone: of equal rows the first one stays.
    EXPECT_EQ(list.RawStrings().Rows(), (QStringList{"", "name2", "name10", "dir/a9", "dir/a10", "dir/b"}));

    TJUStrings insertion;
    for (const char* s : {"x10", "x2", "x1", "x2"})
        insertion.Add(QString::fromLatin1(s));
    insertion.FileInsertionSort(true);
    EXPECT_EQ(insertion.RawStrings().Rows(), (QStringList{"x1", "x2", "x10"}));
}

TEST(Reverse, ExchangesRowsEndToEnd)
{
    // Covers the empty list, a single row, and even and odd counts. With an odd count the middle
    // row keeps its place: 0 1 2 becomes 2 1 0.
    for (int count : {0, 1, 2, 3, 4, 7}) {
        TJUStrings list;
        QStringList expected;
        for (int i = 0; i < count; ++i) {
            list.Add(QString::number(i));
            expected.prepend(QString::number(i));
        }
        list.Reverse();
        EXPECT_EQ(list.RawStrings().Rows(), expected) << count;
    }
}

} // namespace
