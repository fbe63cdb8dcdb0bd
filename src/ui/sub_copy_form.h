#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
struct TDataRec;
struct ProgramState;

// "同期コピー": runs synchronised copy 1 or 2 of an entry by hand. The user
// checks or changes the two folders and the selection rules, picks the
// both-ways copy or a one-way copy in either direction, and decides whether
// the settings are kept in the entry. A hand-over file waiting in either
// folder is offered when the dialog opens; taking it leaves only the copy
// from that folder. The dialog closes with Accepted only through a copy
// button; the public fields then describe the copy to run.
class TSubCopyForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSubCopyForm(ProgramState& state, QWidget* parent = nullptr);

    // Fills the controls from copy OpcopyNo of entry recindex and offers a
    // waiting hand-over file.
    void dataload();
    // The button images from the program's image set.
    void loadIcon();
    // Enables the controls that depend on the folder boxes, the extension
    // box, the first folder list and the subfolder check box.
    void UpdateSubCopyControls();
    // Writes the dialog's settings back into copy OpcopyNo of the entry (the
    // entry store itself is written later).
    void StoreSubCopySettings();

    // The copy to run, filled when a copy button is accepted. Folders end
    // in "/"; path1 is the source of a one-way copy.
    QString path1;
    QString path2;
    QString BackUpext;
    QString rejpath;
    QString allrejpath;
    int OpcopyNo = 1;
    int recindex = 0;
    bool sSubFolderCopyF = false;
    bool sFolderTaisyoF = false;
    bool sExttaisyoF = true;
    bool OnewayCopyF = false;
    bool DelFileF = false;
    bool BattoncopyF = false;
    bool sUpdateListF = false;
    bool DontNewWriteF = false;

    // The handlers, callable by tests as a click would call them.
    void syncButtonClick();
    void downButtonClick();
    void upButtonClick();
    void okButtonClick();
    void cancelButtonClick();
    void copyExtButtonClick();
    void copyRejButtonClick();
    void copyAllRejButtonClick();
    void explorerButtonClick();
    void browseFolder(int box);
    // "選択" of a folder list (0 the first-level list, 1 the deeper list),
    // based on folder 1 or folder 2.
    void chooseFolderList(int list, int baseFolder);

    // Esc and the window's close button cancel like "キャンセル".
    void reject() override;

    QLineEdit* FolderBox1 = nullptr;
    QLineEdit* FolderBox2 = nullptr;
    QPushButton* RefButton1 = nullptr;
    QPushButton* RefButton2 = nullptr;
    QPushButton* SyncButton = nullptr;
    QToolButton* DownButton = nullptr;
    QToolButton* UpButton = nullptr;
    QCheckBox* DelFileCheck = nullptr;
    QCheckBox* DontNewWriteCheck = nullptr;
    QCheckBox* BattonCheck = nullptr;
    QGroupBox* FolderGroup = nullptr;
    QGroupBox* LimitGroup = nullptr;
    QLineEdit* ExtBox = nullptr;
    QRadioButton* ExtTaisyoRadio = nullptr;
    QRadioButton* ExtJogaiRadio = nullptr;
    QPushButton* CopyExtButton = nullptr;
    QToolButton* ExplorerButton = nullptr;
    QCheckBox* SubFolderCheck = nullptr;
    QLabel* RejLabel = nullptr;
    QLineEdit* RejBox = nullptr;
    QRadioButton* FolderTaisyoRadio = nullptr;
    QRadioButton* FolderJogaiRadio = nullptr;
    QPushButton* CopyRejButton = nullptr;
    QPushButton* SelectF = nullptr;
    QPushButton* SelectG = nullptr;
    QLabel* AllRejLabel = nullptr;
    QLineEdit* AllRejBox = nullptr;
    QPushButton* CopyAllRejButton = nullptr;
    QPushButton* SelectI = nullptr;
    QPushButton* SelectJ = nullptr;
    QCheckBox* UpdateListCheck = nullptr;
    QCheckBox* NextUseCheck = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ProgramState& m_state;
    void buildLayout();
    TDataRec* entry() const;
    // The checks and results shared by the three copy buttons.
    bool acceptCopy(int direction);
    bool offerHandOver(const QString& boxText, bool folderOneF);
};
