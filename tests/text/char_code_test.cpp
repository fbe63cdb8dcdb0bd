/*
 * Checks the conversions between QString and the byte codes of TCharCode, and the "$xxxx" escapes
 * that carry other characters through Shift_JIS bytes. Encoded() and Decoded() expect the
 * conversion to succeed and hand back its result, so the tests can compare plain values. Many
 * expectations use fixed bytes; the round-trip tests instead feed the output of one function to
 * its opposite, which cannot notice a mistake both make alike.
 */
#include "text/char_code.h"

#include "support/case_name.h"
#include "text_samples.h"

#include <gtest/gtest.h>

namespace {

QByteArray Encoded(TCharCode code, const QString& text)
{
    QByteArray bytes;
    // A false result is reported but does not end the test; the caller still gets bytes as the
    // call left them.
    EXPECT_TRUE(EncodeText(code, text, bytes));
    return bytes;
}

QString Decoded(TCharCode code, const QByteArray& bytes)
{
    QString text;
    EXPECT_TRUE(DecodeBytes(code, bytes.constData(), bytes.size(), text));
    return text;
}

TEST(EolString, GivesTheLineEndOfEachCode)
{
    EXPECT_EQ(EolString(nlCR), QStringLiteral("\r"));
    EXPECT_EQ(EolString(nlLF), QStringLiteral("\n"));
    EXPECT_EQ(EolString(nlCRLF), QStringLiteral("\r\n"));
    // A value outside the enumeration falls back to CR LF.
    EXPECT_EQ(EolString(static_cast<TEOLCode>(7)), QStringLiteral("\r\n"));
}

TEST(CharCodeValues, KeepTheirStoredOrdinals)
{
    // Compared with literal numbers, so moving one of these enumerators fails here instead of
    // silently changing the meaning of stored values.
    EXPECT_EQ(int(cdAuto), 0);
    EXPECT_EQ(int(cdSJis), 1);
    EXPECT_EQ(int(cdUTF_8), 7);
    EXPECT_EQ(int(cdEUC), 10);
    EXPECT_EQ(int(cdNull), 12);
    EXPECT_EQ(sizeof(TCharCode), 1u);
}

struct UnicodeCase {
    const char16_t* text;
    bool needsUnicode;
};

class NeedsUnicodeTest : public ::testing::TestWithParam<UnicodeCase> { };

TEST_P(NeedsUnicodeTest, TellsWhetherShiftJisHoldsEveryCharacter)
{
    EXPECT_EQ(NeedsUnicode(QString::fromUtf16(GetParam().text)), GetParam().needsUnicode);
}

// The decomposed U+304B U+3099 needs Unicode although EncodeText() can compose it into one
// Shift_JIS character: what counts is whether the text as it stands has a form, not whether
// something equivalent can be written.
INSTANTIATE_TEST_SUITE_P(Texts, NeedsUnicodeTest,
                         ::testing::Values(UnicodeCase{u"", false}, UnicodeCase{u"plain ASCII $ \\ ~", false},
                                           UnicodeCase{u"日本語のテキストｱｲｳ①Ⅱ～", false},
                                           UnicodeCase{u"\u301C", true}, // wave dash: code page 932 holds only U+FF5E
                                           UnicodeCase{u"caf\u00E9", true}, UnicodeCase{u"\u00A9 2024", true},
                                           UnicodeCase{u"\U0001F600", true},
                                           UnicodeCase{u"\u304B\u3099",
                                                       true}), // decomposed ga: no exact form as it stands
                         [](const auto& info) { return CaseName(info.index, QString::fromUtf16(info.param.text)); });

TEST(ShiftJis, UsesWindowsCodePage932Mappings)
{
    // Half-width ｱ is the single byte B1; the other four characters take two bytes each.
    EXPECT_EQ(Encoded(cdSJis, QStringLiteral("日本ｱ～①")), QByteArray("\x93\xFA\x96\x7B\xB1\x81\x60\x87\x40"));
    // 5C and 7E must read as backslash and tilde, not as the yen sign and overline of some other
    // Shift_JIS tables.
    EXPECT_EQ(Decoded(cdSJis, QByteArray("\x81\x60\x5C\x7E")), QString::fromUtf16(u"\uFF5E\\~"));
    // A character the code cannot hold becomes "?".
    EXPECT_EQ(Encoded(cdSJis, QString::fromUtf16(u"a\u00E9b")), QByteArray("a?b"));
    // A decomposed sequence is composed first where a precomposed form exists.
    EXPECT_EQ(Encoded(cdSJis, QString::fromUtf16(u"\u304B\u3099")), QByteArray("\x82\xAA"));
}

TEST(ShiftJis, SingleBytesOutsideTheTableRoundTripAsInCodePage932)
{
    const QString text = Decoded(cdSJis, QByteArray("\x80\xA0\xFD\xFE\xFF"));
    // 80 becomes U+0080, and A0, FD, FE and FF become the private use characters U+F8F0 to U+F8F3.
    // Each byte has its own character, which is what lets the encoder give the same bytes back.
    EXPECT_EQ(text, QString::fromUtf16(u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"));
    EXPECT_EQ(Encoded(cdSJis, text), QByteArray("\x80\xA0\xFD\xFE\xFF"));
    EXPECT_FALSE(NeedsUnicode(text));
    // An undefined double-byte code reads as the katakana middle dot.
    EXPECT_EQ(Decoded(cdSJis, QByteArray("a\x85\x40z")), QString::fromUtf16(u"a\u30FBz"));
}

TEST(EucJp, EncodesAndDecodes)
{
    // Half-width ｱ needs the prefix 8E before its byte B1; the other characters are two bytes with
    // the high bit set.
    EXPECT_EQ(Encoded(cdEUC, QStringLiteral("あア亜ｱ")), QByteArray("\xA4\xA2\xA5\xA2\xB0\xA1\x8E\xB1"));
    EXPECT_EQ(Decoded(cdEUC, QByteArray("\xA4\xA2\xA5\xA2\xB0\xA1\x8E\xB1")), QStringLiteral("あア亜ｱ"));
    EXPECT_EQ(Encoded(cdEUC, QString::fromUtf16(u"\u304B\u3099")), QByteArray("\xA4\xAC"));
    // The emoji is two UTF-16 units but gives one "?".
    EXPECT_EQ(Encoded(cdEUC, QString::fromUtf16(u"x\U0001F600")), QByteArray("x?"));
}

TEST(Iso2022Jp, WritesEscapesAndFullWidthKatakana)
{
    // ESC $ B switches to the two-byte set, where あ is 24 22, written here as $ and a quote; ESC (
    // B returns to ASCII before the "b".
    EXPECT_EQ(Encoded(cdJIS, QStringLiteral("aあb")), QByteArray("a\x1B$B$\"\x1B(Bb"));
    // There is no half-width katakana set: they are written full-width.
    EXPECT_EQ(Decoded(cdJIS, Encoded(cdJIS, QStringLiteral("ｱｲ"))), QStringLiteral("アイ"));
    EXPECT_EQ(Decoded(cdJIS, QByteArray("a\x1B$B$\"\x1B(Bb")), QStringLiteral("aあb"));
}

TEST(Utf7, EncodesAndDecodes)
{
    // あ is U+3042. Its 16 bits, filled up with two zero bits, split into 12, 4 and 8, which base
    // 64 writes as "MEI"; "+" opens the run and "-" closes it.
    EXPECT_EQ(Encoded(cdUTF_7, QStringLiteral("aあ")), QByteArray("a+MEI-"));
    EXPECT_EQ(Decoded(cdUTF_7, QByteArray("a+MEI-")), QStringLiteral("aあ"));
}

TEST(DecodeBytes, MalformedInputStillDecodes)
{
    QString text;
    // The lead byte 82 has no trail byte. Decoding must still succeed and keep the "a"; what
    // stands for the broken byte is left open.
    EXPECT_TRUE(DecodeBytes(cdSJis, "a\x82", 2, text));
    EXPECT_TRUE(text.startsWith(u'a'));
    EXPECT_TRUE(DecodeBytes(cdJIS, "\x1B$B\xFF\xFF", 5, text));
    EXPECT_TRUE(DecodeBytes(cdEUC, "\xFF\xA1", 2, text));
}

TEST(ToAnsiEx, EscapesDollarAndCharactersWithoutShiftJisForm)
{
    EXPECT_EQ(ToAnsiEx(QString()), QByteArray());
    EXPECT_EQ(ToAnsiEx(QStringLiteral("日本")), QByteArray("\x93\xFA\x96\x7B"));
    // "$" has to be escaped itself, or a text that really contains "$0024" would come back as "$".
    EXPECT_EQ(ToAnsiEx(QStringLiteral("$")), QByteArray("$0024"));
    EXPECT_EQ(ToAnsiEx(QString::fromUtf16(u"あ\u00E9$x")), QByteArray("\x82\xA0$00e9$0024x"));
    // Escapes are made per UTF-16 unit, so a character outside the basic plane takes two, one for
    // each surrogate.
    EXPECT_EQ(ToAnsiEx(QString::fromUtf16(u"\U0001F600")), QByteArray("$d83d$de00"));
}

TEST(FromAnsiEx, TurnsEscapesBackAndLeavesOtherDollarsAlone)
{
    EXPECT_EQ(FromAnsiEx(QByteArray("$0024")), QStringLiteral("$"));
    EXPECT_EQ(FromAnsiEx(QByteArray("\x82\xA0$00E9")), QString::fromUtf16(u"あ\u00E9"));
    // An escape needs four hex digits after the "$"; anything else stays as it is.
    EXPECT_EQ(FromAnsiEx(QByteArray("$zz12 and $12")), QStringLiteral("$zz12 and $12"));
    // The first "$" is followed by "$004", which is not four hex digits, so it stays; the second
    // starts a real escape for "A".
    EXPECT_EQ(FromAnsiEx(QByteArray("$$0041")), QStringLiteral("$A"));
}

class AnsiExRoundTrip : public ::testing::TestWithParam<const char16_t*> { };

TEST_P(AnsiExRoundTrip, GivesBackTheText)
{
    const QString text = QString::fromUtf16(GetParam());
    EXPECT_EQ(FromAnsiEx(ToAnsiEx(text)), text);
}

// "$$0024" is the hard case: it is written as "$0024$00240024" and must not shrink to "$$" on the
// way back.
INSTANTIATE_TEST_SUITE_P(Texts, AnsiExRoundTrip,
                         ::testing::Values(u"plain", u"$", u"$$0024", u"price $5", u"日本語ｶﾀｶﾅ", u"\u301C\u2016\u00E9",
                                           u"\U0001F600 smile", u"\u0001 marker", u"mixed あ$\u00E9\u0001z"),
                         [](const auto& info) { return CaseName(info.index, QString::fromUtf16(info.param)); });

} // namespace
