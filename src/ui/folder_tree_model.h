#pragma once

#include <QAbstractItemModel>
#include <QStringList>

class TBackgroundTasks;

#include <memory>
#include <vector>

// The folder tree of the choosers: the home folder, the file system root and
// every mounted removable volume as top-level roots, each folder's subfolders
// read only when the folder is first opened, so no disk is walked up front.
// Paths end in "/".
class TFolderTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    // With showHidden, folders whose names begin with "." are listed too.
    explicit TFolderTreeModel(bool showHidden, QObject* parent = nullptr);
    ~TFolderTreeModel() override;

    // Subfolders are read on a thread of their own, so a folder of many
    // thousands of entries or a slow network share never holds up the
    // window: a folder not read yet offers to be opened, and its subfolders
    // appear when they have been read. A folder named by indexForPath is
    // shown at once and its siblings join it in their order.
    void setAsynchronous(bool on);
    // Whether a read is still under way (tests and benchmarks wait for it).
    bool loading() const { return m_pendingLoads > 0; }

    // The top-level folders: home, "/" and the mounted removable volumes.
    static QStringList RootFolders();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The folder of an index, with a trailing "/"; empty for none.
    QString pathOf(const QModelIndex& index) const;
    // The index of an existing folder, reading the folders on the way; an
    // invalid index when the folder does not exist. Asynchronous, the
    // folder is not looked for: the caller has checked it off the window
    // thread, and the folders on the way are read in the background.
    QModelIndex indexForPath(const QString& path);
    // Reads the subfolders of the folder again.
    void refresh(const QModelIndex& index);

private:
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(Node* node) const;
    void load(Node* node);
    void loadInBackground(Node* node);
    void takeLoaded(const QString& path, quint64 token, const QStringList& names);
    Node* findNode(const QString& path) const;

    bool m_showHidden = false;
    std::vector<std::unique_ptr<Node>> m_roots;
    std::unique_ptr<TBackgroundTasks> m_tasks; // set in asynchronous mode
    quint64 m_nextToken = 0;
    int m_pendingLoads = 0;
};
