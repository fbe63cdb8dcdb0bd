#pragma once

#include "app/maintenance_settings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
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

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const ProgramState& m_state;
    bool saveSettings();

    QString m_iniPath;
    bool m_shownF = false;
};
