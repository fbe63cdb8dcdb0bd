/*
 * Checks the conversions between FileTime, day numbers (days with the time as a fraction), packed
 * DOS dates and their stored text. The fixture pins the time zone, because day numbers count local
 * days, and afterwards restores the zone and sets the default locale to C. Formatting follows the
 * locale's decimal separator, while parsing has to accept both separators.
 */
#include "engine/file_time.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Runs the tests in a fixed zone so that local day numbers are known.
class FileTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Asia/Tokyo");
        // The C library may keep the old zone until tzset is called after the variable changes.
        tzset();
    }
    void TearDown() override
    {
        // A null value means TZ was not set at all, which differs from set but empty, so it is
        // removed again rather than set to "".
        if (m_oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
        QLocale::setDefault(QLocale::c());
    }

private:
    QByteArray m_oldTz;
};

FileTime localFileTime(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return LocalTimeToFileTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
}

} // namespace

TEST_F(FileTimeTest, DayNumbersAreLocalDaysSince1899)
{
    EXPECT_DOUBLE_EQ(FileTimeToDayNumber(localFileTime(1899, 12, 30, 0, 0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(FileTimeToDayNumber(localFileTime(2024, 5, 17, 12, 0, 0)), 45429.5);
    EXPECT_EQ(DayNumberToFileTime(45429.5), localFileTime(2024, 5, 17, 12, 0, 0));
    const FileTime t = localFileTime(2024, 5, 17, 14, 5, 7, 321);
    // A difference of 400000 must vanish once the day number is reduced to milliseconds.
    EXPECT_EQ(DayNumberMillis(FileTimeToDayNumber(t)), DayNumberMillis(FileTimeToDayNumber(t + 400000)));
    EXPECT_EQ(DayNumberToFileTime(FileTimeToDayNumber(t)), t);
}

TEST_F(FileTimeTest, FormatsWithLocaleSeparator)
{
    EXPECT_EQ(FormatDayNumber(45429.5), QStringLiteral("45429.5"));
    EXPECT_EQ(FormatDayNumber(45429.0), QStringLiteral("45429"));
    // Fifteen significant digits are kept: five before the separator and ten after it.
    EXPECT_EQ(FormatDayNumber(45429.58333333333), QStringLiteral("45429.5833333333"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatDayNumber(45429.5), QStringLiteral("45429,5"));
    double day = 0;
    ASSERT_TRUE(ParseStoredDayNumber(QStringLiteral("45429,25"), day));
    EXPECT_DOUBLE_EQ(day, 45429.25);
}

TEST_F(FileTimeTest, ReadsPackedDosDates)
{
    // 2024-05-17 14:05:08: date (44<<9)|(5<<5)|17, time (14<<11)|(5<<5)|4.
    const qint64 packed = (qint64((44 << 9) | (5 << 5) | 17) << 16) | ((14 << 11) | (5 << 5) | 4);
    FileTime t = 0;
    ASSERT_TRUE(ParseStoredTime(QString::number(packed), t));
    EXPECT_EQ(t, localFileTime(2024, 5, 17, 14, 5, 8));
    ASSERT_TRUE(DosDateTimeToFileTime(packed, t));
    // A zero date has month 0 and day 0, which is no calendar day, so it is refused although the
    // time part is valid.
    EXPECT_FALSE(DosDateTimeToFileTime((qint64(0) << 16) | 5, t));
}

TEST_F(FileTimeTest, MidnightDayNumberReadsBackAsDayNumber)
{
    // A file stamped exactly at midnight is written without a fraction.
    const FileTime midnight = localFileTime(2024, 5, 17, 0, 0, 0);
    const QString text = FormatDayNumber(FileTimeToDayNumber(midnight));
    EXPECT_EQ(text, QStringLiteral("45429"));
    FileTime back = 0;
    // Both stored forms can be plain integers: "45429" must be read as a day number here, while
    // the packed date above is 1488023716.
    ASSERT_TRUE(ParseStoredTime(text, back));
    EXPECT_EQ(back, midnight);
}

TEST_F(FileTimeTest, RejectsGarbage)
{
    FileTime t = 0;
    double d = 0;
    // Includes text that a lenient number parser would accept, such as "nan", "inf" or the leading
    // 12 of "12x".
    for (const char* bad : {"", "abc", "12x", "nan", "inf", "1.2.3"}) {
        EXPECT_FALSE(ParseStoredTime(QString::fromLatin1(bad), t)) << bad;
        EXPECT_FALSE(ParseStoredDayNumber(QString::fromLatin1(bad), d)) << bad;
    }
}

// A data file written by a desktop under a comma locale is read by a
// scheduled run under C, and the other way round.
TEST(ParseStoredDayNumber, ReadsEitherSeparatorUnderEveryLocale)
{
    // Holds the default locale so that it can be put back; this test does not use the fixture.
    const QLocale before;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const char* text : {"45000.75", "45000,75"}) {
            double day = 0;
            EXPECT_TRUE(ParseStoredDayNumber(QString::fromLatin1(text), day)) << text;
            EXPECT_DOUBLE_EQ(day, 45000.75) << text << " " << locale.name().toStdString();
        }
    }
    QLocale::setDefault(before);
}
