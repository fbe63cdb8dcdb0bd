/*
 * Drives the editor model without a window and checks its rows, text, caret and callbacks. Text is
 * held as wrapped rows: a paragraph wider than the wrap column is spread over several rows, its
 * line end stays on the last of them, and a NUL mark closes the last row of the text. Edits
 * re-wrap the rows and are recorded for Undo and Redo, while searching asks the OnFind callback
 * where a match lies. The fixture sets a fixed client size and takes the font width from the
 * model, so pixel positions are expected as multiples of that width.
 */
#include "editor/editor_model.h"

#include "support/recording_reporter.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of QString,
// the global one, and not in the unnamed one below. Line ends and tabs become visible escapes; the
// HTML escaping also shows '<' as "&lt;" in a failure message.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"'
        << s.toHtmlEscaped()
               .replace(u'\r', QStringLiteral("\\r"))
               .replace(u'\n', QStringLiteral("\\n"))
               .replace(u'\t', QStringLiteral("\\t"))
               .toStdString()
        << '"';
}

namespace {

// The mark is part of what Row returns for the last row, but Text and the clipboard leave it out.
const QChar kMark(u'\0');

// A model that counts the repaints it asks for.
class CountingModel : public TEditorModel {
public:
    int fullRepaints = 0;
    int rowRepaints = 0;

protected:
    void ViewUpdateAll() override { ++fullRepaints; }
    void ViewUpdateRows(int, int) override { ++rowRepaints; }
};

class EditorModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m.SetClientSize(2000, 400);
        fw = m.FontWidth();
    }
    QStringList Rows() const { return m.Lines().RawStrings().Rows(); }
    // Installs a case-sensitive plain search. The handler answers in x with a position counted
    // from 1, so the -1 of indexOf becomes 0, which stands for no match.
    void SetLogFind()
    {
        m.OnFind = [](TEditorModel*, const QString& str, const QString& findchr, int, int& x, int&) {
            x = int(str.indexOf(findchr)) + 1;
        };
        m.OnFindNoHit = [this](TEditorModel*, const QString&) { ++noHits; };
    }

    // Declared before the model, so it is built first and destroyed last and can take messages for
    // as long as the model lives.
    RecordingReporter reporter;
    CountingModel m;
    int fw = 8;
    int noHits = 0;
};

TEST_F(EditorModelTest, NewEditorHoldsOnlyTheMark)
{
    // An empty editor still has one row, the one with the mark, so the row count doesn't fall to
    // 0.
    EXPECT_EQ(m.axLinesCount(), 1);
    EXPECT_EQ(m.Row(0), QString(kMark));
    EXPECT_EQ(m.Text(), QString());
    EXPECT_EQ(m.Column(), 72);
    EXPECT_TRUE(m.WordWrap());
    EXPECT_EQ(m.TabCount(), 6);
    EXPECT_EQ(m.UndoBuf(), 1015808);
    EXPECT_EQ(m.Version(), QStringLiteral("VOVevu Ver3.05b1"));
}

TEST_F(EditorModelTest, PropertiesAreClamped)
{
    // Values out of range are moved to the nearest limit, not ignored: a tab count of 0 gives 1,
    // not the former 6.
    m.SetColumn(5);
    EXPECT_EQ(m.Column(), 10);
    m.SetTabCount(0);
    EXPECT_EQ(m.TabCount(), 1);
    m.SetTabCount(12);
    EXPECT_EQ(m.TabCount(), 8);
    m.SetLineSpace(500);
    EXPECT_EQ(m.LineSpace(), 100);
    m.SetLineNoColumn(9);
    EXPECT_EQ(m.LineNoColumn(), 5);
    m.SetVertScrollLimit(-3);
    EXPECT_EQ(m.VertScrollLimit(), 0);
    m.SetTopMargin(99);
    EXPECT_EQ(m.TopMargin(), 30);
}

TEST_F(EditorModelTest, LineHeightAddsTheSpacing)
{
    // The spacing starts out as a percentage of the font height. With a font 16 pixels high, 10
    // percent is 1.6, rounded to 2, for a line height of 18. After the switch to uPixel the number
    // is added as it is.
    m.SetLineSpace(10);
    EXPECT_EQ(m.LineHeight(), m.FontHeight() + RoundHalfEven(m.FontHeight() * 0.1));
    m.SetLineSpaceUnit(uPixel);
    m.SetLineSpace(3);
    EXPECT_EQ(m.LineHeight(), m.FontHeight() + 3);
}

TEST_F(EditorModelTest, HundredLettersWrapAtSeventyTwoColumns)
{
    // The 100 letters fill a row of 72 and leave 28 for the next. The full row carries no line
    // end, and that is how a wrapped row differs from the end of a paragraph.
    m.SetText(QString(100, u'a') + "\r\nb");
    ASSERT_EQ(m.axLinesCount(), 3);
    EXPECT_EQ(m.Row(0), QString(72, u'a'));
    EXPECT_EQ(m.Row(1), QString(28, u'a') + "\r\n");
    EXPECT_EQ(m.Row(2), QString("b") + kMark);
    EXPECT_EQ(m.Text(), QString(100, u'a') + "\r\nb");
}

TEST_F(EditorModelTest, WrapOffJoinsParagraphs)
{
    // 150 letters take rows of 72, 72 and 6, which makes four rows with "short". Without wrapping
    // there is one row for each paragraph.
    m.SetText(QString(150, u'x') + "\r\nshort");
    EXPECT_EQ(m.axLinesCount(), 4);
    m.SetWordWrap(false);
    ASSERT_EQ(m.axLinesCount(), 2);
    EXPECT_EQ(m.Row(0), QString(150, u'x') + "\r\n");
    m.SetWordWrap(true);
    EXPECT_EQ(m.axLinesCount(), 4);
}

