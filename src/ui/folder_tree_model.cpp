/*
 * Serves a folder hierarchy to Qt item views from a tree of heap nodes whose addresses travel in
 * the model indexes. The roots are made in the constructor; below them, rows come through load,
 * which fetchMore, indexForPath and refresh call. Without background tasks load reads the disk and
 * adds the rows before it returns; with them, loadInBackground starts a numbered read and
 * takeLoaded adds the rows later, if the number still fits. Rows are added and removed between the
 * begin and end calls that Qt's model contract asks for.
 */
#include "ui/folder_tree_model.h"

#include "engine/path_routines.h"
#include "ui/background_tasks.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QFile>
#include <QStyle>
#include <QApplication>
#include <QCollator>
#include <QLocale>

#include <algorithm>

// One folder of the tree. Indexes carry its address, so it is held by unique_ptr: a vector of
// siblings may grow and move its pointers while the node itself stays where it is.
struct TFolderTreeModel::Node {
    QString path; // ends in "/"
    QString caption;
    // Null marks a top-level root; indexOf then looks for the node in m_roots.
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    // Can be false while children is not empty: indexForPath puts rows in before a background read
    // has finished.
    bool loaded = false;
    bool loading = false; // a background read is under way
    quint64 token = 0;    // of the read whose result the node takes
    int hasChildren = -1; // unknown until asked
};

namespace {

// Shared by the look for a first subfolder and by both ways of reading, so that the mark for
// opening a folder and the rows that appear agree on hidden folders.
QDir::Filters folderFilter(bool showHidden)
{
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (showHidden)
        filters |= QDir::Hidden;
    return filters;
}

// Built anew for each use. readSubfolders and takeLoaded must order names by the same rules, or
// rows merged around existing ones would land in the wrong place.
QCollator folderCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The subfolder names of a folder in display order; runs off the window thread.
QStringList readSubfolders(const QString& path, bool showHidden)
{
    // Left unsorted here because the collator sorts the names just below.
    QStringList names = QDir(path).entryList(folderFilter(showHidden), QDir::NoSort);
    const QCollator collator = folderCollator();
    std::sort(names.begin(), names.end(),
              [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

} // namespace

TFolderTreeModel::TFolderTreeModel(bool showHidden, QObject* parent)
    : QAbstractItemModel(parent), m_showHidden(showHidden)
{
    for (const QString& root : RootFolders()) {
        auto node = std::make_unique<Node>();
        node->path = root;
        node->caption = root == AddBackslash(QDir::homePath())
                            ? QStringLiteral("ホーム (") + RemoveBackslash(root) + QLatin1Char(')')
                            : RemoveBackslash(root);
        m_roots.push_back(std::move(node));
    }
}

// Defined here, not in the header, because the unique_ptr members need the full types of Node and
// TBackgroundTasks to destroy them.
TFolderTreeModel::~TFolderTreeModel() = default;

void TFolderTreeModel::setAsynchronous(bool on)
{
    // m_tasks doubles as the mode flag: load, hasChildren and indexForPath test it. Switching on
    // twice keeps the existing object.
    if (on && !m_tasks)
        m_tasks = std::make_unique<TBackgroundTasks>(this);
    else if (!on)
        m_tasks.reset();
}

QStringList TFolderTreeModel::RootFolders()
{
    QStringList roots{AddBackslash(QDir::homePath()), QStringLiteral("/")};
    // The kernel's table of mounts, read as text: asking each volume for its
    // state would wait on a share whose server went away.
    QFile table(QStringLiteral("/proc/self/mounts"));
    // Without the table the list is just home and "/".
    if (!table.open(QIODevice::ReadOnly))
        return roots;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The mount point is the second field, so a line with fewer, such as the empty piece after
        // the last line break, is passed over.
        if (fields.size() < 2)
            continue;
        // Blanks and other odd characters of a mount point are written as
        // octal escapes.
        QByteArray raw = fields[1];
        QByteArray decoded;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash needs three more characters to be an escape. "My\040Disk" gives octal
            // 040 = 32, a blank, so it becomes "My Disk"; i moves on by 3 and the loop adds the
            // fourth step. If the three characters are not octal digits, the backslash is copied
            // as it stands.
            if (raw[i] == '\\' && i + 3 < raw.size()) {
                bool ok = false;
                const int code = raw.mid(i + 1, 3).toInt(&ok, 8);
                if (ok) {
                    decoded += char(code);
                    i += 3;
                    continue;
                }
            }
            decoded += raw[i];
        }
        // Decoded to text only once the bytes are complete, since one character of a name may be
        // spread over several escaped bytes.
        const QString root = AddBackslash(QFile::decodeName(decoded));
        const bool removable = root.startsWith(QLatin1String("/media/"))
                               || root.startsWith(QLatin1String("/run/media/"))
                               || root.startsWith(QLatin1String("/mnt/"));
        // A volume mounted more than once at the same place is listed once.
        if (removable && !roots.contains(root))
            roots << root;
    }
    return roots;
}

TFolderTreeModel::Node* TFolderTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

// Finds the row by searching the siblings, so the cost grows with their number; no row is stored
// that insertions would have to correct. The null parent of a root gives the invalid index, which
// Qt takes as the top level.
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
    // Views may ask for positions that do not exist; an invalid index is the answer to those.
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
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const Node* node = nodeOf(parent);
    return int(node ? node->children.size() : m_roots.size());
}

int TFolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TFolderTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = nodeOf(index);
    if (!node)
        return QVariant();
    if (role == Qt::DisplayRole)
        return node->caption;
    if (role == Qt::ToolTipRole)
        return node->path;
    // Roots get the drive icon, the folders below them the folder icon.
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
    if (m_tasks) // not read yet: it may be opened; an empty one loses its mark once read
        return node->hasChildren != 0;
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
    // False for the invalid index, since the roots are there from the start, and false during a
    // read, so that the view does not ask for the same folder again.
    return node && !node->loaded && !node->loading;
}

void TFolderTreeModel::fetchMore(const QModelIndex& parent)
{
    if (Node* node = nodeOf(parent))
        load(node);
}

void TFolderTreeModel::load(Node* node)
{
    if (m_tasks) {
        loadInBackground(node);
        return;
    }
    if (node->loaded)
        return;
    // Set before reading, so an empty or unreadable folder also counts as read and is not tried
    // again until refresh.
    node->loaded = true;
    const QFileInfoList folders =
        QDir(node->path).entryInfoList(folderFilter(m_showHidden), QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    // Nothing may be announced for an empty folder: the last row would be 0 - 1 = -1.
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

void TFolderTreeModel::loadInBackground(Node* node)
{
    if (node->loaded || node->loading)
        return;
    node->loading = true;
    // Numbers start at 1, so the 0 of a new or refreshed node fits no read.
    node->token = ++m_nextToken;
    ++m_pendingLoads;
    // The worker gets copies and no Node pointer: a refresh higher up may delete the node while
    // the read is under way.
    const QString path = node->path;
    const bool showHidden = m_showHidden;
    const quint64 token = node->token;
    m_tasks->run<QStringList>([path, showHidden] { return readSubfolders(path, showHidden); },
                              [this, path, token](QStringList& names) { takeLoaded(path, token, names); });
}

void TFolderTreeModel::takeLoaded(const QString& path, quint64 token, const QStringList& names)
{
    // Counted down before the checks below, because a read whose result is dropped has ended too;
    // otherwise loading() would stay true.
    --m_pendingLoads;
    Node* node = findNode(path);
    // A folder refreshed or dropped since the read began takes a later one.
    if (!node || node->token != token || !node->loading)
        return;
    node->loading = false;
    node->loaded = true;
    const QModelIndex parentIndex = indexOf(node);
    auto makeChild = [node](const QString& name) {
        auto child = std::make_unique<Node>();
        child->path = node->path + name + PathDelim;
        child->caption = name;
        child->parent = node;
        return child;
    };
    if (node->children.empty()) {
        if (!names.isEmpty()) {
            beginInsertRows(parentIndex, 0, int(names.size()) - 1);
            for (const QString& name : names)
                node->children.push_back(makeChild(name));
            endInsertRows();
        }
    } else {
        // Folders already shown (the way to a folder that was selected)
        // keep their rows; the others are put in order around them.
        const QCollator collator = folderCollator();
        // The names come sorted, and each new one goes before the first child that sorts after it.
        // With "c" already shown and "b", "c", "d" read, "b" goes to row 0, "c" is skipped and "d"
        // goes to row 2. Each row is announced singly because the gaps need not be adjacent.
        for (const QString& name : names) {
            auto& children = node->children;
            if (std::any_of(children.begin(), children.end(), [&name](const auto& c) { return c->caption == name; }))
                continue;
            const auto at = std::find_if(children.begin(), children.end(),
                                         [&](const auto& c) { return collator.compare(c->caption, name) > 0; });
            const int row = int(at - children.begin());
            beginInsertRows(parentIndex, row, row);
            children.insert(children.begin() + row, makeChild(name));
            endInsertRows();
        }
    }
    node->hasChildren = node->children.empty() ? 0 : 1;
    // An empty folder inserts no rows that would tell the view anything, so the change is
    // signalled on the folder's own row.
    if (node->children.empty() && parentIndex.isValid())
        Q_EMIT dataChanged(parentIndex, parentIndex);
}

// Looks only through nodes already in the tree: unlike indexForPath it neither reads nor inserts,
// and a part that is not there gives null.
TFolderTreeModel::Node* TFolderTreeModel::findNode(const QString& path) const
{
    Node* node = nullptr;
    for (const auto& root : m_roots) {
        if (path.startsWith(root->path) && (!node || root->path.size() > node->path.size()))
            node = root.get();
    }
    if (!node)
        return nullptr;
    const QStringList parts = path.mid(node->path.size()).split(PathDelim, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        Node* next = nullptr;
        for (const auto& child : node->children) {
            if (child->caption == part)
                next = child.get();
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

QString TFolderTreeModel::pathOf(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    return node ? node->path : QString();
}

QModelIndex TFolderTreeModel::indexForPath(const QString& path)
{
    const QString wanted = AddBackslash(QDir::cleanPath(path));
    // Asynchronous, the caller has made sure off the window thread that the
    // folder is there: nothing is looked at on the disk here.
    if (!wanted.startsWith(PathDelim) || (!m_tasks && !QFileInfo(wanted).isDir()))
        return QModelIndex();
    // The deepest root that holds the folder.
    Node* node = nullptr;
    for (const auto& root : m_roots) {
        // Roots end in "/", so "/media/a/" does not take in "/media/ab/". Home lies below "/", so
        // both may match; the longer path wins.
        if (wanted.startsWith(root->path) && (!node || root->path.size() > node->path.size()))
            node = root.get();
    }
    if (!node)
        return QModelIndex();
    // With the root "/home/u/", "/home/u/docs/a/" leaves "docs" and "a"; the empty piece after the
    // last "/" is dropped. A path equal to a root leaves no parts, and the root itself is
    // returned.
    const QStringList parts = wanted.mid(node->path.size()).split(PathDelim, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // Synchronously the children are there afterwards. In the background the read has only
        // been started, so the part may be missing; the row added below then stands in until
        // takeLoaded puts the siblings around it. The target folder itself is not read.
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
            // Taken before the move below empties child; the node's address stays the same.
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
        // Clearing the children deletes the whole subtree, so the rows must be announced as going
        // while their nodes still exist.
        beginRemoveRows(index, 0, int(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    // All of this must be reset before load, which returns at once for a folder marked as read or
    // being read. The new token makes the result of an earlier read be dropped.
    node->loaded = false;
    node->loading = false;
    node->token = 0;
    node->hasChildren = -1;
    load(node);
}
