/*
 * Runs the modal dialog that edits stored backup entries in place, one at a time. ParamSet copies
 * an entry into the widgets and keeps a few of its values; ParamGet checks the widgets and writes
 * them back step by step, so a failed check leaves the earlier steps written. OK and the two step
 * buttons both go through ParamGet, while reject puts five kept values back. The link page repeats
 * switches of the per-copy pages, so what was set there has to be synced back before ParamGet
 * reads them. A box's modified flag decides whether some folder checks run at all.
 */
#include "ui/property_form.h"
#include "ui/background_tasks.h"

#include "app/entry_lookups.h"
#include "app/program_state.h"
#include "app/property_rules.h"
#include "app/system_settings.h"
#include "app/typed_path.h"
#include "ui/dialog_help.h"
#include "engine/destination_overlap.h"
#include "engine/folder_checks.h"
#include "engine/path_routines.h"
#include "engine/shell_routines.h"
#include "platform/messages.h"
#include "ui/dir_select_form.h"
#include "ui/folder_select_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString CaptionTail = QStringLiteral(" のプロパティ");

// The dialog's least size in 96-dpi units; the layouts may ask for more so
// no caption is cut off.
constexpr int FormWidth = 492;
constexpr int FormHeight = 614;

} // namespace

TpropatyForm::TpropatyForm(ProgramState& state, int index, QWidget* parent) : QDialog(parent), m_state(state)
{
    // This title stays only when ParamSet cannot read the entry; otherwise the entry's name
    // replaces it.
    setWindowTitle(QStringLiteral("BackUpのプロパティ"));
    auto* outer = new QVBoxLayout(this);

    BackB = new QPushButton(QStringLiteral("<<前(&B)"), this);
    NextB = new QPushButton(QStringLiteral(">>次(&F)"), this);
    // The step buttons are reached by their keys, not by Tab.
    BackB->setFocusPolicy(Qt::ClickFocus);
    NextB->setFocusPolicy(Qt::ClickFocus);
    auto* steps = new QHBoxLayout;
    steps->addStretch();
    steps->addWidget(BackB);
    steps->addWidget(NextB);
    outer->addLayout(steps);

    PageControl = new QTabWidget(this);
    // All seven tabs in sight: the dialog takes the width they need.
    PageControl->setUsesScrollButtons(false);
    PageControl->tabBar()->setElideMode(Qt::ElideNone);
    // The order of these calls fixes the tab indices that TopPage, RevisionPage, LinkPage and the
    // other page constants are compared with, so a tab moved here needs its constant moved too.
    PageControl->addTab(buildTopPage(), QStringLiteral("対象"));
    PageControl->addTab(buildRevisionPage(), QStringLiteral("リビジョンコピー"));
    PageControl->addTab(buildMirrorPage(), QStringLiteral("増分/ミラー"));
    PageControl->addTab(buildSubCopyPage(1), QStringLiteral("同期コピー1"));
    PageControl->addTab(buildSubCopyPage(2), QStringLiteral("同期コピー2"));
    PageControl->addTab(buildListPage(), QStringLiteral("リスト表示"));
    PageControl->addTab(buildLinkPage(), QStringLiteral("連動"));
    outer->addWidget(PageControl, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
    HelpButton = new QPushButton(QStringLiteral("ヘルプ"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    outer->addLayout(buttons);
    // Push buttons in a QDialog are auto-default from the start, and a focused one would take
    // Enter away from OK. findChildren sees only what exists by now, so this has to follow the
    // building of the pages and the button rows.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    OKButton->setDefault(true);

    connect(OKButton, &QPushButton::clicked, this, &TpropatyForm::okClicked);
    connect(CancelButton, &QPushButton::clicked, this, &TpropatyForm::reject);
    connect(HelpButton, &QPushButton::clicked, this, &TpropatyForm::showHelp);
    connect(BackB, &QPushButton::clicked, this, [this] { stepClicked(-1); });
    connect(NextB, &QPushButton::clicked, this, [this] { stepClicked(1); });
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, &TpropatyForm::showHelp);
    connect(PageControl, &QTabWidget::currentChanged, this, &TpropatyForm::pageChanged);
    connect(qApp, &QApplication::focusChanged, this, [this] { updateDefaultButton(); });
    connectPageHandlers();
    connectSubCopyHandlers(1);
    connectSubCopyHandlers(2);

    const QSize least(FormWidth, FormHeight);
    // The larger of the layout's wish and the least size wins in each direction: a hint of 700 x
    // 500 gives 700 x 614. The user cannot resize the dialog.
    setFixedSize(sizeHint().expandedTo(least));

    propertyActiveindex = index;
    // The load comes after the handlers are connected, because it relies on some of them, such as
    // the target box emptying the revision box.
    ParamSet(propertyActiveindex);
    PageControl->setCurrentIndex(TopPage);
}

TpropatyForm::~TpropatyForm()
{
    // Focus moves while the children are destroyed, after the dialog's own
    // part is gone: the application's focus signal must not reach it.
    disconnect(qApp, nullptr, this, nullptr);
}

void TpropatyForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    // Set before the message box opens, so that another show event arriving meanwhile returns at
    // once and the message is not repeated.
    m_shownOnce = true;
    if (!m_state.settings.SetupDoneF)
        MessageOK(QStringLiteral("最初に「ﾊﾞｯｸｱｯﾌﾟの名前」と、「対象ﾌｫﾙﾀﾞ」を入力してください。\r"
                                 "他の項目は必要に応じて設定してください。この設定は、後からも変更できます。"));
    BackUpNameBox->setFocus();
}

// Works on a copy of the entry, so loading changes nothing in the store. An index that cannot be
// read leaves pages and kept values as they were.
void TpropatyForm::ParamSet(int index)
{
    TDataRec e;
    if (!m_state.entries.ReadEntry(index, e))
        return;
    // The flag marks that the code and not the user is filling the boxes. The earlier value is put
    // back at the end instead of false, so a load inside another load does not end the outer one's
    // marking.
    const bool previous = paraminitF;
    paraminitF = true;
    setWindowTitle(e.BackUpName + CaptionTail);
    BackUpNameBox->setText(e.BackUpName);
    // ParamGet compares the typed name with this one and looks for duplicates only when they
    // differ.
    SbackUpbname = e.BackUpName;

    // Setting the target box empties the revision box; the revision page
    // below fills it again.
    TagetDirBox->setText(e.TagetDir);
    BackUpExtBox_r->setText(e.CopyExt);
    rejFolderBox->setText(e.RejectPath);
    allrejFolderBox->setText(e.AllRejectPath);
    (e.ExttaisyoF ? taisyoChk_r : jyogaichk_r)->setChecked(true);
    (e.FoldertaisyoF ? taisyoChk2 : jyogaichk2)->setChecked(true);
    CopySubFolderChk->setChecked(e.SubFoldercopyF);

    RevCopyChk->setChecked(e.RevisionCopyF);
    UpdateListChk->setChecked(e.UpdateListF);
    // The order must be that of the triggers array (all, BackUP, start, end, task), since ParamGet
    // reads the boxes back by the same positions.
    const std::array<bool, 5> revisionTriggers{e.AllSycF_r, e.BackUpSycF_r, e.OpenSycF_r, e.CloseSycF_r, e.TaskSycF_r};
    for (size_t t = 0; t < 5; ++t)
        perCopy[RevisionCopy].triggers[t]->setChecked(revisionTriggers[t]);
    AutodelChk->setChecked(e.AutodelF);
    // A stored count below 1 is shown as 1, so an entry holding 0 shows 1 and is saved as 1 by the
    // next OK. The kept sAutodelday still holds the 0 for Cancel.
    DateBox->setText(QString::number(e.AutodelDay >= 1 ? e.AutodelDay : 1));
    RevisionPathBox->setText(e.RevisionPath);
    RevisionEnable(e.RevisionCopyF);

    MirrorCopyChk->setChecked(e.MirroringF);
    // While the revision copy is on and updates the list itself, this box is shown off even if the
    // entry has it on, and OK then stores it as off.
    AddcopyUpdateChk->setChecked(e.AddcopyUpdateF && !(e.RevisionCopyF && e.UpdateListF));
    const std::array<bool, 5> mirrorTriggers{e.AllSycF_m, e.BackUpSycF_m, e.OpenSycF_m, e.CloseSycF_m, e.TaskSycF_m};
    for (size_t t = 0; t < 5; ++t)
        perCopy[MirrorCopy].triggers[t]->setChecked(mirrorTriggers[t]);
    (e.MirrorDelF ? mirroringItem : addCopyItem)->setChecked(true);
    zoubundelchk->setChecked(e.ZoubunDelF);
    MirrorPathBox->setText(e.MirrorPath);
    MirrorEnable(e.MirroringF);

    // Taken from the entry and not from the boxes, so reject can restore exactly what was stored.
    // stagetdir also tells ParamGet whether the target folder has changed.
    sbackupname = e.BackUpName;
    stagetdir = e.TagetDir;
    sAutodelday = e.AutodelDay;
    sMirrorPath = e.MirrorPath;
    sRevisionpath = e.RevisionPath;

    // An empty stored folder counts as changed, so OK insists on a usable one.
    MirrorPathBox->setModified(e.MirrorPath.isEmpty());
    // setText clears the modified flag, so this has to come after the box was filled.
    TagetDirBox->setModified(e.TagetDir.isEmpty());

    MaxPrintItemBox->setText(QString::number(e.maxlistc));
    // The colour texts are edited in this working copy; ParamGet writes it to the entry as a
    // whole.
    sfilttext = e.filttext;
    showFilters();

    TopPageEnable();
    loadSubCopy(1, e);
    SubCopyEnable(1);
    loadSubCopy(2, e);
    SubCopyEnable(2);
    // The link page comes last because its switches are taken from the per-copy pages filled
    // above.
    LinkEnable(PerCopyPages);
    LinkPageSync(ToLinkPage);
    paraminitF = previous;
}

void TpropatyForm::failAt(int page, QWidget* box)
{
    // Selecting the page of a failed step is not a page change the user made.
    const QSignalBlocker quiet(PageControl);
    PageControl->setCurrentIndex(page);
    // pageChanged does not run under the blocker, so its bookkeeping is done by hand. If
    // m_shownPage still named the link page, the next page change would sync from that page again.
    m_shownPage = page;
    updateDefaultButton();
    // Callers that show a message pass null and set the focus after it, when the message box no
    // longer holds it.
    if (box)
        box->setFocus();
}

// Writes straight into the stored entry while it checks, so a false return can leave part of the
// new values there. The numbered steps depend on their order: the folder checks read the paths
// stored in step 2, for example.
bool TpropatyForm::ParamGet(int index)
{
    TDataRec* e = m_state.entries.EntryAt(index);
    if (!e) {
        MessageOK(QStringLiteral("Error:PO002"));
        return false;
    }
    try {
        // 1. The name, unique among the entries.
        const QString name = BackUpNameBox->text();
        // Stored before the check for duplicates; if the name is refused and the user cancels,
        // reject brings back the old one.
        e->BackUpName = name;
        if (name != SbackUpbname && EntryNameUsed(m_state.entries.List(), index, name)) {
            failAt(TopPage, nullptr);
            MessageOK(name + QStringLiteral(" は既に使われています。"));
            BackUpNameBox->setFocus();
            return false;
        }

        // 2. The three folders, as the user means the typed text.
        e->TagetDir = AddBackslash(TypedPath(TagetDirBox->text()));
        e->MirrorPath = AddBackslash(TypedPath(MirrorPathBox->text()));
        const QString revision = TypedPath(RevisionPathBox->text());
        // An empty revision box means the target folder itself, which is why the target has to be
        // worked out first.
        e->RevisionPath = revision.isEmpty() ? e->TagetDir : AddBackslash(revision);

        // 3. A changed target folder must exist or be made now.
        if (TagetDirBox->isModified() && (!IsAbsoluteFolder(e->TagetDir) || !CheckFolderPath(e->TagetDir, false))) {
            // Reached only for a changed target that is relative or was not found. An unchanged
            // target is not looked at, so an entry whose folder is missing at the moment can still
            // be saved.
            if (!MakeFolder(e->TagetDir)) {
                failAt(TopPage, TagetDirBox);
                return false;
            }
        }

        // 4. A changed revision path of a refused kind.
        if (RevisionPathBox->isModified()
            && (!IsAbsoluteFolder(e->RevisionPath) || !IsValidTargetPath(e->RevisionPath, false))) {
            failAt(RevisionPage, nullptr);
            MessageOK(QStringLiteral("ﾌｫﾙﾀﾞの指定が間違っています。"));
            RevisionPathBox->setFocus();
            return false;
        }

        // 5. The mirror path may not hold any entry's target folder.
        if (MirrorCopyChk->isChecked()) {
            // The kind of path is judged only after a change, but the search for target folders
            // beneath it runs each time, since another entry's target may have changed since this
            // mirror path was set.
            const bool refusedKind = MirrorPathBox->isModified()
                                     && (!IsValidTargetPath(e->MirrorPath, false)
                                         || (!e->MirrorPath.isEmpty() && !IsAbsoluteFolder(e->MirrorPath)));
            if (refusedKind || IsAnyTargetUnder(m_state.entries.List(), e->MirrorPath)) {
                failAt(MirrorPage, nullptr);
                MessageOK(QStringLiteral("ﾄﾞﾗｲﾌﾞが存在しないか、指定が間違っています。\r"
                                         "ﾐﾗｰﾘﾝｸﾞのﾊﾟｽには制約があります。詳細はﾍﾙﾌﾟをご覧ください。"));
                MirrorPathBox->setFocus();
                return false;
            }
            // A mirroring deletes from its folder whatever its target lacks: no
            // snapshots of this entry and no copies of another entry may lie
            // where it deletes, nor this entry's copies where another entry's
            // mirroring deletes.
            TDataRec mine = *e;
            // The stored switches are not written until step 8, so the comparison uses a copy
            // carrying what the pages show now. With the entry itself, a mirroring just switched
            // on would be judged by its old setting.
            mine.MirroringF = true;
            mine.MirrorDelF = mirroringItem->isChecked();
            mine.RevisionCopyF = RevCopyChk->isChecked();
            bool overlaps = RevisionPathInMirror(mine);
            for (int i = 0; i < m_state.entries.EntryCount() && !overlaps; ++i) {
                const TDataRec* other = m_state.entries.EntryAt(i);
                // Asked in both directions, because either entry's mirroring could delete the
                // other's copies. The entry is not compared with itself, and the loop ends at the
                // first overlap.
                overlaps = i != index && other && (MirrorInMirroring(mine, *other) || MirrorInMirroring(*other, mine));
            }
            if (overlaps) {
                failAt(MirrorPage, nullptr);
                MessageOK(
                    QStringLiteral("ﾐﾗｰﾘﾝｸﾞのｺﾋﾟｰ先が、ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰの保存先か他のﾊﾞｯｸｱｯﾌﾟのｺﾋﾟｰ先と重なっています。\r"
                                   "ﾐﾗｰﾘﾝｸﾞで削除されてしまうため設定できません。"));
                MirrorPathBox->setFocus();
                return false;
            }
            // A mirror onto the root of a volume removes everything else there.
            if (mirroringItem->isChecked() && MirrorPathBox->isModified() && !e->MirrorPath.isEmpty()
                && e->MirrorPath == DrivePart(e->MirrorPath))
                MessageOK(QStringLiteral(
                    "ﾙｰﾄﾊﾟｽが同期されています。このドライブに存在する関連のないﾌｧｲﾙはすべて削除されます。"));
        }

        // 6. Days to keep.
        if (DateBox->text().isEmpty())
            DateBox->setText(QStringLiteral("0"));
        bool number = false;
        // Text such as "12x" or a number too large for an int fails here and sends the user back
        // to the box, while an emptied box has already become 0.
        const int days = DateBox->text().toInt(&number, 10);
        if (!number) {
            failAt(RevisionPage, nullptr);
            MessageOK(QStringLiteral("不正な値です。"));
            DateBox->setFocus();
            return false;
        }
        e->AutodelDay = days;

        // 7. The selection settings of the first page.
        e->RejectPath = NormalizeFolderList(rejFolderBox->text());
        e->AllRejectPath = NormalizeFolderList(allrejFolderBox->text());
        // Extensions are kept in lower case, so "TXT" is stored as "txt".
        e->CopyExt = BackUpExtBox_r->text().toLower();

        // 8. The switches of the per-copy pages.
        e->RevisionCopyF = RevCopyChk->isChecked();
        e->UpdateListF = UpdateListChk->isChecked();
        e->AutodelF = AutodelChk->isChecked();
        e->ExttaisyoF = taisyoChk_r->isChecked();
        e->FoldertaisyoF = taisyoChk2->isChecked();
        e->SubFoldercopyF = CopySubFolderChk->isChecked();
        // The positions 0 to 4 match the trigger arrays in ParamSet; a change of order has to be
        // made in both.
        const auto& r = perCopy[RevisionCopy].triggers;
        e->AllSycF_r = r[0]->isChecked();
        e->BackUpSycF_r = r[1]->isChecked();
        e->OpenSycF_r = r[2]->isChecked();
        e->CloseSycF_r = r[3]->isChecked();
        e->TaskSycF_r = r[4]->isChecked();
        e->MirroringF = MirrorCopyChk->isChecked();
        e->MirrorDelF = mirroringItem->isChecked();
        e->AddcopyUpdateF = AddcopyUpdateChk->isChecked();
        e->ZoubunDelF = zoubundelchk->isChecked();
        const auto& m = perCopy[MirrorCopy].triggers;
        e->AllSycF_m = m[0]->isChecked();
        e->BackUpSycF_m = m[1]->isChecked();
        e->OpenSycF_m = m[2]->isChecked();
        e->CloseSycF_m = m[3]->isChecked();
        e->TaskSycF_m = m[4]->isChecked();

        // 9. A new target folder starts a new item list.
        if (e->TagetDir != stagetdir) {
            // The comparison with the target kept at load is exact, so a change of letter case
            // alone also resets these two fields.
            e->LastBackUp = QStringLiteral("clear");
            e->OldCurDir = e->TagetDir;
        }

        // 10. The tab shows the name: the window shows the names again
        // once the dialog is closed.

        // 11 and 12. The synchronised copies and the colour filters. A
        // relative folder would be made wherever the program happens to run.
        for (int n : {1, 2}) {
            // Both pages are checked before either is stored, so a wrong folder on the second page
            // leaves the stored settings of both copies untouched. Empty boxes pass.
            const TSubCopyControls& c = SubCopy[size_t(n - 1)];
            for (QLineEdit* box : {c.pathBox_1, c.PathBox_2}) {
                const QString folder = TypedPath(box->text());
                if (!folder.isEmpty() && !IsAbsoluteFolder(folder)) {
                    failAt(n == 1 ? SubCopy1Page : SubCopy2Page, box);
                    MessageOK(QStringLiteral("ﾌｫﾙﾀﾞの指定が間違っています。"));
                    box->setFocus();
                    return false;
                }
            }
        }
        storeSubCopy(1, *e);
        storeSubCopy(2, *e);
        e->filttext = sfilttext;

        // 13. The size of the item list.
        if (MaxPrintItemBox->text().isEmpty())
            MaxPrintItemBox->setText(QString::number(e->maxlistc));
        // An emptied box was given the stored size just above, so it keeps the old value instead
        // of failing.
        const int count = MaxPrintItemBox->text().toInt(&number, 10);
        if (!number) {
            failAt(ListPage, nullptr);
            MessageOK(QStringLiteral("不正な値です。"));
            MaxPrintItemBox->setFocus();
            return false;
        }
        // A list holds at least 50 items: 20 becomes 50, 300 stays 300.
        e->maxlistc = std::max(count, 50);
        return true;
    } catch (const std::exception&) {
        // Values written before the exception stay in the entry; the false return keeps the dialog
        // open on it.
        MessageOK(QStringLiteral("Error:PO002"));
        return false;
    }
}

void TpropatyForm::okClicked()
{
    // The link page is otherwise synced when the user leaves it. OK pressed while it is showing
    // changes no page, so its switches have to be carried over here before ParamGet reads the
    // per-copy pages.
    if (PageControl->currentIndex() == LinkPage)
        LinkPageSync(FromLinkPage);
    if (ParamGet(propertyActiveindex))
        accept();
}

void TpropatyForm::stepClicked(int delta)
{
    // Nothing happens at either end of the list: with three entries, a step forward from index 2
    // gives 3 and returns.
    const int target = propertyActiveindex + delta;
    if (target < 0 || target >= m_state.entries.EntryCount())
        return;
    if (PageControl->currentIndex() == LinkPage)
        LinkPageSync(FromLinkPage);
    // The current entry is saved before the move, and a failed check keeps the dialog on it.
    if (!ParamGet(propertyActiveindex))
        return;
    propertyActiveindex = target;
    ParamSet(propertyActiveindex);
}

void TpropatyForm::reject()
{
    // Whatever a failed OK wrote stays, except the five values kept at load.
    if (TDataRec* e = m_state.entries.EntryAt(propertyActiveindex)) {
        // The kept values belong to the entry loaded last. Entries the user has already stepped
        // away from were saved by stepClicked and are not undone by Cancel.
        e->MirrorPath = sMirrorPath;
        e->RevisionPath = sRevisionpath;
        e->AutodelDay = sAutodelday;
        e->BackUpName = sbackupname;
        e->TagetDir = stagetdir;
    }
    QDialog::reject();
}

void TpropatyForm::pageChanged(int page)
{
    // The signal carries only the new page, so m_shownPage still names the one being left; it may
    // be updated only after this test.
    if (m_shownPage == LinkPage && page != LinkPage)
        LinkPageSync(FromLinkPage);
    const QString target = TagetDirBox->text();
    if (!target.isEmpty()) {
        // On each page change, an empty first folder of a synchronised copy gets the target folder
        // as its default. Boxes that hold text are left alone.
        for (TSubCopyControls& copy : SubCopy) {
            if (copy.pathBox_1->text().isEmpty())
                copy.pathBox_1->setText(target);
        }
    }
    if (page == RevisionPage) {
        // setText leaves the box unmodified, so this default does not trigger ParamGet's check of
        // a changed revision path.
        if (RevisionPathBox->text().isEmpty())
            RevisionPathBox->setText(target);
        RevisionEnable(RevCopyChk->isChecked());
        // Letter case is ignored: "C:\Data" and "c:\data" count as the same folder and leave the
        // box for another folder off.
        const bool other = target.compare(RevisionPathBox->text(), Qt::CaseInsensitive) != 0;
        if (OtherCopychk->isChecked() != other) {
            OtherCopychk->setChecked(other);
            // setChecked does not emit clicked, so the action behind a user's click has to be
            // called by hand.
            otherCopyClicked();
        }
    }
    m_shownPage = page;
    if (page == LinkPage)
        LinkPageSync(ToLinkPage);
    updateDefaultButton();
}

void TpropatyForm::updateDefaultButton()
{
    if (!OKButton || !PageControl)
        return;
    const bool presetFocus = DefaultExtListBox && DefaultExtListBox->hasFocus();
    // Enter presses the preset button while the preset list has the focus, and OK otherwise. On
    // the list page neither is the default, so Enter there does not close the dialog.
    ExtSetButtom_r->setDefault(presetFocus);
    OKButton->setDefault(!presetFocus && PageControl->currentIndex() != ListPage);
}

void TpropatyForm::showHelp()
{
    ShowDialogHelp(PropertyPageHelp(PageControl->currentIndex(), m_state.settings.SetupDoneF));
}

void TpropatyForm::openExplorer(const QLineEdit* box)
{
    OpenWithApp(m_state.process.folders.explorer, ExplorerFolderOf(TypedPath(box->text())));
}

// The typed text is where the chooser starts. Exceptions are caught here because Qt does not
// support letting them pass through its event loop; failureCode tells in the message which call
// failed.
void TpropatyForm::browseFolder(QLineEdit* box, const char* failureCode)
{
    try {
        TDirSelectForm chooser(m_state, TypedPath(box->text()), this);
        chooser.ActiveColorIndex = propertyActiveindex;
        if (chooser.exec() == QDialog::Accepted) {
            box->setText(chooser.chosenFolder());
            // setText has just cleared the flag. Without setting it again, ParamGet would take the
            // chosen folder for an unchanged one and skip its checks.
            box->setModified(true);
        }
    } catch (const std::exception&) {
        MessageOK(QString::fromLatin1(failureCode));
    }
}

void TpropatyForm::pickFolders(QLineEdit* listBox, const QLineEdit* root1, const QLineEdit* root2, bool freeSelect,
                               const char* failureCode)
{
    try {
        // The chooser gets the list's current text along with both root folders, and the box
        // changes only when it closes with OK.
        TFolderSelectForm chooser(m_state, TypedPath(root1->text()), TypedPath(root2->text()), listBox->text(), this);
        chooser.ActiveColorIndex = propertyActiveindex;
        chooser.freeselectF = freeSelect;
        if (chooser.exec() == QDialog::Accepted)
            listBox->setText(chooser.folderList());
    } catch (const std::exception&) {
        MessageOK(QString::fromLatin1(failureCode));
    }
}

bool TpropatyForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box or menu taking the focus is not the user leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (int r = 1; r <= FilterRows; ++r) {
                for (int c = 1; c <= FilterColumns; ++c) {
                    // Rows and columns count from 1 but the array from 0, so row 2, column 3 is
                    // filtbox[1][2]. The comparison comes first, so the check runs only for the
                    // box that lost the focus.
                    if (watched == filtbox[size_t(r - 1)][size_t(c - 1)] && !FiltTextCheck(r, c)) {
                        QLineEdit* box = filtbox[size_t(r - 1)][size_t(c - 1)];
                        // The focus is still moving while this event is handled, so the return to
                        // the box waits for the event loop. With the box as context, the call is
                        // dropped if the box is destroyed first.
                        QTimer::singleShot(0, box, [box] { box->setFocus(); });
                    }
                }
            }
        }
    }
    // The event is passed on in each case, so the box still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

// A false result does not mean that nothing changed: entries saved by stepping, and parts of a
// failed OK, stay in the store after Cancel.
bool RunPropertiesDialog(QWidget* parent, ProgramState& state, int index)
{
    TpropatyForm form(state, index, parent);
    return form.exec() == QDialog::Accepted;
}
