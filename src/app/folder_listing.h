#pragma once

#include "app/entry_lookups.h"
#include "engine/data_rec.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// The listing of one folder as the browse dialog shows it: its plain files
// without hidden files and office temporaries, only names in which the
// filter pattern matches, in the order of a sort key. Everything here is safe
// off the window thread: nothing is shown, what went wrong is returned.

struct TFolderListing {
    QString folder; // ends in "/"
    TItemList items;
    // Every file of the folder before the filter, in the order of the sort
    // key: a new filter on the same folder is applied to these without
    // reading the folder again, and keeps their order.
    std::shared_ptr<const TItemList> unfiltered;
    Tsorttype2 unfilteredKey = noSort;
    bool unfilteredFlipF = false;
    int memoryFailures = 0;  // entries left out for lack of memory
    bool failed = false;     // the listing broke off
    bool stopped = false;    // given up at the caller's request
    bool sortFailed = false; // the items are listed but not sorted
};

// Reads folder (with a trailing "/"), keeps the names in which the filter
// pattern matches (empty: every name), then sorts by key (reversed with
// flipF). stop is polled after every directory entry.
// With firstRows, the first FirstRowCount files read (filtered and sorted
// among themselves) are handed to it once while the rest is still read, so
// a large folder shows rows at once; the full listing follows as the result.
constexpr size_t FirstRowCount = 500;
TFolderListing ListFolderItems(const QString& folder, const QString& pattern, Tsorttype2 key, bool flipF,
                               const std::atomic_bool* stop = nullptr,
                               const std::function<void(TFolderListing& first)>& firstRows = {});

// The same from an earlier reading of the folder, without reading it; sorted
// only when the earlier reading was in another order. Fast enough for the
// window thread: it only matches names.
TFolderListing FilterFolderListing(const TFolderListing& earlier, const QString& pattern, Tsorttype2 key, bool flipF);

// Sorts an existing listing again (a column click): no folder is read.
void SortFolderListing(TFolderListing& listing, Tsorttype2 key, bool flipF);
