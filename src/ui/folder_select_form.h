#pragma once

#include "ui/folder_chooser_base.h"

class QPlainTextEdit;

// "フォルダを選択": edits a "|"-separated list of folder names. A click on a
// folder in the tree (or Space) adds its name to the list or takes it out
// again; without freeselectF only folders directly below one of the two
// roots may be picked.
class TFolderSelectForm final : public TFolderChooserBase {
    Q_OBJECT
public:
    TFolderSelectForm(const ProgramState& state, const QString& firstRoot, const QString& secondRoot,
                      const QString& folderList, QWidget* parent = nullptr);

    // Any folder may be picked, not only direct subfolders of the roots.
    bool freeselectF = false;
    // The next tree click only ended an expand or collapse.
    bool DirnonchangeF = false;

    // The list as edited, after OK.
    QString folderList() const { return m_list; }
    QPlainTextEdit* ListBox = nullptr;

    // A click (or Space) on the tree's selected folder.
    void toggleSelected();
    void okClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void folderSelected(const QString& folder) override;
    bool sizeColumnSorts() const override { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_root1;
    QString m_root2;
    QString m_list;
    bool m_shown = false;
};
