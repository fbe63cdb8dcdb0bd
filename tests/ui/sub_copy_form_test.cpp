#include "ui/sub_copy_form.h"

#include "app/entry_store.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "engine/sync_copy.h"
#include "support/mounted_stick.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "ui/folder_choice.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString Refused = QStringLiteral("ﾌｫﾙﾀﾞが存在しないか、指定が間違っています。");

// One entry whose synchronised copy 1 runs between two folders of a
// temporary tree.
class SubCopyFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeAllEntries();
        NewEntry(0, QStringLiteral("図面"));
        target = tree.mkdir(QStringLiteral("target"));
        one = tree.mkdir(QStringLiteral("one"));
        two = tree.mkdir(QStringLiteral("two"));
        TDataRec* e = EntryAt(0);
        e->TagetDir = target;
        e->SubcopyPath1_1 = one;
        e->SubcopyPath1_2 = two;
        e->SycCopy1Name = QStringLiteral("USB");
        e->SubCopyExt1 = QStringLiteral(".dwg");
    }
    void TearDown() override { FreeAllEntries(); }

    void load(TSubCopyForm& form, int copyNo = 1)
    {
        form.OpcopyNo = copyNo;
        form.recindex = 0;
        form.dataload();
        form.loadIcon();
    }

    void writeHandOver(const QString& folder, const QByteArray& value)
    {
        tree.write(QString(folder).remove(tree.root()) + SynchroDataFileName, value + "\r\n");
    }

    TempTree tree;
    QString target;
    QString one;
    QString two;
    RecordingReporter reporter;
};

} // namespace

TEST_F(SubCopyFormTest, CopyWithoutFolderOneShowsTheTargetFolderAndItsNumber)
{
    EntryAt(0)->SubcopyPath1_1.clear();
    EntryAt(0)->SubcopyPath2_1 = one;
    EntryAt(0)->SycCopy2Name = QStringLiteral("NAS");

    TSubCopyForm first;
    load(first, 1);
    EXPECT_EQ(first.FolderBox1->text(), target);
    EXPECT_EQ(first.FolderBox2->text(), two);
    EXPECT_EQ(first.windowTitle(), QStringLiteral("同期コピー:[ USB ]"));
    EXPECT_EQ(first.FolderGroup->title(), QStringLiteral("同期ｺﾋﾟｰ1の対象ﾌｫﾙﾀﾞ"));
    EXPECT_EQ(first.LimitGroup->title(), QStringLiteral("同期ｺﾋﾟｰ1の限定"));

    TSubCopyForm second;
    load(second, 2);
    EXPECT_EQ(second.FolderBox1->text(), one);
    EXPECT_EQ(second.windowTitle(), QStringLiteral("同期コピー:[ NAS ]"));
    EXPECT_EQ(second.LimitGroup->title(), QStringLiteral("同期ｺﾋﾟｰ2の限定"));
    EXPECT_TRUE(reporter.questions.isEmpty());
}

