/*
 * Keeps the backup entries in memory and moves them to and from the entry file. The store owns the
 * records and hands out plain pointers to them, valid until the entry is deleted. LoadEntries
 * decodes block after block and keeps either all entries or none; an empty result leads to
 * recovery from the ".bak" file and asks for a restart. SaveEntries writes the whole file anew and
 * turns the former one into that ".bak". Item lists are loaded after the entries and saved after
 * them.
 */
#include "app/entry_store.h"

#include "app/display_scale.h"
#include "app/entry_file_format.h"
#include "app/item_list_store.h"
#include "app/legacy_text.h"
#include "app/program_state.h"
#include "platform/atomic_write.h"
#include "engine/file_time.h"
#include "platform/messages.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdio>
#include <cmath>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Thrown inside the load; never leaves this file.
struct LoadFailure { };

// Puts the new data next to the store, moves the old store to the ".bak"
// generation only once the new data is safely on disk, then gives the new
// data the store's name. A failed write leaves both files as they were; a
// crash at any point leaves either a whole store or the ".bak" that the next
// load restores.
bool writeStoreGeneration(const QString& path, const QString& bakPath, const QByteArray& data)
{
    return AtomicWriteFile(
        path, data, true,
        [&] {
            // On a first save there is no old store to move, which counts as success.
            if (!QFileInfo::exists(path))
                return true;
            // QFile::rename does not replace an existing file, so the older generation has to go
            // first.
            QFile::remove(bakPath);
            return QFile::rename(path, bakPath);
        },
        FileAccess::Private);
}

