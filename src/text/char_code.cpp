/*
 * Converts text between UTF-16 and byte codes through ICU, and to and from an escaped Shift-JIS
 * form. DecodeBytes and EncodeText borrow a freshly reset converter owned by the calling thread,
 * with callbacks that fill the gaps of code page 932. A separate table, built on first use and
 * then only read by all threads, holds the exact Shift-JIS bytes of each UTF-16 unit. NeedsUnicode
 * and ToAnsiEx look units up in that table, while FromAnsiEx goes back through DecodeBytes and so
 * depends on the callbacks agreeing with the table.
 */
#include "text/char_code.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>

namespace {

// Shift-JIS is Windows code page 932 (ICU's windows-31j table). EUC-JP and
// ISO-2022-JP use ICU's tables, which follow the same Microsoft mappings for
// the shared characters (the wave dash reads as U+FF5E, the NEC special
// characters of row 13 are present).
constexpr const char* kSjisName = "windows-31j";
constexpr const char* kEucName = "EUC-JP";
constexpr const char* kJisName = "ISO-2022-JP";
constexpr const char* kUtf7Name = "UTF-7";

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter(const char* name)
{
    UErrorCode error = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name, &error));
    if (U_FAILURE(error))
        return nullptr;
    return converter;
}

// Code page 932 gives the single bytes that ICU's table leaves undefined a
// character of their own, and shows an undefined double-byte code as the
// katakana middle dot; both directions follow it here.
char16_t Cp932SingleByte(unsigned char b)
{
    switch (b) {
    case 0x80:
        return 0x0080;
    case 0xA0:
        return 0xF8F0;
    case 0xFD:
        return 0xF8F1;
    case 0xFE:
        return 0xF8F2;
    case 0xFF:
        return 0xF8F3;
    default:
        // Zero means no character of its own: the decoder then keeps the middle dot and the table
        // builder skips the byte.
        return 0;
    }
}

int Cp932ByteOf(UChar32 c)
{
    // The inverse of Cp932SingleByte. Both must change together, or a byte that was read is not
    // written back the same.
    switch (c) {
    case 0x0080:
        return 0x80;
    case 0xF8F0:
        return 0xA0;
    case 0xF8F1:
        return 0xFD;
    case 0xF8F2:
        return 0xFE;
    case 0xF8F3:
        return 0xFF;
    default:
        return -1;
    }
}

void Cp932ToUnicode(const void*, UConverterToUnicodeArgs* args, const char* codeUnits, int32_t length,
                    UConverterCallbackReason reason, UErrorCode* error)
{
    // The later reasons are reset, close and clone notices, which carry no character to write.
    if (reason > UCNV_IRREGULAR)
        return;
    // A bad sequence becomes one middle dot, whatever its length; only a single byte can have a
    // character of its own.
    UChar unit = 0x30FB;
    if (length == 1) {
        if (const char16_t single = Cp932SingleByte(static_cast<unsigned char>(codeUnits[0])))
            unit = single;
    }
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &unit, 1, 0, error);
}

void Cp932FromUnicode(const void* context, UConverterFromUnicodeArgs* args, const UChar* codeUnits, int32_t length,
                      UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* error)
{
    // For example U+F8F1, which ICU cannot map, is written as the byte 0xFD. Clearing the error
    // lets the conversion go on.
    if (reason == UCNV_UNASSIGNED) {
        const int byte = Cp932ByteOf(codePoint);
        if (byte >= 0) {
            const char out = char(byte);
            *error = U_ZERO_ERROR;
            ucnv_cbFromUWriteBytes(args, &out, 1, 0, error);
            return;
        }
    }
    // Everything else is left to ICU, which writes the "?" set in ThreadConverter.
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(context, args, codeUnits, length, codePoint, reason, error);
}

// One converter per thread and code: opening is cheap but not free, and a
// converter must not be shared between threads.
UConverter* ThreadConverter(TCharCode code)
{
    // Each thread fills its slots on first use, and they are closed when the thread ends. Callers
    // get a borrowed pointer and must not close it.
    thread_local std::array<ConverterPtr, 4> cache;
    int slot = 0;
    switch (code) {
    case cdEUC:
        slot = 1;
        break;
    case cdJIS:
        slot = 2;
        break;
    case cdUTF_7:
        slot = 3;
        break;
    default:
        slot = 0;
        break;
    }
    if (!cache[slot]) {
        cache[slot] = OpenConverter(ConverterName(code));
        if (!cache[slot])
            return nullptr;
        // ICU setters do nothing once the error is set, so the single check after them covers them
        // all.
        UErrorCode error = U_ZERO_ERROR;
        ucnv_setSubstChars(cache[slot].get(), "?", 1, &error);
        // ISO-2022-JP has no half-width katakana set; ICU's fallback writes
        // them as their full-width forms instead of "?".
        ucnv_setFallback(cache[slot].get(), code == cdJIS);
        if (slot == 0) {
            ucnv_setToUCallBack(cache[slot].get(), Cp932ToUnicode, nullptr, nullptr, nullptr, &error);
            ucnv_setFromUCallBack(cache[slot].get(), Cp932FromUnicode, nullptr, nullptr, nullptr, &error);
        }
        if (U_FAILURE(error)) {
            // A half-configured converter is dropped, so the next call opens it anew instead of
            // using it.
            cache[slot].reset();
            return nullptr;
        }
    }
    UConverter* converter = cache[slot].get();
    // An earlier call may have stopped midway, leaving a shift state or part of a character that
    // would spoil this text.
    ucnv_reset(converter);
    return converter;
}

