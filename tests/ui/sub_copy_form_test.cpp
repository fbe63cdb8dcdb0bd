/*
 * Drives the synchronised-copy dialog without a user: a test prepares entry 0 and perhaps a
 * hand-over file, opens a form over the shared program state, sets its controls and presses a
 * button. What the form decided is then read back from three places: its own result members, the
 * stored entry, and the messages and questions the recording reporter collected. The entry and the
 * files have to be in place before the form is loaded, because loading fills the boxes and may
 * already ask about a hand-over. The parameterised tests at the end type folders into either box
 * and check how they are read, stored or refused.
 */
#include "ui/sub_copy_form.h"

#include "app/entry_store.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "engine/sync_copy.h"
#include "support/program_fixture.h"
#include "support/mounted_stick.h"
#include "support/recording_reporter.h"
#include "support/scratch_places.h"
#include "support/temp_tree.h"
#include "typed_folder_cases.h"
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

// Compared as whole text, so a change to the dialog's wording has to be made here too.
const QString Refused = QStringLiteral("ﾌｫﾙﾀﾞが存在しないか、指定が間違っています。");

// One entry whose synchronised copy 1 runs between two folders of a
// temporary tree.
class SubCopyFormTest : public ProgramFixture {
protected:
    // One test also calls this by hand at the start of each of its rounds, to put entry 0 back to
    // these values.
    void SetUp() override
    {
        m_state.entries.NewEntry(0, QStringLiteral("図面"), m_state.settings.GlobalFilters);
        target = tree.mkdir(QStringLiteral("target"));
        one = tree.mkdir(QStringLiteral("one"));
        two = tree.mkdir(QStringLiteral("two"));
        TDataRec* e = m_state.entries.EntryAt(0);
        e->TagetDir = target;
        // The folders made by the tree end in a separator. Tests rely on this when they append a
        // file name directly or compare the paths the form gives back.
        e->SubcopyPath1_1 = one;
        e->SubcopyPath1_2 = two;
        e->SycCopy1Name = QStringLiteral("USB");
        e->SubCopyExt1 = QStringLiteral(".dwg");
    }

    // The copy number and the entry index are set first because dataload() works from them. A
    // hand-over question has been asked and answered by the time this returns, so reporter.answer
    // must be chosen before the call.
    void load(TSubCopyForm& form, int copyNo = 1)
    {
        form.OpcopyNo = copyNo;
        form.recindex = 0;
        form.dataload();
        form.loadIcon();
    }

    // TempTree::write() takes a path below its root, so the root is cut from the full folder name
    // before the file name is added. The value is stored as one line ending in CR LF.
    void writeHandOver(const QString& folder, const QByteArray& value)
    {
        tree.write(QString(folder).remove(tree.root()) + SynchroDataFileName, value + "\r\n");
    }

    TempTree tree;
    QString target;
    QString one;
    QString two;
    // Stands in for the message boxes. Questions are answered with its answer member, which means
    // yes unless a test sets it to false, and whatever was said stays recorded until the test
    // clears it.
    RecordingReporter reporter;
};

} // namespace

