/*
 * Keeps a list of text rows, each with an optional object, in a TStringRows that is either its own
 * or borrowed. FList points to the one in use, and m_ownedList is set only for an own one. Add,
 * Append and Insert end in InsertObject, which applies the sorting and duplicate rules and reports
 * the change. AddText cuts a text into rows that keep their line ends, and TextWithEol joins them
 * again; loading and saving wrap these two and remember the character code and kind of line end.
 */
#include "text/ju_strings.h"

#include "text/locale_compare.h"
#include "text/product_message.h"
#include "text/text_file.h"

#include <new>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kMark = QString(QChar(kEndOfTextMark));
const QString kDuplicateMessage = QStringLiteral("文字列リストは重複を許しません");
const QString kTooLargeMessage = QStringLiteral("データが大きすぎて操作が完了できませんでした");
const QString kFailedMessage = QStringLiteral("操作が完了できませんでした");

// Trims spaces and control characters from both ends.
QString TrimControls(const QString& s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s[first].unicode() <= 0x20)
        ++first;
    while (last > first && s[last - 1].unicode() <= 0x20)
        --last;
    return s.mid(first, last - first);
}

} // namespace

bool IsParagraphEnd(QStringView row)
{
    if (row.isEmpty())
        return false;
    return row.endsWith(u"\r\n") || row.back() == QChar(kEndOfTextMark);
}

// "abc" with CR LF or with the mark gives "abc"; a row with neither comes back unchanged.
QString StripRowEnd(const QString& row)
{
    QString s = row;
    if (s.endsWith(kCrLf))
        s.chop(2);
    if (s.endsWith(kCrLf) || (!s.isEmpty() && s.back() == QChar(kEndOfTextMark)))
        s.chop(1);
    return s;
}

// A borrowed list also sets the case rule and must outlive this object, which does not delete it.
// Without one, the object makes its own.
TJUStrings::TJUStrings(TStringRows* list)
{
    if (list) {
        FList = list;
        F_bCaseSensitive = list->CaseSensitive();
    } else {
        m_ownedList = std::make_unique<TStringRows>();
        FList = m_ownedList.get();
    }
}

// A borrowed list keeps its rows and objects.
TJUStrings::~TJUStrings()
{
    if (m_ownedList)
        ClearOwned();
}

void TJUStrings::ClearOwned()
{
    Clear();
}

// Null means a return to an empty list of its own. A list borrowed until now is left as it is, and
// the case rule stays unchanged in either case.
void TJUStrings::Attach(TStringRows* list)
{
    if (list) {
        if (m_ownedList) {
            ClearOwned();
            m_ownedList.reset();
        }
        FList = list;
        return;
    }
    if (m_ownedList) {
        ClearOwned();
    } else {
        m_ownedList = std::make_unique<TStringRows>();
        FList = m_ownedList.get();
    }
}

// Empties the list in use and goes on pointing to it. A borrowed list is emptied too, but there
// the row objects are not deleted here.
void TJUStrings::Detach()
{
    if (m_ownedList) {
        ClearOwned();
    } else if (!FList) {
        m_ownedList = std::make_unique<TStringRows>();
        FList = m_ownedList.get();
    } else {
        FList->Clear();
    }
}

void TJUStrings::Changed()
{
    if (FOnChange)
        FOnChange(this);
}

// An index outside the list gives an empty text, so callers need no range check of their own.
QString TJUStrings::Get(int index) const
{
    if (index < 0 || index >= FList->Count())
        return QString();
    return FList->Get(index);
}

// Replaces the row where it stands: no Changed call, and no move to a sorted position.
void TJUStrings::Put(int index, const QString& s)
{
    if (index < 0 || index >= FList->Count())
        return;
    FList->Put(index, s);
}

TRowObject* TJUStrings::GetObject(int index) const
{
    if (index < 0 || index >= FList->Count())
        return nullptr;
    return FList->GetObject(index);
}

void TJUStrings::PutObject(int index, TRowObject* object)
{
    if (index < 0 || index >= FList->Count())
        return;
    FList->PutObject(index, object);
}

int TJUStrings::Count() const
{
    return FList ? FList->Count() : 0;
}

int TJUStrings::Capacity() const
{
    return FList->Capacity();
}

// A failed allocation is reported to the user and not passed on, so callers such as AddStrings
// carry on without the reserved room.
void TJUStrings::SetCapacity(int capacity)
{
    try {
        FList->SetCapacity(capacity);
    } catch (const std::bad_alloc&) {
        ShowProductMessage(kTooLargeMessage);
    }
}

