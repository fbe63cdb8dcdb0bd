#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>

// Character code of a text file. The ordinal values are stored in form
// settings (the editor's DefCharCode) and must never change.
enum TCharCode : std::uint8_t {
    cdAuto = 0,         // detect when loading; when saving, Shift-JIS or UTF-8 with mark
    cdSJis = 1,         // Shift-JIS (Windows code page 932)
    cdUTF_16LE_BOM = 2, // FF FE, then UTF-16 little-endian
    cdUTF_16LE = 3,
    cdUTF_16BE_BOM = 4, // FE FF, then UTF-16 big-endian
    cdUTF_16BE = 5,
    cdUTF_8_BOM = 6, // EF BB BF, then UTF-8
    cdUTF_8 = 7,
    cdUTF_7 = 8,
    cdJIS = 9,   // ISO-2022-JP
    cdEUC = 10,  // EUC-JP
    cdBIN = 11,  // not text; never decoded
    cdNull = 12, // unreadable file, or a list never loaded
};

// Line end of a text file.
enum TEOLCode : std::uint8_t {
    nlCRLF = 0,
    nlCR = 1,
    nlLF = 2,
};

// The UTF-16 units of a text, for loops over plain code units.
inline std::u16string_view Units(QStringView text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

// "\r" for nlCR, "\n" for nlLF, "\r\n" for every other value.
QString EolString(TEOLCode code);

// True when some character of the text has no exact Shift-JIS form, so that
// writing it as Shift-JIS would need a replacement character.
bool NeedsUnicode(QStringView text);

// The escaped Shift-JIS form: characters Shift-JIS cannot hold, and every
// "$", become "$" and four lower-case hexadecimal digits of the UTF-16 unit.
QByteArray ToAnsiEx(QStringView text);
// Decodes Shift-JIS bytes and turns each "$" + four hexadecimal digits back
// into its UTF-16 unit.
QString FromAnsiEx(const QByteArray& bytes);

// Plain conversions used at the file boundary. Decoding never fails for
// ordinary input: malformed sequences become replacement characters. Both
// return false only when the converter itself fails (no memory, no table).
bool DecodeBytes(TCharCode code, const char* data, qsizetype size, QString& text);
// Encodes text in a byte code (cdSJis, cdEUC, cdJIS, cdUTF_7). Characters the
// code cannot hold are written as "?". Shift-JIS and EUC-JP compose
// decomposed sequences first where a precomposed form exists. ISO-2022-JP
// has no half-width katakana: they, and the few other characters ICU knows
// a near form for (the wave dash U+301C), are written in that form.
bool EncodeText(TCharCode code, QStringView text, QByteArray& bytes);

// The ICU converter name used for a code (empty for the Unicode codes that Qt
// converts itself).
const char* ConverterName(TCharCode code);