// Copy 1 loses its folder 1 and so falls back to the entry's target folder, while copy 2 has a
// folder 1 of its own and must show that instead.
TEST_F(SubCopyFormTest, CopyWithoutFolderOneShowsTheTargetFolderAndItsNumber)
{
    m_state.entries.EntryAt(0)->SubcopyPath1_1.clear();
    m_state.entries.EntryAt(0)->SubcopyPath2_1 = one;
    m_state.entries.EntryAt(0)->SycCopy2Name = QStringLiteral("NAS");

    TSubCopyForm first(m_state);
    load(first, 1);
    EXPECT_EQ(first.FolderBox1->text(), target);
    EXPECT_EQ(first.FolderBox2->text(), two);
    EXPECT_EQ(first.windowTitle(), QStringLiteral("同期コピー:[ USB ]"));
    EXPECT_EQ(first.FolderGroup->title(), QStringLiteral("同期ｺﾋﾟｰ1の対象ﾌｫﾙﾀﾞ"));
    EXPECT_EQ(first.LimitGroup->title(), QStringLiteral("同期ｺﾋﾟｰ1の限定"));

    TSubCopyForm second(m_state);
    load(second, 2);
    EXPECT_EQ(second.FolderBox1->text(), one);
    EXPECT_EQ(second.windowTitle(), QStringLiteral("同期コピー:[ NAS ]"));
    EXPECT_EQ(second.LimitGroup->title(), QStringLiteral("同期ｺﾋﾟｰ2の限定"));
    // Neither load may have asked anything, as no folder here holds a hand-over.
    EXPECT_TRUE(reporter.questions.isEmpty());

    // A copy without a name goes by its number.
    m_state.entries.EntryAt(0)->SycCopy2Name.clear();
    TSubCopyForm unnamed(m_state);
    load(unnamed, 2);
    EXPECT_EQ(unnamed.windowTitle(), QStringLiteral("同期コピー2"));
}

// Folder 2 is refused when it is folder 1 under another name. On Linux a
// name that differs only in letter case is another folder, unless the file
// system ignores case (a FAT stick), where it is the same one.
TEST_F(SubCopyFormTest, FolderTwoThatIsFolderOneIsRefused)
{
    // Two separate folders as long as the temporary tree lies on a file system that keeps letter
    // case, which the accepted "letter case only" row depends on.
    const QString upper = tree.mkdir(QStringLiteral("Data"));
    const QString lower = tree.mkdir(QStringLiteral("data"));
    const QString link = tree.path(QStringLiteral("link"));
    // The link reaches folder 1 under quite different text, so comparing the two strings alone
    // would not be enough to refuse it.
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
    // An accepted round may store its folders in entry 0, so both boxes are set again in every
    // round and nothing carries over. The messages are cleared for the same reason: one left from
    // an earlier refusal would make a later accepted row fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reporter.messages.clear();
        TSubCopyForm form(m_state);
        load(form);
        form.FolderBox1->setText(c.folder1);
        form.FolderBox2->setText(c.folder2);
        form.syncButtonClick();
        // A new QDialog starts with the result Rejected, so a refused click simply leaves it
        // there. The message is checked as well, to tell a refusal from a click that did nothing.
        EXPECT_EQ(form.result() == QDialog::Accepted, !c.refused);
        EXPECT_EQ(reporter.messages.contains(Refused), c.refused);
        if (!c.refused) {
            // The form hands folders on with a final slash. Both accepted rows already end in one,
            // so they must come back unchanged; the other branch serves a row written without it.
            EXPECT_EQ(form.path2, c.folder2.endsWith(QLatin1Char('/')) ? c.folder2 : c.folder2 + QLatin1Char('/'));
            EXPECT_FALSE(form.OnewayCopyF);
        }
    }
}

TEST_F(SubCopyFormTest, LetterCaseOnlyOnACaseIgnoringStickIsRefused)
{
    MountedStick stick(tree, StickKind::Fat32);
    // The stick needs support from the machine the tests run on. Where it cannot be had, the test
    // is skipped with the reason instead of failing.
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    // Only "Data" is made. "DATA" exists merely because the file system ignores case, so both
    // boxes lead to one folder.
    ASSERT_TRUE(QDir().mkpath(stick.root() + QStringLiteral("Data")));
    TSubCopyForm form(m_state);
    load(form);
    form.FolderBox1->setText(stick.root() + QStringLiteral("Data/"));
    form.FolderBox2->setText(stick.root() + QStringLiteral("DATA/"));
    form.syncButtonClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(reporter.messages, QStringList{Refused});
}