// What the load has to say. A scheduled run has nobody to click a box away,
// and its program ends right after a failed load: the text goes to standard
// error there.
void reportLoad(const ProcessState& process, const QString& text)
{
    if (!process.flags.taskModeF) {
        MessageOK(text);
        return;
    }
    QString shown = text;
    // The texts use a carriage return as the line break of the message box; on a terminal it would
    // move the cursor back over the text.
    shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
    std::fprintf(stderr, "Parvell: %s\n", shown.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Called when a load ends without entries. It puts the ".bak" in the store's place if there is
// one. Without a usable ".bak" it deletes the ini file too, so the next start finds neither
// settings nor entries.
void recoverStore(ProgramState& state)
{
    ProcessState& process = state.process;
    const QString path = state.SettingsFilePath(EntryFileName);
    const QString bak = state.SettingsFilePath(EntryBakFileName);
    reportLoad(process, QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定が存在しないか、壊れています。"));
    // The rename below needs the name to be free, so the unusable store is removed first.
    QFile::remove(path);
    if (QFileInfo::exists(bak)) {
        if (QFile::rename(bak, path)) {
            reportLoad(process, QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定を復元しました。\rParvellを再起動してください。"));
        } else {
            reportLoad(process,
                       QStringLiteral(
                           "ﾊﾞｯｸｱｯﾌﾟの設定の復元に失敗しました。設定を初期化します。\rParvellを再起動してください。"));
            QFile::remove(process.folders.iniPath);
        }
    } else {
        reportLoad(process, QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定を初期化します。\rParvellを再起動してください。"));
        QFile::remove(process.folders.iniPath);
    }
    // Set even after a successful restore, because the restored file is not read in this run.
    process.flags.loadFailedF = true;
}

} // namespace

TDataRec* TEntryStore::EntryAt(int index) const
{
    return validIndex(index) ? m_entries[size_t(index)].get() : nullptr;
}

bool TEntryStore::ReadEntry(int index, TDataRec& out) const
{
    const TDataRec* e = EntryAt(index);
    if (!e)
        return false;
    // The settings, not the items.
    out = *e;
    out.FileList.clear();
    return true;
}

// Gives the live list, not a copy: changes made through it change the entry. Null for an index
// outside the store.
TItemList* TEntryStore::EntryItemList(int index) const
{
    TDataRec* e = EntryAt(index);
    return e ? &e->FileList : nullptr;
}

int TEntryStore::EntryItemCount(int index) const
{
    const TDataRec* e = EntryAt(index);
    return e ? int(e->FileList.size()) : 0;
}

bool TEntryStore::EntryItem(int index, int item, TItemRec& out) const
{
    const TDataRec* e = EntryAt(index);
    if (!e || item < 0 || size_t(item) >= e->FileList.size())
        return false;
    out = e->FileList[size_t(item)];
    return true;
}

// Repeats until no entry has the candidate, ignoring letter case. With "Docs" and "docs_(2)"
// present, "Docs" becomes "Docs_(2)" and then "Docs_(3)".
QString TEntryStore::UniqueEntryName(const QString& name) const
{
    static const QString open = QStringLiteral("_(");
    auto nameInUse = [this](const QString& candidate) {
        for (const auto& e : m_entries) {
            if (sameName(e->BackUpName, candidate))
                return true;
        }
        return false;
    };
    QString candidate = name;
    while (nameInUse(candidate)) {
        const qsizetype at = candidate.indexOf(open);
        if (at < 0) {
            candidate += QStringLiteral("_(2)");
            continue;
        }
        const qsizetype close = candidate.indexOf(QLatin1Char(')'));
        bool ok = false;
        qlonglong n = 0;
        // At least one character must lie between "_(" and ")". In "A_(2)" at is 1 and close is 4,
        // so one character is taken from position 3.
        if (close > at + 2)
            n = candidate.mid(at + 2, close - at - 2).toLongLong(&ok);
        // INT_MAX is excluded so the count never grows past the int range. Text after the bracket
        // moves in front of the count: "Docs_(2) old" becomes "Docs old_(3)".
        if (ok && n >= INT_MIN && n < INT_MAX) {
            candidate =
                candidate.left(at) + candidate.mid(close + 1) + open + QString::number(n + 1) + QLatin1Char(')');
        } else {
            // "_(" without a number before the first ")": start the count anew.
            candidate = candidate.left(at) + QStringLiteral("_(2)");
        }
    }
    return candidate;
}

// An index equal to the count appends; outside that range nothing is added and the result is
// empty. The returned name may differ from baseName. The current index is not adjusted, so callers
// that insert before it must set it themselves.
QString TEntryStore::NewEntry(int index, const QString& baseName, const Tfilttext& filters)
{
    if (index < 0 || size_t(index) > m_entries.size())
        return QString();
    auto rec = std::make_unique<TDataRec>();
    rec->BackUpName = UniqueEntryName(baseName);
    rec->filttext = filters;
    // Copied before the move below, which leaves rec null.
    const QString name = rec->BackUpName;
    m_entries.insert(m_entries.begin() + index, std::move(rec));
    return name;
}

int TEntryStore::DuplicateEntry()
{
    const TDataRec* source = EntryAt(m_current);
    if (!source)
        return -1;
    auto copy = std::make_unique<TDataRec>();
    ReadEntry(m_current, *copy);
    // The source is still in the list, so its own name counts as used and the copy gets a
    // different one.
    copy->BackUpName = UniqueEntryName(source->BackUpName);
    copy->RevisionPath = source->TagetDir;
    copy->OldCurDir = source->TagetDir;
    copy->LastBackUp.clear();
    // A stored -1 is not an empty line, so a reload keeps it instead of putting in today's number.
    copy->LastBackUp2 = -1;
    copy->SelectFileItem = 0;
    copy->ColumnWidth1 = 250;
    copy->ColumnWidth2 = 200;
    copy->ColumnWidth4 = 150;
    copy->FileList.clear();
    const int at = m_current + 1;
    m_entries.insert(m_entries.begin() + at, std::move(copy));
    m_current = at;
    return at;
}

void TEntryStore::DeleteEntry(int index)
{
    if (!validIndex(index))
        return;
    // Destroys the record, so pointers from EntryAt or EntryItemList for it dangle afterwards.
    // Later entries move down by one and the current index stays as it was.
    m_entries.erase(m_entries.begin() + index);
}

void TEntryStore::FreeAllEntries()
{
    // Going from the end keeps the remaining indexes valid while entries are removed.
    for (int i = EntryCount() - 1; i >= 0; --i)
        DeleteEntry(i);
}

QStringList TEntryStore::Names() const
{
    QStringList names;
    for (const auto& e : m_entries)
        names << e->BackUpName;
    return names;
}

QString LastBackUpText(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy'年'MM'月'dd'日' hh:mm"));
}

qint32 RoundedDayNumber(const QDateTime& when)
{
    // Rounds to the nearest whole number where TodayDayNumber rounds down: 45000.75 gives 45001
    // here and 45000 there.
    return RoundHalfEven(FileTimeToDayNumber(LocalTimeToFileTime(when)));
}

qint32 TodayDayNumber()
{
    return qint32(std::floor(FileTimeToDayNumber(LocalTimeToFileTime(QDateTime::currentDateTime()))));
}

void TEntryStore::MarkBackUpDone(int index)
{
    TDataRec* e = EntryAt(index);
    if (!e)
        return;
    // The time is read once so that the text and the day number describe the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    e->LastBackUp = LastBackUpText(now);
    e->LastBackUp2 = RoundedDayNumber(now);
}

// Appends to the store, so it must be empty on entry. The settings version and the display scale
// must already be loaded, since they decide the migrations and the column widths.
bool LoadEntries(ProgramState& state)
{
    TEntryStore& store = state.entries;
    const ProcessState& process = state.process;
    const QString path = state.SettingsFilePath(EntryFileName);
    QString stage = QStringLiteral("000");
    bool failed = false;
    try {
        if (QFileInfo::exists(path)) {
            stage = QStringLiteral("001");
            QStringList lines;
            if (!ReadTextLines(path, lines))
                throw LoadFailure{};
            if (!lines.isEmpty()) {
                stage = QStringLiteral("002");
                store.SetVersionMark(lines.at(0));
                if (lines.size() < 2)
                    throw LoadFailure{};
                qint32 n = 0;
                if (!ParseStoredInt(lines.at(1), n)) {
                    reportLoad(process, QStringLiteral("Parvell_data.ini が壊れています。"));
                    // A bad count is not thrown as a failure: with zero entries the list stays
                    // empty and the recovery below takes over.
                    n = 0;
                }
                stage = QStringLiteral("003");
                const int version = state.settings.Version;
                const double dpix = state.display.DpiX();
                const qint32 today = TodayDayNumber();
                // The 64-bit counter keeps 50 * k from overflowing for a huge count; the first
                // missing line ends such a load. Blocks start at elements 2, 52, 102 and so on. A
                // negative count reads nothing.
                for (qint64 k = 0; k < n; ++k) {
                    stage = QStringLiteral("004");
                    auto rec = std::make_unique<TDataRec>();
                    if (!DecodeEntryBlock(lines, 2 + EntryBlockLines * k, version, dpix, today, *rec, stage))
                        throw LoadFailure{};
                    // Added only after its whole block was decoded, so no half-filled record
                    // enters the store.
                    store.List().push_back(std::move(rec));
                }
                stage = QStringLiteral("007");
                LoadItemLists(state);
            }
        }
    } catch (...) {
        failed = true;
    }
    if (failed) {
        reportLoad(process, QStringLiteral("設定ﾃﾞｰﾀの読み込み中にエラーが発生しました。_") + stage);
        // Entries read before the failure are dropped too; keeping them would let a later save
        // write a shortened list over the store.
        store.FreeAllEntries();
    }
    // Also reached without an error, when the file is missing, empty or holds zero entries.
    if (store.List().empty()) {
        recoverStore(state);
        return false;
    }
    return true;
}

QStringList EntryFileLines(const TEntryStore& entries, double dpix)
{
    QStringList lines;
    lines << DataFormatMark << QString::number(entries.EntryCount());
    for (const auto& e : entries.List())
        lines << EncodeEntryBlock(*e, dpix);
    return lines;
}

void SaveEntries(const ProgramState& state)
{
    try {
        // The UTF-8 byte order mark comes first, and each line, the last included, ends in CR LF.
        QByteArray data("\xEF\xBB\xBF");
        for (const QString& line : EntryFileLines(state.entries, state.display.DpiX())) {
            data += line.toUtf8();
            data += "\r\n";
        }
        if (!writeStoreGeneration(state.SettingsFilePath(EntryFileName), state.SettingsFilePath(EntryBakFileName),
                                  data))
            MessageOK(QStringLiteral("Error:MA003"));
    } catch (...) {
        MessageOK(QStringLiteral("Error:MA003"));
    }
    // Runs even when writing the entries failed, since the item lists are saved separately.
    SaveItemLists(state);
}