// Paragraph lengths around the wrap width: line ends stay whole on the row
// they end and the mark never starts a row of its own.
class WrapEdgeTest : public EditorModelTest, public ::testing::WithParamInterface<int> { };

// The lengths lie one below, at and one above one and two full rows. At 72 the row is full just
// where the line end follows, and at 73 a single letter goes over with it.
TEST_P(WrapEdgeTest, LineEndsStayWhole)
{
    const int n = GetParam();
    m.SetText(QString(n, u'k') + "\r\n" + QString(n, u'z'));
    const QStringList rows = Rows();
    for (int i = 0; i < rows.size(); ++i) {
        const QString& r = rows[i];
        EXPECT_NE(r, QStringLiteral("\r\n")) << "row " << i;
        EXPECT_NE(r, QString(kMark)) << "row " << i;
        EXPECT_FALSE(r.startsWith(u'\n')) << "row " << i;
        // The final CR LF is cut off before the search, so a CR found in the rest would be one
        // that stands apart from its LF.
        EXPECT_FALSE(r.chopped(r.endsWith(u'\n') ? 2 : 0).contains(u'\r')) << "row " << i;
        EXPECT_LE(m.TextWidth(r), 72 * fw) << "row " << i;
    }
    EXPECT_EQ(m.Text(), QString(n, u'k') + "\r\n" + QString(n, u'z'));
}

// The suffix uses an underscore because GoogleTest accepts only letters, digits and underscores in
// these names.
INSTANTIATE_TEST_SUITE_P(Lengths, WrapEdgeTest, ::testing::Values(71, 72, 73, 143, 144, 145),
                         [](const auto& info) { return "length_" + std::to_string(info.param); });

TEST_F(EditorModelTest, FullWidthCharactersWrapByTheirWidth)
{
    // The character is two columns wide, so 36 of them fill the 72 columns and the other 14 go to
    // the second row.
    m.SetText(QString(50, QChar(0x3042)));
    ASSERT_EQ(m.axLinesCount(), 2);
    EXPECT_EQ(m.Row(0), QString(36, QChar(0x3042)));
}

TEST_F(EditorModelTest, SurrogatePairsAreNeverSplit)
{
    // After 71 letters the first pair occupies code units 71 and 72, so a break made by counting
    // 72 units would fall between its halves.
    QString text = QString(71, u'a');
    for (int i = 0; i < 10; ++i)
        text += QString::fromUcs4(U"\U00020B9F");
    m.SetText(text);
    for (const QString& row : Rows())
        EXPECT_FALSE(row.back().isHighSurrogate());
    EXPECT_EQ(m.Text(), text);
}

TEST_F(EditorModelTest, TabsExpandByShiftJisColumns)
{
    // Tab stops lie every 6 columns, and a full-width character counts as 2, so the tab after it
    // adds 4 spaces. A tab that already stands on a stop, as after "abcdef", goes on to the next
    // one and adds 6.
    EXPECT_EQ(m.TabtoSpace(u"\tX"), QString(6, u' ') + "X");
    EXPECT_EQ(m.TabtoSpace(QString(QChar(0x3042)) + "\t"), QString(QChar(0x3042)) + QString(4, u' '));
    EXPECT_EQ(m.TabtoSpace(u"abcdef\tg"), QStringLiteral("abcdef      g"));
    m.SetTabCount(4);
    EXPECT_EQ(m.TabtoSpace(u"a\tb\tc"), QStringLiteral("a   b   c"));
    EXPECT_EQ(m.GetTabCount(2, u"a\tb"), 3);
    TTabPointBuff buff;
    m.TabtoSpace2(u"a\tb", buff);
    // The buffer holds fw for the text ahead of the tab and 3 * fw for the tab itself; -1 ends the
    // list.
    EXPECT_EQ(buff.v[0], fw);
    EXPECT_EQ(buff.v[1], 3 * fw);
    EXPECT_EQ(buff.v[2], -1);
}

