/*
 * Checks the guesses made about bytes that carry no mark of their code: the scan that separates
 * Shift_JIS, UTF-16 and binary, the share of kana in a text, the mapping of code page numbers, and
 * the detection that names a TCharCode for a sample. Tables of named cases drive most of it.
 * Samples come from fixed bytes, from Utf16() or from EncodeText(), so a change in the encoder can
 * show up here as a failed detection.
 */
#include "text/char_detect.h"

#include "support/case_name.h"
#include "text_samples.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Writes two bytes per UTF-16 unit and no byte order mark, so a detector has only the content to
// go by. あ (U+3042) gives 42 30, or 30 42 when bigEndian is set.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF);
        const char hi = char(c.unicode() >> 8);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

QByteArray Encoded(TCharCode code, const QString& text)
{
    QByteArray bytes;
    EncodeText(code, text, bytes);
    return bytes;
}

struct ScanCase {
    const char* name;
    QByteArray bytes;
    TCharCode expected;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << c.name;
}

class SjisScanTest : public ::testing::TestWithParam<ScanCase> { };

TEST_P(SjisScanTest, ClassifiesTheSample)
{
    const ScanCase& c = GetParam();
    EXPECT_EQ(ScanSjisOrUtf16(c.bytes.constData(), c.bytes.size()), c.expected);
}

// A lead byte claims the byte after it: 82 80 passes because 80 can be a trail byte, while 80
// alone or 82 followed by 20 is binary. A lead byte at the very end still counts as Shift_JIS,
// since a sample may stop in the middle of a character. The zero-byte case passes its size, 5,
// because the constructor would otherwise stop at the first zero. UTF-16LE is recognised with kana
// in it, but the purely Latin text gives cdBIN.
INSTANTIATE_TEST_SUITE_P(
    Samples, SjisScanTest,
    ::testing::Values(ScanCase{"empty", QByteArray(), cdSJis}, ScanCase{"ascii", QByteArray("plain text\r\n"), cdSJis},
                      ScanCase{"double byte", QByteArray("\x82\xA0\x83\x41\xE0\x40\xFA\x40"), cdSJis},
                      ScanCase{"half-width kana", QByteArray("\xB1\xB2\xDF"), cdSJis},
                      ScanCase{"lead byte at the end", QByteArray("ab\x82"), cdSJis},
                      ScanCase{"lead byte then control", QByteArray("\x82\x20"), cdBIN},
                      ScanCase{"DEL", QByteArray("ab\x7F"), cdBIN}, ScanCase{"0x80 alone", QByteArray("a\x80"), cdBIN},
                      ScanCase{"0x80 as trail byte", QByteArray("\x82\x80"), cdSJis},
                      ScanCase{"0xF0 alone", QByteArray("\xF0"), cdBIN}, ScanCase{"0xFD", QByteArray("\xFD"), cdBIN},
                      ScanCase{"two zero bytes", QByteArray("\0\0abc", 5), cdUTF_16LE},
                      ScanCase{"UTF-16LE kana", Utf16(QStringLiteral("あいうえお abc"), false), cdUTF_16LE},
                      ScanCase{"UTF-16BE kana", Utf16(QStringLiteral("あいうえお abc"), true), cdUTF_16BE},
                      ScanCase{"UTF-16LE Latin", Utf16(QStringLiteral("Hello world, nothing Japanese here"), false),
                               cdBIN}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });

struct KanaCase {
    QString text;
    bool kana;
};

class KanaTextTest : public ::testing::TestWithParam<KanaCase> { };

TEST_P(KanaTextTest, NeedsMoreThanOnePercentKana)
{
    EXPECT_EQ(IsKanaText(GetParam().text), GetParam().kana);
}

