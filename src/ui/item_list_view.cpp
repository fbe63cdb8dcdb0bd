/*
 * Shows a list of files as rows of name, folder, date and size, and reports user actions as
 * signals for others to act on. fillItemView replaces the rows through appendItems, which can also
 * add a further range later; selectList then places the selection and scrolls to it. Clicking a
 * header only emits the sort key and leaves the rows as they are. Paths and row keys are read back
 * from the cell texts, so they depend on how the rows were filled.
 */
#include "ui/item_list_view.h"

#include "app/item_list_ops.h"
#include "platform/messages.h"
#include "engine/path_routines.h"
#include "ui/column_fitter.h"
#include "ui/image_set.h"
#include "ui/widget_routines.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>

#include <exception>

TItemListView::TItemListView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(4);
    setHeaderLabels(
        {QStringLiteral("名前"), QStringLiteral("フォルダ"), QStringLiteral("日付"), QStringLiteral("サイズ[byte]")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    KeepRowsTall(this);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows keep the order of the list they were filled from; sorting in the widget would break
    // that match.
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setMinimumSectionSize(20);
    headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    setColumnWidth(0, 200);
    setColumnWidth(1, 200);
    setColumnWidth(2, 110);
    setColumnWidth(3, 110);
    m_fitter = new TColumnFitter(this, {0, 1}, 60);
    connect(header(), &QHeaderView::sectionClicked, this, &TItemListView::headerClicked);
    viewport()->setAcceptDrops(true);
}

void TItemListView::setColumnWanted(int column, int width)
{
    m_fitter->setWanted(column, width);
}

int TItemListView::columnWanted(int column) const
{
    return m_fitter->wanted(column);
}

void TItemListView::takeDrag(QDropEvent* event)
{
    // Asked again on each move, so the answer can change during a drag. Without a dropsAccepted
    // callback the drag is ignored.
    if (event->mimeData()->hasUrls() && dropsAccepted && dropsAccepted()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TItemListView::dragEnterEvent(QDragEnterEvent* event)
{
    takeDrag(event);
}

void TItemListView::dragMoveEvent(QDragMoveEvent* event)
{
    takeDrag(event);
}

void TItemListView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // URLs that are not local files are skipped silently, so the emitted list can be empty.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    Q_EMIT filesDropped(paths);
}

void TItemListView::mousePressEvent(QMouseEvent* event)
{
    // Emitted before the base class changes the selection, so a directly connected receiver still
    // sees the old one.
    Q_EMIT rowsPressed();
    QTreeWidget::mousePressEvent(event);
}

void TItemListView::keyPressEvent(QKeyEvent* event)
{
    // While a job runs neither signal is sent, but the list itself still handles the key.
    if (!jobRunning || !jobRunning()) {
        // Row 0 and no selection (-1) both count as the top; the key is then used up and the
        // selection stays.
        if (event->key() == Qt::Key_Up && firstSelectedRow() <= 0) {
            Q_EMIT leftAtTop();
            return;
        }
        Q_EMIT keyPressed();
    }
    QTreeWidget::keyPressEvent(event);
}

void TItemListView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        Q_EMIT escapeReleased();
    QTreeWidget::keyReleaseEvent(event);
}

void TItemListView::focusOutEvent(QFocusEvent* event)
{
    // Opening the name editor moves the focus into the list itself: that
    // must not end the edit it starts. Leaving the window is no move to
    // another control either.
    const QWidget* to = QApplication::focusWidget();
    const bool ownEditor = to && isAncestorOf(to);
    const bool windowLeft = event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    if (!ownEditor && !windowLeft)
        Q_EMIT focusLeft();
    QTreeWidget::focusOutEvent(event);
}

void TItemListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidget::closeEditor(editor, hint);
    Q_EMIT editorClosed();
}

QString TItemListView::formatSize(qint64 size)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    // The default options keep the group separators, and the text is padded on the left to 10
    // characters: in an English locale 1234567 becomes "1,234,567" with one space in front.
    return QStringLiteral("%1").arg(locale.toString(size), 10);
}

QString TItemListView::formatDate(FileTime time)
{
    return FileTimeToLocalTime(time).toString(QStringLiteral("yy/MM/dd hh:mm"));
}