TEST_F(EditorModelTest, PositionConversionsKeepTheEndOfAWrappedRow)
{
    m.SetText(QString(100, u'a') + "\r\n" + QString(80, u'b'));
    // Rows: 72 a | 28 a CRLF | 72 b | 8 b mark
    int x = 72, y = 0;
    m.NtoWcurpos(x, y);
    EXPECT_EQ(x, 72);
    EXPECT_EQ(y, 0);
    x = 73;
    y = 0;
    m.NtoWcurpos(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    // Paragraph 1 starts at row 2, so its column 75 is 75 - 72 = 3 on row 3.
    x = 75;
    y = 1;
    m.NtoWcurpos(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
    x = 3;
    y = 3;
    m.WtoNcurpos(x, y);
    EXPECT_EQ(x, 75);
    EXPECT_EQ(y, 1);
    x = 10;
    y = 1;
    m.WtoNcurpos(x, y);
    EXPECT_EQ(x, 82);
    EXPECT_EQ(y, 0);
}

TEST_F(EditorModelTest, ParagraphQueries)
{
    m.SetText(QString(100, u'a') + "\r\nb\r\n" + QString(150, u'c'));
    // Rows: a72 | a28 CRLF | b CRLF | c72 | c72 | c6 mark
    ASSERT_EQ(m.axLinesCount(), 6);
    EXPECT_EQ(m.GetWrapTopIndex(1), 0);
    EXPECT_EQ(m.GetWrapTopIndex(5), 3);
    EXPECT_EQ(m.GetWrapendIndex(3), 5);
    EXPECT_EQ(m.GetWrapendIndex(2), 2);
    EXPECT_TRUE(m.ISInnerWrap(0));
    EXPECT_FALSE(m.ISInnerWrap(1)); // row 0 is wrapped, but index 1 is too small
    EXPECT_FALSE(m.ISInnerWrap(2));
    EXPECT_TRUE(m.ISInnerWrap(5));
    EXPECT_EQ(m.GetNonWrapStr(4), QString(150, u'c'));
    TJUStrings list;
    // The start of the range is taken as given, so the first item is just the 28 letters of row 1.
    // The end is extended to the end of its paragraph: row 4 is the middle of the last one, yet
    // all 150 letters come back. Line ends are left out.
    m.GetNonWrapLine(list, 1, 4);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get(0), QString(28, u'a'));
    EXPECT_EQ(list.Get(1), QStringLiteral("b"));
    EXPECT_EQ(list.Get(2), QString(150, u'c'));
    // The paragraph of row 4 decides both results, rows 3 to 5; the 0 passed in i2 has no part in
    // them.
    int i1 = 4, i2 = 0;
    m.GetWrapColumn(i1, i2);
    EXPECT_EQ(i1, 3);
    EXPECT_EQ(i2, 5);
}

TEST_F(EditorModelTest, RowsInsertedFromOutsideRenumberParagraphs)
{
    m.SetText(QStringLiteral("a\r\nb\r\nc"));
    // Converting once before the insertion makes the model use its paragraph numbers, so the calls
    // after it would show numbers that were kept and not renewed.
    int x = 0, y = 2;
    m.WtoNcurpos(x, y);
    EXPECT_EQ(y, 2);
    m.MutableLines().Insert(0, QStringLiteral("new\r\n"));
    x = 0;
    y = 3;
    m.WtoNcurpos(x, y);
    EXPECT_EQ(y, 3);
    x = 0;
    y = 3;
    m.NtoWcurpos(x, y);
    EXPECT_EQ(y, 3);
}

TEST_F(EditorModelTest, PixelToColumnFindsTheNearestBoundary)
{
    // In units of fw the boundaries are a 0, b 1, tab 2, c 6, the full-width character 7, d 9 and
    // the end 10. Pixel 5 * fw lies past the tab's middle at 4, so column 3, behind the tab, is
    // nearer. Pixels outside the text give the first or the last column.
    m.SetText(QStringLiteral("ab\tc") + QChar(0x3042) + "d");
    EXPECT_EQ(m.PixelToColumn(0, -5), 0);
    EXPECT_EQ(m.PixelToColumn(0, fw / 2 - 1), 0);
    EXPECT_EQ(m.PixelToColumn(0, fw / 2 + 1), 1);
    EXPECT_EQ(m.PixelToColumn(0, 5 * fw), 3); // inside the tab's spaces, past its middle
    EXPECT_EQ(m.PixelToColumn(0, 100000), 6);
    EXPECT_EQ(m.ColumnToPixel(0, 3), 6 * fw);
    EXPECT_EQ(m.ColumnToPixel(0, 5), 9 * fw);
}

TEST_F(EditorModelTest, MoveCaretScrollsWithTheKeepAwayMargin)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    m.SetText(text);
    const int n = m.ClLineCount();
    // With 20 visible rows the margin is 4 + 1 = 5, so moving down to row 100 puts row 85 at the
    // top. crSetTop leaves 20 - 16 = 4 rows above the caret, and crSetCenter leaves 10.
    const int margin = RoundHalfEven(20.0 * n / 100.0) + 1;
    m.CurSet(0, 100, crNormal);
    EXPECT_EQ(m.ClOffsetY(), 100 - (n - margin));
    m.CurSet(0, 150, crSetTop);
    EXPECT_EQ(m.ClOffsetY(), 150 - (n - int(0.8 * n)));
    m.CurSet(0, 120, crSetCenter);
    EXPECT_EQ(m.ClOffsetY(), 120 - n / 2);
    m.CurSet(0, 0, crNormal);
    EXPECT_EQ(m.ClOffsetY(), 0);
}

TEST_F(EditorModelTest, CaretMovesAreReportedOnce)
{
    int moves = 0;
    m.OnMoveCaret = [&](TEditorModel*) { ++moves; };
    m.SetText(QStringLiteral("abc\r\ndef"));
    // Whatever SetText reported is not part of the count.
    moves = 0;
    m.CurSet(2, 1);
    EXPECT_EQ(moves, 1);
    // A call is reported even when the caret is already there. SetEnd and the paste then add one
    // report each, although the paste both changes the text and moves the caret.
    m.CurSet(2, 1);
    EXPECT_EQ(moves, 2);
    m.SetEnd();
    m.TextPaste(QStringLiteral("!"));
    EXPECT_EQ(moves, 4);
}

TEST_F(EditorModelTest, SetEndAtTheEndDoesNothing)
{
    m.SetText(QStringLiteral("one\r\ntwo"));
    m.SetEnd();
    EXPECT_EQ(m.CurposY(), 1);
    EXPECT_EQ(m.CurposX(), 3);
    const int before = m.fullRepaints + m.rowRepaints;
    m.SetEnd();
    EXPECT_EQ(m.fullRepaints + m.rowRepaints, before);
}

TEST_F(EditorModelTest, SaveToFile2WithoutCodeWritesUtf8WithMark)
{
    QTemporaryDir dir;
    // The file must hold neither the NUL mark nor a line end after the last row. Without a given
    // code, the text goes out as UTF-8 behind a byte-order mark.
    m.SetText(QStringLiteral("日本\r\nx"));
    const QString path = dir.filePath("out.txt");
    ASSERT_TRUE(m.SaveToFile2(path, cdNull, nlCRLF));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("日本\r\nx").toUtf8());
}

