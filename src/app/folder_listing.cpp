/*
 * Builds the rows of one folder in two stages: the full list is read and sorted, then filtered
 * into items. The full list stays shared with the result, so FilterFolderListing can apply another
 * pattern without touching the disk.
 */
#include "app/folder_listing.h"

#include "engine/regex16.h"
#include "engine/selection_rules.h"

namespace {

// Needs listing.unfiltered set and items empty, since matches are appended. A pattern that does
// not compile sets failed and leaves items empty.
void applyFilter(TFolderListing& listing, const QString& pattern)
{
    const TItemList& all = *listing.unfiltered;
    if (pattern.isEmpty()) {
        listing.items = all;
        return;
    }
    Regex16 filter;
    if (!filter.compile(pattern, Regex16::Caseless | Regex16::Unicode)) {
        listing.failed = true;
        return;
    }
    for (const TItemRec& item : all) {
        if (filter.search(item.name))
            listing.items.push_back(item);
    }
}

} // namespace

TFolderListing ListFolderItems(const QString& folder, const QString& pattern, Tsorttype2 key, bool flipF,
                               const std::atomic_bool* stop,
                               const std::function<void(TFolderListing& first)>& firstRows)
{
    TFolderListing listing;
    listing.folder = folder;
    auto unfiltered = std::make_shared<TItemList>();
    std::function<void(const TItemList&)> early;
    if (firstRows) {
        // Works on a copy of the rows read so far, because the reading goes on after this call.
        early = [&](const TItemList& read) {
            TFolderListing first;
            first.folder = folder;
            first.unfiltered = std::make_shared<const TItemList>(read);
            applyFilter(first, pattern);
            // The partial list is dropped before the hand-over; kept, it could pass for the whole
            // folder in a later filtering.
            first.unfiltered.reset();
            SortFolderListing(first, key, flipF);
            firstRows(first);
        };
    }
    const TFolderRead read = ReadFolderFiles(folder + QStringLiteral("*.*"), *unfiltered, true, QString(), false, stop,
                                             early, FirstRowCount);
    listing.memoryFailures = read.memoryFailures;
    listing.failed = read.failed;
    listing.stopped = read.stopped;
    // A stopped listing leaves unfiltered null.
    if (listing.stopped)
        return listing;
    // Sorting comes before filtering, so the matches are already in order.
    listing.sortFailed = !SortItemList(*unfiltered, key, flipF);
    listing.unfiltered = unfiltered;
    // After a failed sort noSort is recorded, so a later filtering by a real key sorts again.
    listing.unfilteredKey = listing.sortFailed ? noSort : key;
    listing.unfilteredFlipF = flipF;
    applyFilter(listing, pattern);
    return listing;
}

TFolderListing FilterFolderListing(const TFolderListing& earlier, const QString& pattern, Tsorttype2 key, bool flipF)
{
    TFolderListing listing;
    listing.folder = earlier.folder;
    listing.unfiltered = earlier.unfiltered;
    listing.unfilteredKey = earlier.unfilteredKey;
    listing.unfilteredFlipF = earlier.unfilteredFlipF;
    // Without an earlier full list the result has no rows.
    if (!listing.unfiltered)
        return listing;
    applyFilter(listing, pattern);
    if (key != earlier.unfilteredKey || flipF != earlier.unfilteredFlipF)
        SortFolderListing(listing, key, flipF);
    return listing;
}

void SortFolderListing(TFolderListing& listing, Tsorttype2 key, bool flipF)
{
    // Reorders items alone; unfiltered is shared and keeps the order that unfilteredKey records.
    listing.sortFailed = !SortItemList(listing.items, key, flipF);
}