// Folder 2 is refused when it is folder 1 under another name. On Linux a
// name that differs only in letter case is another folder, unless the file
// system ignores case (a FAT stick), where it is the same one.
TEST_F(SubCopyFormTest, FolderTwoThatIsFolderOneIsRefused)
{
    const QString upper = tree.mkdir(QStringLiteral("Data"));
    const QString lower = tree.mkdir(QStringLiteral("data"));
    const QString link = tree.path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(RemoveBackslash(one), link));

    struct Case {
        const char* name;
        QString folder1;
        QString folder2;
        bool refused;
    };
    const Case cases[] = {
        {"same text", one, one, true},
        {"no folder 2", one, QString(), true},
        {"same text without the final separator", one, QString(one).chopped(1), true},
        {"a link to folder 1", one, link, true},
        {"letter case only, case-keeping file system", upper, lower, false},
        {"a folder inside folder 1 (refused by the copy itself)", one, one + QStringLiteral("sub/"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reporter.messages.clear();
        TSubCopyForm form;
        load(form);
        form.FolderBox1->setText(c.folder1);
        form.FolderBox2->setText(c.folder2);
        form.syncButtonClick();
        EXPECT_EQ(form.result() == QDialog::Accepted, !c.refused);
        EXPECT_EQ(reporter.messages.contains(Refused), c.refused);
        if (!c.refused) {
            EXPECT_EQ(form.path2, c.folder2.endsWith(QLatin1Char('/')) ? c.folder2 : c.folder2 + QLatin1Char('/'));
            EXPECT_FALSE(form.OnewayCopyF);
        }
    }
}

TEST_F(SubCopyFormTest, LetterCaseOnlyOnACaseIgnoringStickIsRefused)
{
    MountedStick stick(tree, StickKind::Fat32);
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    ASSERT_TRUE(QDir().mkpath(stick.root() + QStringLiteral("Data")));
    TSubCopyForm form;
    load(form);
    form.FolderBox1->setText(stick.root() + QStringLiteral("Data/"));
    form.FolderBox2->setText(stick.root() + QStringLiteral("DATA/"));
    form.syncButtonClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(reporter.messages, QStringList{Refused});
}

TEST_F(SubCopyFormTest, HandOverInFolderTwoAcceptedLeavesOnlyTheCopyFromFolderTwo)
{
    writeHandOver(two, "3");
    EntryAt(0)->SubcopyPath1_2 = two;
    TSubCopyForm form;
    load(form);
    EXPECT_EQ(reporter.questions,
              QStringList{two + QStringLiteral(" に引継ぎ情報があります。\r[ｷｬﾝｾﾙ]で無視します。")});
    EXPECT_TRUE(form.UpButton->isEnabled());
    EXPECT_FALSE(form.DownButton->isEnabled());
    EXPECT_FALSE(form.SyncButton->isEnabled());
    EXPECT_FALSE(form.BattonCheck->isEnabled());
    EXPECT_TRUE(form.DelFileCheck->isChecked());
    EXPECT_TRUE(form.DontNewWriteCheck->isChecked());

    reporter.questions.clear();
    form.upButtonClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.path1, two);
    EXPECT_EQ(form.path2, one);
    EXPECT_TRUE(form.OnewayCopyF);
    EXPECT_TRUE(form.DelFileF);
    EXPECT_TRUE(form.DontNewWriteF);
    EXPECT_FALSE(form.BattoncopyF);
    // The one-way question names the direction and warns of the deletion.
    ASSERT_EQ(reporter.questions.size(), 1);
    EXPECT_EQ(reporter.questions.first(), QStringLiteral("次の上書きｺﾋﾟｰを実行しますか？\r") + two + QStringLiteral(" -> ")
                                              + one + QStringLiteral("\r\r注意! ｺﾋﾟｰ先にある関連のないﾌｧｲﾙはすべて削除されます。"));
    EXPECT_EQ(reporter.beeps.last(), 3);
}

TEST_F(SubCopyFormTest, HandOverInFolderOneAcceptedKeepsTheDownButtonWithTheFileOptions)
{
    writeHandOver(one, "1");
    TSubCopyForm form;
    load(form);
    EXPECT_TRUE(form.DownButton->isEnabled());
    EXPECT_FALSE(form.UpButton->isEnabled());
    EXPECT_TRUE(form.DelFileCheck->isChecked());
    EXPECT_FALSE(form.DontNewWriteCheck->isChecked());
}

TEST_F(SubCopyFormTest, IgnoredHandOverLeavesEveryButtonAndCancelDiscardsIt)
{
    struct Case {
        const char* name;
        bool cancel;
        bool fileKept;
    };
    for (const Case& c : {Case{"Cancel", true, false}, Case{"OK", false, true}}) {
        SCOPED_TRACE(c.name);
        writeHandOver(two, "2");
        reporter.answer = false;
        TSubCopyForm form;
        load(form);
        ASSERT_EQ(reporter.questions.size(), 1);
        reporter.questions.clear();
        EXPECT_TRUE(form.UpButton->isEnabled());
        EXPECT_TRUE(form.DownButton->isEnabled());
        EXPECT_TRUE(form.SyncButton->isEnabled());
        if (c.cancel)
            form.CancelButton->click();
        else
            form.OKButton->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_TRUE(form.path1.isEmpty());
        EXPECT_EQ(QFileInfo::exists(two + SynchroDataFileName), c.fileKept);
    }
}

TEST_F(SubCopyFormTest, UpStoresTheFoldersAsShownOnlyWhenTheSettingsAreKept)
{
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        SetUp();
        TSubCopyForm form;
        load(form);
        const QString newTwo = tree.path(QStringLiteral("stick/new"));
        form.FolderBox2->setText(newTwo);
        form.ExtBox->setText(QStringLiteral(".TXT.Doc"));
        form.SubFolderCheck->click();
        form.RejBox->setText(QStringLiteral("|a||b|"));
        form.NextUseCheck->setChecked(keep);
        form.upButtonClick();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.path1, newTwo + QLatin1Char('/'));
        EXPECT_EQ(form.path2, one);
        EXPECT_EQ(form.BackUpext, QStringLiteral(".txt.doc"));
        EXPECT_EQ(form.rejpath, QStringLiteral("a|b"));
        EXPECT_TRUE(form.sSubFolderCopyF);

        const TDataRec* e = EntryAt(0);
        EXPECT_EQ(e->SubcopyPath1_1, one);
        EXPECT_EQ(e->SubcopyPath1_2, keep ? newTwo + QLatin1Char('/') : two);
        EXPECT_EQ(e->SubCopyExt1, keep ? QStringLiteral(".txt.doc") : QStringLiteral(".dwg"));
        EXPECT_EQ(e->SubFoldercopyop1, keep);
        EXPECT_EQ(e->SubcopyRejPath1, keep ? QStringLiteral("a|b") : QString());
    }
}

