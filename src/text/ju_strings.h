#pragma once

#include "text/char_code.h"
#include "text/string_rows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TJUStrings;

// Duplicates policy of a sorted list.
enum TDuplicates : std::uint8_t {
    dupIgnore = 0,
    dupAccept = 1,
    dupError = 2,
};

// Progress of AddText: the index of the row just added and its length
// without line end, plus one.
using TJUStringsOnAdd = std::function<void(TJUStrings* sender, int iCount, qint64 iLength)>;
using TNotifyEvent = std::function<void(TJUStrings* sender)>;
// Orders rows i1 and i2 of the list: negative, zero or positive.
using TMyWStringsSortCompare = std::function<int(TJUStrings& list, int i1, int i2)>;

// The end-of-text mark that closes the last row of a list built from text.
inline constexpr char16_t kEndOfTextMark = u'\0';

// True when the row ends with "\r\n" or its last character is the mark.
bool IsParagraphEnd(QStringView row);
// The row without its "\r\n", then without one more character if what is
// left ends with "\r\n" or the mark.
QString StripRowEnd(const QString& row);

// The program's list of strings with attached objects. Rows built from text
// keep their line ends: every row but the last ends with "\r\n", the last
// ends with the end-of-text mark. Adds character-code aware loading and
// saving, searches, name=value access and several sorts. Failures are shown
// through the message reporter and never raised to the caller.
class TJUStrings final {
public:
    // With a list given it is used, not owned, and its case sensitivity is
    // taken over; without one an owned empty list is made.
    explicit TJUStrings(TStringRows* list = nullptr);
    ~TJUStrings();
    TJUStrings(const TJUStrings&) = delete;
    TJUStrings& operator=(const TJUStrings&) = delete;

    void Attach(TStringRows* list);
    void Detach();

    // Rows and objects by index; outside the rows Get gives "", GetObject
    // nullptr, and Put/PutObject do nothing. Put fires no change event.
    QString Get(int index) const;
    void Put(int index, const QString& s);
    TRowObject* GetObject(int index) const;
    void PutObject(int index, TRowObject* object);
    QString operator[](int index) const { return Get(index); }

    int Count() const;
    int Capacity() const;
    void SetCapacity(int capacity);

    // The one insertion path; honours Sorted and Duplicates.
    void InsertObject(int index, const QString& s, TRowObject* object);
    int Add(const QString& s);
    int AddObject(const QString& s, TRowObject* object);
    void Append(const QString& s);
    void Insert(int index, const QString& s);
    void AddName(const QString& name, const QString& value);
    void Delete(int index);
    void Clear();
    void Exchange(int i1, int i2);
    void Move(int current, int target);
    void AddStrings(const TStringRows& list);
    void AddStrings(const TJUStrings& list);
    void AddStrings(int count);
    void InsertStrings(int index, const TStringRows& list);
    void InsertStrings(int index, const TJUStrings& list);
    void Assign(const TStringRows& list);
    void Assign(const TJUStrings& list);
    void BeginUpdate();
    void EndUpdate();

    // Text.
    void AddText(const QString& text);
    QString Text() const { return TextWithEol(nlCRLF); }
    void SetText(const QString& text);
    // Unlike SetText, which replaces every row, SetTextStr2 inserts the
    // pieces of text at index, index + 1, ... (each piece keeps its "\r\n"
    // or end mark) and leaves index at the last piece inserted.
    void SetTextStr2(int& index, const QString& text);
    QString TextWithEol(TEOLCode code) const;
    QString CommaText();
    QString DelimitedText() const;

    // Searches.
    bool Find(const QString& s, int& index) const;
    int IndexOf(const QString& s, int start = 0) const;
    int InStringOf(const QString& s, int start = 0) const;
    int InHeadStringOf(const QString& s, int start = 0) const;
    int IndexOfName(const QString& name, int start = 0) const;
    QString Values(const QString& name) const;
    void SetValue(const QString& name, const QString& value);
    bool Equals(const TJUStrings& list) const;
    // The name of a row: the text before its first "=", trimmed, when "=" is
    // not the first character; else empty.
    static QString NameOf(const QString& row);

    // The default order of two rows (user locale, by CaseSensitive).
    int CompareStrings(const QString& a, const QString& b) const;

