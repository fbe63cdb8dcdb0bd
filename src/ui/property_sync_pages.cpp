// The later pages of the properties dialog: the two synchronised copies,
// the list display with its colour filters, and the link page that shows the
// switches of all four copies at once.

#include "ui/property_form.h"
#include "ui/property_widgets.h"

#include "app/program_state.h"
#include "app/property_rules.h"
#include "app/system_settings.h"
#include "app/typed_path.h"
#include "engine/path_routines.h"
#include "platform/messages.h"
#include "ui/image_set.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// These constants are private to this file although the first pages use the same names and texts,
// so a new wording here does not reach those pages.
const QString FolderHint = QStringLiteral("ﾌｫﾙﾀﾞが存在しない場合は自動的に作成されます");
const QString NameHint = QStringLiteral("バックアップの設定を区別する名前です。わかりやすい名前を付けてください");
const QString ExtHint = QStringLiteral("先頭に半角のピリオド'.'をつけて列挙します ( 例 .txt.doc.xls )");

// The fields of synchronised copy n, so both copies load and store alike.
struct SubCopyFields {
    // The members are references into a TDataRec, so assigning through them changes the record
    // itself, even through a const SubCopyFields. The record must outlive the struct.
    bool &run, &update, &extTaisyo, &folderTaisyo, &subFolders;
    // Pointers, because an array cannot hold references. The order is all, backup, open, close,
    // task; applySwitches and the trigger check boxes are indexed in the same order.
    std::array<bool*, 5> triggers;
    QString &path1, &path2, &ext, &rej, &allRej, &name;
};

// Maps copy number to record fields. The braces fill SubCopyFields by position, and many
// neighbours share a type, so two swapped entries would still compile and quietly exchange
// settings; keep the order of the declaration. Any n other than 1 yields the fields of copy 2.
SubCopyFields fieldsOf(TDataRec& e, int n)
{
    if (n == 1)
        return {
            e.subcopy1F,          e.Subcopy1UpdateListF,
            e.subcopy1ExttaisyoF, e.subcopy1FoldertaisyoF,
            e.SubFoldercopyop1,   {&e.AllSycF_C1, &e.BackUpSycF_C1, &e.OpenSycF_C1, &e.CloseSycF_C1, &e.TaskSycF_C1},
            e.SubcopyPath1_1,     e.SubcopyPath1_2,
            e.SubCopyExt1,        e.SubcopyRejPath1,
            e.allSubcopyRejPath1, e.SycCopy1Name};
    return {e.subcopy2F,          e.Subcopy2UpdateListF,
            e.subcopy2ExttaisyoF, e.subcopy2FoldertaisyoF,
            e.SubFoldercopyop2,   {&e.AllSycF_C2, &e.BackUpSycF_C2, &e.OpenSycF_C2, &e.CloseSycF_C2, &e.TaskSycF_C2},
            e.SubcopyPath2_1,     e.SubcopyPath2_2,
            e.SubCopyExt2,        e.SubcopyRejPath2,
            e.allSubcopyRejPath2, e.SycCopy2Name};
}

} // namespace