bool IsMark(char16_t unit)
{
    return QChar(unit).isMark();
}

// Composes a base character with the combining marks that follow it where a
// precomposed form exists; nothing else of the text is normalised (a plain
// NFC pass would also replace compatibility ideographs that Shift-JIS holds).
QString ComposeSequences(QStringView text)
{
    bool anyMark = false;
    for (char16_t unit : Units(text)) {
        if (IsMark(unit)) {
            anyMark = true;
            break;
        }
    }
    if (!anyMark)
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // The first unit is taken whatever it is, so a mark at the very start cannot stall the
        // loop.
        qsizetype end = i + 1;
        while (end < text.size() && IsMark(text[end].unicode()))
            ++end;
        QStringView piece = text.mid(i, end - i);
        // For example U+304B followed by U+3099 becomes the single U+304C. Units without a mark
        // are copied untouched.
        if (end - i > 1)
            out += piece.toString().normalized(QString::NormalizationForm_C);
        else
            out += piece;
        i = end;
    }
    return out;
}

// Exact Shift-JIS bytes of every UTF-16 unit (length 0: no exact form).
struct SjisTable {
    // Holds 0, 1 or 2, indexed by the UTF-16 unit.
    std::array<std::uint8_t, 65536> length{};
    std::array<std::array<char, 2>, 65536> bytes{};
};

const SjisTable& Sjis()
{
    // The language runs this initialiser once, with other threads waiting for it. The table is
    // never deleted, so it stays usable while the program shuts down.
    static SjisTable* table = [] {
        auto* t = new SjisTable;
        ConverterPtr converter = OpenConverter(kSjisName);
        // Without a converter all lengths stay 0, so every unit counts as having no exact form.
        if (!converter)
            return t;
        UErrorCode error = U_ZERO_ERROR;
        // The stop callback turns an unmappable unit into an error instead of a "?", and with
        // fallbacks off a near form is refused too. Both keep the length at 0.
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        ucnv_setFallback(converter.get(), false);
        for (unsigned u = 0; u < 65536; ++u) {
            // Half of a surrogate pair is no character; its length stays 0, so text outside the
            // basic plane always needs Unicode.
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            const UChar unit = UChar(u);
            char out[8];
            error = U_ZERO_ERROR;
            ucnv_reset(converter.get());
            const int32_t n = ucnv_fromUChars(converter.get(), out, sizeof out, &unit, 1, &error);
            if (U_FAILURE(error) || n < 1 || n > 2)
                continue;
            t->length[u] = std::uint8_t(n);
            t->bytes[u] = {out[0], n > 1 ? out[1] : '\0'};
        }
        // Adds the bytes that ICU leaves undefined, to match the callbacks: U+F8F0 gets length 1
        // and the byte 0xA0.
        for (unsigned b = 0x80; b <= 0xFF; ++b) {
            if (const char16_t unit = Cp932SingleByte(static_cast<unsigned char>(b))) {
                t->length[unit] = 1;
                t->bytes[unit] = {char(b), '\0'};
            }
        }
        return t;
    }();
    return *table;
}

// Returns -1 for anything but a hexadecimal digit. Upper case is accepted as well, though ToAnsiEx
// writes lower case.
int HexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

const char* ConverterName(TCharCode code)
{
    switch (code) {
    case cdEUC:
        return kEucName;
    case cdJIS:
        return kJisName;
    case cdUTF_7:
        return kUtf7Name;
    case cdUTF_8:
    case cdUTF_8_BOM:
    case cdUTF_16LE:
    case cdUTF_16LE_BOM:
    case cdUTF_16BE:
    case cdUTF_16BE_BOM:
        return "";
    // cdAuto, cdBIN and cdNull end up here together with cdSJis.
    default:
        return kSjisName;
    }
}

QString EolString(TEOLCode code)
{
    switch (code) {
    case nlCR:
        return QStringLiteral("\r");
    case nlLF:
        return QStringLiteral("\n");
    default:
        return QStringLiteral("\r\n");
    }
}

bool NeedsUnicode(QStringView text)
{
    const SjisTable& table = Sjis();
    for (char16_t unit : Units(text)) {
        if (table.length[unit] == 0)
            return true;
    }
    return false;
}

