#include "text/compare_names.h"

#include "text/locale_compare.h"

namespace {

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

struct NaturalParts {
    QStringView prefix;
    QStringView number;
    QStringView rest;
};

NaturalParts SplitNatural(QStringView s)
{
    qsizetype first = 0;
    while (first < s.size() && !IsAsciiDigit(s[first]))
        ++first;
    qsizetype run = first;
    while (run < s.size() && IsAsciiDigit(s[run]))
        ++run;
    return {s.first(first), s.sliced(first, run - first), s.sliced(run)};
}

// Texts equal to the collation but with different upper-case forms: the
// longer one first.
int LongerFirst(QStringView a, QStringView b)
{
    return a.size() > b.size() ? -1 : 1;
}

bool Ascii(QStringView s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool SameUpperCase(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    // ASCII letters have one-to-one upper cases; other texts need the full
    // mapping, where one letter may become two ("ß" gives "SS").
    if (Ascii(a) && Ascii(b))
        return a.compare(b, Qt::CaseInsensitive) == 0;
    return a.toString().toUpper() == b.toString().toUpper();
}

bool ReadNumber(QStringView digits, qint64& value)
{
    bool ok = false;
    value = digits.toLongLong(&ok, 10);
    return ok;
}

int Natural(QStringView a, QStringView b)
{
    if (a == b)
        return 0;
    if (b.isEmpty())
        return 1;
    if (a.isEmpty())
        return -1;

    const int r = LocaleCompareText(a, b);
    if (r == 0)
        return SameUpperCase(a, b) ? 0 : LongerFirst(a, b);

    const NaturalParts pa = SplitNatural(a);
    const NaturalParts pb = SplitNatural(b);
    if (pa.prefix.isEmpty() != pb.prefix.isEmpty())
        return r;

    const int p = LocaleCompareLoose(pa.prefix, pb.prefix);
    if (p != 0)
        return p;
    if (!SameUpperCase(pa.prefix, pb.prefix))
        return LongerFirst(pa.prefix, pb.prefix);

    if (pa.number.isEmpty() && pb.number.isEmpty())
        return 0;
    if (pb.number.isEmpty())
        return 1;
    if (pa.number.isEmpty())
        return -1;
    qint64 na = 0;
    qint64 nb = 0;
    if (!ReadNumber(pa.number, na) || !ReadNumber(pb.number, nb))
        return r;
    if (na != nb)
        return na < nb ? -1 : 1;
    return Natural(pa.rest, pb.rest);
}

// Folder and name of a path: split at the last "\", "/" or ":"; a colon
// stays with the folder, a slash or backslash belongs to neither.
void SplitPath(QStringView s, QStringView& folder, QStringView& name)
{
    qsizetype i = s.size() - 1;
    while (i >= 0 && s[i] != u'\\' && s[i] != u'/' && s[i] != u':')
        --i;
    if (i < 0) {
        folder = QStringView();
        name = s;
        return;
    }
    folder = s.first(s[i] == u':' ? i + 1 : i);
    name = s.sliced(i + 1);
}

} // namespace

int CompareNatural(const QString& a, const QString& b)
{
    return Natural(a, b);
}

int CompareFileNames(const QString& a, const QString& b)
{
    if (a == b)
        return 0;
    QStringView folderA, nameA, folderB, nameB;
    SplitPath(a, folderA, nameA);
    SplitPath(b, folderB, nameB);
    const int r = Natural(folderA, folderB);
    if (r != 0)
        return r;
    return Natural(nameA, nameB);
}
