#pragma once

#include "engine/data_rec.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
struct ProgramState;

// The controls of one synchronised copy page ("同期コピー1" or "同期コピー2").
struct TSubCopyControls {
    QCheckBox* SubCopyChk = nullptr;      // 実行する
    QCheckBox* UpdateListChk = nullptr;   // ﾘｽﾄを更新する
    QLineEdit* NameBox = nullptr;         // 同期ｺﾋﾟｰnの名前
    std::array<QCheckBox*, 5> triggers{}; // すべてモード, BackUP, 起動, 終了, ﾀｽｸｽｹｼﾞｭｰﾙ
    QLineEdit* pathBox_1 = nullptr;       // フォルダ名(&1)
    QPushButton* SFolderB_1 = nullptr;
    QLineEdit* PathBox_2 = nullptr; // フォルダ名(&2)
    QPushButton* SFolderB_2 = nullptr;
    QLineEdit* ExtBox = nullptr;       // 拡張子
    QRadioButton* extTaisyo = nullptr; // 対象(&3)
    QRadioButton* extJyogai = nullptr; // 除外(&4)
    QPushButton* copyextB = nullptr;   // 複写(&D)
    QPushButton* OpenExplorerB = nullptr;
    QCheckBox* CopySubFolderChk = nullptr;
    QLabel* SubFolderLabel = nullptr;
    QLineEdit* rejFolderBox = nullptr;
    QRadioButton* folderTaisyo = nullptr; // 対象(&5)
    QRadioButton* folderJyogai = nullptr; // 除外(&6)
    QPushButton* copyRejPathB = nullptr;  // 複写(&E)
    QPushButton* rejfolderB = nullptr;    // 選択(&F)... from folder 1
    QPushButton* rejfolderB_2 = nullptr;  // 選択(&G)... from folder 2
    QLabel* allSubFolderLabel = nullptr;
    QLineEdit* allrejfolderBox = nullptr;
    QPushButton* copyallRejPathB = nullptr; // 複写(&H)
    QPushButton* allrejfolderB = nullptr;   // 選択(&I)... from folder 1
    QPushButton* allrejfolderB_2 = nullptr; // 選択(&J)... from folder 2
};

// The switches of one copy as LinkEnable sees them: run, list update and the
// five triggers (すべてモード, BackUP, 起動, 終了, ﾀｽｸｽｹｼﾞｭｰﾙ).
struct TCopySwitchControls {
    QCheckBox* run = nullptr;
    QCheckBox* update = nullptr;
    std::array<QCheckBox*, 5> triggers{};
};

// "BackUpのプロパティ": sets up one backup entry on seven pages and writes it
// back into the stored entry in place. It can step to the previous or next
// entry without closing. Every message goes through MessageOK.
class TpropatyForm final : public QDialog {
    Q_OBJECT
public:
    // Opens on entry index of state's entries; the dialog may step to the
    // other entries and writes each into the store in place.
    TpropatyForm(ProgramState& state, int index, QWidget* parent = nullptr);
    ~TpropatyForm() override;

    // The sides LinkEnable and LinkPageSync work on.
    enum LinkSide { PerCopyPages, LinkPageSide };
    enum SyncDirection { ToLinkPage, FromLinkPage };
    // Copies on the link page and in the per-copy arrays, in this order.
    enum CopyIndex { RevisionCopy, MirrorCopy, SyncCopy1, SyncCopy2 };

    // Loads entry index into every page; the page shown stays.
    void ParamSet(int index);
    // Validates the pages and writes them into stored entry index; on a
    // failure the page of the failing step is shown and its box focused.
    bool ParamGet(int index);
    void TopPageEnable();
    void RevisionEnable(bool on);
    void MirrorEnable(bool on);
    void SubCopyEnable(int copyNumber);
    void LinkEnable(LinkSide side);
    void LinkPageSync(SyncDirection direction);
    // Checks the colour text of row/column (from 1) as the focus leaves it.
    bool FiltTextCheck(int row, int column);

    // The buttons' actions, also for tests and keyboard use.
    void okClicked();
    void stepClicked(int delta);
    void applyExtensionPreset();
    void setDefaultColours();
    void saveDefaultColours();
    // Cancel, Esc and the close box: the values kept at load go back.
    void reject() override;

    int propertyActiveindex = 0;
    bool paraminitF = false;
    QString SbackUpbname;
    QString sbackupname, stagetdir, sMirrorPath, sRevisionpath;
    qint32 sAutodelday = 0;
    Tfilttext sfilttext;

    QTabWidget* PageControl = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* BackB = nullptr;
    QPushButton* NextB = nullptr;