QByteArray ToAnsiEx(QStringView text)
{
    QByteArray out;
    if (text.isEmpty())
        return out;
    const SjisTable& table = Sjis();
    // Decided for the whole text: one "$" or one unit without an exact form turns escaping on for
    // all of it.
    const bool plain = !NeedsUnicode(text) && !text.contains(u'$');
    out.reserve(text.size() * 2);
    for (char16_t unit : Units(text)) {
        const int n = table.length[unit];
        // 0x01 is the marker byte of the escaped form, so a U+0001 of the
        // text is escaped too and survives the round trip.
        if (!plain && (n == 0 || unit == u'$' || unit == 0x0001)) {
            char hex[8];
            // "$" itself becomes "$0024", and U+1F600 becomes "$d83d$de00", one escape for each
            // surrogate. Five characters and the closing zero fit the buffer.
            std::snprintf(hex, sizeof hex, "$%04x", unsigned(unit));
            out.append(hex, 5);
            continue;
        }
        if (n == 0) {
            out.append('?');
            continue;
        }
        out.append(table.bytes[unit].data(), n);
    }
    return out;
}

QString FromAnsiEx(const QByteArray& bytes)
{
    QString text;
    if (!DecodeBytes(cdSJis, bytes.constData(), bytes.size(), text))
        return QString();
    if (!text.contains(u'$'))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        // The fourth digit may be the last unit of the text, but it must exist.
        if (c == u'$' && i + 4 < text.size()) {
            int value = 0;
            bool hex = true;
            for (int k = 1; k <= 4; ++k) {
                const int digit = HexValue(text[i + k].unicode());
                if (digit < 0) {
                    hex = false;
                    break;
                }
                value = value * 16 + digit;
            }
            if (hex) {
                // Units are restored one by one, so "$d83d$de00" turns back into a surrogate pair.
                out += QChar(char16_t(value));
                i += 5;
                continue;
            }
        }
        // A "$" without four hexadecimal digits after it stays as it is, so "$12" comes back
        // unchanged.
        out += QChar(c);
        ++i;
    }
    return out;
}

bool DecodeBytes(TCharCode code, const char* data, qsizetype size, QString& text)
{
    // Cleared first, so a failed call leaves an empty text and no partial result.
    text.clear();
    if (size <= 0)
        return true;
    try {
        UConverter* converter = ThreadConverter(code);
        if (!converter)
            return false;
        // None of these codes yields more UTF-16 units than it has bytes,
        // but the loop below grows the buffer should a table ever do so.
        QString out(size + 16, Qt::Uninitialized);
        const char* source = data;
        const char* sourceEnd = data + size;
        UChar* target = reinterpret_cast<UChar*>(out.data());
        for (;;) {
            UChar* targetEnd = reinterpret_cast<UChar*>(out.data()) + out.size();
            UErrorCode error = U_ZERO_ERROR;
            // The flush flag is set because the whole input is present: a sequence cut off at the
            // end goes to the callback instead of waiting for more bytes.
            ucnv_toUnicode(converter, &target, targetEnd, &source, sourceEnd, nullptr, true, &error);
            if (error == U_BUFFER_OVERFLOW_ERROR) {
                // Growing the buffer may move it, so the write position is kept as an offset. The
                // source pointer has already advanced, and conversion resumes from there.
                const qsizetype used = target - reinterpret_cast<UChar*>(out.data());
                out.resize(out.size() * 2);
                target = reinterpret_cast<UChar*>(out.data()) + used;
                continue;
            }
            if (U_FAILURE(error))
                return false;
            break;
        }
        out.resize(target - reinterpret_cast<UChar*>(out.data()));
        text = std::move(out);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool EncodeText(TCharCode code, QStringView text, QByteArray& bytes)
{
    bytes.clear();
    if (text.isEmpty())
        return true;
    try {
        // Declared outside the block because text is made to point into it and is read until the
        // end.
        QString composed;
        if (code != cdJIS && code != cdUTF_7) {
            composed = ComposeSequences(text);
            text = composed;
        }
        UConverter* converter = ThreadConverter(code);
        if (!converter)
            return false;
        const qsizetype chunk = 1 << 16;
        const UChar* source = reinterpret_cast<const UChar*>(text.utf16());
        const UChar* sourceEnd = source + text.size();
        QByteArray out;
        out.reserve(text.size() * 2 + 16);
        // Room for the worst case of one chunk: at 2 bytes per character, (65536 + 10) * 2 + 64 =
        // 131156 bytes.
        QByteArray buffer(UCNV_GET_MAX_BYTES_FOR_STRING(chunk, ucnv_getMaxCharSize(converter)) + 64, Qt::Uninitialized);
        while (true) {
            const UChar* stop = sourceEnd - source > chunk ? source + chunk : sourceEnd;
            // Flushing only on the last chunk lets the converter hold a surrogate pair split
            // between two chunks. It also makes ISO-2022-JP end with its return to ASCII.
            const bool last = stop == sourceEnd;
            char* target = buffer.data();
            UErrorCode error = U_ZERO_ERROR;
            ucnv_fromUnicode(converter, &target, buffer.data() + buffer.size(), &source, stop, nullptr, last, &error);
            // Appended before the error is looked at, since after an overflow the buffer holds
            // good output as well.
            out.append(buffer.constData(), target - buffer.constData());
            if (error == U_BUFFER_OVERFLOW_ERROR)
                continue;
            if (U_FAILURE(error))
                return false;
            if (last && source == sourceEnd)
                break;
        }
        bytes = std::move(out);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