// One あ after 99 letters is 1 of 100, exactly 1 %, and not enough; after 98 letters it is 1 of 99,
// just above, and passes. Empty text counts as kana.
INSTANTIATE_TEST_SUITE_P(Texts, KanaTextTest,
                         ::testing::Values(KanaCase{QString(), true}, KanaCase{QStringLiteral("abc"), false},
                                           KanaCase{QString(99, u'x') + QStringLiteral("あ"), false}, // exactly 1 %
                                           KanaCase{QString(98, u'x') + QStringLiteral("あ"), true},
                                           KanaCase{QStringLiteral("ヴ"), true},  // U+30F4, inside the katakana range
                                           KanaCase{QStringLiteral("ヷ"), false}, // U+30F7, outside
                                           KanaCase{QStringLiteral("ゔ"), false}, // U+3094, outside
                                           KanaCase{QStringLiteral("漢字"), false}),
                         [](const auto& info) { return CaseName(info.index, info.param.text); });

TEST(CodePageToCharCode, MapsTheCodePagesOfTheTable)
{
    // 50223 gives cdSJis although the numbers around it give cdJIS, so the mapping cannot be
    // shortened to a range. Pages such as 1252 and 0 also end at cdSJis.
    const std::pair<int, TCharCode> cases[] = {
        {1200, cdUTF_16LE}, {1201, cdUTF_16BE}, {20932, cdEUC}, {51932, cdEUC}, {51936, cdEUC},  {51949, cdEUC},
        {50220, cdJIS},     {50221, cdJIS},     {50222, cdJIS}, {50225, cdJIS}, {50227, cdJIS},  {50223, cdSJis},
        {65000, cdUTF_7},   {65001, cdUTF_8},   {932, cdSJis},  {1252, cdSJis}, {20127, cdSJis}, {0, cdSJis}};
    for (const auto& [page, code] : cases)
        EXPECT_EQ(CodePageToCharCode(page), code) << page;
}

struct DetectCase {
    const char* name;
    QByteArray bytes;
    TCharCode expected;
};

void PrintTo(const DetectCase& c, std::ostream* os)
{
    *os << c.name;
}

class DetectTest : public ::testing::TestWithParam<DetectCase> { };

TEST_P(DetectTest, NamesTheCodeOfAMarklessSample)
{
    const DetectCase& c = GetParam();
    // Caps the sample at 1024 bytes, which may cut a character in half; shorter samples pass
    // whole.
    const QByteArray sample = c.bytes.left(1024);
    EXPECT_EQ(DetectCharCode(sample.constData(), sample.size()), c.expected);
}

QByteArray RandomBinary()
{
    // The fixed seed gives the same bytes on each run, so the verdict on them is repeatable.
    QRandomGenerator random(7);
    QByteArray bytes(1024, '\0');
    // bounded(256) yields 0 to 255, so control bytes and zeros can occur as well.
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// The ASCII sample would be valid in several of these codes; the expected answer is cdSJis, as for
// the empty sample.
INSTANTIATE_TEST_SUITE_P(
    Samples, DetectTest,
    ::testing::Values(DetectCase{"empty", QByteArray(), cdSJis},
                      DetectCase{"ascii", QByteArray("The quick brown fox jumps over the lazy dog.\r\n"), cdSJis},
                      DetectCase{"shift-jis", Encoded(cdSJis, JapaneseSample()), cdSJis},
                      DetectCase{"euc-jp", Encoded(cdEUC, JapaneseSample()), cdEUC},
                      DetectCase{"iso-2022-jp", Encoded(cdJIS, JapaneseSample()), cdJIS},
                      DetectCase{"utf-8", JapaneseSample().toUtf8(), cdUTF_8},
                      DetectCase{"utf-16le", Utf16(JapaneseSample(), false), cdUTF_16LE},
                      DetectCase{"utf-16be", Utf16(JapaneseSample(), true), cdUTF_16BE},
                      DetectCase{"binary", RandomBinary(), cdBIN}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });

TEST(DetectCodePage, ReadsASevenBitSampleAsUsAscii)
{
    const QByteArray ascii("just ascii text");
    // Seven-bit text and an empty sample give different pages, 20127 and 1252, yet the table above
    // maps both to cdSJis.
    EXPECT_EQ(DetectCodePage(ascii.constData(), ascii.size()), 20127);
    EXPECT_EQ(DetectCodePage(nullptr, 0), 1252);
}

} // namespace