TEST_F(EditorModelTest, LoadFromFile2WrapsAndResets)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("in.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, 'q') + "\r\nend\r\n");
    // QFile buffers its writes, so the file is closed before the model reads it.
    f.close();
    // The model is made dirty first, otherwise the checks for no changes and no undo after the
    // load would hold without any reset.
    m.TextPaste(QStringLiteral("dirty"));
    EXPECT_TRUE(m.modified());
    TCharCode code = cdAuto;
    ASSERT_TRUE(m.LoadFromFile2(path, code));
    EXPECT_FALSE(m.modified());
    EXPECT_FALSE(m.CanUndo());
    // The rows are 72 letters, 28 letters with the line end, "end", and a last row with the mark
    // alone, because the file ends in a line end.
    EXPECT_EQ(m.axLinesCount(), 4);
    EXPECT_EQ(m.Row(0), QString(72, u'q'));
    EXPECT_EQ(m.CurposX(), 0);
    EXPECT_EQ(m.CurposY(), 0);
}

TEST_F(EditorModelTest, FileFailuresAreReportedAsFalse)
{
    QTemporaryDir dir;
    TCharCode code = cdAuto;
    EXPECT_FALSE(m.LoadFromFile2(dir.filePath("missing.txt"), code));
    m.SetText(QStringLiteral("keep"));
    EXPECT_FALSE(m.SaveToFile(dir.filePath("no/such/folder/out.txt")));
    EXPECT_FALSE(m.SaveToFile2(dir.filePath("no/such/folder/out.txt"), cdNull, nlCRLF));
    EXPECT_EQ(m.Text(), QStringLiteral("keep"));
}

// ---- editing and undo ------------------------------------------------------

// Random insertions and deletions over wrapped text: after every step the
// rows are exactly what wrapping the whole text gives, and undoing every
// step, then redoing every step, restores each text exactly.
class RandomEditTest : public EditorModelTest, public ::testing::WithParamInterface<unsigned> { };

