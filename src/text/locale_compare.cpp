/*
 * Orders strings by the user's locale and builds sort keys through ICU collators. The three
 * comparison functions differ only in the strength they hand to Collate, which borrows the calling
 * thread's collator from ThreadCollator and falls back to a plain Qt comparison when none could be
 * opened. LocaleSortKey draws on the same collators, so comparing its keys byte by byte gives the
 * order of the comparison with equal strength.
 */
#include "text/locale_compare.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstring>
#include <memory>

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

// A name such as "en_US_POSIX" is caught by the substring test, so the POSIX rules are not used
// even when they come with a language.
const char* CollationLocale()
{
    const char* name = uloc_getDefault();
    if (!name || std::strstr(name, "POSIX") || std::strcmp(name, "c") == 0 || std::strcmp(name, "C") == 0)
        return "";
    return name;
}

CollatorPtr MakeCollator(UColAttributeValue strength)
{
    UErrorCode error = U_ZERO_ERROR;
    CollatorPtr collator(ucol_open(CollationLocale(), &error));
    if (U_FAILURE(error) || !collator) {
        // ICU calls do nothing when the status passed in already holds a failure, so it must be
        // reset before the second attempt.
        error = U_ZERO_ERROR;
        collator.reset(ucol_open("", &error));
        if (U_FAILURE(error))
            return nullptr;
    }
    ucol_setStrength(collator.get(), strength);
    // Punctuation such as the hyphen and the apostrophe takes part in the
    // order as an ordinary character.
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &error);
    // With normalization on, canonically equivalent strings compare equal even if their combining
    // marks are stored in a different order.
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &error);
    return collator;
}

// The first call in a thread makes all three collators, whichever strength it asks for. The thread
// owns them, so callers must not close the pointer or pass it to another thread. One that could
// not be made stays null until the thread ends.
UCollator* ThreadCollator(UColAttributeValue strength)
{
    // A collator is not shared between threads: the job thread sorts lists
    // while the window thread may compare its own.
    thread_local CollatorPtr tertiary = MakeCollator(UCOL_TERTIARY);
    thread_local CollatorPtr secondary = MakeCollator(UCOL_SECONDARY);
    thread_local CollatorPtr primary = MakeCollator(UCOL_PRIMARY);
    return strength == UCOL_TERTIARY ? tertiary.get() : strength == UCOL_SECONDARY ? secondary.get() : primary.get();
}

int Collate(UColAttributeValue strength, QStringView a, QStringView b)
{
    UCollator* collator = ThreadCollator(strength);
    if (!collator) {
        // Qt knows only two levels here, so in this fallback the primary strength ignores case but
        // still tells accented letters apart.
        const int r = a.compare(b, strength == UCOL_TERTIARY ? Qt::CaseSensitive : Qt::CaseInsensitive);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    const UCollationResult r = ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                                            reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

} // namespace

int LocaleCompare(QStringView a, QStringView b)
{
    return Collate(UCOL_TERTIARY, a, b);
}

int LocaleCompareText(QStringView a, QStringView b)
{
    return Collate(UCOL_SECONDARY, a, b);
}

int LocaleCompareLoose(QStringView a, QStringView b)
{
    return Collate(UCOL_PRIMARY, a, b);
}

QByteArray LocaleSortKey(QStringView text, bool caseSensitive)
{
    UCollator* collator = ThreadCollator(caseSensitive ? UCOL_TERTIARY : UCOL_SECONDARY);
    if (!collator)
        return QByteArray();
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    QByteArray key(64, Qt::Uninitialized);
    // ICU returns the full length needed, final zero byte included, even when the buffer is too
    // small. A key of 100 bytes therefore does not fit the first 64, and the second call fills a
    // buffer of exactly 100.
    int32_t needed =
        ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (needed > key.size()) {
        key.resize(needed);
        needed = ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    }
    key.resize(qMax(0, needed));
    return key;
}
