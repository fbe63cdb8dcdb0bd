/*
 * Edits a name in a view without letting the view write it to the model. createEditor marks the
 * editor with its row, eventFilter turns keys and focus changes into an end of editing, and finish
 * closes the editor and then emits accepted, if a name was entered, and ended. The row mark also
 * shows that the editing is still open, so it ends once however many events follow.
 */
#include "ui/name_edit_delegate.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
const char* const RowProperty = "parvellEditedRow";
}

QWidget* TNameEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor->setProperty(RowProperty, index.row());
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The name without its extension is selected, as file managers do.
        const QString name = index.data(Qt::EditRole).toString();
        // "a.tar.gz" has its last dot at 5, so "a.tar" is selected. ".profile" (dot at 0) and a
        // name without a dot (-1) are selected whole.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // Queued because the view selects the whole text itself after createEditor returns, which
        // would undo a selection made now.
        QMetaObject::invokeMethod(
            line, [line, dot] { line->setSelection(0, dot > 0 ? int(dot) : int(line->text().size())); },
            Qt::QueuedConnection);
    }
    return editor;
}

void TNameEditDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // The owner renames the file on accepted(); the view never writes a name.
}

void TNameEditDelegate::finish(QWidget* editor, bool accept)
{
    if (!editor || editor->property(RowProperty).isNull())
        return;
    const int row = editor->property(RowProperty).toInt();
    // Cleared before closing, since closing takes the focus away and can bring a FocusOut back
    // into this method.
    editor->setProperty(RowProperty, QVariant()); // ends once
    auto* line = qobject_cast<QLineEdit*>(editor);
    // Read before closeEditor, after which the view may dispose of the editor.
    const QString text = line ? line->text() : QString();
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    if (accept)
        Q_EMIT accepted(row, text);
    Q_EMIT ended();
}

bool TNameEditDelegate::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(watched);
    if (!editor)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            finish(editor, true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            finish(editor, false);
            return true;
        }
        // Tab and Backtab stay in the editor: they would otherwise move to
        // the next row's editor.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return true;
        return false;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        // The false below lets the line edit still handle its own loss of focus.
        finish(editor, false);
        return false;
    }
    // Kept from the base filter, whose own handling can commit and close an editor without passing
    // through finish.
    case QEvent::Hide:
        return false;
    default:
        return QStyledItemDelegate::eventFilter(watched, event);
    }
}