// Builds the page for copy n, which counts from 1, and stores its controls in SubCopy[n - 1]. It
// must run before connectSubCopyHandlers, loadSubCopy or LinkEnable, all of which dereference
// those controls.
QWidget* TpropatyForm::buildSubCopyPage(int n)
{
    TSubCopyControls& c = SubCopy[size_t(n - 1)];
    const QString number = QString::number(n);
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    c.SubCopyChk = new QCheckBox(QStringLiteral("実行する(&A)"));
    c.UpdateListChk = new QCheckBox(QStringLiteral("ﾘｽﾄを更新する(&U)"));
    v->addLayout(Row({c.SubCopyChk, c.UpdateListChk}, -1));
    c.NameBox = MakeLineEdit(40, NameHint);
    v->addWidget(MakeBuddyLabel(QStringLiteral("同期ｺﾋﾟｰ") + number + QStringLiteral("の名前(&N)"), c.NameBox));
    v->addWidget(c.NameBox);
    // Copy 1 goes to SyncCopy1 and copy 2 to the index after it, so SyncCopy2 has to stay directly
    // behind SyncCopy1 in the enumeration.
    TCopySwitchControls& switches = perCopy[size_t(SyncCopy1 + n - 1)];
    switches.run = c.SubCopyChk;
    switches.update = c.UpdateListChk;
    v->addWidget(MakeTriggerGroup(switches.triggers, TriggerCaptions(0)));
    // Copies the pointers, not the boxes, so it has to follow MakeTriggerGroup, which creates
    // them. From then on loading and storing through c.triggers and enabling through perCopy act
    // on the same widgets.
    c.triggers = switches.triggers;

    auto* folders = new QGroupBox(QStringLiteral("同期ｺﾋﾟｰ") + number + QStringLiteral("の対象ﾌｫﾙﾀﾞ"));
    auto* f = new QVBoxLayout(folders);
    c.pathBox_1 = MakeLineEdit(200, FolderHint);
    c.SFolderB_1 = new QPushButton(QStringLiteral("参照(&R)..."));
    f->addWidget(MakeBuddyLabel(QStringLiteral("フォルダ名(&1)"), c.pathBox_1));
    f->addLayout(Row({c.pathBox_1, c.SFolderB_1}, 0));
    c.PathBox_2 = MakeLineEdit(200, FolderHint);
    c.SFolderB_2 = new QPushButton(QStringLiteral("参照(&S)..."));
    f->addLayout(Row({MakeBuddyLabel(QStringLiteral("フォルダ名(&2)"), c.PathBox_2),
                      new QLabel(QStringLiteral("(リムーバブルメディアはこちらに設定して下さい)"))},
                     -1));
    f->addLayout(Row({c.PathBox_2, c.SFolderB_2}, 0));
    v->addWidget(folders);

    auto* limit = new QGroupBox(QStringLiteral("同期ｺﾋﾟｰ") + number + QStringLiteral("の限定"));
    limit->setToolTip(QStringLiteral("空欄の場合、全てが対象になります"));
    auto* g = new QGridLayout(limit);
    c.ExtBox = MakeLineEdit(1000, ExtHint);
    c.extTaisyo = new QRadioButton(QStringLiteral("対象(&3)"));
    c.extJyogai = new QRadioButton(QStringLiteral("除外(&4)"));
    // Two mode pairs share this box, so each is grouped on its own; as plain siblings the four
    // buttons would allow only one choice between them.
    PairGroup(this, c.extTaisyo, c.extJyogai);
    c.copyextB = new QPushButton(QStringLiteral("複写(&D)"));
    c.OpenExplorerB = MakeExplorerButton();
    g->addWidget(MakeBuddyLabel(QStringLiteral("拡張子(&E)"), c.ExtBox), 0, 0);
    g->addWidget(c.ExtBox, 1, 0);
    g->addLayout(Row({c.extTaisyo, c.extJyogai, c.copyextB, c.OpenExplorerB}, -1), 1, 1);

    c.CopySubFolderChk = new QCheckBox(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞもｺﾋﾟｰする(&C)"));
    g->addWidget(c.CopySubFolderChk, 2, 0, 1, 2);
    c.rejFolderBox = MakeLineEdit(1000, QStringLiteral("空欄の場合すべてが対象になります"));
    c.SubFolderLabel = MakeBuddyLabel(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞ(&J)"), c.rejFolderBox);
    c.folderTaisyo = new QRadioButton(QStringLiteral("対象(&5)"));
    c.folderJyogai = new QRadioButton(QStringLiteral("除外(&6)"));
    PairGroup(this, c.folderTaisyo, c.folderJyogai);
    c.copyRejPathB = new QPushButton(QStringLiteral("複写(&E)"));
    c.rejfolderB = new QPushButton(QStringLiteral("選択(&F)..."));
    c.rejfolderB_2 = new QPushButton(QStringLiteral("選択(&G)..."));
    g->addWidget(c.SubFolderLabel, 3, 0);
    g->addLayout(Row({c.folderTaisyo, c.folderJyogai}, -1), 3, 1);
    g->addWidget(c.rejFolderBox, 4, 0);
    g->addLayout(Row({c.copyRejPathB, c.rejfolderB, c.rejfolderB_2}, -1), 4, 1);
    c.allrejfolderBox = MakeLineEdit(1000, QString());
    c.allSubFolderLabel = MakeBuddyLabel(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞ以下の除外(&R)"), c.allrejfolderBox);
    c.copyallRejPathB = new QPushButton(QStringLiteral("複写(&H)"));
    c.allrejfolderB = new QPushButton(QStringLiteral("選択(&I)..."));
    c.allrejfolderB_2 = new QPushButton(QStringLiteral("選択(&J)..."));
    g->addWidget(c.allSubFolderLabel, 5, 0);
    g->addWidget(c.allrejfolderBox, 6, 0);
    g->addLayout(Row({c.copyallRejPathB, c.allrejfolderB, c.allrejfolderB_2}, -1), 6, 1);
    g->setColumnStretch(0, 1);
    v->addWidget(limit);
    v->addStretch();
    return page;
}

// Builds the grid of colour filters, one row per marker image and one column per candidate, and
// keeps the boxes in filtbox. The boxes start empty; showFilters fills them from sfilttext.
QWidget* TpropatyForm::buildListPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* colours = new QGroupBox(QStringLiteral("色別"));
    colours->setToolTip(QStringLiteral("ファイルリストを拡張子で色別する設定です"));
    auto* g = new QGridLayout(colours);
    // Grid column 0 holds the image and column 1 the row label, so candidate c sits in column c +
    // 1, both here and for the boxes below.
    for (int c = 1; c <= FilterColumns; ++c)
        g->addWidget(new QLabel(QStringLiteral("候補") + QString::number(c)), 0, c + 1);
    for (int r = 1; r <= FilterRows; ++r) {
        auto* image = new QLabel;
        // The image names run one ahead of the rows: row 1 shows "bit2", row 2 shows "bit3".
        image->setPixmap(GetNamedIcon(QStringLiteral("bit") + QString::number(r + 1), MarkerImages()).pixmap(16, 16));
        g->addWidget(image, r, 0);
        for (int c = 1; c <= FilterColumns; ++c) {
            QLineEdit* box = MakeLineEdit(100, QString());
            // Lets the dialog's eventFilter see the events of each box before the box handles
            // them.
            box->installEventFilter(this);
            // Rows and candidates count from 1 in the loops, in FilterIndex and in FiltTextCheck,
            // but filtbox counts from 0. Keep the two conventions apart when adding an access.
            filtbox[size_t(r - 1)][size_t(c - 1)] = box;
            g->addWidget(box, r, c + 1);
        }
        // The label's shortcut leads to the first box of the row, so it can be made only after the
        // inner loop has created that box.
        g->addWidget(
            MakeBuddyLabel(QStringLiteral("(&") + QString::number(r) + QLatin1Char(')'), filtbox[size_t(r - 1)][0]), r,
            1);
    }
    v->addWidget(colours);
    SetDefaultCollorB = new QPushButton(QStringLiteral("ﾃﾞﾌｫﾙﾄ(&D)"));
    SaveDefaultB = new QPushButton(QStringLiteral("ﾃﾞﾌｫﾙﾄに保存(&S)"));
    OpenExplorerB4 = MakeExplorerButton();
    v->addLayout(Row({SetDefaultCollorB, SaveDefaultB, OpenExplorerB4}, -1));
    MaxPrintItemBox = MakeLineEdit(4, QString());
    MaxPrintItemBox->setMaximumWidth(MaxPrintItemBox->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    v->addLayout(Row({MakeBuddyLabel(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟﾘｽﾄの最大表示数(&M)"), MaxPrintItemBox), MaxPrintItemBox,
                      new QLabel(QStringLiteral("(50～9999)"))},
                     -1));
    v->addStretch();
    return page;
}

// Builds a second set of switches for all four copies in linkTwins. They are separate widgets from
// those in perCopy, and nothing ties the two sets together until LinkPageSync copies the states
// from one to the other.
QWidget* TpropatyForm::buildLinkPage()
{
    // The position in these arrays is also the index into linkTwins, so the copy enumeration has
    // to keep the order revision, mirror, sync 1, sync 2, starting at 0. A different order would
    // put the switches under the wrong heading.
    static const char* groupNames[4] = {"ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ", "増分/ﾐﾗｰ", "同期ｺﾋﾟｰ1", "同期ｺﾋﾟｰ2"};
    // All eight boxes are on one page, so their access keys run on from group to group: A and B
    // for the first copy, up to G and H for the fourth.
    static const char* runKeys[4] = {"A", "C", "E", "G"};
    static const char* updateKeys[4] = {"B", "D", "F", "H"};
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    for (size_t k = 0; k < 4; ++k) {
        TCopySwitchControls& twin = linkTwins[k];
        auto* group = new QGroupBox(QString::fromUtf8(groupNames[k]));
        auto* g = new QVBoxLayout(group);
        twin.run = new QCheckBox(QStringLiteral("実行する(&") + QLatin1String(runKeys[k]) + QLatin1Char(')'));
        twin.update =
            new QCheckBox(QStringLiteral("ﾘｽﾄを更新する(&") + QLatin1String(updateKeys[k]) + QLatin1Char(')'));
        g->addLayout(Row({twin.run, twin.update}, -1));
        // Caption sets 1 to 4 belong to the groups on this page; set 0 is the one the pages of the
        // single copies use.
        g->addWidget(MakeTriggerGroup(twin.triggers, TriggerCaptions(int(k) + 1)));
        v->addWidget(group);
    }
    v->addStretch();
    // Each run switch can affect which controls of the other copies are available, so a click
    // re-evaluates the whole page. LinkPageSide keeps the change within the twins.
    for (size_t k : {size_t(RevisionCopy), size_t(MirrorCopy), size_t(SyncCopy1), size_t(SyncCopy2)})
        connect(linkTwins[k].run, &QCheckBox::clicked, this, [this] { LinkEnable(LinkPageSide); });
    // This update switch is an input of the rules that can clear the mirror copy's update box, so
    // it needs the same refresh as the run switches.
    connect(linkTwins[RevisionCopy].update, &QCheckBox::clicked, this, [this] { LinkEnable(LinkPageSide); });
    return page;
}

// Wires the page of copy n and, for copy 1, also the list page. Text handlers fire for setText
// too, so they return while paraminitF is set; otherwise loading an entry would evaluate the rules
// on half-filled pages. Whoever loads under that flag must call SubCopyEnable and LinkEnable
// afterwards.
void TpropatyForm::connectSubCopyHandlers(int n)
{
    TSubCopyControls& c = SubCopy[size_t(n - 1)];
    // The lambdas outlive this call, so n is captured by value.
    auto enable = [this, n] {
        if (!paraminitF)
            SubCopyEnable(n);
    };
    // Used for the controls that also matter to the other pages: the run switch and the two
    // folders. LinkEnable takes a copy's folders as given only when both boxes hold text, so each
    // edit there can change the result.
    auto enableAndLink = [this, n] {
        if (paraminitF)
            return;
        SubCopyEnable(n);
        LinkEnable(PerCopyPages);
    };
    connect(c.ExtBox, &QLineEdit::textChanged, this, enable);
    connect(c.rejFolderBox, &QLineEdit::textChanged, this, enable);
    connect(c.CopySubFolderChk, &QCheckBox::clicked, this, enable);
    connect(c.pathBox_1, &QLineEdit::textChanged, this, enableAndLink);
    connect(c.PathBox_2, &QLineEdit::textChanged, this, enableAndLink);
    connect(c.SubCopyChk, &QCheckBox::clicked, this, enableAndLink);
    connect(c.allrejfolderBox, &QLineEdit::textChanged, this, &TpropatyForm::TopPageEnable);
    // The caption always follows the entry's own name box.
    connect(c.NameBox, &QLineEdit::textChanged, this,
            [this] { setWindowTitle(BackUpNameBox->text() + QStringLiteral(" のプロパティ")); });

    connect(c.copyextB, &QPushButton::clicked, this, [this, n] { copyFromTopPage(n, 0); });
    connect(c.copyRejPathB, &QPushButton::clicked, this, [this, n] { copyFromTopPage(n, 1); });
    connect(c.copyallRejPathB, &QPushButton::clicked, this, [this, n] { copyFromTopPage(n, 2); });
    // c refers to an element of the member SubCopy, not to a local object, so capturing it by
    // reference stays valid after this method returns, as long as the elements of SubCopy are not
    // moved or replaced.
    connect(c.OpenExplorerB, &QPushButton::clicked, this, [this, &c] { openExplorer(c.pathBox_1); });

    // The codes are string literals and live as long as the program, so the lambdas can keep the
    // bare pointers.
    const char* firstCode = n == 1 ? "Error:PO005" : "Error:PO006";
    const char* secondCode = n == 1 ? "Error:PO007" : "Error:PO008";
    const char* listCode = n == 1 ? "Error:PO009" : "Error:PO010";
    connect(c.SFolderB_1, &QPushButton::clicked, this, [this, &c, firstCode] { browseFolder(c.pathBox_1, firstCode); });
    connect(c.SFolderB_2, &QPushButton::clicked, this,
            [this, &c, secondCode] { browseFolder(c.PathBox_2, secondCode); });
    // The two buttons fill the same list box and differ only in the order of the folders handed to
    // pickFolders: this one puts folder 1 first, the next one folder 2. The pair for
    // allrejfolderBox works the same way.
    connect(c.rejfolderB, &QPushButton::clicked, this,
            [this, &c, listCode] { pickFolders(c.rejFolderBox, c.pathBox_1, c.PathBox_2, false, listCode); });
    connect(c.rejfolderB_2, &QPushButton::clicked, this,
            [this, &c, listCode] { pickFolders(c.rejFolderBox, c.PathBox_2, c.pathBox_1, false, listCode); });
    connect(c.allrejfolderB, &QPushButton::clicked, this,
            [this, &c] { pickFolders(c.allrejfolderBox, c.pathBox_1, c.PathBox_2, true, "Error:PO009"); });
    connect(c.allrejfolderB_2, &QPushButton::clicked, this,
            [this, &c] { pickFolders(c.allrejfolderBox, c.PathBox_2, c.pathBox_1, true, "Error:PO009"); });

    // The list page has a single set of buttons while this method takes a copy number. Tying them
    // to copy 1 connects them once; with a second connection each click would run its handler
    // twice, so saving the defaults would ask twice. buildListPage must have run before.
    if (n == 1) {
        connect(SetDefaultCollorB, &QPushButton::clicked, this, &TpropatyForm::setDefaultColours);
        connect(SaveDefaultB, &QPushButton::clicked, this, &TpropatyForm::saveDefaultColours);
        connect(OpenExplorerB4, &QPushButton::clicked, this, [this] { openExplorer(TagetDirBox); });
    }
}

// Shows the fields of copy n on its page. It changes values only: setChecked does not emit
// clicked, and the text handlers may be held back by paraminitF, so the enabling has to be
// refreshed by the caller.
void TpropatyForm::loadSubCopy(int n, const TDataRec& entry)
{
    // fieldsOf needs a record it may write to, and entry is const. The references in f point into
    // this local copy, which therefore has to live until the end of the method.
    TDataRec copy = entry;
    const SubCopyFields f = fieldsOf(copy, n);
    TSubCopyControls& c = SubCopy[size_t(n - 1)];
    c.pathBox_1->setText(f.path1.isEmpty() ? entry.TagetDir : f.path1);
    c.PathBox_2->setText(f.path2);
    c.ExtBox->setText(f.ext);
    c.rejFolderBox->setText(f.rej);
    c.allrejfolderBox->setText(f.allRej);
    c.NameBox->setText(f.name);
    c.SubCopyChk->setChecked(f.run);
    c.UpdateListChk->setChecked(f.update);
    for (size_t t = 0; t < 5; ++t)
        c.triggers[t]->setChecked(*f.triggers[t]);
    (f.extTaisyo ? c.extTaisyo : c.extJyogai)->setChecked(true);
    (f.folderTaisyo ? c.folderTaisyo : c.folderJyogai)->setChecked(true);
    c.CopySubFolderChk->setChecked(f.subFolders);
}

// Counterpart of loadSubCopy: writes the page of copy n into entry through the references of
// fieldsOf. Paths, extensions and folder lists are normalised on the way, so the record can differ
// from the text on the page, which is left as it is.
void TpropatyForm::storeSubCopy(int n, TDataRec& entry) const
{
    const SubCopyFields f = fieldsOf(entry, n);
    const TSubCopyControls& c = SubCopy[size_t(n - 1)];
    f.name = c.NameBox->text();
    // Stores what the box shows. If loadSubCopy filled in the target folder for an empty field,
    // that folder becomes the copy's own path from here on and no longer follows later changes of
    // the target.
    f.path1 = AddBackslash(TypedPath(c.pathBox_1->text()));
    f.path2 = AddBackslash(TypedPath(c.PathBox_2->text()));
    // Extensions are kept in lower case, so ".TXT.Doc" is stored as ".txt.doc".
    f.ext = c.ExtBox->text().toLower();
    f.subFolders = c.CopySubFolderChk->isChecked();
    f.rej = NormalizeFolderList(c.rejFolderBox->text());
    f.allRej = NormalizeFolderList(c.allrejfolderBox->text());
    f.run = c.SubCopyChk->isChecked();
    f.update = c.UpdateListChk->isChecked();
    f.extTaisyo = c.extTaisyo->isChecked();
    f.folderTaisyo = c.folderTaisyo->isChecked();
    for (size_t t = 0; t < 5; ++t)
        *f.triggers[t] = c.triggers[t]->isChecked();
}

// Takes settings over from the target page: which 0 copies the extensions with their mode, 1 the
// folder list, and any other value the list of folders excluded at every depth. Both folder cases
// also take over the folder mode and the subfolder switch.
void TpropatyForm::copyFromTopPage(int n, int which)
{
    TSubCopyControls& c = SubCopy[size_t(n - 1)];
    if (which == 0) {
        c.ExtBox->setText(BackUpExtBox_r->text());
        (taisyoChk_r->isChecked() ? c.extTaisyo : c.extJyogai)->setChecked(true);
        // The extension case needs no explicit refresh: if setText changed the box, its
        // textChanged handler has already called SubCopyEnable, and the subfolder switch is
        // untouched.
        return;
    }
    (which == 1 ? c.rejFolderBox : c.allrejfolderBox)
        ->setText(which == 1 ? rejFolderBox->text() : allrejFolderBox->text());
    (taisyoChk2->isChecked() ? c.folderTaisyo : c.folderJyogai)->setChecked(true);
    c.CopySubFolderChk->setChecked(CopySubFolderChk->isChecked());
    // setChecked does not emit clicked, so the handler of the subfolder switch does not run.
    // Without this call the folder controls would keep the state that belonged to the old setting.
    SubCopyEnable(n);
}

// Applies the rules for the limits of copy n, based on the subfolder switch and on whether the
// extension and folder boxes hold text. Run, update and trigger boxes are not touched here; they
// belong to LinkEnable.
void TpropatyForm::SubCopyEnable(int n)
{
    TSubCopyControls& c = SubCopy[size_t(n - 1)];
    const TSubCopyEnabling on = SubCopyEnabling(c.CopySubFolderChk->isChecked(), !c.ExtBox->text().isEmpty(),
                                                !c.rejFolderBox->text().isEmpty());
    // The two buttons that copy folder lists from the target page are left out on purpose of this
    // list: they can switch subfolders on, so they must stay usable while the other folder
    // controls are disabled.
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.SubFolderLabel, c.allSubFolderLabel, c.rejFolderBox, c.allrejfolderBox,
                                         c.rejfolderB, c.rejfolderB_2, c.allrejfolderB, c.allrejfolderB_2})
        w->setEnabled(on.folderControls);
    c.extTaisyo->setEnabled(on.extModePair);
    c.extJyogai->setEnabled(on.extModePair);
    c.folderTaisyo->setEnabled(on.folderModePair);
    c.folderJyogai->setEnabled(on.folderModePair);
}

namespace {

// Sets only the enabled state of one copy's switches. A disabled box keeps its check mark, so
// clearing one is a separate step in LinkEnable.
void applySwitches(const TCopySwitchControls& controls, const TCopyEnabling& on)
{
    controls.run->setEnabled(on.run);
    controls.update->setEnabled(on.update);
    // The order has to match the trigger boxes and SubCopyFields::triggers, since all of them are
    // addressed by the same index.
    const std::array<bool, 5> triggers{on.all, on.backUp, on.open, on.close, on.task};
    for (size_t t = 0; t < 5; ++t)
        controls.triggers[t]->setEnabled(triggers[t]);
}

} // namespace

// Applies the rules that span the four copies to one set of switches: those on the copies' own
// pages or their twins on the link page. It reads the chosen set, asks LinkEnabling, then clears
// and enables boxes in that same set. The other set is not changed; LinkPageSync carries the
// states across.
void TpropatyForm::LinkEnable(LinkSide side)
{
    auto& g = side == PerCopyPages ? perCopy : linkTwins;
    // The link page has no folder boxes, so for either side the paths come from the pages of the
    // synchronised copies. A copy counts as having its paths only when both boxes hold text; one
    // folder alone is not enough.
    auto paths = [this](int n) {
        const TSubCopyControls& c = SubCopy[size_t(n - 1)];
        return !c.pathBox_1->text().isEmpty() && !c.PathBox_2->text().isEmpty();
    };
    TLinkInput in;
    in.revisionRun = g[RevisionCopy].run->isChecked();
    in.revisionUpdate = g[RevisionCopy].update->isChecked();
    in.mirrorRun = g[MirrorCopy].run->isChecked();
    in.mirrorUpdate = g[MirrorCopy].update->isChecked();
    in.sync1Run = g[SyncCopy1].run->isChecked();
    in.sync2Run = g[SyncCopy2].run->isChecked();
    in.sync1Paths = paths(1);
    in.sync2Paths = paths(2);
    in.startExec = m_state.process.flags.appOpenAutoExecF;
    in.closeExec = m_state.settings.AppCloseAutoExecF;
    // All inputs are read before anything is changed, and the answer is computed once. The
    // unchecking below does not start another round either, because setChecked emits no clicked
    // signal.
    const TLinkEnabling out = LinkEnabling(in);
    applySwitches(g[RevisionCopy], out.revision);
    if (out.uncheckMirrorUpdate)
        g[MirrorCopy].update->setChecked(false);
    applySwitches(g[MirrorCopy], out.mirror);
    if (out.uncheckSync1)
        g[SyncCopy1].run->setChecked(false);
    applySwitches(g[SyncCopy1], out.sync1);
    if (out.uncheckSync2)
        g[SyncCopy2].run->setChecked(false);
    applySwitches(g[SyncCopy2], out.sync2);
}

// Copies run, update and trigger states of all four copies from one set of switches to the other,
// then applies the link rules to the receiving set. It belongs at the change to or from the link
// page, since in between only the set the user works on is current.
void TpropatyForm::LinkPageSync(SyncDirection direction)
{
    // The old value is restored at the end instead of false, so a call made while an entry is
    // being loaded does not end the caller's own protection early.
    const bool previous = paraminitF;
    paraminitF = true;
    for (size_t k = 0; k < 4; ++k) {
        const TCopySwitchControls& from = direction == ToLinkPage ? perCopy[k] : linkTwins[k];
        const TCopySwitchControls& to = direction == ToLinkPage ? linkTwins[k] : perCopy[k];
        to.run->setChecked(from.run->isChecked());
        to.update->setChecked(from.update->isChecked());
        for (size_t t = 0; t < 5; ++t)
            to.triggers[t]->setChecked(from.triggers[t]->isChecked());
    }
    // Enabled states are not copied but worked out anew for the receiving side. This may also
    // clear boxes there, which then differ from the source until the next copy in the other
    // direction.
    LinkEnable(direction == ToLinkPage ? LinkPageSide : PerCopyPages);
    paraminitF = previous;
}

// Writes the dialog's working copy of the filters into the grid. Text in a box that has not passed
// FiltTextCheck is overwritten.
void TpropatyForm::showFilters()
{
    for (int r = 1; r <= FilterRows; ++r) {
        for (int c = 1; c <= FilterColumns; ++c)
            filtbox[size_t(r - 1)][size_t(c - 1)]->setText(sfilttext[size_t(FilterIndex(r, c))]);
    }
}

// Checks one box, addressed by row and column from 1, and takes its text over into sfilttext if it
// is accepted. On refusal it reports the reason and returns false: the text stays in the box for
// correction, while sfilttext keeps the last accepted value.
bool TpropatyForm::FiltTextCheck(int row, int column)
{
    QLineEdit* box = filtbox[size_t(row - 1)][size_t(column - 1)];
    // The check and the stored value both use lower case, so ".TXT" entered where another box
    // already has ".txt" is compared as the same text.
    const QString lowered = box->text().toLower();
    switch (CheckFilterText(sfilttext, row, column, lowered)) {
    case FilterTextCheck::BadCharacter:
        MessageOK(QStringLiteral("ﾌｧｲﾙ名として設定不能な文を含んでいます。\r"));
        return false;
    case FilterTextCheck::Duplicate:
        MessageOK(QStringLiteral("設定が重複しています。"));
        return false;
    case FilterTextCheck::Accepted:
        break;
    }
    // The box and sfilttext are updated together, so after acceptance the user sees exactly what
    // is stored.
    box->setText(lowered);
    sfilttext[size_t(FilterIndex(row, column))] = lowered;
    return true;
}

// Replaces all filters of the dialog with the global defaults. This works on a copy: later edits
// in the boxes do not reach GlobalFilters unless saveDefaultColours is confirmed.
void TpropatyForm::setDefaultColours()
{
    sfilttext = m_state.settings.GlobalFilters;
    showFilters();
}

// Makes the dialog's filters the global defaults after a confirmation; any other answer leaves the
// defaults alone. The source is sfilttext and not the boxes, so only text already accepted by
// FiltTextCheck is saved.
void TpropatyForm::saveDefaultColours()
{
    SoundBeep(3);
    if (ConfirmYesNo(QStringLiteral("現在の設定をデフォルトに保存しますか?")))
        m_state.settings.GlobalFilters = sfilttext;
}