// The way in for single rows. In a sorted list that does not accept duplicates, index is ignored
// and Find chooses the position. A row that is refused or fails to go in leaves its object
// undeleted, still the caller's concern.
void TJUStrings::InsertObject(int index, const QString& s, TRowObject* object)
{
    int position = 0;
    if (!F_bSorted || F_Duplicates == dupAccept) {
        // An index below 0 inserts at the front, one past the end appends.
        position = qBound(0, index, FList->Count());
    } else {
        if (Find(s, position)) {
            // With dupError the user is told; otherwise the duplicate is dropped silently.
            if (F_Duplicates == dupError)
                ShowProductMessage(kDuplicateMessage);
            return;
        }
    }
    try {
        FList->Insert(position, s, object);
    } catch (const std::bad_alloc&) {
        ShowProductMessage(kTooLargeMessage);
        return;
    } catch (...) {
        ShowProductMessage(kFailedMessage);
        return;
    }
    Changed();
}

int TJUStrings::Add(const QString& s)
{
    return AddObject(s, nullptr);
}

int TJUStrings::AddObject(const QString& s, TRowObject* object)
{
    InsertObject(FList->Count(), s, object);
    return FList->Count() - 1;
}

void TJUStrings::Append(const QString& s)
{
    InsertObject(FList->Count(), s, nullptr);
}

void TJUStrings::Insert(int index, const QString& s)
{
    InsertObject(index, s, nullptr);
}

void TJUStrings::AddName(const QString& name, const QString& value)
{
    Add(name + u'=' + value);
}

void TJUStrings::Delete(int index)
{
    if (index < 0 || index >= FList->Count())
        return;
    // F_bObjectsFree means that the list owns the objects, so one must go before its row does,
    // while it can still be reached.
    if (F_bObjectsFree)
        delete FList->GetObject(index);
    FList->Delete(index);
    Changed();
}

void TJUStrings::Clear()
{
    if (F_bObjectsFree) {
        for (int i = FList->Count() - 1; i >= 0; --i) {
            TRowObject* object = FList->GetObject(i);
            if (object) {
                // Taken off the row before it is deleted, so that a destructor that looks at the
                // list finds no dangling pointer.
                FList->PutObject(i, nullptr);
                delete object;
            }
        }
    }
    FList->Clear();
}

void TJUStrings::Exchange(int i1, int i2)
{
    if (i1 < 0 || i2 < 0 || i1 >= FList->Count() || i2 >= FList->Count())
        return;
    FList->Exchange(i1, i2);
    Changed();
}

void TJUStrings::Move(int current, int target)
{
    if (current < 0 || target < 0 || current >= FList->Count() || target >= FList->Count())
        return;
    FList->Move(current, target);
    Changed();
}

// Appends straight to the underlying list, objects included. The sorting and duplicate rules are
// not applied and Changed is not called, unlike in the overload for TJUStrings.
void TJUStrings::AddStrings(const TStringRows& list)
{
    try {
        const TStringRows copy = list; // the list may be our own
        FList->SetCapacity(FList->Count() + copy.Count() + 100);
        for (int i = 0; i < copy.Count(); ++i)
            FList->Append(copy.Get(i), copy.GetObject(i));
    } catch (const std::bad_alloc&) {
        ShowProductMessage(kTooLargeMessage);
    }
}

// Goes through Add, so the sorting and duplicate rules hold and Changed is called for each row
// that goes in. The objects are not taken over. Working from a copy of the rows lets a list be
// added to itself.
void TJUStrings::AddStrings(const TJUStrings& list)
{
    BeginUpdate();
    const QStringList rows = list.FList->Rows();
    SetCapacity(Count() + int(rows.size()) + 100);
    for (const QString& row : rows)
        Add(row);
    EndUpdate();
}

void TJUStrings::AddStrings(int count)
{
    SetCapacity(Count() + count + 100);
    for (int i = 0; i < count; ++i)
        Add(QString());
}

void TJUStrings::InsertStrings(int index, const TStringRows& list)
{
    index = qBound(0, index, FList->Count());
    const QStringList rows = list.Rows();
    try {
        // Inserting from last to first at one fixed index keeps the order: for A, B at 2, B goes
        // in first and A then pushes it to 3.
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            FList->Insert(index, rows[i], nullptr);
    } catch (const std::bad_alloc&) {
        ShowProductMessage(kTooLargeMessage);
    }
}

// Like the overload above, but through Insert, so a sorted list that refuses duplicates places the
// rows itself.
void TJUStrings::InsertStrings(int index, const TJUStrings& list)
{
    index = qBound(0, index, FList->Count());
    const QStringList rows = list.FList->Rows();
    BeginUpdate();
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        Insert(index, rows[i]);
    EndUpdate();
}