TEST_P(RandomEditTest, RowsStayWrappedAndHistoryRestoresText)
{
    // A fixed seed repeats the same edits on the same C library, so a failing step can be run
    // again.
    std::srand(GetParam());
    const auto rnd = [](int n) { return n <= 0 ? 0 : std::rand() % n; };
    const QStringList pieces = {QStringLiteral("word "), QStringLiteral("\r\n"), QStringLiteral("長い行の文字"),
                                QString(50, u'w'),       QStringLiteral("\t"),   QStringLiteral("x")};
    QString seed;
    for (int i = 0; i < 12; ++i)
        seed += pieces[rnd(pieces.size())].repeated(1 + rnd(4));
    m.SetText(seed);
    QStringList texts{m.Text()};
    // A second model wraps the whole text from the start in every step and serves as the
    // reference. It needs the same client size and settings as the model under test.
    TEditorModel fresh;
    fresh.SetClientSize(2000, 400);
    for (int step = 0; step < 40; ++step) {
        const int y = rnd(m.axLinesCount());
        const int x = rnd(m.RowTextLen(y) + 1);
        if (rnd(3) == 0 && m.axLinesCount() > 1) {
            const int y2 = std::min(m.LastRow(), y + rnd(3));
            const int x2 = rnd(m.RowTextLen(y2) + 1);
            // On a single row the end may fall at or before the start; such a step is skipped,
            // since there is nothing to delete.
            if (y2 == y && x2 <= x)
                continue;
            m.SetSelLine(x, y, x2, y2);
            m.ClearSelection();
        } else {
            m.CurSet(x, y);
            QString text;
            for (int k = 0, n = 1 + rnd(3); k < n; ++k)
                text += pieces[rnd(pieces.size())];
            m.TextPaste(text);
        }
        fresh.SetText(m.Text());
        ASSERT_EQ(Rows(), fresh.Lines().RawStrings().Rows()) << "step " << step;
        // Neighbouring texts in the list have to differ, because the walk below finds its place by
        // comparing texts.
        if (texts.back() != m.Text())
            texts << m.Text();
    }
    // An insertion recorded at the place of the deletion before it undoes
    // together with it (a replacement), so a step may go back two texts.
    qsizetype at = texts.size() - 1;
    while (m.CanUndo()) {
        m.Undo();
        // The search runs backwards from the entry before the current one, so an equal text
        // further back isn't taken first. From 20, an undo may arrive at 19 or 18.
        const qsizetype found = texts.lastIndexOf(m.Text(), at - 1);
        ASSERT_GE(found, at - 2) << "undo from " << at;
        at = found;
    }
    EXPECT_EQ(at, 0);
    EXPECT_FALSE(m.modified());
    while (m.CanRedo()) {
        m.Redo();
        // Redo goes through the list in the other direction under the same rule and has to end at
        // the last text.
        const qsizetype found = texts.indexOf(m.Text(), at + 1);
        ASSERT_GE(found, 0) << "redo from " << at;
        ASSERT_LE(found, at + 2) << "redo from " << at;
        at = found;
    }
    EXPECT_EQ(at, texts.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

TEST_F(EditorModelTest, TextPasteWithLineEndAtTheEndLeavesTheCaretOnTheMarkRow)
{
    m.SetEnd();
    m.TextPaste(QStringLiteral("first\r\n"));
    // There is no SetEnd between the two pastes: the second one lands correctly only if the first
    // left the caret on the new last row.
    m.TextPaste(QStringLiteral("second\r\n"));
    EXPECT_EQ(m.axLinesCount(), 3);
    EXPECT_EQ(m.CurposY(), 2);
    EXPECT_EQ(m.CurposX(), 0);
    EXPECT_EQ(m.Row(2), QString(kMark));
    EXPECT_EQ(m.Text(), QStringLiteral("first\r\nsecond\r\n"));
}

TEST_F(EditorModelTest, AppendingWrappedLinesMatchesWrappingTheWholeText)
{
    QString all;
    m.SetEnd();
    for (int i = 0; i < 60; ++i) {
        // Lengths run from 40 to 199 letters plus the number, so some lines fit on one row and
        // others take up to three. The changing letter and the number at the end make a misplaced
        // row easy to see.
        const QString line = QString(40 + (i * 37) % 160, QChar(u'a' + i % 26)) + QString::number(i);
        m.SetEnd();
        m.TextPaste(line + "\r\n");
        all += line + "\r\n";
    }
    const QStringList incremental = Rows();
    TEditorModel whole;
    whole.SetClientSize(2000, 400);
    whole.SetText(all);
    EXPECT_EQ(incremental, whole.Lines().RawStrings().Rows());
}

TEST_F(EditorModelTest, UndoAndRedoRestoreTextAndCaret)
{
    m.SetText(QString(90, u'a') + "\r\nbbb");
    m.CurSet(10, 0);
    m.TextPaste(QStringLiteral("XY\r\nZ"));
    const QString edited = m.Text();
    const int cx = m.CurposX(), cy = m.CurposY();
    // The second edit is made far from the first, so the two are separate steps and the first Undo
    // removes just the underscores.
    m.CurSet(2, m.LastRow());
    m.TextPaste(QStringLiteral("__"));
    m.Undo();
    EXPECT_EQ(m.Text(), edited);
    m.Undo();
    EXPECT_EQ(m.Text(), QString(90, u'a') + "\r\nbbb");
    // Undo puts the caret where it stood before the edit, and Redo puts it where the edit had left
    // it.
    EXPECT_EQ(m.CurposX(), 10);
    EXPECT_EQ(m.CurposY(), 0);
    EXPECT_TRUE(m.CanRedo());
    EXPECT_FALSE(m.modified());
    m.Redo();
    EXPECT_EQ(m.Text(), edited);
    EXPECT_EQ(m.CurposX(), cx);
    EXPECT_EQ(m.CurposY(), cy);
    EXPECT_TRUE(m.modified());
}

TEST_F(EditorModelTest, UndoOfAPasteOverASelectionIsOneStep)
{
    m.SetText(QStringLiteral("hello world"));
    m.SetSelLine(6, 0, 11, 0);
    EXPECT_EQ(m.SelText(), QStringLiteral("world"));
    // Pasting over a selection records a deletion and an insertion at the same place. They are
    // undone and redone together, so one Undo uses up the history.
    m.TextPaste(QStringLiteral("there\r\nfriend"));
    EXPECT_EQ(m.Text(), QStringLiteral("hello there\r\nfriend"));
    m.Undo();
    EXPECT_EQ(m.Text(), QStringLiteral("hello world"));
    EXPECT_FALSE(m.CanUndo());
    m.Redo();
    EXPECT_EQ(m.Text(), QStringLiteral("hello there\r\nfriend"));
    EXPECT_FALSE(m.CanRedo());
}

TEST_F(EditorModelTest, AnOversizedRecordDropsTheHistoryButMarksModified)
{
    // The limit of 10 is smaller than the paste of 11 letters below. That record can't be kept,
    // and the earlier one for "12" goes with it, because undoing it would no longer fit the text.
    m.SetUndoBuf(10);
    m.TextPaste(QStringLiteral("abc"));
    m.ClearUndoRecord();
    EXPECT_FALSE(m.modified());
    m.TextPaste(QStringLiteral("12"));
    ASSERT_TRUE(m.CanUndo());
    m.TextPaste(QString(11, u'z'));
    EXPECT_TRUE(m.modified());
    EXPECT_FALSE(m.CanUndo());
    EXPECT_TRUE(m.History().HistoryLost());
    const QString text = m.Text();
    // With the history lost, Undo must leave the text alone.
    m.Undo();
    EXPECT_EQ(m.Text(), text);
}

TEST_F(EditorModelTest, ANewEditAfterUndoClearsRedo)
{
    std::vector<bool> redoStates;
    m.OnChangeRedoMode = [&](TEditorModel*, bool value) { redoStates.push_back(value); };
    m.TextPaste(QStringLiteral("a"));
    m.Undo();
    EXPECT_TRUE(m.CanRedo());
    m.TextPaste(QStringLiteral("b"));
    EXPECT_FALSE(m.CanRedo());
    m.Redo();
    EXPECT_EQ(m.Text(), QStringLiteral("b"));
    // Changes of state are reported, not calls: the first paste reports nothing, as there was
    // nothing to redo before it either, and the last Redo finds nothing to do.
    EXPECT_EQ(redoStates, (std::vector<bool>{true, false}));
}

TEST_F(EditorModelTest, ModifiedIsReported)
{
    std::vector<bool> states;
    m.OnChangeModify = [&](TEditorModel*, bool value) { states.push_back(value); };
    m.TextPaste(QStringLiteral("a"));
    m.TextPaste(QStringLiteral("b"));
    m.Undo();
    m.Undo();
    // The second paste and the first Undo leave the text modified, so they send no report. Undoing
    // the last step brings back the unmodified state.
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST_F(EditorModelTest, PrintText2ReplacesTheRowBeforeTheMark)
{
    m.SetText(QStringLiteral("one\r\ntwo\r\nthree\r\n"));
    // Rows 2 to 2 are replaced whole, including the line end, and the row with the mark behind
    // them stays.
    int i1 = 2, i2 = 2;
    m.PrintText2(QStringLiteral("THREE!\r\n"), i1, i2);
    EXPECT_EQ(i2, 2);
    EXPECT_EQ(m.Text(), QStringLiteral("one\r\ntwo\r\nTHREE!\r\n"));
    // An end of -1 replaces nothing: the text is inserted ahead of row 1.
    int j1 = 1, j2 = -1;
    m.PrintText2(QStringLiteral("inserted\r\n"), j1, j2);
    EXPECT_EQ(m.Text(), QStringLiteral("one\r\ninserted\r\ntwo\r\nTHREE!\r\n"));
    m.Undo();
    EXPECT_EQ(m.Text(), QStringLiteral("one\r\ntwo\r\nTHREE!\r\n"));
}

TEST_F(EditorModelTest, PrintTextReplacesARange)
{
    m.SetText(QStringLiteral("abcdef\r\nghi"));
    // The range runs from column 1 up to but not including column 3, so "bc" is replaced.
    m.PrintText(QStringLiteral("XX"), 1, 0, 3, 0);
    EXPECT_EQ(m.Text(), QStringLiteral("aXXdef\r\nghi"));
    // An end column of -1 takes the row together with its line end, so "ghi" moves up. An end row
    // of -1, used below, means a plain insertion at the start position.
    m.PrintText(QStringLiteral("row"), 0, 0, -1, 0);
    EXPECT_EQ(m.Text(), QStringLiteral("rowghi"));
    m.PrintText(QStringLiteral(">"), 0, 0, 0, -1);
    EXPECT_EQ(m.Text(), QStringLiteral(">rowghi"));
}

TEST_F(EditorModelTest, LineDeletionTools)
{
    m.SetText(QStringLiteral("first line\r\nlast line"));
    m.CurSet(4, 1);
    // Deleting to the end of the last row has to stop before the mark.
    m.LineDelEnd();
    EXPECT_EQ(m.Text(), QStringLiteral("first line\r\nlast"));
    EXPECT_EQ(m.Row(1), QStringLiteral("last") + kMark);
    m.CurSet(6, 0);
    m.LineDelTop();
    EXPECT_EQ(m.Text(), QStringLiteral("line\r\nlast"));
    EXPECT_EQ(m.CurposX(), 0);
}

TEST_F(EditorModelTest, TrimAndAlignRows)
{
    m.SetText(QStringLiteral("  a \t\r\n") + QChar(0x3000) + "b" + QChar(0x3000) + "\r\nc");
    int i1 = 0, i2 = 2;
    // Tabs and the full-width space U+3000 count as blanks too, and the line ends stay.
    m.JUTrim(i1, i2, true);
    EXPECT_EQ(m.Text(), QStringLiteral("a\r\nb\r\nc"));
    m.SetText(QStringLiteral("ab\r\n  cd  "));
    i1 = 0;
    i2 = 1;
    // Each row is trimmed before it is moved, so the blanks around "cd" don't count: right
    // alignment in 10 columns gives 10 - 2 = 8 spaces. Centring then drops those 8 and puts (10 -
    // 2) / 2 = 4 in their place.
    m.MoveStr(i1, i2, msRight, 10);
    EXPECT_EQ(m.Text(), QStringLiteral("        ab\r\n        cd"));
    i1 = 0;
    i2 = 1;
    m.MoveStr(i1, i2, msCenter, 10);
    EXPECT_EQ(m.Text(), QStringLiteral("    ab\r\n    cd"));
    m.SetText(QStringLiteral("a\tb\r\n\tc"));
    i1 = 0;
    i2 = 1;
    m.LineTabtoSpc(i1, i2);
    EXPECT_EQ(m.Text(), QStringLiteral("a     b\r\n      c"));
    // One Undo brings back both rows, so the whole range is a single step.
    m.Undo();
    EXPECT_EQ(m.Text(), QStringLiteral("a\tb\r\n\tc"));
}

// ---- selection and clipboard --------------------------------------------------

TEST_F(EditorModelTest, SelectAllCopiesTheTextWithoutTheMark)
{
    m.SetText(QStringLiteral("alpha\r\nbeta"));
    m.SelectAll();
    EXPECT_TRUE(m.Selmode());
    m.TxtCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("alpha\r\nbeta"));
}

TEST_F(EditorModelTest, SelectAllOnAnEmptyEditorDoesNothing)
{
    m.SelectAll();
    EXPECT_FALSE(m.Selmode());
}

TEST_F(EditorModelTest, SelectionEndAtAColumnZeroIsReportedOnThePreviousRow)
{
    m.SetText(QStringLiteral("ab\r\ncd"));
    // The test's pairs are column first, then row. An end inside the row is returned as it was
    // set.
    m.SetSelLine(1, 0, 2, 0);
    int x1, y1, x2, y2;
    EXPECT_TRUE(m.GetSelLine(x1, y1, x2, y2));
    EXPECT_EQ(y2, 0);
    EXPECT_EQ(x2, 2);
    // Column 4 counts the two letters and both characters of the line end. That place is the same
    // as column 0 of row 1, but it is reported on the row the selection covers.
    m.SetSelLine(1, 0, 4, 0); // the full row with its line end: the next row
    EXPECT_TRUE(m.GetSelLine(x1, y1, x2, y2));
    EXPECT_EQ(x2, 4);
    EXPECT_EQ(y2, 0);
    EXPECT_EQ(m.SelText(), QStringLiteral("b\r\n"));
}

TEST_F(EditorModelTest, CutAndPasteThroughTheClipboard)
{
    m.SetText(QStringLiteral("one two"));
    m.SetSelLine(0, 0, 4, 0);
    m.Cut();
    EXPECT_EQ(m.Text(), QStringLiteral("two"));
    m.SetEnd();
    // The lone LF and the lone CR must both become CR LF, because the rows know no other line end.
    QGuiApplication::clipboard()->setText(QStringLiteral(" x\ny\rz"));
    m.Paste();
    EXPECT_EQ(m.Text(), QStringLiteral("two x\r\ny\r\nz"));
}

TEST_F(EditorModelTest, SelLengthCountsLineEnds)
{
    m.SetText(QStringLiteral("ab\r\ncd"));
    m.CurSet(1, 0);
    // The four characters are b, CR, LF and c, so the caret ends behind the c on the next row.
    m.SetSelLength(4);
    EXPECT_EQ(m.SelText(), QStringLiteral("b\r\nc"));
    EXPECT_EQ(m.CurposY(), 1);
    EXPECT_EQ(m.CurposX(), 1);
}

TEST_F(EditorModelTest, BoxSelectionCopiesDeletesAndUndoes)
{
    m.SetText(QStringLiteral("abcdef\r\nghijkl\r\nmn\r\nopqrst"));
    m.SetBoxSelMode(true);
    // In box mode the two corners span columns 1 to 3 on rows 0 to 3. A short row gives what it
    // has, so "mn" adds just "n", and the last piece gets a line end as well.
    m.SetSelLine(1, 0, 3, 3);
    EXPECT_EQ(m.SelText(), QStringLiteral("bc\r\nhi\r\nn\r\npq\r\n"));
    m.ClearSelection();
    EXPECT_EQ(m.Text(), QStringLiteral("adef\r\ngjkl\r\nm\r\norst"));
    // The caret goes to the upper left corner of the deleted box.
    EXPECT_EQ(m.CurposX(), 1);
    EXPECT_EQ(m.CurposY(), 0);
    m.Undo();
    EXPECT_EQ(m.Text(), QStringLiteral("abcdef\r\nghijkl\r\nmn\r\nopqrst"));
    m.Redo();
    EXPECT_EQ(m.Text(), QStringLiteral("adef\r\ngjkl\r\nm\r\norst"));
}

TEST_F(EditorModelTest, BoxPasteInsertsAColumnAndUndoesIt)
{
    m.SetText(QStringLiteral("abc\r\nd\r\nefg"));
    m.SetBoxSelMode(true);
    m.CurSet(2, 0);
    QGuiApplication::clipboard()->setText(QStringLiteral("X\r\nY\r\nZ\r\nW"));
    m.Paste();
    // Each clipboard line goes into the next row at column 2. "d" is too short and is padded with
    // a space, and the fourth line gets a new row with two spaces ahead of it. Undo has to remove
    // the padding and the new row too.
    EXPECT_EQ(m.Text(), QStringLiteral("abXc\r\nd Y\r\nefZg\r\n  W"));
    m.Undo();
    EXPECT_EQ(m.Text(), QStringLiteral("abc\r\nd\r\nefg"));
}

TEST_F(EditorModelTest, MalformedBoxRecordIsReported)
{
    m.SetText(QStringLiteral("abc"));
    // The record is put into the history by hand, so its bad content comes to light when Undo
    // reads it. Undo must report it and leave the text unchanged.
    m.EditSave(uaBoxInsert, QStringLiteral("1,0,x,b"), 0, 0);
    m.Undo();
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("Error:OC010_BoxUndo")});
    EXPECT_EQ(m.Text(), QStringLiteral("abc"));
}

