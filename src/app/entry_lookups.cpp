#include "app/entry_lookups.h"

#include "app/entry_store.h"
#include "platform/messages.h"
#include "engine/path_routines.h"

#include <QRegularExpression>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A collator of the user's locale that ignores letter case (and keeps
// accents apart), as file names are compared.
std::unique_ptr<icu::Collator> nameCollator()
{
    icu::Locale locale = icu::Locale::getDefault();
    // The "C" locale maps to en_US_POSIX, whose order puts every capital
    // before every small letter; names then sort as in the root locale.
    if (std::strcmp(locale.getName(), "en_US_POSIX") == 0 || std::strcmp(locale.getVariant(), "POSIX") == 0)
        locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> coll(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !coll)
        return nullptr;
    coll->setStrength(icu::Collator::SECONDARY);
    return coll;
}

// Bytes that order as the name does under the collator; without one, the
// case-folded UTF-16 units.
std::string sortKey(const icu::Collator* coll, const QString& name)
{
    if (coll) {
        const icu::UnicodeString text(reinterpret_cast<const UChar*>(name.utf16()), int32_t(name.size()));
        int32_t need = coll->getSortKey(text, nullptr, 0);
        std::string key(size_t(need > 0 ? need : 0), '\0');
        if (need > 0)
            coll->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), need);
        return key;
    }
    const QString folded = name.toCaseFolded();
    std::string key;
    key.reserve(size_t(folded.size()) * 2);
    for (QChar c : folded) {
        key.push_back(char(c.unicode() >> 8));
        key.push_back(char(c.unicode() & 0xFF));
    }
    return key;
}

struct SortRow {
    std::string key;
    qint64 size = 0;
    qint64 millis = 0;
    size_t index = 0;
};

// <0, 0, >0 for a before, equal to, after b, not yet reversed.
int compareRows(const SortRow& a, const SortRow& b, Tsorttype2 type)
{
    auto byKey = [&] { return a.key < b.key ? -1 : (b.key < a.key ? 1 : 0); };
    switch (type) {
    case sizesort:
        if (a.size != b.size)
            return a.size < b.size ? -1 : 1;
        return byKey();
    case timesort:
        if (a.millis != b.millis)
            return a.millis > b.millis ? -1 : 1; // newest first
        return byKey();
    case namesort:
    case foldersort:
        return byKey();
    case noSort:
        break;
    }
    return 0;
}

qint64 floorMillis(FileTime t)
{
    qint64 q = t / 1000000;
    if (t % 1000000 != 0 && t < 0)
        --q;
    return q;
}

} // namespace

QString ItemFileName(const QString& storedName)
{
    return storedName.mid(storedName.lastIndexOf(PathDelim) + 1);
}

bool IsAnyTargetUnder(const TEntryList& entries, const QString& path)
{
    for (const auto& e : entries) {
        if (PathPrefixEqual(path, e->TagetDir, false))
            return true;
    }
    return false;
}

bool EntryNameUsed(const TEntryList& entries, int exceptIndex, const QString& name)
{
    const QString wanted = AsciiLower(name);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (int(i) != exceptIndex && AsciiLower(entries[i]->BackUpName) == wanted)
            return true;
    }
    return false;
}

bool HasSyncPaths(const TDataRec& entry, int copyNumber)
{
    if (copyNumber == 1)
        return !entry.SubcopyPath1_1.isEmpty() && !entry.SubcopyPath1_2.isEmpty();
    if (copyNumber == 2)
        return !entry.SubcopyPath2_1.isEmpty() && !entry.SubcopyPath2_2.isEmpty();
    return false;
}

namespace {

// The name the revision copy gives a snapshot folder: "BackUp " and the
// date as yyyy_mm_dd, with "_n" when that day already had one.
bool IsSnapshotFolderName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^BackUp [0-9]{4}_[0-9]{2}_[0-9]{2}(_[0-9]+)?$"));
    return pattern.match(name).hasMatch();
}

} // namespace

QString SnapshotSourcePath(const TDataRec& entry, const QString& path)
{
    const QString revision = AddBackslash(entry.RevisionPath);
    const QString target = AddBackslash(entry.TagetDir);
    if (!revision.startsWith(PathDelim) || !target.startsWith(PathDelim))
        return QString();
    // Snapshots lie only under the revision path (letters compared without
    // case, as the browse dialog offers the restore).
    if (path.size() <= revision.size() || AsciiLower(path.left(revision.size())) != AsciiLower(revision))
        return QString();
    // What follows is the folder's place below the target folder, the
    // snapshot folder itself and the file: a snapshot holds no subfolders,
    // so the file's own folder must carry a snapshot name. A "BackUp " in
    // the target's or the revision path's own name is never taken for it.
    const QStringList parts = path.mid(revision.size()).split(PathDelim);
    if (parts.size() < 2 || !IsSnapshotFolderName(parts.at(parts.size() - 2)))
        return QString();
    QString result = target;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& name = parts.at(i);
        // Nothing may lead out of the target folder.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return QString();
        if (i == parts.size() - 2)
            continue;
        result += name;
        if (i < parts.size() - 1)
            result += PathDelim;
    }
    return result;
}

bool SortItemList(TItemList& list, Tsorttype2 sortType, bool flipF)
{
    if (sortType == noSort || list.empty())
        return true;
    try {
        const std::unique_ptr<icu::Collator> coll = nameCollator();
        std::vector<SortRow> rows(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const TItemRec& item = list[i];
            SortRow& row = rows[i];
            row.key = sortKey(coll.get(), sortType == foldersort ? item.name : ItemFileName(item.name));
            row.size = item.size;
            row.millis = floorMillis(item.lastWrite);
            row.index = i;
        }
        std::sort(rows.begin(), rows.end(), [sortType, flipF](const SortRow& a, const SortRow& b) {
            const int c = compareRows(a, b, sortType);
            return flipF ? c > 0 : c < 0;
        });
        TItemList sorted;
        sorted.reserve(list.size());
        for (const SortRow& row : rows)
            sorted.push_back(std::move(list[row.index]));
        list.swap(sorted);
    } catch (...) {
        return false;
    }
    return true;
}

void FileSort2(TItemList& list, Tsorttype2 sortType, bool flipF)
{
    if (!SortItemList(list, sortType, flipF))
        MessageOK(QStringLiteral("ｱｲﾃﾑのｿｰﾄ中にエラーが発生しました"));
}
