/*
 * Edits the folders and limits of one of an entry's two sync copies and prepares its run. recindex
 * picks the entry and OpcopyNo the copy, so both must be set before dataload fills the boxes and
 * loadIcon sets the images. The three copy buttons go through acceptCopy, which checks the
 * folders, asks before a one-way copy and fills the result fields from path1 to sUpdateListF. OK
 * can store the settings without a copy, while cancelling discards hand-over files; both leave
 * path1 empty. sSubFolderCopyF mirrors the subfolder check box and steers which widgets are
 * enabled.
 */
#include "ui/sub_copy_form.h"

#include "app/program_state.h"
#include "app/typed_path.h"
#include "engine/folder_checks.h"
#include "engine/folder_identity.h"
#include "engine/path_routines.h"
#include "engine/shell_routines.h"
#include "engine/sync_copy.h"
#include "platform/messages.h"
#include "app/help_contexts.h"
#include "ui/dialog_help.h"
#include "ui/folder_choice.h"
#include "ui/image_set.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Limits in characters. QLineEdit applies them to text set by code too, so a stored folder of 250
// characters would show only its first 200.
constexpr int FolderBoxLimit = 200;
constexpr int ListBoxLimit = 1000;
constexpr int HelpTopic = HelpContext::SyncCopyDialog;

// Shared by acceptCopy and okButtonClick, so a refused folder reads the same whether the user
// copies or only stores.
const QString RefusedFolder = QStringLiteral("ﾌｫﾙﾀﾞが存在しないか、指定が間違っています。");

// The folder of a box as the user means it, with its trailing "/"; empty
// for an empty box. "~" stands for the home folder.
QString BoxFolder(const QLineEdit* box)
{
    return AddBackslash(TypedPath(box->text()));
}

