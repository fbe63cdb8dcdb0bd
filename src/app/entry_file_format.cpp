/*
 * Converts one backup entry to and from its block of 50 text lines. A line's meaning is its
 * position alone, so EncodeEntryBlock and DecodeEntryBlock must agree on each number, and unused
 * lines are still written. Flags are packed into two integers through tables that serve both
 * directions. Decoding also fills in defaults for empty lines and applies the migrations for older
 * settings versions, and it reports a failure through its result and the stage text rather than by
 * an exception.
 */
#include "app/entry_file_format.h"

#include "app/display_scale.h"
#include "engine/path_routines.h"

#include <climits>

namespace {

// Shared by both public parsers. Blank text is a failure, not zero, so callers that allow an empty
// line must test for it before parsing.
bool parseInt64(const QString& text, qint64& value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const qsizetype hexAt = t.startsWith(QLatin1Char('$'))                           ? 1
                            : t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? 2
                                                                                     : 0;
    if (hexAt > 0) {
        const QString digits = t.mid(hexAt);
        // toULongLong would accept a sign itself, so signs after the prefix are refused here:
        // "$-1" is not a number.
        if (digits.isEmpty() || digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
            return false;
        // Hexadecimal is a bit pattern: "$ffffffff" is -1 in 32 bits.
        const qulonglong u = digits.toULongLong(&ok, 16);
        if (!ok)
            return false;
        value = qint64(u);
        return true;
    }
    // The explicit base 10 keeps leading zeros from changing the meaning: "010" is ten.
    value = t.toLongLong(&ok, 10);
    return ok;
}

// Ties a bit position in a stored word to the flag it carries. Because one table drives encoding
// and decoding, a flag added to it is handled in both directions.
struct Bit {
    int bit;
    bool TDataRec::*field;
};

// The positions are part of the file format and must not be renumbered. Bits 4 and 5 have no
// field: they are written as 0 and ignored on reading.
const Bit optionBits[] = {
    {0, &TDataRec::SubFoldercopyF},
    {1, &TDataRec::AutodelF},
    {2, &TDataRec::SubFoldercopyop1},
    {3, &TDataRec::SubFoldercopyop2},
    {6, &TDataRec::RevisionCopyF},
    {7, &TDataRec::MirroringF},
    {8, &TDataRec::MirrorDelF},
    {9, &TDataRec::ExttaisyoF},
    {10, &TDataRec::FoldertaisyoF},
    {11, &TDataRec::subcopy1ExttaisyoF},
    {12, &TDataRec::subcopy1FoldertaisyoF},
    {13, &TDataRec::subcopy2ExttaisyoF},
    {14, &TDataRec::subcopy2FoldertaisyoF},
    {15, &TDataRec::UpdateListF},
    {16, &TDataRec::AddcopyUpdateF},
    {17, &TDataRec::Subcopy1UpdateListF},
    {18, &TDataRec::Subcopy2UpdateListF},
    {19, &TDataRec::ZoubunDelF},
};

const Bit triggerBits[] = {
    {0, &TDataRec::subcopy1F},     {1, &TDataRec::subcopy2F},     {2, &TDataRec::AllSycF_r},
    {3, &TDataRec::AllSycF_m},     {4, &TDataRec::AllSycF_C1},    {5, &TDataRec::AllSycF_C2},
    {6, &TDataRec::BackUpSycF_r},  {7, &TDataRec::BackUpSycF_m},  {8, &TDataRec::BackUpSycF_C1},
    {9, &TDataRec::BackUpSycF_C2}, {10, &TDataRec::OpenSycF_r},   {11, &TDataRec::OpenSycF_m},
    {12, &TDataRec::OpenSycF_C1},  {13, &TDataRec::OpenSycF_C2},  {14, &TDataRec::CloseSycF_r},
    {15, &TDataRec::CloseSycF_m},  {16, &TDataRec::CloseSycF_C1}, {17, &TDataRec::CloseSycF_C2},
    {18, &TDataRec::TaskSycF_r},   {19, &TDataRec::TaskSycF_m},   {20, &TDataRec::TaskSycF_C1},
    {21, &TDataRec::TaskSycF_C2},
};

template <size_t N>
quint32 encodeBits(const TDataRec& rec, const Bit (&bits)[N])
{
    // With only bits 6 and 15 set the word is 64 + 32768 = 32832.
    quint32 word = 0;
    for (const Bit& b : bits) {
        if (rec.*(b.field))
            word |= quint32(1) << b.bit;
    }
    return word;
}

template <size_t N>
void decodeBits(quint32 word, TDataRec& rec, const Bit (&bits)[N])
{
    // Each field in the table is overwritten, with false as well as true, so earlier values do not
    // survive. Bits outside the table are dropped.
    for (const Bit& b : bits)
        rec.*(b.field) = (word >> b.bit) & 1u;
}

// Thrown inside the block reader; never leaves this file.
struct BlockFailure { };

} // namespace

bool ParseStoredInt64(const QString& text, qint64& value)
{
    return parseInt64(text, value);
}

// The accepted range depends on the notation: "$80000000" is a valid pattern and gives
// -2147483648, while decimal "2147483648" is out of range and fails. On failure value is left
// unchanged.
bool ParseStoredInt(const QString& text, qint32& value)
{
    qint64 v = 0;
    if (!parseInt64(text, v))
        return false;
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // The comparison is unsigned because a full 64-bit pattern is negative in v and would
        // otherwise pass as small.
        if (quint64(v) > 0xFFFFFFFFull)
            return false;
        value = qint32(quint32(v));
        return true;
    }
    if (v < INT_MIN || v > INT_MAX)
        return false;
    value = qint32(v);
    return true;
}

