/*
 * Checks how stored bytes become text and how text is cut into lines. Decoding is tried with byte
 * order marks, without a mark and with arbitrary bytes. Splitting runs one table of cases through
 * a parameterized fixture, and both its printer and its name generator spell out the control
 * characters, so that a failing case can be told from its neighbours.
 */
#include "app/legacy_text.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredTextDecoding, ByteOrderMarksSelectTheEncoding)
{
    // The CR LF must come through decoding unchanged; cutting at line ends is left to
    // SplitTextLines.
    const QString text = QStringLiteral("設定\r\nBackUpList");
    EXPECT_EQ(DecodeStoredText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);

    QByteArray le("\xFF\xFE");
    QByteArray be("\xFE\xFF");
    for (QChar c : text) {
        // Low byte first in one array, high byte first in the other: U+8A2D becomes 2D 8A in le
        // and 8A 2D in be.
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    EXPECT_EQ(DecodeStoredText(le), text);
    EXPECT_EQ(DecodeStoredText(be), text);
}

TEST(StoredTextDecoding, WithoutMarkShiftJisUnlessValidUtf8)
{
    // "設定ﾃﾞｰﾀ" in Shift-JIS: double-byte kanji and single-byte katakana.
    const QByteArray sjis("\x90\xDD\x92\xE8\xC3\xDE\xB0\xC0");
    EXPECT_EQ(DecodeStoredText(sjis), QStringLiteral("設定ﾃﾞｰﾀ"));
    // Valid UTF-8 wins over Shift-JIS, even without a mark.
    EXPECT_EQ(DecodeStoredText(QStringLiteral("設定").toUtf8()), QStringLiteral("設定"));
    EXPECT_EQ(DecodeStoredText(QByteArray("plain")), QStringLiteral("plain"));
    EXPECT_TRUE(DecodeStoredText(QByteArray()).isEmpty());
}

TEST(StoredTextDecoding, BinaryBytesNeverFail)
{
    QByteArray junk;
    // 37 is odd, so i * 37 modulo 256 meets each byte value exactly twice in 512 steps, zero
    // included.
    for (int i = 0; i < 512; ++i)
        junk.append(char((i * 37) & 0xFF));
    const QString text = DecodeStoredText(junk);
    EXPECT_FALSE(text.isEmpty());
}

struct SplitCase {
    const char* text;
    QStringList lines;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << "\""
        << QString::fromLatin1(c.text)
               .replace(u'\r', QStringLiteral("CR"))
               .replace(u'\n', QStringLiteral("LF"))
               .toStdString()
        << "\"";
}

class LineSplitting : public ::testing::TestWithParam<SplitCase> { };

TEST_P(LineSplitting, EveryLineEndEndsALine)
{
    EXPECT_EQ(SplitTextLines(QString::fromLatin1(GetParam().text)), GetParam().lines);
}

// A CR LF pair counts as one end, but LF CR as two with an empty line between. An end after the
// last line opens no further line.
INSTANTIATE_TEST_SUITE_P(Cases, LineSplitting,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"a", {"a"}}, SplitCase{"a\r\n", {"a"}},
                                           SplitCase{"a\r\nb", {"a", "b"}}, SplitCase{"a\rb\nc", {"a", "b", "c"}},
                                           SplitCase{"\r\n\r\n", {"", ""}}, SplitCase{"a\n\rb", {"a", "", "b"}},
                                           SplitCase{"a\r\r\nb", {"a", "", "b"}}),
                         [](const auto& info) {
                             QString text = QString::fromLatin1(info.param.text);
                             text.replace(u'\r', QStringLiteral(" CR ")).replace(u'\n', QStringLiteral(" LF "));
                             return CaseName(info.index, text);
                         });

} // namespace
