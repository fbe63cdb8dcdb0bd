#include "app/folder_listing.h"

#include "engine/regex16.h"
#include "engine/selection_rules.h"

namespace {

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
                               const std::atomic_bool* stop)
{
    TFolderListing listing;
    listing.folder = folder;
    auto unfiltered = std::make_shared<TItemList>();
    const TFolderRead read = ReadFolderFiles(folder + QStringLiteral("*.*"), *unfiltered, true, QString(), false, stop);
    listing.unfiltered = unfiltered;
    listing.memoryFailures = read.memoryFailures;
    listing.failed = read.failed;
    listing.stopped = read.stopped;
    if (listing.stopped)
        return listing;
    applyFilter(listing, pattern);
    SortFolderListing(listing, key, flipF);
    return listing;
}

TFolderListing FilterFolderListing(const QString& folder, std::shared_ptr<const TItemList> unfiltered,
                                   const QString& pattern, Tsorttype2 key, bool flipF)
{
    TFolderListing listing;
    listing.folder = folder;
    listing.unfiltered = std::move(unfiltered);
    if (!listing.unfiltered)
        return listing;
    applyFilter(listing, pattern);
    SortFolderListing(listing, key, flipF);
    return listing;
}

void SortFolderListing(TFolderListing& listing, Tsorttype2 key, bool flipF)
{
    listing.sortFailed = !SortItemList(listing.items, key, flipF);
}