QLabel* BoldLabel(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLineEdit* ListBox(const QString& hint)
{
    // One line, so no line break can be typed into the list.
    auto* box = new QLineEdit;
    box->setMaxLength(ListBoxLimit);
    if (!hint.isEmpty())
        box->setToolTip(hint);
    return box;
}

// The image is left out here; loadIcon sets it later.
QToolButton* ImageButton(const QString& hint)
{
    auto* button = new QToolButton;
    button->setToolTip(hint);
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(36, 30);
    return button;
}

// The folder part of a path: up to and including its last "/" (a path
// ending in "/" is taken whole).
QString FolderPart(const QString& path)
{
    // "/a/b/c" has its last "/" at index 4, so left(5) gives "/a/b/"; a text without any "/" gives
    // an empty string.
    const qsizetype slash = path.lastIndexOf(PathDelim);
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Whether the two folder texts name one folder: the same text, or one
// existing folder reached under two names (a file system that ignores
// letter case, a link, a bind mount). Two names that differ only in letter
// case are two folders on a file system that keeps case apart.
// The spelling under which the file system keeps an existing path: a name
// that the folder does not list as written (a file system that ignores
// letter case found it) takes the spelling the folder lists.
QString StoredSpelling(const QString& path)
{
    // Empty parts are dropped, so "/a//b/" and "/a/b/" come out alike. The path must be absolute,
    // since the walk starts at the root.
    const QStringList names = path.split(PathDelim, Qt::SkipEmptyParts);
    QString result = QStringLiteral("/");
    for (const QString& name : names) {
        // Lists the folder reached so far in its stored spelling. Hidden entries are included,
        // otherwise a name such as ".config" would not be found as written.
        const QStringList listed = QDir(result).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString stored = name;
        // An exact match wins, so where "Photo" and "photo" both exist each keeps its own
        // spelling. If only "photo" is listed, "/Data/Photo/" becomes "/Data/photo/"; a name with
        // no match at all stays as typed.
        if (!listed.contains(name)) {
            for (const QString& candidate : listed) {
                if (candidate.compare(name, Qt::CaseInsensitive) == 0) {
                    stored = candidate;
                    break;
                }
            }
        }
        result += stored + PathDelim;
    }
    return result;
}

// Tries the cheap text comparison first, then CompareFolders, and reads folder listings only for
// existing folders whose names differ in letter case alone. If just "A" is listed in "/d/", both
// "/d/A/" and "/d/a/" resolve to "/d/A/" and count as one; if both are listed they resolve
// differently and stay two.
bool SameFolder(const QString& folder1, const QString& folder2)
{
    if (folder1 == folder2 || CompareFolders(folder1, folder2) == FolderOverlap::Same)
        return true;
    return folder1.compare(folder2, Qt::CaseInsensitive) == 0 && QFileInfo(folder1).isDir()
           && QFileInfo(folder2).isDir() && StoredSpelling(folder1) == StoredSpelling(folder2);
}

} // namespace

// Only builds the widgets. Nothing of the entry is read yet, so the boxes stay empty until
// dataload runs.
TSubCopyForm::TSubCopyForm(ProgramState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setWindowTitle(QStringLiteral("同期コピー"));
    buildLayout();
}

// Creates the widgets without a parent; adding them to the layout of a group box or of the dialog
// hands them over to Qt's ownership. The signals are connected last, when every widget their slots
// touch exists.
void TSubCopyForm::buildLayout()
{
    FolderGroup = new QGroupBox(QStringLiteral("同期ｺﾋﾟｰの対象ﾌｫﾙﾀﾞ"));
    auto* folderLayout = new QGridLayout(FolderGroup);

    QLabel* label1 = BoldLabel(QStringLiteral("フォルダ名(&1)"));
    FolderBox1 = new QLineEdit;
    FolderBox1->setMaxLength(FolderBoxLimit);
    FolderBox1->setToolTip(QStringLiteral("ﾌｫﾙﾀﾞが存在しない場合は自動的に作成されます"));
    FolderBox1->setMinimumWidth(360);
    label1->setBuddy(FolderBox1);
    RefButton1 = new QPushButton(QStringLiteral("参照(&R)..."));
    folderLayout->addWidget(label1, 0, 0, 1, 2);
    folderLayout->addWidget(FolderBox1, 1, 0);
    folderLayout->addWidget(RefButton1, 1, 1);

    SyncButton = new QPushButton(QStringLiteral("同期ｺﾋﾟｰ(&S)"));
    QFont bold = SyncButton->font();
    bold.setBold(true);
    SyncButton->setFont(bold);
    SyncButton->setToolTip(QStringLiteral("相互に新しい方のファイルで上書きします"));
    SyncButton->setIconSize(QSize(24, 24));

    auto* overwriteGroup = new QGroupBox(QStringLiteral("上書きｺﾋﾟｰ"));
    auto* overwriteLayout = new QHBoxLayout(overwriteGroup);
    DownButton = ImageButton(QStringLiteral("一方通行のｺﾋﾟｰを実行します"));
    UpButton = ImageButton(QStringLiteral("一方通行のｺﾋﾟｰを実行します"));
    DownButton->setAccessibleName(QStringLiteral("down"));
    UpButton->setAccessibleName(QStringLiteral("up"));
    DelFileCheck = new QCheckBox(QStringLiteral("ｺﾋﾟｰ元にないﾌｧｲﾙを削除(&F)"));
    DelFileCheck->setToolTip(QStringLiteral("ｺﾋﾟｰ先を同じ内容に出来ます"));
    DontNewWriteCheck = new QCheckBox(QStringLiteral("新しい場合上書きしない(&T)"));
    DontNewWriteCheck->setToolTip(QStringLiteral("コピー先のファイルが新しい場合上書きしません"));
    // On by default, so a one-way copy spares newer files unless the user or an accepted hand-over
    // clears it.
    DontNewWriteCheck->setChecked(true);
    BattonCheck = new QCheckBox(QStringLiteral("上書きｺﾋﾟｰを引き継ぐ(&B)"));
    BattonCheck->setToolTip(QStringLiteral("USBなどを介して同じ上書きコピー別のPCで実行出来ます"));
    auto* checks = new QVBoxLayout;
    checks->addWidget(DelFileCheck);
    checks->addWidget(DontNewWriteCheck);
    checks->addWidget(BattonCheck);
    overwriteLayout->addWidget(DownButton);
    overwriteLayout->addWidget(UpButton);
    overwriteLayout->addLayout(checks, 1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(SyncButton);
    middle->addWidget(overwriteGroup, 1);
    folderLayout->addLayout(middle, 2, 0, 1, 2);

    QLabel* label2 = BoldLabel(QStringLiteral("フォルダ名(&2)"));
    auto* note = new QLabel(QStringLiteral("(リムーバブルメディアはこちらに設定して下さい)"));
    FolderBox2 = new QLineEdit;
    FolderBox2->setMaxLength(FolderBoxLimit);
    FolderBox2->setToolTip(QStringLiteral("ﾌｫﾙﾀﾞが存在しない場合は自動的に作成されます"));
    label2->setBuddy(FolderBox2);
    RefButton2 = new QPushButton(QStringLiteral("参照(&S)..."));
    auto* label2Row = new QHBoxLayout;
    label2Row->addWidget(label2);
    label2Row->addWidget(note, 1);
    folderLayout->addLayout(label2Row, 3, 0, 1, 2);
    folderLayout->addWidget(FolderBox2, 4, 0);
    folderLayout->addWidget(RefButton2, 4, 1);

    LimitGroup = new QGroupBox(QStringLiteral("同期ｺﾋﾟｰの限定"));
    LimitGroup->setToolTip(QStringLiteral("空欄の場合、全てが対象になります"));
    auto* limitLayout = new QGridLayout(LimitGroup);

    auto* extLabel = new QLabel(QStringLiteral("拡張子(&E)"));
    ExtBox = ListBox(QStringLiteral("先頭に半角のピリオド'.'をつけて列挙します ( 例 .txt.doc.xls )"));
    extLabel->setBuddy(ExtBox);
    ExtTaisyoRadio = new QRadioButton(QStringLiteral("対象(&3)"));
    ExtJogaiRadio = new QRadioButton(QStringLiteral("除外(&4)"));
    // The four radio buttons of this box share one parent and would exclude each other as a single
    // set. Separate groups let the extension mode and the folder mode each keep a choice.
    auto* extModes = new QButtonGroup(this);
    extModes->addButton(ExtTaisyoRadio);
    extModes->addButton(ExtJogaiRadio);
    CopyExtButton = new QPushButton(QStringLiteral("複写(&D)"));
    ExplorerButton = ImageButton(QStringLiteral("エクスプローラ"));
    ExplorerButton->setAccessibleName(QStringLiteral("explorer"));
    limitLayout->addWidget(extLabel, 0, 0, 1, 5);
    limitLayout->addWidget(ExtBox, 1, 0);
    limitLayout->addWidget(ExtTaisyoRadio, 1, 1);
    limitLayout->addWidget(ExtJogaiRadio, 1, 2);
    limitLayout->addWidget(CopyExtButton, 1, 3);
    limitLayout->addWidget(ExplorerButton, 1, 4);

    SubFolderCheck = new QCheckBox(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞもｺﾋﾟｰする(&C)"));
    limitLayout->addWidget(SubFolderCheck, 2, 0, 1, 5);

    RejLabel = new QLabel(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞ(&J)"));
    RejBox = ListBox(QStringLiteral("空欄の場合すべてが対象になります"));
    RejLabel->setBuddy(RejBox);
    FolderTaisyoRadio = new QRadioButton(QStringLiteral("対象(&5)"));
    FolderJogaiRadio = new QRadioButton(QStringLiteral("除外(&6)"));
    auto* folderModes = new QButtonGroup(this);
    folderModes->addButton(FolderTaisyoRadio);
    folderModes->addButton(FolderJogaiRadio);
    CopyRejButton = new QPushButton(QStringLiteral("複写(&E)"));
    SelectF = new QPushButton(QStringLiteral("選択(&F)..."));
    SelectG = new QPushButton(QStringLiteral("選択(&G)..."));
    limitLayout->addWidget(RejLabel, 3, 0, 1, 5);
    limitLayout->addWidget(RejBox, 4, 0);
    limitLayout->addWidget(FolderTaisyoRadio, 4, 1);
    limitLayout->addWidget(FolderJogaiRadio, 4, 2);
    limitLayout->addWidget(CopyRejButton, 4, 3);
    auto* rejSelect = new QHBoxLayout;
    rejSelect->addStretch(1);
    rejSelect->addWidget(SelectF);
    rejSelect->addWidget(SelectG);
    limitLayout->addLayout(rejSelect, 5, 0, 1, 5);

    AllRejLabel = new QLabel(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞ以下の除外(&R)"));
    AllRejBox = ListBox(QString());
    AllRejLabel->setBuddy(AllRejBox);
    CopyAllRejButton = new QPushButton(QStringLiteral("複写(&H)"));
    SelectI = new QPushButton(QStringLiteral("選択(&I)..."));
    SelectJ = new QPushButton(QStringLiteral("選択(&J)..."));
    limitLayout->addWidget(AllRejLabel, 6, 0, 1, 5);
    limitLayout->addWidget(AllRejBox, 7, 0, 1, 3);
    limitLayout->addWidget(CopyAllRejButton, 7, 3);
    auto* allRejSelect = new QHBoxLayout;
    allRejSelect->addStretch(1);
    allRejSelect->addWidget(SelectI);
    allRejSelect->addWidget(SelectJ);
    limitLayout->addLayout(allRejSelect, 8, 0, 1, 5);

    UpdateListCheck = new QCheckBox(QStringLiteral("ﾘｽﾄを更新する(&U)"));
    NextUseCheck = new QCheckBox(QStringLiteral("次回もこの設定を使う(&N)"));
    NextUseCheck->setToolTip(QStringLiteral("一時的な設定の場合はチェックを外すと記憶されません"));
    // Decides whether acceptCopy and okButtonClick write the boxes back to the entry. It is set
    // here and not in dataload, because the entry holds no value for it.
    NextUseCheck->setChecked(true);

    OKButton = new QPushButton(QStringLiteral("OK"));
    CancelButton = new QPushButton(QStringLiteral("キャンセル"));
    HelpButton = new QPushButton(QStringLiteral("ヘルプ"));
    // Push buttons in a QDialog are auto-default, which lets Enter in a line box press one of
    // them; these three are taken out of that choice.
    OKButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    HelpButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FolderGroup);
    layout->addWidget(LimitGroup);
    layout->addWidget(UpdateListCheck);
    layout->addWidget(NextUseCheck);
    layout->addLayout(buttons);
    // Ties the dialog to the layout's size hint, so the user cannot resize it and it follows its
    // contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SyncButton, &QPushButton::clicked, this, &TSubCopyForm::syncButtonClick);
    connect(DownButton, &QToolButton::clicked, this, &TSubCopyForm::downButtonClick);
    connect(UpButton, &QToolButton::clicked, this, &TSubCopyForm::upButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &TSubCopyForm::okButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TSubCopyForm::cancelButtonClick);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowDialogHelp(HelpTopic); });
    connect(CopyExtButton, &QPushButton::clicked, this, &TSubCopyForm::copyExtButtonClick);
    connect(CopyRejButton, &QPushButton::clicked, this, &TSubCopyForm::copyRejButtonClick);
    connect(CopyAllRejButton, &QPushButton::clicked, this, &TSubCopyForm::copyAllRejButtonClick);
    connect(ExplorerButton, &QToolButton::clicked, this, &TSubCopyForm::explorerButtonClick);
    connect(RefButton1, &QPushButton::clicked, this, [this] { browseFolder(1); });
    connect(RefButton2, &QPushButton::clicked, this, [this] { browseFolder(2); });
    connect(SelectF, &QPushButton::clicked, this, [this] { chooseFolderList(0, 1); });
    connect(SelectG, &QPushButton::clicked, this, [this] { chooseFolderList(0, 2); });
    connect(SelectI, &QPushButton::clicked, this, [this] { chooseFolderList(1, 1); });
    connect(SelectJ, &QPushButton::clicked, this, [this] { chooseFolderList(1, 2); });
    // clicked fires for the user's action but not for setChecked, so code that sets this box must
    // set sSubFolderCopyF itself, as dataload and the copy buttons do.
    connect(SubFolderCheck, &QCheckBox::clicked, this, [this](bool checked) {
        sSubFolderCopyF = checked;
        UpdateSubCopyControls();
    });
    // textChanged also fires on setText, so filling a box from code refreshes the enabled states
    // as well.
    for (QLineEdit* box : {FolderBox1, FolderBox2, ExtBox, RejBox, AllRejBox})
        connect(box, &QLineEdit::textChanged, this, &TSubCopyForm::UpdateSubCopyControls);
}

// Looks the entry up anew on each call instead of keeping a pointer. Callers must test for null
// and then do nothing.
TDataRec* TSubCopyForm::entry() const
{
    return m_state.entries.EntryAt(recindex);
}

// Fills the boxes from the fields of copy 1 or copy 2, the same ones StoreSubCopySettings writes.
// Without an entry the dialog stays as built.
void TSubCopyForm::dataload()
{
    try {
        const TDataRec* e = entry();
        if (!e)
            return;
        const bool first = OpcopyNo == 1;
        const QString& folder1 = first ? e->SubcopyPath1_1 : e->SubcopyPath2_1;
        // A copy whose folder 1 was never set starts with the entry's TagetDir. Folder 2 has no
        // such fallback and stays empty.
        FolderBox1->setText(folder1.isEmpty() ? e->TagetDir : folder1);
        FolderBox2->setText(first ? e->SubcopyPath1_2 : e->SubcopyPath2_2);
        ExtBox->setText(first ? e->SubCopyExt1 : e->SubCopyExt2);
        // Set before the check box, which is only brought in line further down. The setText calls
        // above may have refreshed the widgets with the old value, so UpdateSubCopyControls runs
        // again at the end.
        sSubFolderCopyF = first ? e->SubFoldercopyop1 : e->SubFoldercopyop2;
        RejBox->setText(first ? e->SubcopyRejPath1 : e->SubcopyRejPath2);
        AllRejBox->setText(first ? e->allSubcopyRejPath1 : e->allSubcopyRejPath2);
        UpdateListCheck->setChecked(first ? e->Subcopy1UpdateListF : e->Subcopy2UpdateListF);
        // Checks the wanted button and lets the group clear the other; unchecking the checked
        // button of an exclusive group would have no effect.
        const bool extTaisyo = first ? e->subcopy1ExttaisyoF : e->subcopy2ExttaisyoF;
        (extTaisyo ? ExtTaisyoRadio : ExtJogaiRadio)->setChecked(true);
        const bool folderTaisyo = first ? e->subcopy1FoldertaisyoF : e->subcopy2FoldertaisyoF;
        (folderTaisyo ? FolderTaisyoRadio : FolderJogaiRadio)->setChecked(true);

        // A copy without a name is called by its number, not by empty brackets.
        const QString copyName = first ? e->SycCopy1Name : e->SycCopy2Name;
        setWindowTitle(copyName.trimmed().isEmpty()
                           ? QStringLiteral("同期コピー%1").arg(first ? 1 : 2)
                           : QStringLiteral("同期コピー:[ ") + copyName + QStringLiteral(" ]"));
        SubFolderCheck->setChecked(sSubFolderCopyF);

        // Folder 2 is asked about only when folder 1 has no hand-over, even if the user ignored
        // that one. Taking both would disable both one-way buttons.
        if (!offerHandOver(FolderBox1->text(), true))
            offerHandOver(FolderBox2->text(), false);

        UpdateSubCopyControls();
        const QString number = QString::number(OpcopyNo);
        FolderGroup->setTitle(QStringLiteral("同期ｺﾋﾟｰ") + number + QStringLiteral("の対象ﾌｫﾙﾀﾞ"));
        LimitGroup->setTitle(QStringLiteral("同期ｺﾋﾟｰ") + number + QStringLiteral("の限定"));
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:ZC001"));
    }
}

// Offers the hand-over file of the folder in the box. Returns whether one
// was there (taken or not). Taking it leaves only the one-way copy from
// that folder, with the options the file holds.
bool TSubCopyForm::offerHandOver(const QString& boxText, bool folderOneF)
{
    const QString folder = AddBackslash(TypedPath(boxText));
    // Only an absolute folder is searched; for other text no hand-over is reported and the caller
    // may try the other box.
    if (!IsAbsoluteFolder(folder))
        return false;
    const THandOver handOver = ReadHandOverFile(folder);
    if (!handOver.present)
        return false;
    if (!handOver.readable)
        MessageOK(QStringLiteral("Error:SubCopy2"));
    // Cancel changes no option or button, yet true is returned because a hand-over was there.
    if (!ConfirmOKCancel(boxText + QStringLiteral(" に引継ぎ情報があります。") + QStringLiteral("\r")
                         + QStringLiteral("[ｷｬﾝｾﾙ]で無視します。")))
        return true;
    // Folder 1 as the source disables the up button and leaves down, folder 1 to folder 2; folder
    // 2 as the source leaves up. These buttons are not enabled again in this dialog's code.
    DelFileCheck->setChecked(handOver.delFileF);
    DontNewWriteCheck->setChecked(handOver.dontNewWriteF);
    (folderOneF ? UpButton : DownButton)->setEnabled(false);
    SyncButton->setEnabled(false);
    // A disabled box counts as unchecked in acceptCopy, so a copy that was handed over does not
    // request another hand-over.
    BattonCheck->setEnabled(false);
    return true;
}

// Separate from the constructor because the sync button's image depends on OpcopyNo, which is not
// known there.
void TSubCopyForm::loadIcon()
{
    const ImageList& images = CommandImages();
    ExplorerButton->setIcon(GetNamedIcon(QStringLiteral("explorer"), images));
    DownButton->setIcon(GetNamedIcon(QStringLiteral("down"), images));
    UpButton->setIcon(GetNamedIcon(QStringLiteral("up"), images));
    SyncButton->setIcon(GetNamedIcon(OpcopyNo == 1 ? QStringLiteral("syccopy1") : QStringLiteral("syccopy2"), images));
}

// Derives the enabled states from sSubFolderCopyF and the box texts alone, so it can run at any
// time and in any order.
void TSubCopyForm::UpdateSubCopyControls()
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{RejLabel, AllRejLabel, RejBox, AllRejBox, SelectF, SelectG, SelectI, SelectJ})
        w->setEnabled(sSubFolderCopyF);
    // The choice between the listed items and the rest has no meaning for an empty list, so the
    // mode buttons wait for text. With subfolders on and RejBox empty, RejBox is enabled but its
    // two mode buttons are not.
    const bool extF = !ExtBox->text().isEmpty();
    ExtTaisyoRadio->setEnabled(extF);
    ExtJogaiRadio->setEnabled(extF);
    const bool folderModesF = sSubFolderCopyF && !RejBox->text().isEmpty();
    FolderTaisyoRadio->setEnabled(folderModesF);
    FolderJogaiRadio->setEnabled(folderModesF);
    UpdateListCheck->setEnabled(!FolderBox1->text().isEmpty() && !FolderBox2->text().isEmpty());
}