void TJUStrings::Assign(const TStringRows& list)
{
    // Assigning the list to itself must stop here, because Clear would empty the source.
    if (&list == FList)
        return;
    if (FList->Count() > 0)
        Clear();
    try {
        FList->AssignRows(list);
    } catch (const std::bad_alloc&) {
        ShowProductMessage(kTooLargeMessage);
    }
}

// Takes over the rows only, not their objects.
void TJUStrings::Assign(const TJUStrings& list)
{
    if (&list == this)
        return;
    Clear();
    AddStrings(list);
}

void TJUStrings::BeginUpdate()
{
    FList->BeginUpdate();
}

void TJUStrings::EndUpdate()
{
    FList->EndUpdate();
}

// Appends the text as rows. "a", LF, LF, "b" gives "a" with CR LF, a bare CR LF and "b" with the
// mark, and sets nlLF. An empty text gives one row holding just the mark.
void TJUStrings::AddText(const QString& text)
{
    BeginUpdate();
    bool crSeen = false;
    bool lfSeen = false;
    QString lastEnd;
    const qsizetype size = text.size();
    const QChar* p = text.constData();
    qsizetype pos = 0;
    // The text ends at its end or at its first U+0000, whichever comes first.
    while (pos < size && p[pos] != QChar(kEndOfTextMark)) {
        qsizetype end = pos;
        while (end < size && p[end] != u'\r' && p[end] != u'\n' && p[end] != QChar(kEndOfTextMark))
            ++end;
        const bool lineBreak = end < size && (p[end] == u'\r' || p[end] == u'\n');
        // Rows carry CR LF whatever the text used; the kind it used is remembered separately in
        // F_nlNewLine.
        lastEnd = lineBreak ? kCrLf : kMark;
        if (end == pos) {
            Add(lastEnd);
        } else {
            const int index = Add(text.mid(pos, end - pos) + lastEnd);
            // The handler gets the length of the row's text plus 1 for its end, so "abc" reports
            // 4. Rows without text are not reported.
            if (F_OnAdd)
                F_OnAdd(this, index, qint64(end - pos) + 1);
        }
        pos = end;
        // CR before LF, so that the pair counts as one break while a lone CR or LF also counts as
        // one.
        if (pos < size && p[pos] == u'\r') {
            crSeen = true;
            ++pos;
        }
        if (pos < size && p[pos] == u'\n') {
            lfSeen = true;
            ++pos;
        }
    }
    // The text was empty or ended in a line break, so the mark needs a row of its own. TextWithEol
    // counts on it being there.
    if (lastEnd != kMark)
        Add(kMark);
    // A text with both CR and LF, even if they are never paired, or with no break at all counts as
    // CR LF.
    if (crSeen && !lfSeen)
        F_nlNewLine = nlCR;
    else if (lfSeen && !crSeen)
        F_nlNewLine = nlLF;
    else
        F_nlNewLine = nlCRLF;
    EndUpdate();
}

void TJUStrings::SetText(const QString& text)
{
    Clear();
    AddText(text);
}

// Inserts the text as rows from index on and sets index to the last row inserted: "a", CR LF, "b"
// at 3 fills rows 3 and 4 and returns 4. An empty text leaves index alone. The pieces go in
// unchanged, with no mark added.
void TJUStrings::SetTextStr2(int& index, const QString& text)
{
    if (text.isEmpty())
        return;
    BeginUpdate();
    int at = index;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size) {
            const QChar c = text[end];
            ++end;
            if (c == u'\r') {
                // The unit after a CR is taken as its LF without a look, so the text must already
                // have CR LF breaks; a lone LF does not end a row.
                if (end < size)
                    ++end;
                break;
            }
            if (c == QChar(kEndOfTextMark))
                break;
        }
        Insert(at, text.mid(pos, end - pos));
        index = at;
        ++at;
        pos = end;
    }
    EndUpdate();
}

// Joins the rows with the given line end: "a" with CR LF and "b" with the mark give "a", LF, "b"
// for LF. A row without CR LF runs straight on into the next.
QString TJUStrings::TextWithEol(TEOLCode code) const
{
    const int count = Count();
    if (count == 0)
        return QString();
    const QString eol = EolString(code);
    const bool replace = eol != kCrLf;
    const QStringList& rows = FList->Rows();
    qsizetype total = 0;
    for (const QString& row : rows)
        total += row.size();
    QString out;
    out.reserve(total);
    for (int i = 0; i < count - 1; ++i) {
        const QString& row = rows[i];
        if (replace && row.endsWith(kCrLf)) {
            out += QStringView(row).chopped(2);
            out += eol;
        } else {
            out += row;
        }
    }
    const QString& last = rows[count - 1];
    // The last unit goes unconditionally, which relies on this row ending in the mark, as AddText
    // leaves it.
    if (!last.isEmpty())
        out += QStringView(last).chopped(1);
    if (out.isEmpty())
        return QString();
    return out;
}

