#pragma once

#include <QStyledItemDelegate>

// In-place editing of a file name in a list. Enter accepts the typed name;
// Esc, a mouse press in the list and the focus moving to another control end
// the editing without a new name. The editor taking the focus from its own
// list is no such move, and neither is the window losing the focus to
// another program or a popup (the editor goes on when it comes back). The
// delegate itself never writes the model: the owner renames the file on
// accepted() and the row then shows the name the file really has.
class TNameEditDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

Q_SIGNALS:
    // The editor is closed; row and the typed text.
    void accepted(int row, const QString& text);
    // The editing ended, accepted or not (after accepted()).
    void ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(QWidget* editor, bool accept);
};
