#pragma once

#include "engine/data_rec.h"
#include "app/entry_lookups.h"

#include <QTreeWidget>

#include <functional>

// The report view of an entry's items: name, folder, date and size, with the
// colour marker of the entry's filters. Display row i always shows item i of
// the entry's list; the view never reorders rows by itself. It takes the
// drops of local files and its own keys and reports them as signals; the
// window acts on them.
class TColumnFitter;

class TItemListView final : public QTreeWidget {
    Q_OBJECT
public:
    explicit TItemListView(QWidget* parent = nullptr);

    // The width a column is asked to have; the name and folder columns give
    // up what the view lacks to show every column (see TColumnFitter).
    void setColumnWanted(int column, int width);
    int columnWanted(int column) const;

    // Fills the view from list (up to limit rows, -1 for all). With
    // folderColumn the folder part of each name gets its own column; with
    // markers each row gets the image of its filter group.
    void fillItemView(const TDataRec& entry, const TItemList& list, int limit, bool folderColumn, bool markers);
    // Adds the rows of list[from, to) below the rows shown (a long listing
    // is shown a part at a time, so the window never waits for all of it).
    void appendItems(const TDataRec& entry, const TItemList& list, size_t from, size_t to, bool folderColumn,
                     bool markers);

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

    // Whether a drop of files is taken now (the window is enabled and idle).
    // Unset: never.
    std::function<bool()> dropsAccepted;
    // Whether a job runs: the list's own keys then do nothing of the window's.
    std::function<bool()> jobRunning;

Q_SIGNALS:
    void sortRequested(Tsorttype2 key);
    // Local files were dropped on the rows.
    void filesDropped(const QStringList& paths);
    // Up on the first row (or with no row selected): focus goes to the tabs.
    void leftAtTop();
    // A key reached the list while no job runs (the selection may move).
    void keyPressed();
    // A mouse press on the rows.
    void rowsPressed();
    // The list lost the focus to another control of the window (not to its
    // own name editor, and not because the window was left).
    void focusLeft();
    // The name editor closed, after an accepted edit has been committed or
    // when it was cancelled.
    void editorClosed();
    // Esc was released on the list.
    void escapeReleased();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    TColumnFitter* m_fitter = nullptr;
    void headerClicked(int column);
    // A drag over the rows: files are taken as a copy when drops are.
    void takeDrag(QDropEvent* event);
};