TEST_F(SubCopyFormTest, OneWayAnsweredNoLeavesTheDialogOpenAndTheEntryAlone)
{
    reporter.answer = false;
    TSubCopyForm form;
    load(form);
    form.FolderBox2->setText(tree.path(QStringLiteral("elsewhere")));
    form.downButtonClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.path1.isEmpty());
    EXPECT_EQ(EntryAt(0)->SubcopyPath1_2, two);
    EXPECT_EQ(reporter.questions.size(), 1);
}

TEST_F(SubCopyFormTest, ControlsFollowTheBoxesAndTheSubfolderCheck)
{
    TSubCopyForm form;
    load(form);
    EXPECT_TRUE(form.ExtTaisyoRadio->isEnabled());
    form.ExtBox->clear();
    EXPECT_FALSE(form.ExtTaisyoRadio->isEnabled());
    EXPECT_FALSE(form.ExtJogaiRadio->isEnabled());

    EXPECT_FALSE(form.RejBox->isEnabled());
    EXPECT_FALSE(form.SelectJ->isEnabled());
    form.SubFolderCheck->click();
    EXPECT_TRUE(form.RejBox->isEnabled());
    EXPECT_TRUE(form.SelectJ->isEnabled());
    EXPECT_FALSE(form.FolderTaisyoRadio->isEnabled()); // the list is empty
    form.RejBox->setText(QStringLiteral("drawings"));
    EXPECT_TRUE(form.FolderTaisyoRadio->isEnabled());

    EXPECT_TRUE(form.UpdateListCheck->isEnabled());
    form.FolderBox2->clear();
    EXPECT_FALSE(form.UpdateListCheck->isEnabled());
}

TEST_F(SubCopyFormTest, CopyButtonsTakeTheEntrysOwnRules)
{
    TDataRec* e = EntryAt(0);
    e->CopyExt = QStringLiteral(".pdf");
    e->ExttaisyoF = false;
    e->RejectPath = QStringLiteral("old");
    e->AllRejectPath = QStringLiteral("tmp");
    e->FoldertaisyoF = true;
    e->SubFoldercopyF = true;
    TSubCopyForm form;
    load(form);
    form.CopyExtButton->click();
    EXPECT_EQ(form.ExtBox->text(), QStringLiteral(".pdf"));
    EXPECT_TRUE(form.ExtJogaiRadio->isChecked());
    form.CopyRejButton->click();
    form.CopyAllRejButton->click();
    EXPECT_EQ(form.RejBox->text(), QStringLiteral("old"));
    EXPECT_EQ(form.AllRejBox->text(), QStringLiteral("tmp"));
    EXPECT_TRUE(form.FolderTaisyoRadio->isChecked());
    EXPECT_TRUE(form.SubFolderCheck->isChecked());
    EXPECT_TRUE(form.RejBox->isEnabled());
}

TEST_F(SubCopyFormTest, ChoosersFillTheBoxesAndCancelChangesNothing)
{
    const FolderChooser savedChooser = ChooseFolder();
    const FolderListChooser savedListChooser = ChooseFolderList();
    QStringList starts;
    QString answer = tree.mkdir(QStringLiteral("picked"));
    ChooseFolder() = [&](QWidget*, const QString& start) {
        starts << start;
        return answer;
    };
    QStringList roots;
    ChooseFolderList() = [&](QWidget*, const QString& root1, const QString& root2, bool freeF, QString& list) {
        roots << root1 << root2 << (freeF ? QStringLiteral("free") : QStringLiteral("direct"));
        list = ToggleFolderName(list, QStringLiteral("Sub"));
        return true;
    };

    TSubCopyForm form;
    load(form);
    form.RefButton2->click();
    EXPECT_EQ(starts, QStringList{two});
    EXPECT_EQ(form.FolderBox2->text(), answer);
    answer.clear();
    form.RefButton1->click();
    EXPECT_EQ(form.FolderBox1->text(), one);

    form.SubFolderCheck->click();
    form.RejBox->setText(QStringLiteral("a|sub"));
    form.SelectG->click();
    EXPECT_EQ(form.RejBox->text(), QStringLiteral("a"));
    form.SelectI->click();
    EXPECT_EQ(form.AllRejBox->text(), QStringLiteral("Sub"));
    EXPECT_EQ(roots, (QStringList{form.FolderBox2->text(), one, QStringLiteral("direct"), one,
                                  form.FolderBox2->text(), QStringLiteral("free")}));

    ChooseFolder() = savedChooser;
    ChooseFolderList() = savedListChooser;
}
