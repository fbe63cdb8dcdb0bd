#pragma once

#include "app/maintenance_settings.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBackgroundTasks;
struct ProgramState;

enum class TMenteType { None, OldFolderDel };

// "メンテナンス": deletes old snapshot folders by hand, below a chosen folder
// or below the revision folders of all entries, keeping the number of days
// typed in. The retention box and the hidden check box are kept in
// "Parvell.ini". The dialog closes with Accepted through "削除開始" (the
// deletion is then due) and through "OK" (settings kept, nothing deleted).
class TMenteForm final : public QDialog {
    Q_OBJECT
public:
    // iniPath: the settings file the dialog reads and writes.
    // The maintenance settings live in iniPath; entry recindex of state
    // gives the start folder.
    TMenteForm(const ProgramState& state, const QString& iniPath, QWidget* parent = nullptr);
    ~TMenteForm() override;

    // Set before showing: the entry whose revision folder is offered, and
    // whether all entries are the target.
    int recindex = 0;
    bool AlldelF = false;

    // The results: what was chosen when MenteType is OldFolderDel.
    int BackUpDelTime = 0;
    TMenteType MenteType = TMenteType::None;
    QString tagetdir;
    // The stored state of the hidden check box.
    bool RenameFolderDelRejF = true;

    void deleteButtonClick();
    void okButtonClick();
    void allCheckClick();
    void browseButtonClick();
    // Counts anew, on a worker, what the days and folder now shown would
    // delete; a count under way is stopped first.
    void startPreview();
    // Stops the count under way ("中止").
    void stopPreview();
    // A count is under way.
    bool previewRunning() const { return m_previewStop != nullptr; }

    QLineEdit* DaysBox = nullptr;
    QLineEdit* FolderBox = nullptr;
    QLabel* FolderLabel = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QCheckBox* RenameRejCheck = nullptr;
    QCheckBox* AllCheck = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;
    // What "削除開始" would delete, counted before it is pressed.
    QLabel* PreviewLabel = nullptr;
    QPushButton* PreviewStopButton = nullptr;
    // Waits for typing to pause before a new count starts.
    QTimer* previewTimer() { return &m_previewTimer; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const ProgramState& m_state;
    bool saveSettings();

    QString m_iniPath;
    bool m_shownF = false;
    QTimer m_previewTimer;
    std::shared_ptr<std::atomic_bool> m_previewStop;
    quint64 m_previewGeneration = 0;
    std::unique_ptr<TBackgroundTasks> m_tasks;
};
