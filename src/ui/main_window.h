#pragma once

#include "engine/entry_lookups.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>

class MainCommands;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabBar;
class TItemListView;
struct CommandState;
struct TDataRec;

// The program's main window: one tab per backup entry with its item list,
// the job log pane, the progress bar and every command. It owns the window
// side of the settings: it reads them at creation and writes them when it is
// hidden and when it is destroyed.
class TParvellMainForm final : public QMainWindow {
    Q_OBJECT
public:
    explicit TParvellMainForm(QWidget* parent = nullptr);
    ~TParvellMainForm() override;

    // A second start handed its command line over (WParam 1 for "/t").
    void trayOpen3(int wparam);

    // Shows entry index: its items, title, last-backup line and copy commands.
    void ShowEntry(int index);
    void UpdateTitle(int index);
    void UpdateCopyCommands();
    void EnableCommands(bool on);
    void EnableItemCommands(bool on);
    // A new entry after the current one; with first, no tab is inserted (the
    // window's first tab takes it). False when the user cancelled.
    bool CreateNewTab(bool first);

    // Seams for the dialogs that later parts of the program bring. Each
    // returns false when the user cancelled.
    std::function<bool(int entryIndex)> propertiesDialog;

    MainCommands* commands() const { return m_commands; }
    TItemListView* itemList() const { return m_list; }
    QTabBar* tabStrip() const { return m_tabs; }
    QPlainTextEdit* logPane() const { return m_log; }
    QLabel* lastBackUpLabel() const { return m_lastBackUp; }
    QString lastBackUpMarker() const { return m_markerName; }
    QString jobEntryCaption() const { return m_jobCaption; }

    // Writes a status line into the log pane.
    void StatusDraw(const QString& text, bool show);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void connectCommands();
    void installHooks();
    CommandState commandState() const;
    TDataRec* currentEntry() const;
    void setTabCaptions(const QStringList& names);
    void tabChanged(int index);
    void tabMoved(int from, int to);
    void newEntryCommand();
    void deleteEntryCommand();
    void duplicateEntryCommand();
    void refillList(int selectRow);
    void sortList(Tsorttype2 key);
    void openItems();
    void removeFromList();
    void deleteFiles();
    void copyItems();
    void pasteItems();
    void showHelpTopic(int topic);

    MainCommands* m_commands = nullptr;
    QTabBar* m_tabs = nullptr;
    TItemListView* m_list = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_markerIcon = nullptr;
    QLabel* m_lastBackUp = nullptr;
    QCheckBox* m_addListBox = nullptr;
    QSplitter* m_splitter = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_findErrButton = nullptr;
    QProgressBar* m_progress = nullptr;

    QTimer m_tabTimer;
    QTimer m_startCopyTimer;
    QTimer m_closeWaitTimer;
    QTimer m_progressResetTimer;

    Tsorttype2 m_sorttype = timesort;
    bool m_sortFlipF = false;
    bool m_addlistF = true;
    bool m_jobRunning = false;
    int m_lastErrorCount = 0;
    bool m_changingTabs = false;
    QString m_markerName;
    QString m_jobCaption;
    QString m_helpFile;
    QStringList m_itemClipboard;
};
