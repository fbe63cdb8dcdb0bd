/*
 * Guesses the character code of raw bytes in two stages. ICU's detector first proposes a code
 * page, which is mapped to one of the text codes. When that mapping gives Shift-JIS, its answer
 * for any page it does not list, the bytes are scanned directly to tell Shift-JIS, UTF-16 without
 * a mark and binary data apart. Detector failures and unknown charsets yield page 1252 and so
 * reach the scan too, instead of being reported as errors.
 */
#include "text/char_detect.h"

#include <unicode/ucsdet.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace {

// ICU's confidence runs from 0 to 100; a wide match at exactly 50 is accepted.
constexpr int32_t kWideConfidence = 50;

struct DetectorCloser {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

struct NamedPage {
    const char* name;
    int codePage;
};

// ICU names the charsets by their IANA names; these are the Windows code page
// numbers of the same charsets.
constexpr NamedPage kPages[] = {
    {"UTF-8", 65001},       {"UTF-16LE", 1200},     {"UTF-16BE", 1201},     {"UTF-32LE", 12000},
    {"UTF-32BE", 12001},    {"Shift_JIS", 932},     {"EUC-JP", 51932},      {"ISO-2022-JP", 50220},
    {"ISO-2022-KR", 50225}, {"ISO-2022-CN", 50227}, {"EUC-KR", 51949},      {"GB18030", 54936},
    {"Big5", 950},          {"ISO-8859-1", 28591},  {"ISO-8859-2", 28592},  {"ISO-8859-5", 28595},
    {"ISO-8859-6", 28596},  {"ISO-8859-7", 28597},  {"ISO-8859-8", 28598},  {"ISO-8859-8-I", 38598},
    {"ISO-8859-9", 28599},  {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252},
    {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255}, {"windows-1256", 1256},
    {"KOI8-R", 20866},      {"IBM424_rtl", 20424},  {"IBM424_ltr", 20424},  {"IBM420_rtl", 20420},
    {"IBM420_ltr", 20420},
};

int CodePageOfName(const char* name)
{
    for (const NamedPage& page : kPages) {
        if (std::strcmp(page.name, name) == 0)
            return page.codePage;
    }
    // An unlisted name counts as 1252, which CodePageToCharCode turns into cdSJis and so leaves to
    // the scan.
    return 1252;
}

bool SevenBit(const char* bytes, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

QString Utf16Units(const char* bytes, qsizetype count, bool bigEndian)
{
    QString text;
    // An odd last byte is ignored.
    const qsizetype units = count / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        // The bytes 42 30 give U+3042, a hiragana, in little-endian order but U+4230 in big-endian
        // order.
        const char16_t unit = bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
        // Only the text before the first zero unit is judged.
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

} // namespace

int DetectCodePage(const char* bytes, qsizetype count)
{
    if (count <= 0)
        return 1252;
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&error));
    if (U_FAILURE(error))
        return 1252;
    // ICU takes a 32-bit length, hence the cap. It keeps a pointer to the bytes instead of a copy,
    // so they must outlive the detector.
    ucsdet_setText(detector.get(), bytes, int32_t(qMin<qsizetype>(count, 1 << 30)), &error);
    int32_t found = 0;
    // The array belongs to the detector and is sorted with the best match first.
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &found, &error);
    if (U_FAILURE(error) || !matches)
        return 1252;
    // The first match that is not a weak wide one decides; later matches are not weighed against
    // it.
    for (int32_t i = 0; i < found; ++i) {
        const char* name = ucsdet_getName(matches[i], &error);
        const int32_t confidence = ucsdet_getConfidence(matches[i], &error);
        if (U_FAILURE(error) || !name)
            return 1252;
        const int page = CodePageOfName(name);
        // ICU's UTF-16 and UTF-32 recognisers give a small confidence to
        // almost any bytes, binary data included. Only a confident answer is
        // taken; a weak one is left to the Shift-JIS scan and the kana test.
        const bool wide = page == 1200 || page == 1201 || page == 12000 || page == 12001;
        if (wide && confidence < kWideConfidence)
            continue;
        // ICU calls plain 7-bit text UTF-8 or a Latin code page; it is
        // US-ASCII unless the detector found escape sequences or wide units.
        const bool escaped = page >= 50220 && page <= 50227;
        // 20127 is not listed in CodePageToCharCode, so such text is scanned as well and normally
        // ends as cdSJis.
        if (!wide && !escaped && SevenBit(bytes, count))
            return 20127;
        return page;
    }
    return 1252;
}