TEST_F(SubCopyFormTest, HandOverInFolderTwoAcceptedLeavesOnlyTheCopyFromFolderTwo)
{
    // The value carries the file options: 3 ticks both the delete and the do-not-overwrite-newer
    // boxes checked below, while 1 in the next test ticks the delete box alone.
    writeHandOver(two, "3");
    m_state.entries.EntryAt(0)->SubcopyPath1_2 = two;
    TSubCopyForm form(m_state);
    load(form);
    EXPECT_EQ(reporter.questions,
              QStringList{two + QStringLiteral(" に引継ぎ情報があります。\r[ｷｬﾝｾﾙ]で無視します。")});
    // A hand-over lying in folder 2 is meant to be copied on from there, so the button towards
    // folder 1 stays and the other directions are blocked, as is handing over once more.
    EXPECT_TRUE(form.UpButton->isEnabled());
    EXPECT_FALSE(form.DownButton->isEnabled());
    EXPECT_FALSE(form.SyncButton->isEnabled());
    EXPECT_FALSE(form.BattonCheck->isEnabled());
    EXPECT_TRUE(form.DelFileCheck->isChecked());
    EXPECT_TRUE(form.DontNewWriteCheck->isChecked());

    // Drops the hand-over question, so that the count of one below covers the one-way question
    // alone.
    reporter.questions.clear();
    form.upButtonClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    // path1 is the source and path2 the destination of the run, whatever box they came from.
    // Upwards the two are therefore swapped: folder 2 comes first.
    EXPECT_EQ(form.path1, two);
    EXPECT_EQ(form.path2, one);
    EXPECT_TRUE(form.OnewayCopyF);
    EXPECT_TRUE(form.DelFileF);
    EXPECT_TRUE(form.DontNewWriteF);
    EXPECT_FALSE(form.BattoncopyF);
    // The one-way question names the direction and warns of the deletion.
    ASSERT_EQ(reporter.questions.size(), 1);
    EXPECT_EQ(reporter.questions.first(),
              QStringLiteral("次の上書きｺﾋﾟｰを実行しますか？\r") + two + QStringLiteral(" -> ") + one
                  + QStringLiteral("\r\r注意! ｺﾋﾟｰ先にある関連のないﾌｧｲﾙはすべて削除されます。"));
    EXPECT_EQ(reporter.beeps.last(), 3);
}

// The mirror image of the test before: with the file in folder 1 the copy can only go down to
// folder 2.
TEST_F(SubCopyFormTest, HandOverInFolderOneAcceptedKeepsTheDownButtonWithTheFileOptions)
{
    writeHandOver(one, "1");
    TSubCopyForm form(m_state);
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
        // Written anew in each round, because the Cancel round deletes the file and the OK round
        // needs one to leave behind.
        writeHandOver(two, "2");
        reporter.answer = false;
        TSubCopyForm form(m_state);
        load(form);
        ASSERT_EQ(reporter.questions.size(), 1);
        reporter.questions.clear();
        // Answering no means the hand-over does not restrict the direction, so all three copies
        // stay on offer.
        EXPECT_TRUE(form.UpButton->isEnabled());
        EXPECT_TRUE(form.DownButton->isEnabled());
        EXPECT_TRUE(form.SyncButton->isEnabled());
        if (c.cancel)
            form.CancelButton->click();
        else
            form.OKButton->click();
        // Accepted is the result of the copy buttons. OK closes the dialog too, but must not look
        // like a request to copy, hence also the empty path1.
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_TRUE(form.path1.isEmpty());
        EXPECT_EQ(QFileInfo::exists(two + SynchroDataFileName), c.fileKept);
    }
}