quint32 EncodeOptionWord(const TDataRec& rec)
{
    return encodeBits(rec, optionBits);
}
void DecodeOptionWord(quint32 word, TDataRec& rec)
{
    decodeBits(word, rec, optionBits);
}
quint32 EncodeTriggerWord(const TDataRec& rec)
{
    return encodeBits(rec, triggerBits);
}
void DecodeTriggerWord(quint32 word, TDataRec& rec)
{
    decodeBits(word, rec, triggerBits);
}

std::array<QString, 3> SplitFilterLine(const QString& line)
{
    QString rest = line;
    std::array<QString, 3> out;
    for (QString& text : out)
        text = CutToken(rest, QStringLiteral("|"));
    return out;
}

// group counts from zero: group 2 joins texts 6, 7 and 8. The texts are not escaped, so a "|"
// inside one would split differently when read back.
QString JoinFilterGroup(const Tfilttext& filters, int group)
{
    const int base = 3 * group;
    return filters[size_t(base)] + QLatin1Char('|') + filters[size_t(base + 1)] + QLatin1Char('|')
           + filters[size_t(base + 2)];
}

QString StoredLineText(const QString& value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString out = value;
    // Each break character becomes one blank, so a CR LF pair leaves two.
    out.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// Line n of the block is the nth append, so the order of these statements is the format. Adding or
// removing an append moves all later lines; a new value has to take over one of the blank lines
// instead.
QStringList EncodeEntryBlock(const TDataRec& r, double dpix)
{
    QStringList l;
    l.reserve(EntryBlockLines);
    auto text = [&l](const QString& v) { l << StoredLineText(v); };
    auto number = [&l](qint64 v) { l << QString::number(v); };
    text(r.BackUpName);         // 1
    text(r.TagetDir);           // 2
    text(r.CopyExt);            // 3
    text(r.MirrorPath);         // 4
    text(r.RejectPath);         // 5
    text(r.LastBackUp);         // 6
    text(r.SubcopyPath1_1);     // 7
    text(r.SubcopyPath1_2);     // 8
    text(r.SubcopyPath2_1);     // 9
    text(r.SubcopyPath2_2);     // 10
    text(r.SubcopyRejPath1);    // 11
    text(r.SubcopyRejPath2);    // 12
    text(r.SubCopyExt1);        // 13
    text(r.SubCopyExt2);        // 14
    for (int g = 0; g < 7; ++g) // 15 to 21
        text(JoinFilterGroup(r.filttext, g));
    for (int i = 22; i <= 24; ++i)
        l << QString();
    number(r.AutodelDay);       // 25
    l << QStringLiteral("0");   // 26: the selected row is not kept between runs
    number(r.maxlistc);         // 27
    number(r.LastBackUp2);      // 28
    l << QString();             // 29
    text(r.RevisionPath);       // 30
    text(r.SycCopy1Name);       // 31
    text(r.SycCopy2Name);       // 32
    text(r.AllRejectPath);      // 33
    text(r.allSubcopyRejPath1); // 34
    text(r.allSubcopyRejPath2); // 35
    for (int i = 36; i <= 45; ++i)
        l << QString();
    // The highest bit in either table is 21, so the decimal text stays within the signed range
    // that ParseStoredInt accepts.
    number(EncodeTriggerWord(r));                    // 46
    number(EncodeOptionWord(r));                     // 47
    number(ScaleValue(r.ColumnWidth1, dpix, false)); // 48
    number(ScaleValue(r.ColumnWidth2, dpix, false)); // 49
    number(ScaleValue(r.ColumnWidth4, dpix, false)); // 50
    return l;
}

bool DecodeEntryBlock(const QStringList& lines, qsizetype first, int version, double dpix, qint32 today, TDataRec& r,
                      QString& stage)
{
    // line(n): line n (from 1) of the block; a missing line fails the block.
    auto line = [&](int n) -> QString {
        const qsizetype at = first + n - 1;
        if (at < 0 || at >= lines.size())
            throw BlockFailure{};
        return lines.at(at);
    };
    auto integer = [&](const QString& text) -> qint32 {
        qint32 v = 0;
        if (!ParseStoredInt(text, v))
            throw BlockFailure{};
        return v;
    };
    try {
        stage = QStringLiteral("004");
        r.BackUpName = line(1);
        r.TagetDir = line(2);
        // OldCurDir has no line of its own and starts equal to the target folder.
        r.OldCurDir = r.TagetDir;
        r.CopyExt = line(3);
        r.MirrorPath = line(4);
        r.RejectPath = line(5);
        r.LastBackUp = line(6);
        r.SubcopyPath1_1 = line(7);
        r.SubcopyPath1_2 = line(8);
        r.SubcopyPath2_1 = line(9);
        r.SubcopyPath2_2 = line(10);
        r.SubcopyRejPath1 = line(11);
        r.SubcopyRejPath2 = line(12);
        r.SubCopyExt1 = line(13);
        r.SubCopyExt2 = line(14);
        r.AutodelDay = integer(line(25));
        r.SelectFileItem = integer(line(26));
        r.RevisionPath = line(30);
        // An entry without a revision folder uses its target folder.
        if (r.RevisionPath.isEmpty())
            r.RevisionPath = r.TagetDir;
        r.SycCopy1Name = line(31);
        r.SycCopy2Name = line(32);
        r.AllRejectPath = line(33);
        r.allSubcopyRejPath1 = line(34);
        r.allSubcopyRejPath2 = line(35);
        const QString maxList = line(27);
        // Only an empty line gets the default of 200; text that is not a number fails the whole
        // block.
        r.maxlistc = maxList.isEmpty() ? 200 : integer(maxList);
        const QString last = line(28);
        r.LastBackUp2 = last.isEmpty() ? today : integer(last);

        QString width1 = line(48), width2 = line(49), width4 = line(50);
        // The defaults are in 96-dpi units like stored widths, because both are scaled below: 250
        // becomes 375 pixels at scale 1.5.
        if (width1.isEmpty())
            width1 = QStringLiteral("250");
        if (width2.isEmpty())
            width2 = QStringLiteral("200");
        if (width4.isEmpty())
            width4 = QStringLiteral("150");

        QString options = line(47);
        QString triggers = line(46);
        // 0x68000 is bits 15, 17 and 18, so older settings get UpdateListF, Subcopy1UpdateListF
        // and Subcopy2UpdateListF switched on whatever the file says.
        if (version <= 1261)
            options = QString::number(quint32(integer(options)) | 0x68000u);
        // "$fffff" sets bits 0 to 19, leaving TaskSycF_C1 and TaskSycF_C2 (20 and 21) off. In
        // later versions an empty trigger line is not replaced and fails at stage "005".
        if (version <= 1271 && triggers.isEmpty())
            triggers = QStringLiteral("$fffff");

        stage = QStringLiteral("005");
        DecodeOptionWord(quint32(integer(options)), r);
        DecodeTriggerWord(quint32(integer(triggers)), r);

        r.ColumnWidth1 = ScaleValue(integer(width1), dpix, true);
        r.ColumnWidth2 = ScaleValue(integer(width2), dpix, true);
        r.ColumnWidth4 = ScaleValue(integer(width4), dpix, true);

        stage = QStringLiteral("006");
        for (int g = 0; g < 7; ++g) {
            const std::array<QString, 3> texts = SplitFilterLine(line(15 + g));
            for (int j = 0; j < 3; ++j)
                r.filttext[size_t(3 * g + j)] = texts[size_t(j)];
        }
        // The items are not part of the block; LoadEntries reads them separately once all entries
        // exist.
        r.FileList.clear();
        return true;
    } catch (const BlockFailure&) {
        return false;
    }
}