TEST_F(EditorModelTest, WordSelectionKeepsScriptRuns)
{
    m.SetText(QStringLiteral("see C:/dir/file.txt ここ漢字"));
    // Column 8 lies in "dir". Slashes and the dot belong to the word, while the colon and the
    // space end it. At column 21 the run of hiragana ends where the kanji begin.
    m.CurSet(8, 0);
    m.WordSel();
    EXPECT_EQ(m.SelText(), QStringLiteral("/dir/file.txt"));
    m.CurSet(21, 0);
    m.WordSel();
    EXPECT_EQ(m.SelText(), QStringLiteral("ここ"));
}

TEST_F(EditorModelTest, SplitAndLimitedWords)
{
    // JUSplit cuts the first piece and its separator off the string it is given. Without a
    // separator the whole string is returned and the argument becomes empty, so a loop over the
    // pieces ends.
    QString s = QStringLiteral("a,b,c");
    EXPECT_EQ(TEditorModel::JUSplit(s, QStringLiteral(",")), QStringLiteral("a"));
    EXPECT_EQ(s, QStringLiteral("b,c"));
    QString t = QStringLiteral("abc");
    EXPECT_EQ(TEditorModel::JUSplit(t, QStringLiteral(";")), QStringLiteral("abc"));
    EXPECT_TRUE(t.isEmpty());
    m.SetText(QStringLiteral("open file|name  next"));
    // Column 7 lies inside "file", and the word is returned whole from its start. x then moves to
    // 10, just behind the bar, where the next word begins.
    int x = 7, y = 0;
    EXPECT_EQ(m.GetLimWord(x, y, QString()), QStringLiteral("file"));
    EXPECT_EQ(x, 10);
}