void TItemListView::fillItemView(const TDataRec& entry, const TItemList& list, int limit, bool folderColumn,
                                 bool markers)
{
    setUpdatesEnabled(false);
    clear();
    // A negative limit means the whole list; otherwise 30 items with a limit of 100 give 30 rows.
    const size_t count = limit < 0 ? list.size() : std::min(list.size(), size_t(limit));
    appendItems(entry, list, 0, count, folderColumn, markers);
    setUpdatesEnabled(true);
}

void TItemListView::appendItems(const TDataRec& entry, const TItemList& list, size_t from, size_t to, bool folderColumn,
                                bool markers)
{
    to = std::min(to, list.size());
    try {
        QList<QTreeWidgetItem*> rows;
        // The sizes are unsigned: without the test, a from beyond to would wrap to a huge number.
        rows.reserve(qsizetype(to > from ? to - from : 0));
        for (size_t i = from; i < to; ++i) {
            const TItemRec& item = list[i];
            // With "/" as the delimiter, "docs/a.txt" splits into "a.txt" and "docs". Without a
            // delimiter slash is -1, so mid(0) takes the whole name.
            const qsizetype slash = item.name.lastIndexOf(PathDelim);
            auto* row = new QTreeWidgetItem;
            row->setText(0, item.name.mid(slash + 1));
            if (folderColumn)
                row->setText(1, slash < 0 ? QString() : item.name.left(slash));
            row->setText(2, formatDate(item.lastWrite));
            row->setText(3, formatSize(item.size));
            row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            if (markers) {
                const QString marker = ItemMarkerName(entry.filttext, item.name);
                if (!marker.isEmpty())
                    row->setIcon(0, GetNamedIcon(marker, MarkerImages()));
            }
            row->setFlags(row->flags() | Qt::ItemIsEditable);
            rows.append(row);
        }
        addTopLevelItems(rows);
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:SB009\r"));
    }
}

void TItemListView::selectList(TDataRec& entry, int row)
{
    const int rows = topLevelItemCount();
    if (rows == 0)
        return;
    // Any row number is allowed: one past the end selects the last row, a negative one the first.
    // The entry stores the corrected number.
    row = std::min(row, rows - 1);
    row = std::max(row, 0);
    entry.SelectFileItem = row;
    QTreeWidgetItem* item = topLevelItem(row);
    // A quarter of the visible rows stays above or below the selection.
    const int rowHeight = std::max(1, visualItemRect(topLevelItem(0)).height());
    const int visible = std::max(1, viewport()->height() / rowHeight);
    // With 20 visible rows the margin is 5. In a long list, going from top 0 to row 50 gives first
    // = 50 + 5 - 20 + 1 = 36, so rows 36 to 55 show and five lie below the selection. Going up to
    // row 10 gives first = 5.
    const int margin = (visible + 2) / 4;
    const int top = indexAt(QPoint(0, 0)).row();
    // A row already in view does not scroll the list.
    if (top >= 0 && (row < top || row >= top + visible)) {
        const int first = row < top ? std::max(0, row - margin) : std::max(0, row + margin - visible + 1);
        scrollToItem(topLevelItem(std::min(first, rows - 1)), QAbstractItemView::PositionAtTop);
    } else if (top < 0) {
        scrollToItem(item);
    }
    clearSelection();
    setCurrentItem(item);
    item->setSelected(true);
}

int TItemListView::firstSelectedRow() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> TItemListView::selectedRows() const
{
    QList<int> rows;
    // Walking the rows gives ascending order, which firstSelectedRow relies on.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            rows.append(i);
    }
    return rows;
}

QStringList TItemListView::selectedPaths(const QString& base, bool all) const
{
    QStringList paths;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        if (!all && !item->isSelected())
            continue;
        // Rows filled without the folder column have no text here, so their path is the bare name
        // resolved against base.
        const QString folder = item->text(1);
        const QString name = folder.isEmpty() ? item->text(0) : AddBackslash(folder) + item->text(0);
        paths.append(AbsolutePath(base, name));
    }
    return paths;
}

QString TItemListView::rowKey(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(0) + item->text(1) : QString();
}

// Finds a row by its texts rather than its number, so a key survives a refill. Case is ignored and
// the first match wins.
int TItemListView::rowOfKey(const QString& key) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (rowKey(i).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TItemListView::headerClicked(int column)
{
    static const Tsorttype2 keys[] = {namesort, foldersort, timesort, sizesort};
    if (column >= 0 && column < 4)
        Q_EMIT sortRequested(keys[column]);
}
