#pragma once

#include "engine/data_rec.h"

#include <QAbstractTableModel>

// The rows of the browse dialog's file list: one row per item of a folder
// listing, in the listing's order, with the name, the date "yy/mm/dd hh:nn",
// the size with grouped thousands and the colour marker of the entry's
// filters. The model knows the folder its rows belong to, so a command on a
// row always reaches the file the row shows, even while another folder is
// being read. Built for folders of many thousands of files: the texts of a
// row are made only when the row is drawn.
class TFileListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, DateColumn, SizeColumn, ColumnCount };

    explicit TFileListModel(QObject* parent = nullptr);

    // Replaces every row; folder ends in "/".
    void setListing(const QString& folder, TItemList items, const Tfilttext& filters);
    // No rows, for folder.
    void clear(const QString& folder);

    const QString& folder() const { return m_folder; }
    const TItemList& items() const { return m_items; }
    const TItemRec& item(int row) const { return m_items[size_t(row)]; }
    QString path(int row) const { return m_folder + m_items[size_t(row)].name; }
    // The row of the item whose full path is path, -1 when none.
    int rowOfPath(const QString& path) const;
    // The row whose name and date text equal those given, -1 when none.
    int rowOf(const QString& name, const QString& dateText) const;

    void insertItem(int row, const TItemRec& item);
    void removeItem(int row);
    void renameItem(int row, const QString& name);

    static QString dateText(FileTime time);
    static QString sizeText(qint64 size);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString m_folder;
    TItemList m_items;
    Tfilttext m_filters;
};
