#include "engine/backup_data_file.h"

#include "qt_print.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace {

struct EncodingCase {
    const char* label;
    QByteArray bytes;
};

class DataFileEncoding : public ::testing::TestWithParam<EncodingCase> {};

// Every form a stored data file may take reads as the same two entries.
TEST_P(DataFileEncoding, ReadsNamesAndTimes)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("BackUpData.dat"), GetParam().bytes);
    TBackUpDataFile file;
    ASSERT_TRUE(file.load(path));
    EXPECT_EQ(file.raw(), GetParam().bytes);
    QString time;
    bool hasTime = false;
    ASSERT_TRUE(file.find(QStringLiteral("図面.dwg"), time, hasTime));
    EXPECT_TRUE(hasTime);
    EXPECT_EQ(time, QStringLiteral("45429.5"));
    ASSERT_TRUE(file.find(QStringLiteral("b.TXT"), time, hasTime));
    EXPECT_EQ(time, QStringLiteral("45000.25"));
    EXPECT_FALSE(file.find(QStringLiteral("c.txt"), time, hasTime));
}

QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

const QString Text = QStringLiteral("図面.dwg\r\n45429.5\r\nb.txt\r\n45000.25\r\n");

INSTANTIATE_TEST_SUITE_P(
    Forms, DataFileEncoding,
    ::testing::Values(EncodingCase{"utf8 bom crlf", QByteArray("\xEF\xBB\xBF") + Text.toUtf8()},
                      EncodingCase{"no bom", Text.toUtf8()},
                      EncodingCase{"lf only", QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8()},
                      EncodingCase{"cr only no final break",
                                   QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).chopped(1).toUtf8()},
                      EncodingCase{"utf16 le", utf16(Text, false)}, EncodingCase{"utf16 be", utf16(Text, true)}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) {
        std::string name = info.param.label;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(DataFile, EncodingRoundTrips)
{
    const QStringList lines{QStringLiteral("a.txt"), QStringLiteral("45429,5"), QStringLiteral("図面.dwg"),
                            QStringLiteral("45429.25")};
    const QByteArray bytes = EncodeDataFileLines(lines);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("45429.25\r\n"));
    TempTree tree;
    TBackUpDataFile file;
    ASSERT_TRUE(file.load(tree.write(QStringLiteral("d"), bytes)));
    EXPECT_EQ(file.lines(), lines);
}

TEST(DataFile, MissingFileIsNotLoaded)
{
    TempTree tree;
    TBackUpDataFile file;
    EXPECT_FALSE(file.load(tree.path(QStringLiteral("BackUpData.dat"))));
    QString time;
    bool hasTime = true;
    EXPECT_FALSE(file.find(QStringLiteral("a"), time, hasTime));
}

} // namespace