// Borrows the delimiter and quote fields for one call of DelimitedText and puts them back, which
// is why it is not const.
QString TJUStrings::CommaText()
{
    const QString delimiter = F_sDelimiter;
    const QString quote = F_sQuoteChar;
    F_sDelimiter = QStringLiteral(",");
    F_sQuoteChar = QStringLiteral("\"");
    const QString text = DelimitedText();
    F_sDelimiter = delimiter;
    F_sQuoteChar = quote;
    return text;
}

// With a comma and double quotes, the rows a b, x"y and c give "a b","x""y",c. A quote inside a
// quoted row is doubled.
QString TJUStrings::DelimitedText() const
{
    const int count = Count();
    // One empty row is written as a pair of quotes to tell it from a list with no rows.
    if (count == 1 && Get(0).isEmpty())
        return F_sQuoteChar + F_sQuoteChar;
    QString out;
    for (int i = 0; i < count; ++i) {
        const QString& row = FList->Get(i);
        if (i > 0)
            out += F_sDelimiter;
        bool quote = (!F_sDelimiter.isEmpty() && row.contains(F_sDelimiter))
                     || (!F_sQuoteChar.isEmpty() && row.contains(F_sQuoteChar));
        // Spaces and control characters call for quotes as well. CR LF and the mark are among
        // them, so rows that keep their ends are quoted.
        for (qsizetype k = 0; !quote && k < row.size(); ++k)
            quote = row[k].unicode() <= 0x20;
        if (!quote) {
            out += row;
            continue;
        }
        QString body = row;
        if (!F_sQuoteChar.isEmpty())
            body.replace(F_sQuoteChar, F_sQuoteChar + F_sQuoteChar);
        out += F_sQuoteChar + body + F_sQuoteChar;
    }
    return out;
}

// Find, IndexOf, Equals, DefaultCompare and DeleteDuplicates all compare through here, so one case
// setting governs them together.
int TJUStrings::CompareStrings(const QString& a, const QString& b) const
{
    return F_bCaseSensitive ? LocaleCompare(a, b) : LocaleCompareText(a, b);
}

// Stops at the first row that is not below s, so the rows must be in CompareStrings order. Looking
// for "b" in a, c, d gives index 1 and false; a text above all rows gives the count.
bool TJUStrings::Find(const QString& s, int& index) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const int r = CompareStrings(FList->Get(i), s);
        if (r >= 0) {
            index = i;
            return r == 0;
        }
    }
    index = count;
    return false;
}

// Looks at every row from start on, so the list need not be sorted. A negative start counts as 0.
int TJUStrings::IndexOf(const QString& s, int start) const
{
    for (int i = qMax(0, start); i < Count(); ++i) {
        if (CompareStrings(FList->Get(i), s) == 0)
            return i;
    }
    return -1;
}

// Ignoring case here means comparing upper-case forms, not asking the collation. An empty s is
// contained in any row, so the first row looked at is the answer.
int TJUStrings::InStringOf(const QString& s, int start) const
{
    const QString needle = F_bCaseSensitive ? s : s.toUpper();
    for (int i = qMax(0, start); i < Count(); ++i) {
        const QString& row = FList->Get(i);
        if ((F_bCaseSensitive ? row : row.toUpper()).contains(needle))
            return i;
    }
    return -1;
}

int TJUStrings::InHeadStringOf(const QString& s, int start) const
{
    const QString needle = F_bCaseSensitive ? s : s.toUpper();
    for (int i = qMax(0, start); i < Count(); ++i) {
        const QString& row = FList->Get(i);
        if ((F_bCaseSensitive ? row : row.toUpper()).startsWith(needle))
            return i;
    }
    return -1;
}

// " key = v" gives "key". A row without "=", or with nothing before it, has an empty name.
QString TJUStrings::NameOf(const QString& row)
{
    const qsizetype eq = row.indexOf(u'=');
    if (eq < 1)
        return QString();
    return TrimControls(row.left(eq));
}

