#include "app/folder_listing.h"

#include "engine/selection_rules.h"

TFolderListing ListFolderItems(const QString& folder, const QString& pattern, Tsorttype2 key, bool flipF,
                               const std::atomic_bool* stop)
{
    TFolderListing listing;
    listing.folder = folder;
    const TFolderRead read =
        ReadFolderFiles(folder + QStringLiteral("*.*"), listing.items, true, pattern, false, stop);
    listing.memoryFailures = read.memoryFailures;
    listing.failed = read.failed;
    listing.stopped = read.stopped;
    if (!listing.stopped)
        SortFolderListing(listing, key, flipF);
    return listing;
}

void SortFolderListing(TFolderListing& listing, Tsorttype2 key, bool flipF)
{
    listing.sortFailed = !SortItemList(listing.items, key, flipF);
}
