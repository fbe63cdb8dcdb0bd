/*
 * Backs a file list view with the items of one folder held in memory. setListing and clear swap
 * the whole set inside a model reset, while insertItem, removeItem and renameItem change one row
 * and announce just that row, so the view can keep its state for the others. The view pulls texts,
 * alignment and marker icons through data, which formats them on request. A full path is the
 * folder text plus the item name with nothing put between, so the folder has to end in a
 * delimiter.
 */
#include "ui/file_list_model.h"

#include "app/item_list_ops.h"
#include "ui/image_set.h"
#include "ui/item_list_view.h"

TFileListModel::TFileListModel(QObject* parent) : QAbstractTableModel(parent) { }

void TFileListModel::setListing(const QString& folder, TItemList items, const Tfilttext& filters)
{
    beginResetModel();
    m_folder = folder;
    m_items = std::move(items);
    m_filters = filters;
    endResetModel();
}

void TFileListModel::clear(const QString& folder)
{
    beginResetModel();
    m_folder = folder;
    m_items.clear();
    endResetModel();
}

// A linear scan with an exact, case-sensitive comparison, because names that differ only in case
// are different files here.
int TFileListModel::rowOfPath(const QString& path) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_folder + m_items[i].name == path)
            return int(i);
    }
    return -1;
}

// The date is compared as displayed text, so two times that format alike count as equal; the first
// match wins.
int TFileListModel::rowOf(const QString& name, const QString& date) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].name == name && dateText(m_items[i].lastWrite) == date)
            return int(i);
    }
    return -1;
}

void TFileListModel::insertItem(int row, const TItemRec& item)
{
    // A list of three rows takes row 9 as 3, which appends, and row -2 as 0. The clamped value
    // must serve both the announcement and the insertion, or the view and the items fall out of
    // step.
    row = std::clamp(row, 0, int(m_items.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(m_items.begin() + row, item);
    endInsertRows();
}

void TFileListModel::removeItem(int row)
{
    if (row < 0 || size_t(row) >= m_items.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_items.erase(m_items.begin() + row);
    endRemoveRows();
}

void TFileListModel::renameItem(int row, const QString& name)
{
    if (row < 0 || size_t(row) >= m_items.size())
        return;
    m_items[size_t(row)].name = name;
    Q_EMIT dataChanged(index(row, NameColumn), index(row, ColumnCount - 1));
}

QString TFileListModel::dateText(FileTime time)
{
    return TItemListView::formatDate(time);
}

QString TFileListModel::sizeText(qint64 size)
{
    return TItemListView::formatSize(size);
}

int TFileListModel::rowCount(const QModelIndex& parent) const
{
    // A table has no rows beneath a row; a count for a valid parent would make a tree view look
    // for children.
    return parent.isValid() ? 0 : int(m_items.size());
}

int TFileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_items.size())
        return QVariant();
    const TItemRec& item = m_items[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case NameColumn:
            return item.name;
        case DateColumn:
            return dateText(item.lastWrite);
        case SizeColumn:
            return sizeText(item.size);
        }
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::DecorationRole:
        if (index.column() == NameColumn) {
            const QString marker = ItemMarkerName(m_filters, item.name);
            if (!marker.isEmpty())
                return GetNamedIcon(marker, MarkerImages());
        }
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NameColumn:
            return QStringLiteral("名前");
        case DateColumn:
            return QStringLiteral("日付");
        case SizeColumn:
            return QStringLiteral("サイズ[byte]");
        }
    }
    if (role == Qt::TextAlignmentRole && section == SizeColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const
{
    // Rows never have children: the view then lays out 50,000 rows without
    // asking each one.
    Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemNeverHasChildren;
    // Without this flag the view opens no editor, and startRename of the browse dialog could not
    // begin.
    if (index.isValid() && index.column() == NameColumn)
        f |= Qt::ItemIsEditable;
    return f;
}
