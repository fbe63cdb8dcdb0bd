/*
 * Saves the item lists of all entries in one text file and loads them again. A block is found by
 * its entry's name, not its position, so entries may change order between saving and loading.
 * ItemListFileLines and loadEntryItems must agree on the layout: name, count, then three lines per
 * item. Loading appends to each FileList, so the lists should be empty beforehand.
 */
#include "app/item_list_store.h"

#include "app/entry_file_format.h"
#include "app/entry_store.h"
#include "app/legacy_text.h"
#include "app/program_state.h"
#include "engine/file_time.h"
#include "engine/list_save.h"
#include "platform/messages.h"

#include <QFileInfo>

namespace {

struct ItemListFailure { };

const QString readErrorText = QStringLiteral(" のﾌｧｲﾙﾘｽﾄ読み込み中にｴﾗｰが発生しました。");

qsizetype findNameLine(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void loadEntryItems(const QStringList& lines, TDataRec& entry)
{
    const qsizetype nameLine = findNameLine(lines, entry.BackUpName);
    if (nameLine < 0) {
        MessageOK(entry.BackUpName + QStringLiteral(" のﾃﾞｰﾀが存在しません。"));
        return;
    }
    const qsizetype countLine = nameLine + 1;
    qint32 n = 0;
    // With n at 0 the loop below does not run. A negative count has the same effect, without a
    // message.
    if (countLine >= lines.size() || !ParseStoredInt(lines.at(countLine), n)) {
        MessageOK(entry.BackUpName + readErrorText + QStringLiteral("_011") + QString::number(countLine));
        n = 0;
    }
    for (qint64 i = 0; i < n; ++i) {
        const qsizetype L = countLine + 1 + 3 * i;
        TItemRec item;
        // Checks the last of the item's three lines first, so a block cut short by the end of the
        // file is not read past it.
        bool ok = L + 2 < lines.size();
        if (ok)
            ok = ParseStoredTime(lines.at(L + 1), item.lastWrite);
        if (ok) {
            item.name = lines.at(L);
            ok = ParseStoredInt64(lines.at(L + 2), item.size);
        }
        // Stops at the first bad item: a count that is too high gives one message rather than one
        // per absent item.
        if (!ok) {
            MessageOK(entry.BackUpName + readErrorText + QStringLiteral("_012") + QString::number(L));
            return;
        }
        entry.FileList.push_back(std::move(item));
    }
}

} // namespace

void LoadItemLists(ProgramState& state)
{
    // Tells the message below how far loading got: "010" up to reading the file, "011" once
    // entries are being filled.
    QString stage = QStringLiteral("010");
    try {
        TEntryList& entries = state.entries.List();
        if (entries.empty())
            return;
        const QString path = state.SettingsFilePath(ItemListFileName);
        // Without a file the lists stay as they are and nothing is reported.
        if (QFileInfo::exists(path)) {
            QStringList lines;
            if (!ReadTextLines(path, lines))
                throw ItemListFailure{};
            for (auto& entry : entries) {
                stage = QStringLiteral("011");
                loadEntryItems(lines, *entry);
            }
        }
    } catch (...) {
        MessageOK(QStringLiteral("Error:MA002_") + stage);
    }
}

QStringList ItemListFileLines(const TEntryStore& entries)
{
    QStringList lines;
    for (const auto& entry : entries.List()) {
        // Items are gathered before the count is written, because skipped names must not be
        // counted. Of three items with one skipped, the block holds "2" and six item lines.
        QStringList items;
        qint64 count = 0;
        for (const TItemRec& item : entry->FileList) {
            // A name with a line break cannot be stored one per line; it would
            // shift every later line of the file.
            if (item.name.contains(QLatin1Char('\r')) || item.name.contains(QLatin1Char('\n')))
                continue;
            items << item.name << FormatDayNumber(FileTimeToDayNumber(item.lastWrite)) << QString::number(item.size);
            ++count;
        }
        lines << StoredLineText(entry->BackUpName) << QString::number(count) << items;
    }
    return lines;
}

// A false result and an exception both fall through to the same message; only success returns
// early.
void SaveItemLists(const ProgramState& state)
{
    try {
        if (WriteListUtf8(ItemListFileLines(state.entries), state.SettingsFilePath(ItemListFileName),
                          FileAccess::Private))
            return;
    } catch (...) {
    }
    MessageOK(QStringLiteral("Error:MA004"));
}