// An empty result from the chooser keeps the box's text. A std::exception from it is reported here
// with a code that tells the two boxes apart.
void TSubCopyForm::browseFolder(int box)
{
    QLineEdit* target = box == 1 ? FolderBox1 : FolderBox2;
    try {
        const QString chosen = ChooseFolder()(this, m_state, TypedPath(target->text()), recindex);
        if (!chosen.isEmpty())
            target->setText(chosen);
    } catch (const std::exception&) {
        MessageOK(box == 1 ? QStringLiteral("Error:ZC004") : QStringLiteral("Error:ZC003"));
    }
}

// list 0 is RejBox and 1 is AllRejBox; baseFolder says which folder is passed first, the other
// following as the second root. SelectG calls with (0, 2): folder 2, then folder 1, filling
// RejBox.
void TSubCopyForm::chooseFolderList(int list, int baseFolder)
{
    QLineEdit* target = list == 0 ? RejBox : AllRejBox;
    try {
        const QString folder1 = TypedPath(FolderBox1->text());
        const QString folder2 = TypedPath(FolderBox2->text());
        // Starts as the current list, and the box takes it back only when the chooser returns
        // true.
        QString names = target->text();
        // The deeper list takes any folder; the first level only folders
        // directly below either root.
        if (ChooseFolderList()(this, m_state, baseFolder == 1 ? folder1 : folder2, baseFolder == 1 ? folder2 : folder1,
                               list == 1, recindex, names))
            target->setText(names);
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:ZC005"));
    }
}