TEST_F(SubCopyFormTest, UpStoresTheFoldersAsShownOnlyWhenTheSettingsAreKept)
{
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        // The kept round changes the entry, so without this reset the second round would start
        // from the new folder and ".txt.doc" and could not show that nothing was stored.
        SetUp();
        TSubCopyForm form(m_state);
        load(form);
        const QString newTwo = tree.path(QStringLiteral("stick/new"));
        form.FolderBox2->setText(newTwo);
        // Chosen to need tidying: the extensions are to come out in lower case, and the empty
        // parts of "|a||b|" are to vanish, leaving "a|b".
        form.ExtBox->setText(QStringLiteral(".TXT.Doc"));
        // A click toggles the box; a new entry has sub-folders off, so this turns them on.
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

        const TDataRec* e = m_state.entries.EntryAt(0);
        // The run goes from folder 2 to folder 1, but the entry must keep them in the order of the
        // boxes. Storing path1 and path2 instead would swap the user's folders after each upward
        // copy.
        EXPECT_EQ(e->SubcopyPath1_1, one);
        // The values for this run are the typed ones in both rounds. Only the entry differs: when
        // not kept it still has the old folder, ".dwg", no sub-folders and an empty list.
        EXPECT_EQ(e->SubcopyPath1_2, keep ? newTwo + QLatin1Char('/') : two);
        EXPECT_EQ(e->SubCopyExt1, keep ? QStringLiteral(".txt.doc") : QStringLiteral(".dwg"));
        EXPECT_EQ(e->SubFoldercopyop1, keep);
        EXPECT_EQ(e->SubcopyRejPath1, keep ? QStringLiteral("a|b") : QString());
    }
}

// Loading asks nothing here, so the single recorded question is the one about the one-way copy,
// and the no given to it must stop both the run and the storing of the new folder 2.
TEST_F(SubCopyFormTest, OneWayAnsweredNoLeavesTheDialogOpenAndTheEntryAlone)
{
    reporter.answer = false;
    TSubCopyForm form(m_state);
    load(form);
    form.FolderBox2->setText(tree.path(QStringLiteral("elsewhere")));
    form.downButtonClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.path1.isEmpty());
    EXPECT_EQ(m_state.entries.EntryAt(0)->SubcopyPath1_2, two);
    EXPECT_EQ(reporter.questions.size(), 1);
}

TEST_F(SubCopyFormTest, ControlsFollowTheBoxesAndTheSubfolderCheck)
{
    TSubCopyForm form(m_state);
    load(form);
    // Enabled at first because SetUp() gave the copy the extension ".dwg"; including or excluding
    // has a meaning only while the list holds something.
    EXPECT_TRUE(form.ExtTaisyoRadio->isEnabled());
    form.ExtBox->clear();
    EXPECT_FALSE(form.ExtTaisyoRadio->isEnabled());
    EXPECT_FALSE(form.ExtJogaiRadio->isEnabled());

    EXPECT_FALSE(form.RejBox->isEnabled());
    EXPECT_FALSE(form.SelectJ->isEnabled());
    // Turning sub-folders on frees the folder list and its chooser, but the include choice waits
    // until the list itself has text.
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
    TDataRec* e = m_state.entries.EntryAt(0);
    e->CopyExt = QStringLiteral(".pdf");
    // False selects the excluding radio button for extensions, while FoldertaisyoF below is true
    // and selects the including one for folders. The opposite values show that the two are not
    // mixed up.
    e->ExttaisyoF = false;
    e->RejectPath = QStringLiteral("old");
    e->AllRejectPath = QStringLiteral("tmp");
    e->FoldertaisyoF = true;
    e->SubFoldercopyF = true;
    TSubCopyForm form(m_state);
    load(form);
    form.CopyExtButton->click();
    EXPECT_EQ(form.ExtBox->text(), QStringLiteral(".pdf"));
    EXPECT_TRUE(form.ExtJogaiRadio->isChecked());
    form.CopyRejButton->click();
    // Both folder buttons are pressed before anything is checked, so the checks on the radio
    // button and the sub-folder box hold for the pair and do not tell which button set them.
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
    QList<int> colourEntries;
    ChooseFolder() = [&](QWidget*, const ProgramState&, const QString& start, int colourEntry) {
        starts << start;
        colourEntries << colourEntry;
        return answer;
    };
    QStringList roots;
    // Each call adds three items to roots: both folders in the order received and the mode. It
    // then toggles "Sub" in the list, as if the user had picked that folder, and returns true for
    // a confirmed choice.
    ChooseFolderList() = [&](QWidget*, const ProgramState&, const QString& root1, const QString& root2, bool freeF,
                             int colourEntry, QString& list) {
        roots << root1 << root2 << (freeF ? QStringLiteral("free") : QStringLiteral("direct"));
        colourEntries << colourEntry;
        list = ToggleFolderName(list, QStringLiteral("Sub"));
        return true;
    };

    TSubCopyForm form(m_state);
    load(form);
    form.RefButton2->click();
    EXPECT_EQ(starts, QStringList{two});
    EXPECT_EQ(form.FolderBox2->text(), answer);
    // An empty answer is how the folder chooser reports Cancel, so box 1 has to keep its folder.
    answer.clear();
    form.RefButton1->click();
    EXPECT_EQ(form.FolderBox1->text(), one);

    form.SubFolderCheck->click();
    // "Sub" toggles regardless of letter case: it is already in "a|sub", so it is taken out and
    // "a" remains. The other list is empty, so there the same toggle adds it.
    form.RejBox->setText(QStringLiteral("a|sub"));
    form.SelectG->click();
    EXPECT_EQ(form.RejBox->text(), QStringLiteral("a"));
    form.SelectI->click();
    EXPECT_EQ(form.AllRejBox->text(), QStringLiteral("Sub"));
    // The two list buttons pass the folders in opposite order: SelectG gives folder 2 first and
    // "direct", SelectI gives folder 1 first and "free".
    EXPECT_EQ(roots, (QStringList{form.FolderBox2->text(), one, QStringLiteral("direct"), one, form.FolderBox2->text(),
                                  QStringLiteral("free")}));

    ChooseFolder() = savedChooser;
    ChooseFolderList() = savedListChooser;
}

