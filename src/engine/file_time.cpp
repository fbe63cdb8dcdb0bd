#include "engine/file_time.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <ctime>

namespace {

constexpr qint64 MsPerDay = 86400000;
constexpr qint64 NsPerMs = 1000000;
// Days from 1899-12-30 to 1970-01-01.
constexpr qint64 EpochDayNumber = 25569;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

double FileTimeToDayNumber(FileTime time)
{
    const qint64 ms = floorDiv(time, NsPerMs);
    const time_t seconds = time_t(floorDiv(ms, 1000));
    struct tm local { };
    if (!localtime_r(&seconds, &local))
        return double(EpochDayNumber) + double(ms) / double(MsPerDay);
    const qint64 localMs = ms + qint64(local.tm_gmtoff) * 1000;
    const qint64 days = floorDiv(localMs, MsPerDay);
    const qint64 msOfDay = localMs - days * MsPerDay;
    return double(days + EpochDayNumber) + double(msOfDay) / double(MsPerDay);
}

FileTime DayNumberToFileTime(double dayNumber)
{
    const qint64 totalMs = qint64(std::llround(dayNumber * double(MsPerDay)));
    const qint64 days = floorDiv(totalMs, MsPerDay);
    const qint64 msOfDay = totalMs - days * MsPerDay;
    const QDate date = QDate(1899, 12, 30).addDays(days);
    const QDateTime local(date, QTime::fromMSecsSinceStartOfDay(int(msOfDay)));
    return local.toMSecsSinceEpoch() * NsPerMs;
}

FileTime LocalTimeToFileTime(const QDateTime& local)
{
    if (!local.isValid())
        return 0;
    return local.toMSecsSinceEpoch() * NsPerMs;
}

QDateTime FileTimeToLocalTime(FileTime time)
{
    return QDateTime::fromMSecsSinceEpoch(floorDiv(time, NsPerMs));
}

bool DosDateTimeToFileTime(qint64 packed, FileTime& time)
{
    if (packed < 0 || packed > 0xFFFFFFFFLL)
        return false;
    const int dosDate = int((packed >> 16) & 0xFFFF);
    const int dosTime = int(packed & 0xFFFF);
    const QDate date(1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F);
    const QTime clock((dosTime >> 11) & 0x1F, (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2);
    if (!date.isValid() || !clock.isValid())
        return false;
    time = LocalTimeToFileTime(QDateTime(date, clock));
    return true;
}

QString FormatDayNumber(double dayNumber)
{
    QString text = QString::number(dayNumber, 'g', 15);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

bool ParseStoredDayNumber(const QString& text, double& dayNumber)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    const qint64 whole = trimmed.toLongLong(&ok);
    if (ok) {
        // A whole number is the packed file-date form. A day number that
        // happens to fall on midnight is written without fraction too; it is
        // never a valid packed value (its date half is zero), so it is read
        // back as the day number it is.
        FileTime t = 0;
        if (DosDateTimeToFileTime(whole, t))
            dayNumber = FileTimeToDayNumber(t);
        else
            dayNumber = double(whole);
        return true;
    }
    // Written with the decimal separator of whatever locale the writer ran
    // under (a desktop's "," and cron's "." meet in one folder): both are
    // read, as no thousands separator is ever written.
    QString normal = trimmed;
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String(".") && point != QLatin1String(","))
        normal.replace(point, QLatin1String("."));
    const double value = normal.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    dayNumber = value;
    return true;
}

bool ParseStoredTime(const QString& text, FileTime& time)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qint64 whole = trimmed.toLongLong(&ok);
    if (ok && DosDateTimeToFileTime(whole, time))
        return true;
    double day = 0;
    if (!ParseStoredDayNumber(trimmed, day))
        return false;
    time = DayNumberToFileTime(day);
    return true;
}

qint64 DayNumberMillis(double dayNumber)
{
    return qint64(std::llround(dayNumber * double(MsPerDay)));
}
