#pragma once

#include "engine/data_rec.h"
#include "app/entry_lookups.h"

#include <QTreeWidget>

// The report view of an entry's items: name, folder, date and size, with the
// colour marker of the entry's filters. Display row i always shows item i of
// the entry's list; the view never reorders rows by itself.
class TItemListView final : public QTreeWidget {
    Q_OBJECT
public:
    explicit TItemListView(QWidget* parent = nullptr);

    // Fills the view from list (up to limit rows, -1 for all). With
    // folderColumn the folder part of each name gets its own column; with
    // markers each row gets the image of its filter group.
    void fillItemView(const TDataRec& entry, const TItemList& list, int limit, bool folderColumn, bool markers);

    // Selects and reveals row (clamped to the rows); stores it in the entry.
    void selectList(TDataRec& entry, int row);

    // First selected row, -1 when none.
    int firstSelectedRow() const;
    QList<int> selectedRows() const;

    // The full paths of the selected rows (or of all rows), joined to base.
    QStringList selectedPaths(const QString& base, bool all) const;
    // Caption + folder text of a row, as the sort keeps the selection.
    QString rowKey(int row) const;
    int rowOfKey(const QString& key) const;

    // Size column text: grouped thousands, padded to ten characters.
    static QString formatSize(qint64 size);
    // Date column text: "yy/MM/dd hh:mm" in local time.
    static QString formatDate(FileTime time);

Q_SIGNALS:
    void sortRequested(Tsorttype2 key);

private:
    void headerClicked(int column);
};