// Takes over the extension limit of the entry's ordinary copy settings. The changed text itself
// triggers the refresh of the mode buttons.
void TSubCopyForm::copyExtButtonClick()
{
    const TDataRec* e = entry();
    if (!e)
        return;
    ExtBox->setText(e->CopyExt);
    (e->ExttaisyoF ? ExtTaisyoRadio : ExtJogaiRadio)->setChecked(true);
}

// Takes over the folder list together with its mode and the subfolder switch. The refresh set off
// by setText still sees the old switch, hence the explicit update at the end.
void TSubCopyForm::copyRejButtonClick()
{
    const TDataRec* e = entry();
    if (!e)
        return;
    RejBox->setText(e->RejectPath);
    (e->FoldertaisyoF ? FolderTaisyoRadio : FolderJogaiRadio)->setChecked(true);
    SubFolderCheck->setChecked(e->SubFoldercopyF);
    sSubFolderCopyF = e->SubFoldercopyF;
    UpdateSubCopyControls();
}

// Fills only the deeper list, but also sets the folder mode and the subfolder switch from the
// entry, as copyRejButtonClick does.
void TSubCopyForm::copyAllRejButtonClick()
{
    const TDataRec* e = entry();
    if (!e)
        return;
    AllRejBox->setText(e->AllRejectPath);
    (e->FoldertaisyoF ? FolderTaisyoRadio : FolderJogaiRadio)->setChecked(true);
    SubFolderCheck->setChecked(e->SubFoldercopyF);
    sSubFolderCopyF = e->SubFoldercopyF;
    UpdateSubCopyControls();
}