// ---- find and replace -------------------------------------------------------------

TEST_F(EditorModelTest, FindUpWalksErrorLinesAndWrapsAround)
{
    QString log;
    for (int i = 0; i < 60; ++i) {
        if (i == 10)
            log += QStringLiteral("x Error:first (001)\r\n");
        else if (i == 40)
            log += QStringLiteral("Error:a and Error:b\r\n");
        else
            log += QStringLiteral("copied file %1\r\n").arg(i);
    }
    m.SetText(log);
    SetLogFind();
    m.FindInit(QStringLiteral("Error:"));
    m.SetEnd();
    m.FindUP();
    EXPECT_EQ(m.CurposY(), 40);
    // The handler reports the first match of the string it is given, so finding the one at column
    // 12 before the one at 0 depends on the model asking again for the rest of the row.
    EXPECT_EQ(m.CurposX(), 12); // the second match of the row comes first
    const int n = m.ClLineCount();
    EXPECT_EQ(m.ClOffsetY(), 40 - (n - int(0.8 * n)));
    m.FindUP();
    EXPECT_EQ(m.CurposY(), 40);
    EXPECT_EQ(m.CurposX(), 0);
    m.FindUP();
    EXPECT_EQ(m.CurposY(), 10);
    EXPECT_EQ(m.CurposX(), 2);
    EXPECT_EQ(noHits, 0);
    // Going past the topmost match reports no hit once, and the call after that starts over from
    // the bottom.
    m.FindUP();
    EXPECT_EQ(noHits, 1);
    m.FindUP();
    EXPECT_EQ(m.CurposY(), 40);
    EXPECT_EQ(m.CurposX(), 12);
}

