#include "ui/folder_tree_model.h"

#include "engine/path_routines.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QStorageInfo>
#include <QStyle>
#include <QApplication>

struct TFolderTreeModel::Node {
    QString path; // ends in "/"
    QString caption;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    bool loaded = false;
    int hasChildren = -1; // unknown until asked
};

namespace {

QDir::Filters folderFilter(bool showHidden)
{
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (showHidden)
        filters |= QDir::Hidden;
    return filters;
}

} // namespace

TFolderTreeModel::TFolderTreeModel(bool showHidden, QObject* parent) : QAbstractItemModel(parent), m_showHidden(showHidden)
{
    for (const QString& root : RootFolders()) {
        auto node = std::make_unique<Node>();
        node->path = root;
        node->caption = root == AddBackslash(QDir::homePath()) ? QStringLiteral("ホーム (") + RemoveBackslash(root) + QLatin1Char(')')
                                                                : RemoveBackslash(root);
        m_roots.push_back(std::move(node));
    }
}

TFolderTreeModel::~TFolderTreeModel() = default;

QStringList TFolderTreeModel::RootFolders()
{
    QStringList roots{AddBackslash(QDir::homePath()), QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = AddBackslash(volume.rootPath());
        const bool removable = root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"))
            || root.startsWith(QLatin1String("/mnt/"));
        if (volume.isValid() && removable && !roots.contains(root))
            roots << root;
    }
    return roots;
}

TFolderTreeModel::Node* TFolderTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex TFolderTreeModel::indexOf(Node* node) const
{
    if (!node)
        return QModelIndex();
    const auto& siblings = node->parent ? node->parent->children : m_roots;
    for (size_t row = 0; row < siblings.size(); ++row) {
        if (siblings[row].get() == node)
            return createIndex(int(row), 0, node);
    }
    return QModelIndex();
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    const Node* owner = nodeOf(parent);
    const auto& children = owner ? owner->children : m_roots;
    if (size_t(row) >= children.size())
        return QModelIndex();
    return createIndex(row, 0, children[size_t(row)].get());
}

QModelIndex TFolderTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = nodeOf(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int TFolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const Node* node = nodeOf(parent);
    return int(node ? node->children.size() : m_roots.size());
}

int TFolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TFolderTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = nodeOf(index);
    if (!node)
        return QVariant();
    if (role == Qt::DisplayRole)
        return node->caption;
    if (role == Qt::ToolTipRole)
        return node->path;
    if (role == Qt::DecorationRole)
        return QApplication::style()->standardIcon(node->parent ? QStyle::SP_DirIcon : QStyle::SP_DriveHDIcon);
    return QVariant();
}

bool TFolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    Node* node = nodeOf(parent);
    if (!node)
        return !m_roots.empty();
    if (node->loaded)
        return !node->children.empty();
    // One look into the folder, stopping at its first subfolder.
    if (node->hasChildren < 0) {
        QDirIterator it(node->path, folderFilter(m_showHidden));
        node->hasChildren = it.hasNext() ? 1 : 0;
    }
    return node->hasChildren == 1;
}

bool TFolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    return node && !node->loaded;
}

void TFolderTreeModel::fetchMore(const QModelIndex& parent)
{
    if (Node* node = nodeOf(parent))
        load(node);
}

void TFolderTreeModel::load(Node* node)
{
    if (node->loaded)
        return;
    node->loaded = true;
    const QFileInfoList folders = QDir(node->path).entryInfoList(folderFilter(m_showHidden),
                                                                  QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    if (folders.isEmpty())
        return;
    beginInsertRows(indexOf(node), 0, int(folders.size()) - 1);
    for (const QFileInfo& folder : folders) {
        auto child = std::make_unique<Node>();
        child->path = node->path + folder.fileName() + PathDelim;
        child->caption = folder.fileName();
        child->parent = node;
        node->children.push_back(std::move(child));
    }
    endInsertRows();
}

QString TFolderTreeModel::pathOf(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    return node ? node->path : QString();
}

QModelIndex TFolderTreeModel::indexForPath(const QString& path)
{
    const QString wanted = AddBackslash(QDir::cleanPath(path));
    if (!wanted.startsWith(PathDelim) || !QFileInfo(wanted).isDir())
        return QModelIndex();
    // The deepest root that holds the folder.
    Node* node = nullptr;
    for (const auto& root : m_roots) {
        if (wanted.startsWith(root->path) && (!node || root->path.size() > node->path.size()))
            node = root.get();
    }
    if (!node)
        return QModelIndex();
    const QStringList parts = wanted.mid(node->path.size()).split(PathDelim, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        load(node);
        Node* next = nullptr;
        for (const auto& child : node->children) {
            if (child->caption == part)
                next = child.get();
        }
        if (!next) {
            // A folder the tree does not list (a hidden one) is shown once
            // the user names it.
            const int row = int(node->children.size());
            beginInsertRows(indexOf(node), row, row);
            auto child = std::make_unique<Node>();
            child->path = node->path + part + PathDelim;
            child->caption = part;
            child->parent = node;
            next = child.get();
            node->children.push_back(std::move(child));
            endInsertRows();
        }
        node = next;
    }
    return indexOf(node);
}

void TFolderTreeModel::refresh(const QModelIndex& index)
{
    Node* node = nodeOf(index);
    if (!node)
        return;
    if (!node->children.empty()) {
        beginRemoveRows(index, 0, int(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    node->loaded = false;
    node->hasChildren = -1;
    load(node);
}