void TSubCopyForm::explorerButtonClick()
{
    // The desktop's folder opener gets the folder as its one argument.
    OpenWithApp(m_state.process.folders.explorer, FolderPart(TypedPath(FolderBox1->text())));
}

// The dialog closes as accepted only if acceptCopy agrees; after a refusal or a "no" it stays open
// for correction.
void TSubCopyForm::syncButtonClick()
{
    if (acceptCopy(0))
        accept();
}

void TSubCopyForm::downButtonClick()
{
    if (acceptCopy(1))
        accept();
}

void TSubCopyForm::upButtonClick()
{
    if (acceptCopy(2))
        accept();
}

// direction: 0 both ways, 1 folder 1 to folder 2, 2 folder 2 to folder 1.
bool TSubCopyForm::acceptCopy(int direction)
{
    // A relative folder would be made and filled wherever the program
    // happens to run.
    QString folder1 = BoxFolder(FolderBox1);
    if (!IsAbsoluteFolder(folder1)) {
        MessageOK(RefusedFolder);
        FolderBox1->setFocus();
        return false;
    }
    // A folder 1 that fails the check may still be settled through ConfirmFolder, whose result
    // then replaces the typed one. Declining puts the focus back in the box.
    if (!CheckFolderPath(folder1, false)) {
        QString confirmed;
        if (!ConfirmFolder(folder1, confirmed)) {
            FolderBox1->setFocus();
            return false;
        }
        folder1 = confirmed;
    }
    // Written back because StoreSubCopySettings reads the boxes again and must store the folder as
    // confirmed.
    FolderBox1->setText(folder1);

    const QString folder2 = BoxFolder(FolderBox2);
    // Runs after folder 1 is final, since SameFolder needs its settled form. Folder 2 gets no
    // confirmation step here: a failed check or the same folder twice ends the attempt.
    if (!IsAbsoluteFolder(folder2) || !IsValidTargetPath(folder2, false) || SameFolder(folder1, folder2)) {
        MessageOK(RefusedFolder);
        FolderBox2->setFocus();
        return false;
    }
    FolderBox2->setText(folder2);

    // The three options belong to one-way copies. A sync leaves them false, whatever the check
    // boxes show.
    bool onewayF = direction != 0;
    bool delFileF = false;
    bool battonF = false;
    bool dontNewWriteF = false;
    QString source = folder1;
    QString destination = folder2;
    if (onewayF) {
        delFileF = DelFileCheck->isChecked();
        battonF = BattonCheck->isEnabled() && BattonCheck->isChecked();
        dontNewWriteF = DontNewWriteCheck->isChecked();
        // With folder 1 "/a/" and folder 2 "/b/", direction 2 gives source "/b/" and destination
        // "/a/"; the question then shows "/b/ -> /a/".
        if (direction == 2)
            std::swap(source, destination);
        SoundBeep(3);
        QString question =
            QStringLiteral("次の上書きｺﾋﾟｰを実行しますか？\r") + source + QStringLiteral(" -> ") + destination;
        if (delFileF)
            question += QStringLiteral("\r\r注意! ｺﾋﾟｰ先にある関連のないﾌｧｲﾙはすべて削除されます。");
        // Leaves before any result field is written, though the boxes already show the completed
        // folder texts.
        if (!ConfirmYesNo(question))
            return false;
    }
    // The result fields are filled only once all checks and the question are passed.
    // sSubFolderCopyF is not among them, because it already follows the check box.
    path1 = source;
    path2 = destination;
    OnewayCopyF = onewayF;
    DelFileF = delFileF;
    BattoncopyF = battonF;
    DontNewWriteF = dontNewWriteF;
    // Lower case gives the extensions one form, ".TXT.Doc" becoming ".txt.doc";
    // StoreSubCopySettings does the same for the stored value.
    BackUpext = ExtBox->text().toLower();
    rejpath = NormalizeFolderList(RejBox->text());
    allrejpath = NormalizeFolderList(AllRejBox->text());
    sExttaisyoF = ExtTaisyoRadio->isChecked();
    sFolderTaisyoF = FolderTaisyoRadio->isChecked();
    sUpdateListF = UpdateListCheck->isChecked();
    if (NextUseCheck->isChecked())
        StoreSubCopySettings();
    return true;
}

