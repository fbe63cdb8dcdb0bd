#pragma once

#include "ui/folder_chooser_base.h"

class QAction;
class QLineEdit;

// "フォルダを参照": picks one folder, by the tree or by a typed path. OK with
// a missing folder asks whether to create it. The chosen folder ends in "/".
class TDirSelectForm final : public TFolderChooserBase {
    Q_OBJECT
public:
    // startFolder is shown first; when it is missing (or empty) the chooser
    // starts in the home folder.
    TDirSelectForm(const ProgramState& state, const QString& startFolder, QWidget* parent = nullptr);

    // The folder chosen with OK.
    QString chosenFolder() const { return m_chosen; }

    QLineEdit* PathBox = nullptr;
    QAction* CopyAction = nullptr;
    QAction* ExplorerAction = nullptr;

    void okClicked();
    // Enter in the path box: shows the typed folder in the tree.
    void pathEntered();

protected:
    void showEvent(QShowEvent* event) override;
    void folderSelected(const QString& folder) override;
    void listed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_start;
    QString m_chosen;
    bool m_firstSelection = true;
    bool m_shown = false;
};
