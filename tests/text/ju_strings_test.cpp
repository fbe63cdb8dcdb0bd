/*
 * Checks how text is cut into rows and put together again. SetText, AddText and the file loaders
 * split text at its line ends: a row that ends a line is stored with "\r\n", whatever end the text
 * used, and the last row carries a NUL mark instead. Add and Insert store a string just as given.
 * Text() and SaveToFile go the other way, joining the rows, leaving out the mark and writing the
 * chosen line ends. Each test builds its own lists, and a test that looks at messages sets up a
 * RecordingReporter before the calls it watches.
 */
#include "text/ju_strings.h"

#include "support/case_name.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "text_samples.h"

#include <gtest/gtest.h>

namespace {

// One NUL character, so its length is 1 and it differs from QString(). It stands as a row of its
// own when the text is empty or ends with a line end.
const QString kMark = QString(QChar(u'\0'));

// Copies the rows through Get without trimming, so comparisons see the "\r\n" and the mark as
// stored.
QStringList Rows(const TJUStrings& list)
{
    QStringList rows;
    for (int i = 0; i < list.Count(); ++i)
        rows << list.Get(i);
    return rows;
}

// Without a size, fromUtf16 stops at the first zero. A literal that holds a NUL therefore needs
// its length: S(u"a\0", 2) has two characters, S(u"a\0") only one.
QString S(const char16_t* text, qsizetype size = -1)
{
    return size < 0 ? QString::fromUtf16(text) : QString::fromUtf16(text, size);
}

// An attached object that counts its own deletion.
class CountedObject final : public TRowObject {
public:
    explicit CountedObject(int* deleted) : m_deleted(deleted) { }
    ~CountedObject() override { ++*m_deleted; }

private:
    // Borrowed, so the counter must outlive the object. The ownership test declares it outside the
    // block that destroys the list.
    int* m_deleted;
};

TEST(RowHelpers, ParagraphEndAndStrippedRow)
{
    EXPECT_TRUE(IsParagraphEnd(u"a\r\n"));
    EXPECT_TRUE(IsParagraphEnd(S(u"a\0", 2)));
    EXPECT_TRUE(IsParagraphEnd(kMark));
    EXPECT_FALSE(IsParagraphEnd(u"wrapped"));
    EXPECT_FALSE(IsParagraphEnd(u""));
    // A lone "\n" does not end a paragraph; it takes the full "\r\n" or the mark.
    EXPECT_FALSE(IsParagraphEnd(u"a\n"));

    EXPECT_EQ(StripRowEnd(QStringLiteral("a\r\n")), QStringLiteral("a"));
    EXPECT_EQ(StripRowEnd(S(u"a\0", 2)), QStringLiteral("a"));
    EXPECT_EQ(StripRowEnd(QStringLiteral("wrapped")), QStringLiteral("wrapped"));
    // "\r\n" after "\r\n": both go, then one more character.
    EXPECT_EQ(StripRowEnd(QStringLiteral("a\r\n\r\n")), QStringLiteral("a\r"));
    EXPECT_EQ(StripRowEnd(kMark), QString());
}

struct AddTextCase {
    const char* name;
    QString text;
    QStringList rows;
    // Expected after the call: the one kind of line end found in the text, or nlCRLF when the text
    // has none or mixes them, as "a\rb\nc" does.
    TEOLCode eol;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside AddTextCase.
// Failures then show the case name instead of raw bytes.
void PrintTo(const AddTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class AddTextTest : public ::testing::TestWithParam<AddTextCase> { };

TEST_P(AddTextTest, SplitsLinesAndKeepsTheRowConvention)
{
    TJUStrings list;
    // Only the "CR" case expects nlCR, so every other case fails if AddText leaves the old code in
    // place.
    list.SetEOLCode(nlCR);
    list.AddText(GetParam().text);
    EXPECT_EQ(Rows(list), GetParam().rows);
    EXPECT_EQ(list.EOLCode(), GetParam().eol);
}

// A text that ends with a line end gets a separate mark row: "a\nb\n" gives three rows, while
// "a\r\nb" gives two, with the mark joined to "b". In the embedded NUL case the size of 7 passes
// the whole text on, and the "c\nd" behind the NUL must leave no row.
INSTANTIATE_TEST_SUITE_P(
    Texts, AddTextTest,
    ::testing::Values(
        AddTextCase{"empty", QString(), {kMark}, nlCRLF},
        AddTextCase{"LF", QStringLiteral("a\nb\n"), {QStringLiteral("a\r\n"), QStringLiteral("b\r\n"), kMark}, nlLF},
        AddTextCase{"CRLF", QStringLiteral("a\r\nb"), {QStringLiteral("a\r\n"), S(u"b\0", 2)}, nlCRLF},
        AddTextCase{"CR", QStringLiteral("a\rb"), {QStringLiteral("a\r\n"), S(u"b\0", 2)}, nlCR},
        AddTextCase{"mixed",
                    QStringLiteral("a\rb\nc"),
                    {QStringLiteral("a\r\n"), QStringLiteral("b\r\n"), S(u"c\0", 2)},
                    nlCRLF},
        AddTextCase{"blank lines",
                    QStringLiteral("a\n\n\nb"),
                    {QStringLiteral("a\r\n"), QStringLiteral("\r\n"), QStringLiteral("\r\n"), S(u"b\0", 2)},
                    nlLF},
        AddTextCase{"LF CR is two ends",
                    QStringLiteral("a\n\rb"),
                    {QStringLiteral("a\r\n"), QStringLiteral("\r\n"), S(u"b\0", 2)},
                    nlCRLF},
        AddTextCase{"embedded NUL ends the text", S(u"a\nb\0c\nd", 7), {QStringLiteral("a\r\n"), S(u"b\0", 2)}, nlLF},
        AddTextCase{"leading NUL", S(u"\0abc", 4), {kMark}, nlCRLF}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });

TEST(TJUStrings, TextReadsBackWithoutTheMark)
{
    TJUStrings list;
    EXPECT_EQ(list.Text(), QString());
    list.SetText(QString());
    // A list without rows and a list holding only the mark both read back as empty text, though
    // their counts are 0 and 1.
    EXPECT_EQ(Rows(list), QStringList{kMark});
    EXPECT_EQ(list.Text(), QString());

    list.SetText(QStringLiteral("a\nb\n"));
    // The source used "\n", but Text() gives the stored "\r\n"; TextWithEol is the way to get
    // another line end.
    EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(list.TextWithEol(nlLF), QStringLiteral("a\nb\n"));
    EXPECT_EQ(list.TextWithEol(nlCR), QStringLiteral("a\rb\r"));

    TJUStrings added;
    added.Add(QStringLiteral("abc"));
    // Add puts no mark on the row, yet Text() still drops the last character, so "abc" loses its
    // "c".
    EXPECT_EQ(added.Text(), QStringLiteral("ab"));
    // Rows without "\r\n" join the next one.
    added.Insert(0, QStringLiteral("wrap"));
    EXPECT_EQ(added.Text(), QStringLiteral("wrapab"));
}

TEST(TJUStrings, SaveToFileWritesTheChosenLineEnds)
{
    TempTree tree;
    TJUStrings list;
    list.SetText(QStringLiteral("a\nb\n"));
    ASSERT_TRUE(list.SaveToFile(tree.path("lf.txt"), cdSJis, nlLF));
    EXPECT_EQ(TempTree::read(tree.path("lf.txt")), QByteArray("a\nb\n"));
    // The list remembers LF from the text it was given.
    list.SetCharCode(cdUTF_8_BOM);
    // Without further arguments the list's own settings apply: the code set just above and the
    // line end kept from SetText.
    ASSERT_TRUE(list.SaveToFile(tree.path("own.txt")));
    // The literal is split because a hex escape takes in all hex digits that follow it; "\xBFa"
    // would be read as a single escape.
    EXPECT_EQ(TempTree::read(tree.path("own.txt")), QByteArray("\xEF\xBB\xBF"
                                                               "a\nb\n"));
}

TEST(TJUStrings, LoadFromFileAndAddFile)
{
    TempTree tree;
    RecordingReporter reporter;
    // The bytes 83 41 are "ア" in Shift-JIS, so detection has one double-byte character to work
    // with.
    const QString sjis = tree.write("a.txt", QByteArray("\x83\x41\r\nb"));
    const QString utf8 = tree.write("b.txt", QByteArray("\xEF\xBB\xBF"
                                                        "c\nd\n"));

    TJUStrings list;
    list.LoadFromFile(sjis);
    EXPECT_EQ(list.CharCode(), cdSJis);
    EXPECT_EQ(Rows(list), (QStringList{QStringLiteral("ア\r\n"), S(u"b\0", 2)}));

    // AddFile decodes the file by its own code but leaves the list's code alone. The two rows
    // present gain "c\r\n", "d\r\n" and a mark, which makes 5, and the mark after "b" stays in the
    // middle.
    list.AddFile(utf8);
    EXPECT_EQ(list.CharCode(), cdSJis);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Get(2), QStringLiteral("c\r\n"));

    TCharCode code = cdAuto;
    // The limit counts bytes and includes the UTF-8 mark: 3 for the mark and 2 for "c\n", so "d"
    // is not read. Loading replaces the old rows, and the detected code comes back through the
    // argument.
    list.LoadFromFile(utf8, code, 5);
    EXPECT_EQ(code, cdUTF_8_BOM);
    EXPECT_EQ(list.CharCode(), cdUTF_8_BOM);
    EXPECT_EQ(Rows(list), (QStringList{QStringLiteral("c\r\n"), kMark}));

    TJUStrings names;
    // Each row of names is a path that still carries its "\r\n" or mark, so AddFile has to take
    // the end off before opening it. The files add 2 and 3 rows.
    names.SetText(sjis + QStringLiteral("\n") + utf8);
    TJUStrings both;
    both.AddFile(names);
    EXPECT_EQ(both.Count(), 5);
    EXPECT_EQ(both.Get(4), kMark);

    // A failed load does not keep the old rows: it leaves the single mark row and cdNull. It also
    // shows no message, so callers have to look at the code.
    list.LoadFromFile(tree.path("missing.txt"));
    EXPECT_EQ(list.CharCode(), cdNull);
    EXPECT_EQ(Rows(list), QStringList{kMark});
    EXPECT_TRUE(reporter.messages.isEmpty());
}

TEST(TJUStrings, SetTextStr2InsertsPiecesThatKeepTheirEnds)
{
    TJUStrings list;
    list.Add(QStringLiteral("first"));
    list.Add(QStringLiteral("last"));
    int index = 1;
    // Here a NUL ends a piece but not the text, and a "\r" takes the next character with it,
    // whatever that is. The 9 characters split into "a\r\n", "b\0", "c\rx" and "d".
    list.SetTextStr2(index, S(u"a\r\nb\0c\rxd", 9));
    EXPECT_EQ(Rows(list), (QStringList{QStringLiteral("first"), QStringLiteral("a\r\n"), S(u"b\0", 2),
                                       QStringLiteral("c\rx"), QStringLiteral("d"), QStringLiteral("last")}));
    // The index moves to the last inserted piece: four pieces from 1 on fill rows 1 to 4.
    EXPECT_EQ(index, 4);

    int unchanged = 0;
    // Empty text inserts nothing, not even a mark row, and the index stays where it was.
    list.SetTextStr2(unchanged, QString());
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(unchanged, 0);
}

TEST(TJUStrings, EventsFireForAddsAndChanges)
{
    TJUStrings list;
    QList<std::pair<int, qint64>> adds;
    int changes = 0;
    list.SetOnAdd([&](TJUStrings*, int index, qint64 length) { adds.append({index, length}); });
    list.SetOnChange([&](TJUStrings*) { ++changes; });

    list.AddText(QStringLiteral("abc\n\nde"));
    // The length is the line's text plus one: 4 for "abc" and 3 for "de". The blank row 1 raises
    // no add event, but the change count matches all three rows.
    EXPECT_EQ(adds, (QList<std::pair<int, qint64>>{{0, 4}, {2, 3}}));
    EXPECT_EQ(changes, 3);

    changes = 0;
    // Put is silent, and so is a Delete outside the rows. Exchange, Move and a real Delete raise
    // one change each.
    list.Put(0, QStringLiteral("x"));
    list.Delete(99);
    EXPECT_EQ(changes, 0);
    list.Exchange(0, 1);
    list.Move(0, 2);
    list.Delete(0);
    EXPECT_EQ(changes, 3);
    // Two rows are left at this point, yet clearing them raises no change event.
    list.Clear();
    EXPECT_EQ(changes, 3);
}

TEST(TJUStrings, IndexOutsideTheRowsIsHarmless)
{
    TJUStrings list;
    list.Add(QStringLiteral("a"));
    EXPECT_EQ(list.Get(-1), QString());
    // With one row, index 1 is the first one past the end.
    EXPECT_EQ(list.Get(1), QString());
    EXPECT_EQ(list.GetObject(5), nullptr);
    list.Put(3, QStringLiteral("x"));
    list.PutObject(-2, nullptr);
    list.Delete(1);
    list.Exchange(0, 4);
    list.Move(-1, 0);
    EXPECT_EQ(Rows(list), QStringList{QStringLiteral("a")});
    // Insert moves an outside index to the nearest end instead of ignoring it: 50 appends and -5
    // goes to the front.
    list.Insert(50, QStringLiteral("end"));
    list.Insert(-5, QStringLiteral("start"));
    EXPECT_EQ(Rows(list), (QStringList{QStringLiteral("start"), QStringLiteral("a"), QStringLiteral("end")}));
    EXPECT_EQ(list.Add(QStringLiteral("b")), 3);
}

TEST(TJUStrings, SortedListKeepsOrderAndHandlesDuplicates)
{
    RecordingReporter reporter;
    TJUStrings list;
    list.SetSorted(true);
    // The second "b" is dropped without a message, which is how a sorted list treats duplicates by
    // default.
    for (const char* s : {"b", "a", "c", "b"})
        list.Add(QString::fromLatin1(s));
    EXPECT_EQ(Rows(list), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(reporter.messages.isEmpty());

    list.SetDuplicates(dupError);
    // The returned 2 does not mean that a row was added: the count stays 3 and the refusal shows
    // only in the reporter.
    EXPECT_EQ(list.Add(QStringLiteral("B")), 2); // equal ignoring case
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("文字列リストは重複を許しません")});