// Writes the boxes and not path1 and path2, so folder 1 stays folder 1 even after a copy from
// folder 2 to folder 1. The delete, keep-newer and hand-over choices are not stored.
void TSubCopyForm::StoreSubCopySettings()
{
    try {
        TDataRec* e = entry();
        if (!e)
            return;
        const bool first = OpcopyNo == 1;
        (first ? e->SubcopyPath1_1 : e->SubcopyPath2_1) = BoxFolder(FolderBox1);
        (first ? e->SubcopyPath1_2 : e->SubcopyPath2_2) = BoxFolder(FolderBox2);
        (first ? e->SubCopyExt1 : e->SubCopyExt2) = ExtBox->text().toLower();
        (first ? e->SubFoldercopyop1 : e->SubFoldercopyop2) = sSubFolderCopyF;
        (first ? e->SubcopyRejPath1 : e->SubcopyRejPath2) = NormalizeFolderList(RejBox->text());
        (first ? e->allSubcopyRejPath1 : e->allSubcopyRejPath2) = NormalizeFolderList(AllRejBox->text());
        (first ? e->Subcopy1UpdateListF : e->Subcopy2UpdateListF) = UpdateListCheck->isChecked();
        (first ? e->subcopy1ExttaisyoF : e->subcopy2ExttaisyoF) = ExtTaisyoRadio->isChecked();
        (first ? e->subcopy1FoldertaisyoF : e->subcopy2FoldertaisyoF) = FolderTaisyoRadio->isChecked();
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:ZC002"));
    }
}