TCharCode CodePageToCharCode(int codePage)
{
    switch (codePage) {
    case 1200:
        return cdUTF_16LE;
    case 1201:
        return cdUTF_16BE;
    // Grouped by encoding scheme, not by language: the Chinese and Korean EUC pages 51936 and
    // 51949 give cdEUC too.
    case 20932:
    case 51932:
    case 51936:
    case 51949:
        return cdEUC;
    case 50220:
    case 50221:
    case 50222:
    case 50225:
    case 50227:
        return cdJIS;
    case 65000:
        return cdUTF_7;
    case 65001:
        return cdUTF_8;
    default:
        return cdSJis;
    }
}

bool IsKanaText(QStringView text)
{
    if (text.isEmpty())
        return true;
    qsizetype kana = 0;
    for (char16_t unit : Units(text)) {
        if ((unit >= 0x3041 && unit <= 0x3093) || (unit >= 0x30A1 && unit <= 0x30F6))
            ++kana;
    }
    // Must exceed one per cent: 1 kana in 100 units fails, 2 in 100 pass.
    return double(kana) / double(text.size()) * 100.0 > 1.0;
}

TCharCode ScanSjisOrUtf16(const char* bytes, qsizetype count)
{
    bool valid = true;
    bool zeroSeen = false;
    // True while the previous byte is a lead byte still waiting for its trail byte.
    bool lead = false;
    for (qsizetype i = 0; i < count; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x00) {
            // A zero byte rules out Shift-JIS and leaves the choice to the UTF-16 tests below.
            zeroSeen = true;
            valid = false;
            lead = false;
        } else if (b <= 0x3F) {
            // Bytes up to 0x3F stand alone and cannot be trail bytes.
            if (lead)
                valid = false;
            lead = false;
        } else if ((b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)) {
            // Valid both as a trail byte and as a character of its own, so lead need not be
            // checked.
            lead = false;
        } else if (b == 0x7F || b >= 0xFD) {
            valid = false;
            lead = false;
        } else if (b == 0x80 || b == 0xA0 || (b >= 0xF0 && b <= 0xF9)) {
            // Valid only as a trail byte: 82 A0 passes, while A0 alone does not.
            if (!lead)
                valid = false;
            lead = false;
        } else {
            // 0x81-0x9F, 0xE0-0xEF, 0xFA-0xFC: a lead byte, or the trail byte
            // of the lead byte just before it.
            lead = !lead;
        }
    }
    // A lead byte still open at the end is not held against the data, so a sample cut within a
    // character can pass.
    if (!zeroSeen)
        return valid ? cdSJis : cdBIN;
    // Little-endian is tried first and wins if both readings would pass.
    if (IsKanaText(Utf16Units(bytes, count, false)))
        return cdUTF_16LE;
    if (IsKanaText(Utf16Units(bytes, count, true)))
        return cdUTF_16BE;
    return cdBIN;
}

TCharCode DetectCharCode(const char* bytes, qsizetype count)
{
    const TCharCode code = CodePageToCharCode(DetectCodePage(bytes, count));
    // Any other code is final; only cdSJis, which also stands for "not recognised", is checked by
    // the scan.
    if (code != cdSJis)
        return code;
    return ScanSjisOrUtf16(bytes, count);
}