// What the user types into a folder box, read as meant: "~" is the home
// folder, surrounding blanks are dropped, and a relative folder (which would
// be made in whatever folder the program runs in) is refused. The tests run
// from a scratch working folder with a scratch home folder.
class TypedFolder : public SubCopyFormTest, public ::testing::WithParamInterface<std::tuple<TypedFolderCase, int>> { };

TEST_P(TypedFolder, CopyButtonReadsItAsMeantAndMakesNothingInTheWorkingFolder)
{
    const auto& [c, box] = GetParam();
    // Set up before the form, so that "~" and relative names already refer to the scratch folders
    // when the form looks at them.
    ScratchPlaces places;
    TSubCopyForm form(m_state);
    load(form);
    // The refusal is checked through isVisible(), which would be false for a form never shown.
    form.show();
    (box == 1 ? form.FolderBox1 : form.FolderBox2)->setText(QString::fromUtf8(c.typed));
    reporter.answer = true; // a missing folder 1 is made when asked
    form.syncButtonClick();

    // Checked ahead of the branch, so it covers refused and accepted text alike: a relative name
    // must not leave a folder behind even when it is turned down.
    EXPECT_TRUE(places.workEntries().isEmpty()) << places.workEntries().join(QLatin1Char(' ')).toStdString();
    // A case without underHome has no valid reading. The message, the focus on the box at fault
    // and the untouched entry are all part of the refusal.
    if (!c.underHome) {
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(reporter.messages, QStringList{Refused});
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.focusWidget(), box == 1 ? form.FolderBox1 : form.FolderBox2);
        EXPECT_EQ(m_state.entries.EntryAt(0)->SubcopyPath1_1, one);
        EXPECT_EQ(m_state.entries.EntryAt(0)->SubcopyPath1_2, two);
        return;
    }
    const QString expected = places.home() + QString::fromUtf8(c.underHome);
    ASSERT_EQ(form.result(), QDialog::Accepted) << reporter.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(box == 1 ? form.path1 : form.path2, expected);
    // The box must show the folder as it was understood, not as typed, and the entry must store
    // that same text.
    EXPECT_EQ((box == 1 ? form.FolderBox1 : form.FolderBox2)->text(), expected);
    EXPECT_EQ(box == 1 ? m_state.entries.EntryAt(0)->SubcopyPath1_1 : m_state.entries.EntryAt(0)->SubcopyPath1_2,
              expected);
    // Folder 1 must exist before the copy (made after the question); folder
    // 2 is made by the copy itself.
    if (box == 1) {
        EXPECT_TRUE(QFileInfo(expected).isDir());
    }
}