    // Page "対象".
    QLineEdit* BackUpNameBox = nullptr;
    QLineEdit* TagetDirBox = nullptr;
    QPushButton* FolderB = nullptr;
    QPushButton* OpenExplorerB1 = nullptr;
    QLineEdit* BackUpExtBox_r = nullptr;
    QRadioButton* taisyoChk_r = nullptr;
    QRadioButton* jyogaichk_r = nullptr;
    QComboBox* DefaultExtListBox = nullptr;
    QPushButton* ExtSetButtom_r = nullptr;
    QCheckBox* CopySubFolderChk = nullptr;
    // Beside the box while it is off and the target folder has subfolders.
    QLabel* SubFolderHint = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* rejFolderBox = nullptr;
    QRadioButton* taisyoChk2 = nullptr;
    QRadioButton* jyogaichk2 = nullptr;
    QPushButton* GetFolderB = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* allrejFolderBox = nullptr;
    QPushButton* allGetFolderB = nullptr;

    // Page "リビジョンコピー".
    QCheckBox* RevCopyChk = nullptr;
    QCheckBox* UpdateListChk = nullptr;
    QCheckBox* AutodelChk = nullptr;
    QLineEdit* DateBox = nullptr;
    QLabel* DateCaptionLabel = nullptr;
    QCheckBox* OtherCopychk = nullptr;
    QLabel* revitioncopyLabel = nullptr;
    QLineEdit* RevisionPathBox = nullptr;
    QPushButton* RevisionB = nullptr;

    // Page "増分/ミラー".
    QCheckBox* MirrorCopyChk = nullptr;
    QCheckBox* AddcopyUpdateChk = nullptr;
    QGroupBox* mirrorCopyGrp = nullptr;
    QRadioButton* addCopyItem = nullptr;   // item 0 増分ｺﾋﾟｰ
    QRadioButton* mirroringItem = nullptr; // item 1 ﾐﾗｰﾘﾝｸﾞ
    QCheckBox* zoubundelchk = nullptr;
    QLineEdit* MirrorPathBox = nullptr;
    QPushButton* FolderB2 = nullptr;
    QPushButton* OpenExplorerB5 = nullptr;
    QLabel* MirrorArratLabel = nullptr;

    // Pages "同期コピー1" and "同期コピー2".
    std::array<TSubCopyControls, 2> SubCopy{};

    // Page "リスト表示".
    std::array<std::array<QLineEdit*, 3>, 7> filtbox{}; // [row - 1][column - 1]
    QPushButton* SetDefaultCollorB = nullptr;
    QPushButton* SaveDefaultB = nullptr;
    QPushButton* OpenExplorerB4 = nullptr;
    QLineEdit* MaxPrintItemBox = nullptr;

    // The switches of the four copies on their own pages and their twins on
    // the link page "連動".
    std::array<TCopySwitchControls, 4> perCopy{};
    std::array<TCopySwitchControls, 4> linkTwins{};

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTopPage();
    QWidget* buildRevisionPage();
    QWidget* buildMirrorPage();
    QWidget* buildSubCopyPage(int copyNumber);
    QWidget* buildListPage();
    QWidget* buildLinkPage();
    void connectPageHandlers();
    void connectSubCopyHandlers(int copyNumber);
    void pageChanged(int page);
    void otherCopyClicked();
    void showHelp();
    void openExplorer(const QLineEdit* box);
    // Runs the folder chooser over box; the box takes the result on OK.
    void browseFolder(QLineEdit* box, const char* failureCode);
    // Runs the folder-list chooser over listBox.
    void pickFolders(QLineEdit* listBox, const QLineEdit* root1, const QLineEdit* root2, bool freeSelect,
                     const char* failureCode);
    void copyFromTopPage(int copyNumber, int which);
    void loadSubCopy(int copyNumber, const TDataRec& entry);
    void storeSubCopy(int copyNumber, TDataRec& entry) const;
    void showFilters();
    // Shows page and focuses box after a failed step.
    void failAt(int page, QWidget* box);
    void updateDefaultButton();

    // Looks (on a worker) whether the target folder has subfolders, for the
    // hint beside the subfolder box.
    void checkSubFolderHint();

    ProgramState& m_state;
    int m_shownPage = 0;
    bool m_shownOnce = false;
    std::unique_ptr<class TBackgroundTasks> m_tasks;
    QTimer* m_hintTimer = nullptr;
};

// Runs the dialog modally over entry index; true when it closed with OK.
// The current entry stays where it was, wherever the dialog stepped.
bool RunPropertiesDialog(QWidget* parent, ProgramState& state, int index);