    list.SetDuplicates(dupAccept);
    // Insert keeps the index it is given even in a sorted list, so "z" lands before "a" and the
    // order is broken from here on.
    list.Insert(0, QStringLiteral("z"));
    EXPECT_EQ(list.Get(0), QStringLiteral("z"));

    TJUStrings later;
    for (const char* s : {"d", "b", "d", "a"})
        later.Add(QString::fromLatin1(s));
    // Switching sorting on works on rows already present: they are ordered and the second "d"
    // goes.
    later.SetSorted(true);
    EXPECT_EQ(Rows(later), (QStringList{"a", "b", "d"}));
}

TEST(TJUStrings, DelimitedAndCommaText)
{
    TJUStrings list;
    EXPECT_EQ(list.DelimitedText(), QString());
    list.Add(QString());
    // One empty row is written as a pair of quotes, so that it can be told from a list without
    // rows, which gives an empty string.
    EXPECT_EQ(list.CommaText(), QStringLiteral("\"\""));
    list.Clear();
    list.Add(QStringLiteral("a b"));
    list.Add(QStringLiteral("c"));
    list.Add(QStringLiteral("say \"hi\""));
    list.Add(QStringLiteral("x,y"));
    // A row is quoted when it holds a space, a quote or the delimiter, and quotes inside it are
    // doubled. Plain "c" stays bare.
    EXPECT_EQ(list.CommaText(), QStringLiteral("\"a b\",c,\"say \"\"hi\"\"\",\"x,y\""));

    list.SetDelimiter(QStringLiteral(";"));
    list.SetQuoteChar(QStringLiteral("'"));
    // The rules follow the current settings: with ";" and "'" the comma in "x,y" needs no quotes,
    // and the double quotes around "hi" are no longer doubled.
    EXPECT_EQ(list.DelimitedText(), QStringLiteral("'a b';c;'say \"hi\"';x,y"));
    // CommaText leaves the list's own settings as they were.
    list.CommaText();
    EXPECT_EQ(list.Delimiter(), QStringLiteral(";"));
    EXPECT_EQ(list.QuoteChar(), QStringLiteral("'"));
}

TEST(TJUStrings, Searches)
{
    TJUStrings list;
    for (const char* s : {"Alpha", "beta", "Gamma", "beta"})
        list.Add(QString::fromLatin1(s));

    EXPECT_EQ(list.IndexOf(QStringLiteral("BETA")), 1);
    // The second argument is the row to start from. A negative start acts as 0, and one past the
    // end finds nothing.
    EXPECT_EQ(list.IndexOf(QStringLiteral("beta"), 2), 3);
    EXPECT_EQ(list.IndexOf(QStringLiteral("beta"), -4), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("beta"), 9), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("delta")), -1);
    EXPECT_EQ(list.InStringOf(QStringLiteral("MM")), 2);
    EXPECT_EQ(list.InHeadStringOf(QStringLiteral("be"), 2), 3);
    // InHeadStringOf matches only at the start of a row; "eta" is inside "beta" but not at its
    // head.
    EXPECT_EQ(list.InHeadStringOf(QStringLiteral("eta")), -1);

    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf(QStringLiteral("BETA")), -1);
    EXPECT_EQ(list.InStringOf(QStringLiteral("MM")), -1);
    EXPECT_EQ(list.InStringOf(QStringLiteral("mm")), 2);

    // Find scans for the first row at or above the text.
    TJUStrings sorted;
    for (const char* s : {"a", "c", "e"})
        sorted.Add(QString::fromLatin1(s));
    int index = -1;
    EXPECT_TRUE(sorted.Find(QStringLiteral("C"), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(sorted.Find(QStringLiteral("d"), index));
    // When the text is not found, the index is where it would belong: 2 puts "d" before "e", 3
    // equals the count for "z", and an empty list gives 0.
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(sorted.Find(QStringLiteral("z"), index));
    EXPECT_EQ(index, 3);
    TJUStrings empty;
    EXPECT_FALSE(empty.Find(QStringLiteral("a"), index));
    EXPECT_EQ(index, 0);

    // In-text upper-casing uses full case mapping.
    TJUStrings german;
    german.Add(QStringLiteral("Straße"));
    // "ß" becomes "SS" in upper case, so the two sides match although their lengths differ.
    EXPECT_EQ(german.InStringOf(QStringLiteral("STRASSE")), 0);
}

TEST(TJUStrings, NamesAndValues)
{
    TJUStrings list;
    list.Add(QStringLiteral("=novalue"));
    list.Add(QStringLiteral("key = 1"));
    list.Add(QStringLiteral("plain"));
    EXPECT_EQ(list.IndexOfName(QStringLiteral("KEY")), 1);
    // The name is compared trimmed and without regard to case, but the value is everything after
    // "=", including the leading space.
    EXPECT_EQ(list.Values(QStringLiteral("KEY")), QStringLiteral(" 1"));
    EXPECT_EQ(list.Values(QStringLiteral("none")), QString());
    EXPECT_EQ(TJUStrings::NameOf(QStringLiteral("=novalue")), QString());
    EXPECT_EQ(TJUStrings::NameOf(QStringLiteral(" \tname\t=v")), QStringLiteral("name"));

    // The row found is rewritten with the trimmed name, so "key = 1" becomes "key=2". A name that
    // is not there is appended instead.
    list.SetValue(QStringLiteral(" key "), QStringLiteral("2"));
    EXPECT_EQ(list.Get(1), QStringLiteral("key=2"));
    list.SetValue(QStringLiteral("new"), QStringLiteral("v"));
    list.AddName(QStringLiteral("n2"), QStringLiteral("w"));
    EXPECT_EQ(list.Get(3), QStringLiteral("new=v"));
    EXPECT_EQ(list.Get(4), QStringLiteral("n2=w"));
}

TEST(TJUStrings, EqualsComparesRowByRow)
{
    TJUStrings a;
    TJUStrings b;
    a.SetText(QStringLiteral("x\ny"));
    b.SetText(QStringLiteral("X\ny"));
    EXPECT_TRUE(a.Equals(b));
    a.SetCaseSensitive(true);
    EXPECT_FALSE(a.Equals(b));
    // b still ignores case, so "x" and "X" match and only the extra row makes the lists differ.
    b.Add(QStringLiteral("extra"));
    EXPECT_FALSE(b.Equals(a));
}

TEST(TJUStrings, AttachDetachAndOwnership)
{
    // Declared first, so it outlives both lists that refer to it.
    TStringRows rows;
    rows.SetCaseSensitive(true);
    rows.Append(QStringLiteral("outer"));
    {
        TJUStrings list(&rows);
        EXPECT_TRUE(list.CaseSensitive());
        EXPECT_EQ(list.Get(0), QStringLiteral("outer"));
        list.Add(QStringLiteral("more"));
    }
    // An attached list outlives the TJUStrings and keeps its rows.
    EXPECT_EQ(rows.Count(), 2);

    TJUStrings list;
    list.Add(QStringLiteral("own"));
    list.Attach(&rows);
    EXPECT_EQ(list.Count(), 2);
    list.Detach();
    // Detach empties the attached rows but the list goes on using them. Only Attach(nullptr) moves
    // it to other rows.
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(&list.RawStrings(), &rows);
    list.Attach(nullptr);
    EXPECT_NE(&list.RawStrings(), &rows);
}

TEST(TJUStrings, ObjectsFreeDeletesObjectsOfRemovedRows)
{
    int deleted = 0;
    {
        TJUStrings list;
        list.SetObjectsFree(true);
        // The rows are "0", "1", "0", "1", each with its own object.
        for (int i = 0; i < 4; ++i)
            list.AddObject(QString::number(i % 2), new CountedObject(&deleted));
        list.Delete(0);
        EXPECT_EQ(deleted, 1);
        list.Sort();
        // Duplicates are removed from the underlying list: their objects stay
        // with whoever holds them.
        TRowObject* kept = list.GetObject(2);
        // Sorting left "0", "1", "1", so row 2 is the one removed. Its object has to be fetched
        // beforehand, as no row leads to it afterwards.
        list.DeleteDuplicates();
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(list.Count(), 2);
        delete kept;
        EXPECT_EQ(deleted, 2);
        list.Clear();
        EXPECT_EQ(deleted, 4);
        list.AddObject(QStringLiteral("last"), new CountedObject(&deleted));
    }
    // Destroying the list frees the object of its remaining row as well.
    EXPECT_EQ(deleted, 5);
}

TEST(TJUStrings, AddInsertAndAssignLists)
{
    TJUStrings source;
    source.Add(QStringLiteral("1"));
    source.Add(QStringLiteral("2"));

    TJUStrings list;
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("b"));
    list.InsertStrings(1, source);
    EXPECT_EQ(Rows(list), (QStringList{"a", "1", "2", "b"}));
    list.InsertStrings(99, source.RawStrings());
    EXPECT_EQ(Rows(list), (QStringList{"a", "1", "2", "b", "1", "2"}));
    // A number adds that many rows, from 6 to 8.
    list.AddStrings(2);
    EXPECT_EQ(list.Count(), 8);
    // Adding a list to itself must stop at the count it had at the start: 8 rows become 16.
    list.AddStrings(list);
    EXPECT_EQ(list.Count(), 16);

    TJUStrings copy;
    copy.Assign(source);
    EXPECT_EQ(Rows(copy), (QStringList{"1", "2"}));
    copy.Assign(list.RawStrings());
    EXPECT_EQ(copy.Count(), 16);
}

TEST(TJUStrings, Views)
{
    TJUStrings list;
    list.Add(QString::fromUtf16(u"a$\u00E9"));
    list.Add(QStringLiteral("あ"));
    // "é" has no Shift-JIS form and is written as "$" with four hex digits. A real "$" is escaped
    // too, so it cannot be taken for the start of an escape.
    EXPECT_EQ(list.AnsiStrings(), (QStringList{QStringLiteral("a$0024$00e9"), QStringLiteral("あ")}));
    // Compares addresses: both calls must return the same list object, not just equal rows.
    EXPECT_EQ(&list.AnsiExStrings(), &list.AnsiStrings());
    const QStringList utf7 = list.Utf7Strings();
    ASSERT_EQ(utf7.size(), 2);
    EXPECT_EQ(utf7[1], QStringLiteral("+MEI-"));
    QString back;
    // UTF-7 lets an encoder write "$" directly or in base64, so row 0 is checked by decoding it
    // instead of by its exact text.
    ASSERT_TRUE(DecodeBytes(cdUTF_7, utf7[0].toLatin1().constData(), utf7[0].size(), back));
    EXPECT_EQ(back, list.Get(0));
    EXPECT_EQ(list.Utf8Strings(), Rows(list));
}

} // namespace