// Unlike the copy button, OK accepts a blank box, since it stores settings and starts no copy.
TEST_P(TypedFolder, OkKeepsItAsMeantOrRefusesIt)
{
    const auto& [c, box] = GetParam();
    ScratchPlaces places;
    TSubCopyForm form(m_state);
    load(form);
    form.show();
    QLineEdit* edit = box == 1 ? form.FolderBox1 : form.FolderBox2;
    edit->setText(QString::fromUtf8(c.typed));
    form.OKButton->click();

    EXPECT_TRUE(places.workEntries().isEmpty());
    EXPECT_TRUE(form.path1.isEmpty());
    // Refers to the field in the entry itself, picked after the click, so it shows what OK left
    // there.
    const QString& stored =
        box == 1 ? m_state.entries.EntryAt(0)->SubcopyPath1_1 : m_state.entries.EntryAt(0)->SubcopyPath1_2;
    const bool blank = QString::fromUtf8(c.typed).trimmed().isEmpty();
    if (c.underHome || blank) {
        // An empty box leaves the copy unset.
        EXPECT_TRUE(reporter.messages.isEmpty()) << reporter.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(stored, blank ? QString() : places.home() + QString::fromUtf8(c.underHome));
        EXPECT_FALSE(form.isVisible());
        return;
    }
    EXPECT_EQ(reporter.messages, QStringList{Refused});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.focusWidget(), edit);
    // A refusal must leave the folder from SetUp() in place, not an empty or half-read one.
    EXPECT_EQ(stored, box == 1 ? one : two);
}

// The hand-over offered when the dialog opens is looked for in the folder
// the box means, never in the working folder, and cancelling deletes only
// such a hand-over.
TEST_F(SubCopyFormTest, HandOverIsReadAndDiscardedOnlyWhereTheBoxPoints)
{
    ScratchPlaces places;
    const QString homeStick = places.home() + QStringLiteral("usb/");
    ASSERT_TRUE(QDir().mkpath(homeStick));
    // Three decoys or targets: "usb" and a folder literally named "~" in the working folder, and
    // the real one under home. A form that took the typed text literally would find one of the
    // first two.
    for (const QString& folder :
         {places.workDir() + QStringLiteral("usb/"), places.workDir() + QStringLiteral("~/usb/"), homeStick}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + SynchroDataFileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("3\r\n");
    }
    // "usb" is relative and must raise no question although such a file exists. "~/usb" means the
    // home folder and raises one. Cancel is pressed in both rounds, so the first also proves that
    // it deletes nothing there.
    for (const char* typed : {"usb", "~/usb"}) {
        SCOPED_TRACE(typed);
        reporter.questions.clear();
        reporter.answer = false;
        m_state.entries.EntryAt(0)->SubcopyPath1_2 = QString::fromUtf8(typed);
        TSubCopyForm form(m_state);
        load(form);
        const bool home = QString::fromUtf8(typed).startsWith(QLatin1Char('~'));
        EXPECT_EQ(reporter.questions.size(), home ? 1 : 0);
        form.CancelButton->click();
    }
    EXPECT_TRUE(QFileInfo::exists(places.workDir() + QStringLiteral("usb/") + SynchroDataFileName));
    EXPECT_TRUE(QFileInfo::exists(places.workDir() + QStringLiteral("~/usb/") + SynchroDataFileName));
    EXPECT_FALSE(QFileInfo::exists(homeStick + SynchroDataFileName));
}

// Runs each typed text once in each box.
INSTANTIATE_TEST_SUITE_P(Boxes, TypedFolder,
                         ::testing::Combine(::testing::ValuesIn(TypedFolders), ::testing::Values(1, 2)),
                         [](const auto& info) {
                             // GoogleTest needs unique parameter names made of letters, digits and
                             // underscores, so the case name is joined with the box number and the
                             // typed text is left out.
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == 1 ? "InFolderBox1" : "InFolderBox2");
                         });