    // Sorts.
    void Sort();
    void CustomSort(const TMyWStringsSortCompare& compare);
    void MergeSort();
    void MergeSort(const TMyWStringsSortCompare& compare);
    void MergeSort(int start, int end);
    void MergeSort(int start, int end, const TMyWStringsSortCompare& compare);
    void MergeSort(const TMyWStringsSortCompare& compare, bool unique);
    void QuickSort(const TMyWStringsSortCompare& compare);
    void QuickSort(const TMyWStringsSortCompare& compare, bool unique);
    void InsertionSort(bool unique);
    void InsertionSort(const TMyWStringsSortCompare& compare);
    void InsertionSort(const TMyWStringsSortCompare& compare, bool unique);
    void FileSort();
    void FileSort(bool unique);
    void FileSort(int start, int end);
    void FileInsertionSort();
    void FileInsertionSort(bool unique);
    void Reverse();
    void DeleteDuplicates();
    // Merge steps of the running merge sort and its progress text.
    qint64 SortDepth() const { return F_iSortDepth; }
    QString ProgressMsg() const;

    // Files.
    void LoadFromFile(const QString& fileName);
    void LoadFromFile(const QString& fileName, TCharCode& code);
    void LoadFromFile(const QString& fileName, TCharCode& code, qint64 byteCount);
    void AddFile(const QString& fileName);
    void AddFile(const TJUStrings& fileNames);
    bool SaveToFile(const QString& fileName);
    bool SaveToFile(const QString& fileName, TCharCode code);
    bool SaveToFile(const QString& fileName, TCharCode code, TEOLCode newLine);

    // Views: one entry per row, in the same scratch list each time.
    const QStringList& Utf7Strings();
    const QStringList& AnsiStrings();
    const QStringList& AnsiExStrings() { return AnsiStrings(); }
    const QStringList& Utf8Strings();

    // Properties.
    bool CaseSensitive() const { return F_bCaseSensitive; }
    void SetCaseSensitive(bool value) { F_bCaseSensitive = value; }
    TCharCode CharCode() const { return F_cdCharCode; }
    void SetCharCode(TCharCode code) { F_cdCharCode = code; }
    TEOLCode EOLCode() const { return F_nlNewLine; }
    void SetEOLCode(TEOLCode code) { F_nlNewLine = code; }
    TDuplicates Duplicates() const { return F_Duplicates; }
    void SetDuplicates(TDuplicates value) { F_Duplicates = value; }
    QString Delimiter() const { return F_sDelimiter; }
    void SetDelimiter(const QString& value) { F_sDelimiter = value; }
    QString QuoteChar() const { return F_sQuoteChar; }
    void SetQuoteChar(const QString& value) { F_sQuoteChar = value; }
    bool ObjectsFree() const { return F_bObjectsFree; }
    void SetObjectsFree(bool value) { F_bObjectsFree = value; }
    bool Sorted() const { return F_bSorted; }
    void SetSorted(bool value);
    TStringRows& RawStrings() { return *FList; }
    const TStringRows& RawStrings() const { return *FList; }
    void SetOnAdd(TJUStringsOnAdd handler) { F_OnAdd = std::move(handler); }
    void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }

private:
    void Changed();
    void ClearOwned();
    void MergeSortRange(int start, int end, const TMyWStringsSortCompare& compare);
    void MergeIndices(int* items, int* scratch, int length, const TMyWStringsSortCompare& compare);
    void QuickSortRange(int left, int right, const TMyWStringsSortCompare& compare);
    void InsertionSortRows(const TMyWStringsSortCompare& compare, bool unique);
    int DefaultCompare(int i1, int i2) const;

    TStringRows* FList = nullptr;
    std::unique_ptr<TStringRows> m_ownedList;
    QStringList F_slOut;
    bool F_bCaseSensitive = false;
    bool F_bSorted = false;
    qint64 F_iSortDepth = 0;
    TDuplicates F_Duplicates = dupIgnore;
    QString F_sDelimiter = QStringLiteral(",");
    QString F_sQuoteChar = QStringLiteral("\"");
    TCharCode F_cdCharCode = cdNull;
    TEOLCode F_nlNewLine = nlCRLF;
    bool F_bObjectsFree = false;
    TJUStringsOnAdd F_OnAdd;
    TNotifyEvent FOnChange;
};
