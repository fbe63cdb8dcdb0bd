// The sorts of TJUStrings: a stable merge sort over row indices, a quick
// sort and an insertion sort that exchange rows in place, and the removal of
// adjacent duplicates.
#include "text/ju_strings.h"

#include "text/compare_names.h"

#include <vector>

namespace {

// Orders rows as paths, so the list's case setting plays no part here.
int CompareFileRows(TJUStrings& list, int i1, int i2)
{
    const TStringRows& rows = list.RawStrings();
    return CompareFileNames(rows.Get(i1), rows.Get(i2));
}

} // namespace

int TJUStrings::DefaultCompare(int i1, int i2) const
{
    return CompareStrings(FList->Get(i1), FList->Get(i2));
}

// The number counts merges begun, not nesting: n rows end at n - 1, so 4 rows end at 3. It keeps
// its last value after a sort until MergeSortRange clears it.
QString TJUStrings::ProgressMsg() const
{
    if (F_iSortDepth == 0)
        return QString();
    return QStringLiteral("リストのソート中 [%1]").arg(F_iSortDepth);
}

// Sorts the indices in items; scratch must have room for the same length. Each half uses the
// matching part of scratch, so 5 entries split into 2 and 3 without overlap.
void TJUStrings::MergeIndices(int* items, int* scratch, int length, const TMyWStringsSortCompare& compare)
{
    if (length < 2)
        return;
    ++F_iSortDepth;
    const int half = length / 2;
    MergeIndices(items, scratch, half, compare);
    MergeIndices(items + half, scratch + half, length - half, compare);
    // Equal entries keep their order: the second half gives its entry only
    // when the first half's entry is strictly greater.
    int a = 0;
    int b = half;
    int out = 0;
    while (a < half && b < length) {
        if (compare(*this, items[a], items[b]) > 0)
            scratch[out++] = items[b++];
        else
            scratch[out++] = items[a++];
    }
    // One half is used up by now, so just one of these two loops has anything to copy.
    while (a < half)
        scratch[out++] = items[a++];
    while (b < length)
        scratch[out++] = items[b++];
    std::copy(scratch, scratch + length, items);
}

