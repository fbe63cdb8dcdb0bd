/*
 * Selects folders in tree views, looks up icons, sets a floor under row heights and maintains
 * combo box histories. Folder selection runs through one helper, tried first for the wanted folder
 * and, after the user has been told of the failure, for the fallback.
 */
#include "ui/widget_routines.h"

#include "platform/messages.h"
#include "ui/folder_tree_model.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QAbstractItemView>
#include <QMimeDatabase>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

bool selectIn(QTreeView* tree, const QString& folder)
{
    if (!tree || folder.isEmpty())
        return false;
    // Null for a tree over another kind of model, which then takes the QFileSystemModel path
    // below.
    auto* lazy = qobject_cast<TFolderTreeModel*>(tree->model());
    // A tree that reads in the background is given folders checked off the
    // window thread: a share that answers slowly is not asked again here.
    if (lazy && lazy->asynchronous() && folder.startsWith(QLatin1Char('/'))) {
        const QModelIndex index = lazy->indexForPath(folder);
        if (!index.isValid())
            return false;
        tree->setCurrentIndex(index);
        tree->scrollTo(index, QAbstractItemView::PositionAtTop);
        return true;
    }
    // Relative paths and trees that read synchronously get here, and this check may block on a
    // slow disk.
    if (!QFileInfo(folder).isDir())
        return false;
    QModelIndex index;
    if (lazy)
        index = lazy->indexForPath(QFileInfo(folder).absoluteFilePath());
    else if (auto* model = qobject_cast<QFileSystemModel*>(tree->model()))
        index = model->index(QFileInfo(folder).absoluteFilePath());
    if (!index.isValid())
        return false;
    tree->setCurrentIndex(index);
    tree->scrollTo(index, QAbstractItemView::PositionAtTop);
    return true;
}

} // namespace

bool SelectTreeFolder(QTreeView* tree, const QString& folder, const QString& fallback)
{
    if (selectIn(tree, folder))
        return true;
    MessageOK(folder + QStringLiteral("\rにアクセスできません。"));
    // Without a fallback the tree keeps its current selection.
    if (!fallback.isEmpty() && !selectIn(tree, fallback))
        MessageOK(QStringLiteral("Error:selectdir"));
    return false;
}

QIcon GetShellIcon(const QString& path)
{
    static const QMimeDatabase mimes;
    // MatchExtension goes by the name alone, so the file is not opened and need not exist.
    const QMimeType type = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        return QIcon();
    return QIcon(icon.pixmap(48, 48));
}

namespace {

class TallRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A row measured on a Latin name would clip the kana and kanji of
        // the next, drawn in a taller fallback font.
        const QFontMetrics metrics(option.font);
        // With a line height of 14 and a sample 19 high, the row gets at least 19 + 4 = 23 pixels;
        // the 16 is the floor for small fonts.
        const int tall = std::max({metrics.height(), metrics.boundingRect(QStringLiteral("漢あｱ")).height(), 16}) + 4;
        size.setHeight(std::max(size.height(), tall));
        return size;
    }
};

} // namespace

void KeepRowsTall(QAbstractItemView* view)
{
    // The view does not take ownership of a delegate, so the view is made its parent to have it
    // deleted along with it.
    view->setItemDelegate(new TallRowDelegate(view));
}

QIcon GetNamedIcon(const QString& imageName, const ImageList& images)
{
    // An unknown name gives a null icon.
    return images.value(imageName);
}

void AddToHistory(QComboBox* combo, const QString& text, int limit)
{
    if (!combo || text.isEmpty())
        return;
    // Runs backwards so that a removal does not shift the items still to be compared.
    for (int i = combo->count() - 1; i >= 0; --i) {
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            combo->removeItem(i);
    }
    // Comes after the duplicates are gone: with limit 3 and a, b, c, adding "B" gives B, a, c,
    // while adding "d" drops c. A limit of 0 or less means no cap.
    if (limit > 0 && combo->count() >= limit)
        combo->removeItem(combo->count() - 1);
    combo->insertItem(0, text);
    combo->setCurrentIndex(0);
}