TEST_F(EditorModelTest, MovingTheCaretRestartsTheSearchThere)
{
    m.SetText(QStringLiteral("Error:1\r\nok\r\nError:2\r\nok\r\nError:3\r\nend"));
    SetLogFind();
    m.FindInit(QStringLiteral("Error:"));
    m.SetEnd();
    m.FindUP();
    EXPECT_EQ(m.CurposY(), 4);
    // Without this move the next match upwards would be on row 2. The search has to go on from the
    // new caret place and not from the last hit.
    m.CurSet(0, 1);
    m.FindUP();
    EXPECT_EQ(m.CurposY(), 0);
}

TEST_F(EditorModelTest, FindDownFindsAMatchSplitByWrapping)
{
    // The match starts at column 69, so "nee" fits on row 0 and the rest is on row 1. It is found
    // only if the search looks at the joined paragraph, and the hit is reported at the row and
    // column of its first letter.
    m.SetText(QString(69, u'.') + "needle rest");
    ASSERT_GE(m.axLinesCount(), 2);
    SetLogFind();
    m.FindInit(QStringLiteral("needle"));
    m.SetHome();
    int hitRow = -1, hitX = -1;
    m.OnFindHit = [&](TEditorModel*, const QString&, int x, int y, int, int) {
        hitX = x;
        hitRow = y;
    };
    m.FindDown();
    EXPECT_EQ(hitRow, 0);
    EXPECT_EQ(hitX, 69);
    m.FindDown();
    EXPECT_EQ(noHits, 1);
}

TEST_F(EditorModelTest, FindWithoutAHandlerFindsNothing)
{
    m.SetText(QStringLiteral("Error:x"));
    m.OnFindNoHit = [this](TEditorModel*, const QString&) { ++noHits; };
    // With no OnFind handler there is nobody to look for the text, so the search ends in
    // OnFindNoHit and the caret stays.
    m.FindInit(QStringLiteral("Error:"));
    m.FindDown();
    EXPECT_EQ(noHits, 1);
    EXPECT_EQ(m.CurposX(), 0);
}

TEST_F(EditorModelTest, ReplaceWithinASelectionOnly)
{
    m.SetText(QStringLiteral("aXa\r\naXa\r\naXa"));
    SetLogFind();
    int replaced = -1;
    m.OnFindChangeEnd = [&](TEditorModel*, const QString&, const QString&, int count) { replaced = count; };
    // The selection covers "Xa" of row 0 and "aX" of row 1, so two of the six letters are
    // replaced. The first replacement makes the text longer, and the end of the range must still
    // hold for the second.
    m.SetSelLine(1, 0, 2, 1);
    m.FindChange(QStringLiteral("a"), QStringLiteral("bb"), false, false, false);
    EXPECT_EQ(m.Text(), QStringLiteral("aXbb\r\nbbXa\r\naXa"));
    EXPECT_EQ(replaced, 2);
    // Each replacement is a history step of its own, so two undos are needed.
    m.Undo();
    m.Undo();
    EXPECT_EQ(m.Text(), QStringLiteral("aXa\r\naXa\r\naXa"));
}

TEST_F(EditorModelTest, ReplaceAllAskingCanSkipAndStop)
{
    m.SetText(QStringLiteral("k1 k2 k3 k4"));
    SetLogFind();
    int asked = 0;
    m.OnFindChange = [&](TEditorModel*, const QString&, const QString&, int, int, int, int, bool& change, bool&,
                         bool& abort) {
        // The change flag arrives as true, since k1 and k3 are replaced without the handler
        // touching it. Clearing it skips one match, and setting abort ends the run before k4 is
        // changed.
        ++asked;
        if (asked == 2)
            change = false;
        if (asked == 4)
            abort = true;
    };
    m.FindChange(QStringLiteral("k"), QStringLiteral("K"), true, true, true);
    EXPECT_EQ(m.Text(), QStringLiteral("K1 k2 K3 k4"));
    EXPECT_EQ(asked, 4);
}

TEST_F(EditorModelTest, ReplaceAllOverWrappedRows)
{
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("cat ");
    m.SetText(text);
    SetLogFind();
    // The text is re-wrapped while the search goes on. After the first replacement a "cat" starts
    // at column 6 + 16 * 4 = 70 and is cut into "ca" and "t" by the edge at 72; it still has to be
    // found.
    m.FindChange(QStringLiteral("cat"), QStringLiteral("tiger"), true, false, true);
    QString expected;
    for (int i = 0; i < 30; ++i)
        expected += QStringLiteral("tiger ");
    EXPECT_EQ(m.Text(), expected);
}

} // namespace
