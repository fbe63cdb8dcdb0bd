// The first three pages of the properties dialog: "対象", "リビジョンコピー"
// and "増分/ミラー", with their enabling rules and buttons.

#include "ui/property_form.h"
#include "ui/property_widgets.h"

#include "app/program_state.h"
#include "app/property_rules.h"
#include "app/typed_path.h"
#include "engine/left_out_folders.h"
#include "engine/path_routines.h"
#include "ui/background_tasks.h"
#include "ui/image_set.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// FolderHint, NameHint and ExtHint are defined again with the same text in the file for the
// synchronised copy pages. Both sets have internal linkage, so a change of wording has to be made
// in both places to keep the pages alike.
const QString FolderHint = QStringLiteral("ﾌｫﾙﾀﾞが存在しない場合は自動的に作成されます");
const QString NameHint = QStringLiteral("バックアップの設定を区別する名前です。わかりやすい名前を付けてください");
const QString ExtHint = QStringLiteral("先頭に半角のピリオド'.'をつけて列挙します ( 例 .txt.doc.xls )");
const QString AllEmptyHint = QStringLiteral("空欄の場合すべてが対象になります");

} // namespace

// Creates the target page and keeps its controls in members. No values are loaded and no signals
// are connected here: connectPageHandlers dereferences these pointers, so it has to run after this
// method, and so does any code that fills the page.
QWidget* TpropatyForm::buildTopPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    BackUpNameBox = MakeLineEdit(40, NameHint);
    v->addWidget(MakeBuddyLabel(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの名前(&N)"), BackUpNameBox));
    v->addWidget(BackUpNameBox);
    v->addWidget(new QLabel(QStringLiteral("(以下の設定はリビジョンコピーと増分/ミラーに適用されます)")));

    TagetDirBox = MakeLineEdit(200, FolderHint);
    FolderB = new QPushButton(QStringLiteral("参照(&R)..."));
    OpenExplorerB1 = MakeExplorerButton();
    v->addWidget(MakeBuddyLabel(QStringLiteral("対象ﾌｫﾙﾀﾞ(&T)"), TagetDirBox));
    v->addLayout(Row({TagetDirBox, FolderB, OpenExplorerB1}, 0));

    auto* limit = new QGroupBox(QStringLiteral("対象の限定"));
    limit->setToolTip(QStringLiteral("空欄の場合、全てが対象になります"));
    auto* g = new QGridLayout(limit);
    BackUpExtBox_r = MakeLineEdit(1000, ExtHint);
    taisyoChk_r = new QRadioButton(QStringLiteral("対象(&1)"));
    jyogaichk_r = new QRadioButton(QStringLiteral("除外(&3)"));
    // Qt treats radio buttons under one parent as a single exclusive set, and this box holds two
    // pairs. Each pair therefore gets its own group; otherwise choosing a folder mode would clear
    // the extension mode.
    PairGroup(this, taisyoChk_r, jyogaichk_r);
    g->addWidget(MakeBuddyLabel(QStringLiteral("拡張子(&E)"), BackUpExtBox_r), 0, 0);
    g->addWidget(BackUpExtBox_r, 1, 0, 1, 3);
    g->addLayout(Row({taisyoChk_r, jyogaichk_r}, -1), 1, 3);

    DefaultExtListBox = new QComboBox;
    // Items are added in preset order with nothing in front, so the combo index is also the index
    // into ExtensionPresets(). applyExtensionPreset relies on that, which rules out sorting the
    // list or adding a heading entry.
    for (const TExtensionPreset& preset : ExtensionPresets())
        DefaultExtListBox->addItem(preset.caption);
    DefaultExtListBox->setPlaceholderText(QStringLiteral("拡張子を選択できます"));
    // Adding the first item to an empty combo box selects it. Going back to -1 brings up the
    // placeholder, and applyExtensionPreset reads -1 as no preset chosen.
    DefaultExtListBox->setCurrentIndex(-1);
    ExtSetButtom_r = new QPushButton(QStringLiteral("適用(&A)"));
    g->addWidget(MakeBuddyLabel(QStringLiteral("登録済ﾘｽﾄ(&L)"), DefaultExtListBox), 2, 0);
    g->addWidget(DefaultExtListBox, 2, 1, 1, 2);
    g->addWidget(ExtSetButtom_r, 2, 3, Qt::AlignLeft);

    CopySubFolderChk = new QCheckBox(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞもｺﾋﾟｰする(&C)"));
    SubFolderHint =
        new QLabel(QStringLiteral("← 対象ﾌｫﾙﾀﾞにはｻﾌﾞﾌｫﾙﾀﾞがあります。その中のﾌｧｲﾙもｺﾋﾟｰするにはｵﾝにしてください。"));
    SubFolderHint->setObjectName(QStringLiteral("subFolderHint"));
    SubFolderHint->setWordWrap(true);
    SubFolderHint->setStyleSheet(QStringLiteral("color: #a05000;"));
    // Hidden until checkSubFolderHint has an answer for the folder in the box, so the page does
    // not open with a hint that may not apply.
    SubFolderHint->hide();
    g->addWidget(CopySubFolderChk, 3, 0, 1, 1, Qt::AlignTop);
    g->addWidget(SubFolderHint, 3, 1, 1, 3);

    rejFolderBox = MakeLineEdit(1000, AllEmptyHint);
    Label8 = MakeBuddyLabel(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞ(&J)"), rejFolderBox);
    taisyoChk2 = new QRadioButton(QStringLiteral("対象(&2)"));
    jyogaichk2 = new QRadioButton(QStringLiteral("除外(&4)"));
    PairGroup(this, taisyoChk2, jyogaichk2);
    GetFolderB = new QPushButton(QStringLiteral("選択(&S)..."));
    g->addWidget(Label8, 4, 0);
    g->addWidget(rejFolderBox, 5, 0, 1, 3);
    g->addLayout(Row({taisyoChk2, jyogaichk2, GetFolderB}, -1), 5, 3);

    allrejFolderBox = MakeLineEdit(1000, QString());
    Label10 = MakeBuddyLabel(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞ以下の除外(&R)"), allrejFolderBox);
    allGetFolderB = new QPushButton(QStringLiteral("選択(&T)..."));
    g->addWidget(Label10, 6, 0, 1, 2);
    g->addWidget(allrejFolderBox, 7, 0, 1, 3);
    g->addWidget(allGetFolderB, 7, 3, Qt::AlignRight);
    g->setColumnStretch(1, 1);
    v->addWidget(limit);
    v->addStretch();
    return page;
}

// Creates the revision copy page. Its run, update and trigger boxes are also entered in perCopy,
// which is how LinkEnable and LinkPageSync reach them without knowing the page.
QWidget* TpropatyForm::buildRevisionPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    RevCopyChk = new QCheckBox(QStringLiteral("実行する(&A)"));
    UpdateListChk = new QCheckBox(QStringLiteral("ﾘｽﾄを更新する(&U)"));
    v->addWidget(RevCopyChk);
    v->addWidget(UpdateListChk);
    // These are the same widgets under a second name, not copies. Checking RevCopyChk and checking
    // perCopy[RevisionCopy].run is one and the same act.
    perCopy[RevisionCopy].run = RevCopyChk;
    perCopy[RevisionCopy].update = UpdateListChk;
    v->addWidget(MakeTriggerGroup(perCopy[RevisionCopy].triggers, TriggerCaptions(0)));

    auto* options = new QGroupBox(QStringLiteral("ｵﾌﾟｼｮﾝ"));
    options->setToolTip(QStringLiteral("更新の履歴を保存していく機能です"));
    auto* o = new QVBoxLayout(options);
    AutodelChk = new QCheckBox(QStringLiteral("自動削除する(&D)"));
    o->addWidget(AutodelChk);
    DateBox = MakeLineEdit(3, QString());
    // The limit follows the font rather than a fixed pixel count: the width of five digits plus 16
    // pixels, so the box stays short but readable at other font sizes.
    DateBox->setMaximumWidth(DateBox->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    DateCaptionLabel = MakeBuddyLabel(QStringLiteral("保存期間(&D)"), DateBox);
    o->addLayout(Row({DateCaptionLabel, DateBox, new QLabel(QStringLiteral("日"))}, -1));
    OtherCopychk = new QCheckBox(QStringLiteral("保存する場所を指定する(&O)"));
    OtherCopychk->setChecked(true);
    o->addWidget(OtherCopychk);
    RevisionPathBox = MakeLineEdit(200, FolderHint);
    revitioncopyLabel = MakeBuddyLabel(QStringLiteral("保存する場所のﾊﾟｽ(&P)"), RevisionPathBox);
    RevisionB = new QPushButton(QStringLiteral("参照(&R)..."));
    o->addWidget(revitioncopyLabel);
    o->addLayout(Row({RevisionPathBox, RevisionB}, 0));
    v->addWidget(options);
    v->addStretch();
    return page;
}

// Creates the incremental/mirror page and enters its switches in perCopy under MirrorCopy. The
// warning label is built visible; MirrorEnable decides whether it shows, so that method has to run
// once the values are loaded.
QWidget* TpropatyForm::buildMirrorPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    MirrorCopyChk = new QCheckBox(QStringLiteral("実行する(&A)"));
    AddcopyUpdateChk = new QCheckBox(QStringLiteral("ﾘｽﾄを更新する(&U)"));
    AddcopyUpdateChk->setToolTip(QStringLiteral("ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰと排他設定になります。"));
    v->addWidget(MirrorCopyChk);
    v->addWidget(AddcopyUpdateChk);
    perCopy[MirrorCopy].run = MirrorCopyChk;
    perCopy[MirrorCopy].update = AddcopyUpdateChk;
    v->addWidget(MakeTriggerGroup(perCopy[MirrorCopy].triggers, TriggerCaptions(0)));

    mirrorCopyGrp = new QGroupBox(QStringLiteral("方法"));
    auto* m = new QVBoxLayout(mirrorCopyGrp);
    addCopyItem = new QRadioButton(QStringLiteral("増分ｺﾋﾟｰ(&I)"));
    addCopyItem->setIcon(GetNamedIcon(QStringLiteral("addcopy"), CommandImages()));
    mirroringItem = new QRadioButton(QStringLiteral("ﾐﾗｰﾘﾝｸﾞ(&M)"));
    mirroringItem->setIcon(GetNamedIcon(QStringLiteral("mirrorcopy"), CommandImages()));
    PairGroup(this, addCopyItem, mirroringItem);
    m->addWidget(addCopyItem);
    m->addWidget(mirroringItem);
    v->addWidget(mirrorCopyGrp);

    zoubundelchk = new QCheckBox(QStringLiteral("元のファイルを削除する(&D)"));
    v->addWidget(zoubundelchk);
    MirrorPathBox = MakeLineEdit(200, FolderHint);
    FolderB2 = new QPushButton(QStringLiteral("参照(&S)..."));
    OpenExplorerB5 = MakeExplorerButton();
    v->addWidget(MakeBuddyLabel(QStringLiteral("ｺﾋﾟｰ先のﾊﾟｽ(&P)"), MirrorPathBox));
    v->addLayout(Row({MirrorPathBox, FolderB2, OpenExplorerB5}, 0));
    MirrorArratLabel = new QLabel(QStringLiteral("注意! ﾐﾗｰﾘﾝｸするとｺﾋﾟｰ先にある関連のないﾌｧｲﾙはすべて削除されます。"));
    MirrorArratLabel->setWordWrap(true);
    MirrorArratLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
    // The warning comes and goes without moving the controls above it.
    QSizePolicy keep = MirrorArratLabel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    MirrorArratLabel->setSizePolicy(keep);
    v->addWidget(MirrorArratLabel);
    v->addStretch();
    return page;
}

// Wires the first three pages. QLineEdit::textChanged also fires for setText, while
// QCheckBox::clicked fires only for the user, or for code that calls click(). Code that loads an
// entry must therefore set the target folder before the revision path, because a changed target
// clears that path, and must call the enabling methods itself after setChecked.
void TpropatyForm::connectPageHandlers()
{
    connect(BackUpNameBox, &QLineEdit::textChanged, this,
            [this](const QString& text) { setWindowTitle(text + QStringLiteral(" のプロパティ")); });
    // A new target folder resets the revision path to it unless set again.
    connect(TagetDirBox, &QLineEdit::textChanged, this, [this] { RevisionPathBox->clear(); });
    // These boxes take part in the enabling rules by being empty or not, so every edit
    // re-evaluates them, including one made by a preset or a folder choice.
    for (QLineEdit* box : {BackUpExtBox_r, rejFolderBox, allrejFolderBox})
        connect(box, &QLineEdit::textChanged, this, &TpropatyForm::TopPageEnable);
    connect(CopySubFolderChk, &QCheckBox::clicked, this, &TpropatyForm::TopPageEnable);
    // checkSubFolderHint dereferences m_tasks and can be reached through the toggled signal below,
    // so the runner has to exist before any value is loaded into the page.
    m_tasks = std::make_unique<TBackgroundTasks>(this);
    m_hintTimer = new QTimer(this);
    m_hintTimer->setSingleShot(true);
    // Starting a running QTimer restarts it, so the folder is looked at only after a pause in
    // typing. Three keys 100 ms apart cause one check, 300 ms after the last key, instead of
    // three.
    m_hintTimer->setInterval(300);
    connect(m_hintTimer, &QTimer::timeout, this, &TpropatyForm::checkSubFolderHint);
    // QTimer::start is overloaded. The empty qOverload picks the form without an argument, which
    // keeps the interval set above and drops the text that the signal carries.
    connect(TagetDirBox, &QLineEdit::textChanged, m_hintTimer, qOverload<>(&QTimer::start));
    // Uses toggled rather than clicked, so the hint also follows when code changes the box, for
    // example while an entry is loaded.
    connect(CopySubFolderChk, &QCheckBox::toggled, this, &TpropatyForm::checkSubFolderHint);
    connect(ExtSetButtom_r, &QPushButton::clicked, this, &TpropatyForm::applyExtensionPreset);
    connect(FolderB, &QPushButton::clicked, this, [this] { browseFolder(TagetDirBox, "Error:PO001"); });
    connect(GetFolderB, &QPushButton::clicked, this,
            [this] { pickFolders(rejFolderBox, TagetDirBox, TagetDirBox, false, "Error:PO004"); });
    connect(allGetFolderB, &QPushButton::clicked, this,
            [this] { pickFolders(allrejFolderBox, TagetDirBox, TagetDirBox, false, "Error:PO004"); });
    connect(RevisionB, &QPushButton::clicked, this, [this] { browseFolder(RevisionPathBox, "Error:PO011"); });
    connect(FolderB2, &QPushButton::clicked, this, [this] { browseFolder(MirrorPathBox, "Error:PO003"); });
    connect(OpenExplorerB1, &QPushButton::clicked, this, [this] { openExplorer(TagetDirBox); });
    connect(OpenExplorerB5, &QPushButton::clicked, this, [this] { openExplorer(MirrorPathBox); });

    connect(RevCopyChk, &QCheckBox::clicked, this, [this] {
        if (paraminitF)
            return;
        RevisionEnable(RevCopyChk->isChecked());
        // Marks the path as edited, as if the user had typed in the box. A later setText on the
        // box resets this flag, so the mark lasts only until the path is next set by code.
        RevisionPathBox->setModified(true);
        LinkEnable(PerCopyPages);
    });
    // The revision copy's update switch is an input of the link rules, which can clear and disable
    // the mirror copy's update box. That is why a click here refreshes all four copies and not
    // just this page.
    connect(UpdateListChk, &QCheckBox::clicked, this, [this] {
        if (paraminitF)
            return;
        RevisionEnable(RevCopyChk->isChecked());
        LinkEnable(PerCopyPages);
    });
    connect(AutodelChk, &QCheckBox::clicked, this, [this] { RevisionEnable(RevCopyChk->isChecked()); });
    connect(OtherCopychk, &QCheckBox::clicked, this, &TpropatyForm::otherCopyClicked);
    connect(MirrorCopyChk, &QCheckBox::clicked, this, [this] {
        if (paraminitF)
            return;
        // Both calls set the enabled state of AddcopyUpdateChk, since it is also
        // perCopy[MirrorCopy].update. LinkEnable comes second so that the rules across copies have
        // the last word; the other way round, MirrorEnable would overwrite them.
        MirrorEnable(MirrorCopyChk->isChecked());
        LinkEnable(PerCopyPages);
    });
    // The choice of method decides whether the deletion warning is shown, so both buttons
    // re-evaluate the page.
    for (QRadioButton* item : {addCopyItem, mirroringItem})
        connect(item, &QRadioButton::clicked, this, [this] { MirrorEnable(MirrorCopyChk->isChecked()); });
}

// Collects the state of the page, lets TopPageEnabling decide, and spreads the answer over the
// controls. The mode pairs are judged by whether their text boxes are empty. It also sets NextB
// and BackB from the current entry index and the entry count, so it must be called again when
// either changes, and both buttons must exist before a text box is filled.
void TpropatyForm::TopPageEnable()
{
    const TTopPageEnabling on =
        TopPageEnabling({CopySubFolderChk->isChecked(), !BackUpExtBox_r->text().isEmpty(),
                         !rejFolderBox->text().isEmpty(), propertyActiveindex, m_state.entries.EntryCount()});
    // The element type is spelled out because labels, line edits and buttons are different pointer
    // types, from which a plain braced list could not deduce a common one.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label8, Label10, rejFolderBox, allrejFolderBox, GetFolderB, allGetFolderB})
        w->setEnabled(on.subFolderControls);
    taisyoChk_r->setEnabled(on.extModePair);
    jyogaichk_r->setEnabled(on.extModePair);
    taisyoChk2->setEnabled(on.folderModePair);
    jyogaichk2->setEnabled(on.folderModePair);
    NextB->setEnabled(on.next);
    BackB->setEnabled(on.back);
}

// The parameter says whether the revision copy runs; the two other inputs are read from the page.
// A change of any of the three needs a new call, which is why the handlers of all three boxes end
// up here.
void TpropatyForm::RevisionEnable(bool on)
{
    const TRevisionEnabling e = RevisionEnabling(on, AutodelChk->isChecked(), OtherCopychk->isChecked());
    OtherCopychk->setEnabled(e.otherCopy);
    AutodelChk->setEnabled(e.autodel);
    DateBox->setEnabled(e.days);
    DateCaptionLabel->setEnabled(e.days);
    revitioncopyLabel->setEnabled(e.revisionPath);
    RevisionPathBox->setEnabled(e.revisionPath);
    RevisionB->setEnabled(e.revisionPath);
}

// Applies the mirror rules for the given run state and the selected method. Hiding the warning
// does not shift the layout, because the label keeps its space when hidden.
void TpropatyForm::MirrorEnable(bool on)
{
    const TMirrorEnabling e = MirrorEnabling(on, mirroringItem->isChecked());
    for (QWidget* w :
         std::initializer_list<QWidget*>{MirrorPathBox, FolderB2, mirrorCopyGrp, zoubundelchk, AddcopyUpdateChk})
        w->setEnabled(e.controls);
    MirrorArratLabel->setVisible(e.warningVisible);
}

void TpropatyForm::otherCopyClicked()
{
    if (!OtherCopychk->isChecked())
        RevisionPathBox->setText(TagetDirBox->text());
    else if (!sRevisionpath.isEmpty())
        RevisionPathBox->setText(sRevisionpath);
    RevisionEnable(RevCopyChk->isChecked());
}

// Puts the chosen preset in front of the extensions already in the box and selects the added part,
// so that one key press removes it. With ".txt" in the box and a preset ".doc.xls" the result is
// ".doc.xls.txt" with the first 8 characters selected.
void TpropatyForm::applyExtensionPreset()
{
    const int chosen = DefaultExtListBox->currentIndex();
    const auto& presets = ExtensionPresets();
    // Index -1 means nothing is selected. The sign is tested before the cast, since -1 as size_t
    // would be a huge number. Without a known preset the added text is empty and the box keeps its
    // content.
    const bool known = chosen >= 0 && size_t(chosen) < presets.size();
    const QString text = known ? presets[size_t(chosen)].text : QString();
    const bool include = known ? presets[size_t(chosen)].include : true;
    // The preset's mode is taken over only when the box was empty, because existing extensions
    // already have a mode chosen by the user. The test has to come before setText, which would
    // make the box non-empty.
    if (BackUpExtBox_r->text().isEmpty())
        (include ? taisyoChk_r : jyogaichk_r)->setChecked(true);
    BackUpExtBox_r->setText(text + BackUpExtBox_r->text());
    BackUpExtBox_r->setFocus();
    BackUpExtBox_r->setSelection(0, int(text.size()));
}

// Shows the hint when the target folder has subfolders that would not be copied. It runs after the
// typing pause and on every change of the subfolder switch.
void TpropatyForm::checkSubFolderHint()
{
    const QString folder = AddBackslash(TypedPath(TagetDirBox->text()));
    // Both cases are settled without touching the disk: with subfolders switched on there is
    // nothing to hint at, and a half-typed or relative path is not worth reading.
    if (CopySubFolderChk->isChecked() || !IsAbsoluteFolder(folder)) {
        SubFolderHint->hide();
        return;
    }
    // The folder may be on a slow or dead share: it is read on a worker and
    // the answer counts only while the box still names that folder.
    m_tasks->run<bool>(
        [folder] { return ReadTopLevelSelection(folder, QString(), false, false, QString(), QString()).subfolderF; },
        [this, folder](bool& hasSubfolders) {
            // The box is read again and normalised in the same way as before the task started, so
            // an answer for a folder that has since been replaced is dropped. The subfolder switch
            // is tested again too, since it may have been checked while the worker was reading.
            const bool current = AddBackslash(TypedPath(TagetDirBox->text())) == folder;
            if (current)
                SubFolderHint->setVisible(hasSubfolders && !CopySubFolderChk->isChecked());
        });
}