// Both bounds are inclusive and are clamped to the list: 5 to 100 in a list of 8 rows sorts rows 5
// to 7. The rows are written back directly, without Changed.
void TJUStrings::MergeSortRange(int start, int end, const TMyWStringsSortCompare& compare)
{
    F_iSortDepth = 0;
    start = qMax(0, start);
    end = qMin(end, Count() - 1);
    if (end - start < 1)
        return;
    const int length = end - start + 1;
    std::vector<int> order(static_cast<size_t>(length));
    std::vector<int> scratch(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        order[size_t(i)] = start + i;
    // The rows stay where they are while the indices are sorted, so the
    // compare function always sees the unsorted list.
    MergeIndices(order.data(), scratch.data(), length, compare);

    QStringList& rows = FList->Rows();
    QList<TRowObject*>& objects = FList->Objects();
    QStringList sortedRows;
    QList<TRowObject*> sortedObjects;
    sortedRows.reserve(length);
    sortedObjects.reserve(length);
    for (int index : order) {
        sortedRows.append(rows[index]);
        sortedObjects.append(objects[index]);
    }
    // Writing starts after the copies are complete; otherwise a row could be overwritten before it
    // was read. With start 4 and the order 6, 4, 5, the old row 6 lands at 4.
    for (int i = 0; i < length; ++i) {
        rows[start + i] = std::move(sortedRows[i]);
        objects[start + i] = sortedObjects[i];
    }
}

void TJUStrings::Sort()
{
    MergeSort();
}

void TJUStrings::CustomSort(const TMyWStringsSortCompare& compare)
{
    MergeSort(compare);
}

void TJUStrings::MergeSort()
{
    MergeSort(0, Count() - 1);
}

void TJUStrings::MergeSort(const TMyWStringsSortCompare& compare)
{
    MergeSortRange(0, Count() - 1, compare);
}

void TJUStrings::MergeSort(int start, int end)
{
    MergeSortRange(start, end, [](TJUStrings& list, int i1, int i2) { return list.DefaultCompare(i1, i2); });
}

void TJUStrings::MergeSort(int start, int end, const TMyWStringsSortCompare& compare)
{
    MergeSortRange(start, end, compare);
}

// Duplicates are judged by CompareStrings, not by compare, and only between neighbours. With a
// compare that orders by something else, equal texts that do not end up side by side both stay.
void TJUStrings::MergeSort(const TMyWStringsSortCompare& compare, bool unique)
{
    BeginUpdate();
    MergeSortRange(0, Count() - 1, compare);
    if (unique)
        DeleteDuplicates();
    EndUpdate();
}

// Sorts rows left to right in place. The pivot is kept as a row number because compare takes row
// numbers. Equal rows can be exchanged, so their order is not kept.
void TJUStrings::QuickSortRange(int left, int right, const TMyWStringsSortCompare& compare)
{
    int i = 0;
    do {
        i = left;
        int j = right;
        int pivot = (left + right) / 2;
        do {
            // The pivot row compares as 0 and stops both scans in the first pass; afterwards the
            // rows already exchanged do. This relies on compare being consistent.
            while (compare(*this, i, pivot) < 0)
                ++i;
            while (compare(*this, j, pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    Exchange(i, j);
                // The pivot row moved with the exchange: follow it.
                if (pivot == i)
                    pivot = j;
                else if (pivot == j)
                    pivot = i;
                ++i;
                --j;
            }
        } while (i <= j);
        // The left part is sorted by recursion, the right part by another round of the outer loop.
        if (left < j)
            QuickSortRange(left, j, compare);
        left = i;
    } while (i < right);
}

void TJUStrings::QuickSort(const TMyWStringsSortCompare& compare)
{
    QuickSort(compare, false);
}

void TJUStrings::QuickSort(const TMyWStringsSortCompare& compare, bool unique)
{
    // With no rows the range would be 0 to -1, and the first compare would ask for a row that does
    // not exist.
    if (Count() > 1) {
        FList->BeginUpdate();
        QuickSortRange(0, Count() - 1, compare);
        FList->EndUpdate();
    }
    if (unique)
        DeleteDuplicates();
}

// Rows before i are in order, and row i sinks by exchanges with its neighbour until a smaller row
// stops it: b, c, a becomes b, a, c and then a, b, c. Here compare itself decides what a duplicate
// is, and Delete removes it, so an owned object is deleted with its row.
void TJUStrings::InsertionSortRows(const TMyWStringsSortCompare& compare, bool unique)
{
    if (Count() < 2)
        return;
    FList->BeginUpdate();
    int i = 1;
    while (i < Count()) {
        int j = i;
        bool removed = false;
        while (j > 0) {
            const int r = compare(*this, j - 1, j);
            if (r < 0)
                break;
            if (r > 0) {
                Exchange(j - 1, j);
                --j;
            } else if (unique) {
                Delete(j);
                removed = true;
                break;
            } else {
                // An equal row is passed without an exchange, so equal rows keep their order.
                --j;
            }
        }
        // After a removal the next row has moved up to index i.
        if (!removed)
            ++i;
    }
    FList->EndUpdate();
}

void TJUStrings::InsertionSort(bool unique)
{
    InsertionSortRows([](TJUStrings& list, int i1, int i2) { return list.DefaultCompare(i1, i2); }, unique);
}

void TJUStrings::InsertionSort(const TMyWStringsSortCompare& compare)
{
    InsertionSortRows(compare, false);
}

void TJUStrings::InsertionSort(const TMyWStringsSortCompare& compare, bool unique)
{
    InsertionSortRows(compare, unique);
}

void TJUStrings::FileSort()
{
    FileSort(false);
}

void TJUStrings::FileSort(bool unique)
{
    MergeSort(CompareFileRows, unique);
}

void TJUStrings::FileSort(int start, int end)
{
    MergeSortRange(start, end, CompareFileRows);
}

void TJUStrings::FileInsertionSort()
{
    InsertionSortRows(CompareFileRows, false);
}

void TJUStrings::FileInsertionSort(bool unique)
{
    InsertionSortRows(CompareFileRows, unique);
}

// The middle row of an odd count is exchanged with itself. For an empty list the loop still runs
// once, and Exchange rejects the index -1.
void TJUStrings::Reverse()
{
    const int count = Count();
    for (int i = 0; i <= (count - 1) / 2; ++i)
        Exchange(i, count - 1 - i);
}

void TJUStrings::DeleteDuplicates()
{
    // Straight on the underlying list: objects stay alive and no change
    // event fires.
    for (int i = Count() - 1; i >= 1; --i) {
        if (CompareStrings(FList->Get(i), FList->Get(i - 1)) == 0)
            FList->Delete(i);
    }
}

// Switching on sorts at once by DefaultCompare, the order that Find relies on when InsertObject
// looks for a position. Switching off leaves the rows as they are.
void TJUStrings::SetSorted(bool value)
{
    F_bSorted = value;
    if (!value)
        return;
    MergeSort();
    if (F_Duplicates != dupAccept)
        DeleteDuplicates();
}