// Closes without a copy. With NextUseCheck off nothing is checked or stored.
void TSubCopyForm::okButtonClick()
{
    if (NextUseCheck->isChecked()) {
        // An empty box leaves the copy unset; a relative folder is never kept.
        for (QLineEdit* box : {FolderBox1, FolderBox2}) {
            // Both boxes are checked before anything is stored, so a refused folder 2 does not
            // leave a changed folder 1 behind in the entry.
            const QString folder = BoxFolder(box);
            if (!folder.isEmpty() && !IsAbsoluteFolder(folder)) {
                MessageOK(RefusedFolder);
                box->setFocus();
                return;
            }
        }
        StoreSubCopySettings();
    }
    path1.clear();
    // Calls done directly, because this class's reject would delete the hand-over files. The
    // result is still Rejected, as no copy is to run.
    QDialog::done(QDialog::Rejected);
}

void TSubCopyForm::cancelButtonClick()
{
    reject();
}

// Esc, the cancel button and closing the window all end here, while OK and an accepted copy do
// not.
void TSubCopyForm::reject()
{
    // A hand-over the user did not use is discarded.
    for (const QLineEdit* box : {FolderBox1, FolderBox2}) {
        // Uses the folders the boxes hold now, which may differ from those dataload looked at.
        const QString folder = BoxFolder(box);
        if (IsAbsoluteFolder(folder))
            DeleteHandOverFile(folder);
    }
    path1.clear();
    QDialog::reject();
}

void TSubCopyForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowDialogHelp(HelpTopic);
        return;
    }
    // Other keys must reach QDialog, which turns Esc into reject.
    QDialog::keyPressEvent(event);
}