// Case is ignored here whatever the list's own setting.
int TJUStrings::IndexOfName(const QString& name, int start) const
{
    for (int i = qMax(0, start); i < Count(); ++i) {
        if (LocaleCompareText(NameOf(FList->Get(i)), name) == 0)
            return i;
    }
    return -1;
}

QString TJUStrings::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    if (i < 0)
        return QString();
    const QString& row = FList->Get(i);
    const qsizetype eq = row.indexOf(u'=');
    // A row without "=" can be found too, for example by an empty name, and then comes back whole.
    // In a list filled by AddText the value still includes the row's end.
    return eq < 0 ? row : row.mid(eq + 1);
}

// The name is trimmed, the value is not. A row that already has the name is replaced where it
// stands; otherwise the new row goes through Add and its rules.
void TJUStrings::SetValue(const QString& name, const QString& value)
{
    const QString trimmed = TrimControls(name);
    const QString row = trimmed + u'=' + value;
    const int i = IndexOfName(trimmed);
    if (i >= 0)
        Put(i, row);
    else
        Add(row);
}

// This list's case setting decides, so two lists with different settings can disagree about being
// equal. Objects are not compared.
bool TJUStrings::Equals(const TJUStrings& list) const
{
    if (Count() != list.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        if (CompareStrings(FList->Get(i), list.FList->Get(i)) != 0)
            return false;
    }
    return true;
}

void TJUStrings::LoadFromFile(const QString& fileName)
{
    TCharCode code = cdAuto;
    LoadFromFile(fileName, code);
}

void TJUStrings::LoadFromFile(const QString& fileName, TCharCode& code)
{
    qint64 bytes = -1;
    const QString text = LoadTextFile(fileName, code, bytes);
    // Kept for a later SaveToFile without a code, just as SetText keeps the kind of line end
    // found.
    F_cdCharCode = code;
    SetText(text);
}

void TJUStrings::LoadFromFile(const QString& fileName, TCharCode& code, qint64 byteCount)
{
    const QString text = LoadTextFile(fileName, code, byteCount);
    SetText(text);
    F_cdCharCode = code;
}

// Adds to the rows already there. The character code of this file is not kept, but AddText does
// replace the remembered kind of line end.
void TJUStrings::AddFile(const QString& fileName)
{
    TCharCode code = cdAuto;
    qint64 bytes = -1;
    AddText(LoadTextFile(fileName, code, bytes));
}

void TJUStrings::AddFile(const TJUStrings& fileNames)
{
    // A list read from text keeps its line ends in the rows; they are no
    // part of the names.
    const QStringList names = fileNames.FList->Rows();
    // The loop runs over a copy, because AddFile would otherwise change the rows being walked when
    // the list is given itself.
    for (const QString& name : names)
        AddFile(StripRowEnd(name));
}

bool TJUStrings::SaveToFile(const QString& fileName)
{
    return SaveToFile(fileName, F_cdCharCode, F_nlNewLine);
}

bool TJUStrings::SaveToFile(const QString& fileName, TCharCode code)
{
    return SaveToFile(fileName, code, F_nlNewLine);
}

bool TJUStrings::SaveToFile(const QString& fileName, TCharCode code, TEOLCode newLine)
{
    return SaveTextFile(fileName, TextWithEol(newLine), code);
}

// Encodes each row as UTF-7 and reads those bytes as Shift-JIS, which shows the encoded form as
// text. The result refers to F_slOut, which AnsiStrings and Utf8Strings refill too, so a caller
// that needs it longer must copy it.
const QStringList& TJUStrings::Utf7Strings()
{
    F_slOut.clear();
    for (const QString& row : FList->Rows()) {
        QByteArray bytes;
        QString entry;
        EncodeText(cdUTF_7, row, bytes);
        DecodeBytes(cdSJis, bytes.constData(), bytes.size(), entry);
        F_slOut.append(entry);
    }
    return F_slOut;
}

// Passes each row through ToAnsiEx and reads the bytes back as Shift-JIS, so it shows what is left
// of the text after that conversion.
const QStringList& TJUStrings::AnsiStrings()
{
    F_slOut.clear();
    for (const QString& row : FList->Rows()) {
        const QByteArray bytes = ToAnsiEx(row);
        QString entry;
        DecodeBytes(cdSJis, bytes.constData(), bytes.size(), entry);
        F_slOut.append(entry);
    }
    return F_slOut;
}

// Encoding and decoding cancel out here, so valid text comes back unchanged.
const QStringList& TJUStrings::Utf8Strings()
{
    F_slOut.clear();
    for (const QString& row : FList->Rows())
        F_slOut.append(QString::fromUtf8(row.toUtf8()));
    return F_slOut;
}
