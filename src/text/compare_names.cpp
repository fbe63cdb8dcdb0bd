/*
 * Orders texts so that digit runs count as numbers, and orders paths by folder before name.
 * CompareNatural asks the collation first, then cuts each text at its first digit run and calls
 * itself on what follows two equal numbers. CompareFileNames cuts each path at its last separator
 * and gives both halves to CompareNatural. Nothing is kept between calls.
 */
#include "text/compare_names.h"

#include "text/locale_compare.h"

namespace {

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

struct NaturalParts {
    QString prefix;
    QString number;
    QString rest;
};

// "img12b3" gives "img", "12" and "b3"; a text without digits is all prefix, with the other two
// parts empty.
NaturalParts SplitNatural(const QString& s)
{
    qsizetype first = 0;
    while (first < s.size() && !IsAsciiDigit(s[first]))
        ++first;
    qsizetype run = first;
    while (run < s.size() && IsAsciiDigit(s[run]))
        ++run;
    return {s.left(first), s.mid(first, run - first), s.mid(run)};
}

// Texts equal to the collation but with different upper-case forms: the
// longer one first.
int LongerFirst(const QString& a, const QString& b)
{
    return a.size() > b.size() ? -1 : 1;
}

bool ReadNumber(const QString& digits, qint64& value)
{
    bool ok = false;
    value = digits.toLongLong(&ok, 10);
    return ok;
}

} // namespace

int CompareNatural(const QString& a, const QString& b)
{
    if (a.isEmpty() && b.isEmpty())
        return 0;
    if (b.isEmpty())
        return 1;
    if (a.isEmpty())
        return -1;

    const int r = LocaleCompareText(a, b);
    if (r == 0)
        return a.toUpper() == b.toUpper() ? 0 : LongerFirst(a, b);

    const NaturalParts pa = SplitNatural(a);
    const NaturalParts pb = SplitNatural(b);
    // Only one of the texts starts with a digit, so there is no pair of numbers to compare and the
    // collation's answer stands.
    if (pa.prefix.isEmpty() != pb.prefix.isEmpty())
        return r;

    const int p = LocaleCompareLoose(pa.prefix, pb.prefix);
    if (p != 0)
        return p;
    if (pa.prefix.toUpper() != pb.prefix.toUpper())
        return LongerFirst(pa.prefix, pb.prefix);

    if (pa.number.isEmpty() && pb.number.isEmpty())
        return 0;
    if (pb.number.isEmpty())
        return 1;
    if (pa.number.isEmpty())
        return -1;
    qint64 na = 0;
    qint64 nb = 0;
    // A run too long for 64 bits does not convert; the collation's answer is used instead.
    if (!ReadNumber(pa.number, na) || !ReadNumber(pb.number, nb))
        return r;
    if (na != nb)
        return na < nb ? -1 : 1;
    return CompareNatural(pa.rest, pb.rest);
}

int CompareFileNames(const QString& a, const QString& b)
{
    if (a == b)
        return 0;
    auto split = [](const QString& s, QString& folder, QString& name) {
        qsizetype i = s.size() - 1;
        while (i >= 0 && s[i] != u'\\' && s[i] != u'/' && s[i] != u':')
            --i;
        if (i < 0) {
            folder.clear();
            name = s;
            return;
        }
        // "C:\dir\a.txt" gives the folder "C:\dir", and "C:a.txt" gives "C:".
        folder = s.left(s[i] == u':' ? i + 1 : i);
        name = s.mid(i + 1);
    };
    QString folderA, nameA, folderB, nameB;
    split(a, folderA, nameA);
    split(b, folderB, nameB);
    const int r = CompareNatural(folderA, folderB);
    if (r != 0)
        return r;
    return CompareNatural(nameA, nameB);
}
