/*
 * Tests of the property dialog TpropatyForm against a program state holding two entries. Each test
 * sets up the entry or the program settings first, builds the form so that it loads them, drives
 * its widgets, and then calls ParamGet, clicks a button or changes the page. Results are read back
 * from the entry in m_state, from the widgets, and from the messages gathered in m_reporter.
 * ParamGet works in numbered steps and stops at the first one that fails, so several tests look at
 * which fields were written before the stop. RandomEntry supplies entries for the round trip
 * through the form, and the SyncPageFolder cases cover typed folders of the synchronised copies.
 */
#include "ui/property_form.h"

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/property_rules.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/scratch_places.h"
#include "support/temp_tree.h"
#include "engine/qt_print.h"
#include "typed_folder_cases.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTabWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Two entries with real target folders, the first one current.
class PropertyFormTest : public ProgramFixture {
protected:
    // EachFailingStepNamesItsPageAndBox calls this again for every row of its table, so it must
    // bear being run more than once within a single test.
    void SetUp() override
    {
        // These switches are set before any form exists. With the open or close switch off, the
        // matching trigger boxes would be greyed, and with SetupDoneF off, showing the form would
        // add a first-use message to m_reporter.
        m_state.process.flags.appOpenAutoExecF = true;
        m_state.settings.SetupDoneF = true;
        m_state.settings.AppCloseAutoExecF = true;
        for (const char* name : {"one", "two"}) {
            TDataRec* e = addEntry(QString::fromUtf8(name));
            e->TagetDir = m_home.mkdir(QStringLiteral("work/") + QString::fromUtf8(name));
            e->RevisionPath = e->TagetDir;
        }
        m_state.entries.SetCurrent(0);
    }

    // Messages pile up over a test, in the order they are given. A test that counts them after
    // setting up a form clears the list just before the call it examines.
    RecordingReporter m_reporter;
};

// Random settings in the form the dialog stores them: lower-case extension
// lists, folders ending in "/", normalised folder lists, values inside the
// boxes' limits, and only combinations the enabling rules allow.
class RandomEntry {
public:
    // The seed alone fixes the whole sequence, so a seed named in a failure can be replayed.
    // Adding, removing or moving a draw in make changes the values drawn after it for the same
    // seed.
    explicit RandomEntry(quint32 seed) : m_random(seed) { }

    TDataRec make(const QString& uniqueName)
    {
        TDataRec e;
        // The prefix keeps the two entries apart even when the random word is empty: "A..." and
        // "B..." differ in their first letter, so the check for names already in use cannot be
        // what fails.
        e.BackUpName = uniqueName + word(0, 20);
        e.TagetDir = QStringLiteral("/t/") + word(1, 30) + QStringLiteral("/");
        e.OldCurDir = folder();
        e.LastBackUp = word(0, 20);
        // The dialog lowers extension lists when it stores them, so a capital letter here would
        // come back changed and break the comparison.
        e.CopyExt = word(0, 30).toLower();
        e.RejectPath = list();
        e.AllRejectPath = list();
        e.MirrorPath = coin() ? QString() : QStringLiteral("/m/") + word(1, 30) + QStringLiteral("/");
        // Covers both a revision path that is simply the target folder and one with a place of its
        // own.
        e.RevisionPath = coin() ? e.TagetDir : folder();
        for (bool* flag : {&e.ExttaisyoF,          &e.SubFoldercopyF,
                           &e.FoldertaisyoF,       &e.RevisionCopyF,
                           &e.UpdateListF,         &e.AutodelF,
                           &e.AddcopyUpdateF,      &e.AllSycF_r,
                           &e.BackUpSycF_r,        &e.OpenSycF_r,
                           &e.CloseSycF_r,         &e.TaskSycF_r,
                           &e.MirroringF,          &e.MirrorDelF,
                           &e.ZoubunDelF,          &e.AllSycF_m,
                           &e.BackUpSycF_m,        &e.OpenSycF_m,
                           &e.CloseSycF_m,         &e.TaskSycF_m,
                           &e.subcopy1F,           &e.subcopy2F,
                           &e.Subcopy1UpdateListF, &e.Subcopy2UpdateListF,
                           &e.subcopy1ExttaisyoF,  &e.subcopy1FoldertaisyoF,
                           &e.subcopy2ExttaisyoF,  &e.subcopy2FoldertaisyoF,
                           &e.SubFoldercopyop1,    &e.SubFoldercopyop2,
                           &e.AllSycF_C1,          &e.BackUpSycF_C1,
                           &e.OpenSycF_C1,         &e.CloseSycF_C1,
                           &e.TaskSycF_C1,         &e.AllSycF_C2,
                           &e.BackUpSycF_C2,       &e.OpenSycF_C2,
                           &e.CloseSycF_C2,        &e.TaskSycF_C2,
                           &e.DontNewWriteF_C1,    &e.DontNewWriteF_C2})
            *flag = coin();
        // With revision copying and its list update both on, the form clears and greys the list
        // update of the incremental copy. Three coins of true, true, true would therefore come
        // back as true, true, false, so that combination is ruled out beforehand.
        if (e.RevisionCopyF && e.UpdateListF)
            e.AddcopyUpdateF = false;
        // The upper bound is not included: this gives 1 to 999 days.
        e.AutodelDay = int(m_random.bounded(1, 1000));
        e.LastBackUp2 = int(m_random.bounded(-1, 50000));
        e.SelectFileItem = int(m_random.bounded(0, 100));
        // Gives 50 to 9999. ParamGet raises smaller counts to 50, so a value such as 10 would not
        // survive the round trip.
        e.maxlistc = int(m_random.bounded(50, 10000));
        e.ColumnWidth1 = int(m_random.bounded(10, 500));
        e.ColumnWidth2 = int(m_random.bounded(10, 500));
        e.ColumnWidth4 = int(m_random.bounded(10, 500));
        e.SubcopyPath1_1 = folder();
        e.SubcopyPath2_1 = folder();
        e.SubcopyPath1_2 = coin() ? folder() : QString();
        e.SubcopyPath2_2 = coin() ? folder() : QString();
        // The form unchecks a synchronised copy whose second folder is empty. A true coin with an
        // empty SubcopyPath1_2 must therefore become false here, or the flag would differ after
        // loading and writing back.
        e.subcopy1F = e.subcopy1F && !e.SubcopyPath1_2.isEmpty();
        e.subcopy2F = e.subcopy2F && !e.SubcopyPath2_2.isEmpty();
        e.SubcopyRejPath1 = list();
        e.SubcopyRejPath2 = list();
        e.allSubcopyRejPath1 = list();
        e.allSubcopyRejPath2 = list();
        e.SubCopyExt1 = word(0, 30).toLower();
        e.SubCopyExt2 = word(0, 30).toLower();
        e.SycCopy1Name = word(0, 40);
        e.SycCopy2Name = word(0, 40);
        for (QString& text : e.filttext)
            text = word(0, 12);
        return e;
    }

private:
    bool coin() { return m_random.bounded(2) == 1; }
    // Letters of both cases, digits, Japanese, full stops and inner blanks.
    QString word(int least, int most)
    {
        // There is no "/" or "|" among these, so a word stays one folder level and one list item.
        // Each character fits in a single QChar, so picking them one by one cannot split a
        // character in half.
        static const QString letters = QStringLiteral("abcXYZ019._-図面ﾊﾞｯｸ漢字 ");
        // The upper bound of bounded is left out, hence most + 1: word(0, 4) draws a length from 0
        // to 4.
        const int length = int(m_random.bounded(least, most + 1));
        QString text;
        for (int i = 0; i < length; ++i)
            text += letters.at(qsizetype(m_random.bounded(quint32(letters.size()))));
        // Blanks at the ends go because the dialog drops them too. The result can thus be shorter
        // than least, even empty, which is why folder and list test for an empty name.
        return text.trimmed();
    }
    QString folder()
    {
        QString name = word(1, 20);
        // A word of blanks only is trimmed to nothing and would give "/f//", a doubled separator
        // of the kind the form refuses in a revision path.
        if (name.isEmpty())
            name = QStringLiteral("x");
        return QStringLiteral("/f/") + name + QStringLiteral("/");
    }
    QString list()
    {
        QStringList names;
        // Up to three names. Empty ones are left out because the stored form has no empty items:
        // "ab", "" and "9" become "ab|9", not "ab||9".
        const int count = int(m_random.bounded(0, 4));
        for (int i = 0; i < count; ++i) {
            const QString name = word(1, 10);
            if (!name.isEmpty())
                names << name;
        }
        return names.join(QLatin1Char('|'));
    }

    QRandomGenerator m_random;
};

// Loads random entries into the form and writes them straight back; whatever the boxes cannot hold
// exactly shows up as a difference. A field added to TDataRec is tried here only with its default
// until RandomEntry::make gives it a random value.
TEST_F(PropertyFormTest, UntouchedDialogGivesBackEveryField)
{
    for (quint32 seed = 1; seed <= 60; ++seed) {
        RandomEntry random(seed);
        *m_state.entries.EntryAt(0) = random.make(QStringLiteral("A"));
        *m_state.entries.EntryAt(1) = random.make(QStringLiteral("B"));
        // This has to be a copy and not a reference, since ParamGet writes into the very entry it
        // is compared with.
        const TDataRec before = *m_state.entries.EntryAt(0);
        TpropatyForm form(m_state, m_state.entries.Current());
        // A refusal ends the test at once, as the comparison below would mean little after a
        // partial write. The two checks below let the remaining seeds run.
        ASSERT_TRUE(form.ParamGet(0)) << "seed " << seed << ": "
                                      << m_reporter.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(before == *m_state.entries.EntryAt(0)) << "seed " << seed;
        EXPECT_TRUE(m_reporter.messages.isEmpty()) << "seed " << seed;
    }
}

// One failing step of ParamGet: the message, the page, the focused box, and
// the fields of later steps still as they were.
TEST_F(PropertyFormTest, EachFailingStepNamesItsPageAndBox)
{
    // One row of the table: spoil puts a single wrong value into a form that is otherwise
    // acceptable, and the rest says where and how ParamGet must stop.
    struct Case {
        const char* what;
        std::function<void(TpropatyForm&)> spoil;
        std::function<bool(const QString&)> message;
        int page;
        // Returns the box from the form it is given, because each row gets a new form and a stored
        // pointer would not outlive it.
        std::function<QWidget*(TpropatyForm&)> box;
        // The last step that may have written.
        int writtenUpTo;
    };
    const QString other = m_home.mkdir(QStringLiteral("other"));
    // Makes a check for the exact message. The text is converted and kept inside the returned
    // function, so nothing refers to the parameter afterwards.
    auto is = [](const char* text) { return [t = QString::fromUtf8(text)](const QString& m) { return m == t; }; };
    // The rows follow the order of the steps. The last number in each is the step that fails: 1
    // for the name, 2 the target folder, 3 the revision path, 4 the mirror path, 5 the days and 12
    // the item count.
    const Case cases[] = {
        {"name of another entry in other letter case",
         [](TpropatyForm& f) { f.BackUpNameBox->setText(QStringLiteral("TWO")); }, is("TWO は既に使われています。"),
         TopPage, [](TpropatyForm& f) { return f.BackUpNameBox; }, 1},
        {"empty target folder of a new entry",
         [](TpropatyForm& f) {
             f.TagetDirBox->setText(QString());
             // QLineEdit::setText clears the modified mark, so it is set by hand to stand for text
             // the user typed. The same goes for the other folder boxes marked this way.
             f.TagetDirBox->setModified(true);
         },
         [](const QString& m) { return m.startsWith(QStringLiteral("\rは作成できません。")); }, TopPage,
         [](TpropatyForm& f) { return f.TagetDirBox; }, 2},
        {"relative target folder",
         [](TpropatyForm& f) {
             // The expected message shows "rel/dir/": the closing separator is added before the
             // folder is refused.
             f.TagetDirBox->setText(QStringLiteral("rel/dir"));
             f.TagetDirBox->setModified(true);
         },
         [](const QString& m) { return m.startsWith(QStringLiteral("rel/dir/\rは作成できません。")); }, TopPage,
         [](TpropatyForm& f) { return f.TagetDirBox; }, 2},
        {"target folder below a file",
         [this](TpropatyForm& f) {
             // A plain file already has the name of the parent, so the folder cannot be made,
             // although the path itself is absolute and well formed.
             f.TagetDirBox->setText(m_home.write(QStringLiteral("plain"), "x") + QStringLiteral("/sub"));
             f.TagetDirBox->setModified(true);
         },
         [](const QString& m) { return m.contains(QStringLiteral("は作成できません。")); }, TopPage,
         [](TpropatyForm& f) { return f.TagetDirBox; }, 2},
        {"revision path with a doubled separator",
         [](TpropatyForm& f) {
             f.RevisionPathBox->setText(QStringLiteral("/a//b"));
             f.RevisionPathBox->setModified(true);
         },
         is("ﾌｫﾙﾀﾞの指定が間違っています。"), RevisionPage, [](TpropatyForm& f) { return f.RevisionPathBox; }, 3},
        {"mirror path above a target folder",
         [this](TpropatyForm& f) {
             f.MirrorCopyChk->click();
             // The entry's target is work/one, so mirroring into work/ would put the copy's
             // destination above its own source.
             f.MirrorPathBox->setText(m_home.path(QStringLiteral("work/")));
         },
         is("ﾄﾞﾗｲﾌﾞが存在しないか、指定が間違っています。\rﾐﾗｰﾘﾝｸﾞのﾊﾟｽには制約があります。詳細はﾍﾙﾌﾟをご覧ください。"),
         MirrorPage, [](TpropatyForm& f) { return f.MirrorPathBox; }, 4},
        {"mirror path equal to the new target folder",
         [other](TpropatyForm& f) {
             // The target stored in the entry is still work/one at this point. The refusal shows
             // that the mirror path is held against the folder now in the box, not against the old
             // one.
             f.TagetDirBox->setText(other);
             f.MirrorCopyChk->click();
             f.MirrorPathBox->setText(other);
         },
         is("ﾄﾞﾗｲﾌﾞが存在しないか、指定が間違っています。\rﾐﾗｰﾘﾝｸﾞのﾊﾟｽには制約があります。詳細はﾍﾙﾌﾟをご覧ください。"),
         MirrorPage, [](TpropatyForm& f) { return f.MirrorPathBox; }, 4},
        {"revision path inside the mirroring's folder",
         [this](TpropatyForm& f) {
             f.MirrorCopyChk->click();
             // Picks the mirroring method, the one that deletes in its destination. The revision
             // copies would lie in mirror/rev/ and be deleted along with the rest.
             f.mirroringItem->click();
             // click() toggles, so it is used only when revision copying is off; either way the
             // copy ends up on.
             if (!f.RevCopyChk->isChecked())
                 f.RevCopyChk->click();
             const QString mirror = m_home.mkdir(QStringLiteral("mirror"));
             f.MirrorPathBox->setText(mirror);
             f.RevisionPathBox->setText(mirror + QStringLiteral("rev/"));
         },
         is("ﾐﾗｰﾘﾝｸﾞのｺﾋﾟｰ先が、ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰの保存先か他のﾊﾞｯｸｱｯﾌﾟのｺﾋﾟｰ先と重なっています。\r"
            "ﾐﾗｰﾘﾝｸﾞで削除されてしまうため設定できません。"),
         MirrorPage, [](TpropatyForm& f) { return f.MirrorPathBox; }, 4},
        {"mirror path inside another entry's mirroring folder",
         [this](TpropatyForm& f) {
             // The form already exists when this runs, so the other entry's mirroring settings
             // must be looked up during ParamGet for the clash to be found.
             TDataRec* two = m_state.entries.EntryAt(1);
             two->MirroringF = true;
             two->MirrorDelF = true;
             two->MirrorPath = m_home.mkdir(QStringLiteral("shared"));
             f.MirrorCopyChk->click();
             f.MirrorPathBox->setText(two->MirrorPath + QStringLiteral("one/"));
         },
         is("ﾐﾗｰﾘﾝｸﾞのｺﾋﾟｰ先が、ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰの保存先か他のﾊﾞｯｸｱｯﾌﾟのｺﾋﾟｰ先と重なっています。\r"
            "ﾐﾗｰﾘﾝｸﾞで削除されてしまうため設定できません。"),
         MirrorPage, [](TpropatyForm& f) { return f.MirrorPathBox; }, 4},
        {"days that are no number",
         [](TpropatyForm& f) {
             f.AutodelChk->click();
             f.DateBox->setText(QStringLiteral("1x"));
         },
         is("不正な値です。"), RevisionPage, [](TpropatyForm& f) { return f.DateBox; }, 5},
        {"item count that is no number", [](TpropatyForm& f) { f.MaxPrintItemBox->setText(QStringLiteral("9a")); },
         is("不正な値です。"), ListPage, [](TpropatyForm& f) { return f.MaxPrintItemBox; }, 12},
    };
    // Each round prepares the entries anew, fills in acceptable values for the later steps, spoils
    // one box, and then checks the message, page, focus and fields.
    for (const Case& c : cases) {
        SetUp();
        const TDataRec before = *m_state.entries.EntryAt(0);
        TpropatyForm form(m_state, m_state.entries.Current());
        form.show();
        // Values of later steps, to see which steps ran.
        form.TagetDirBox->setText(m_home.path(QStringLiteral("work/one")));
        form.DateBox->setText(QStringLiteral("77"));
        form.BackUpExtBox_r->setText(QStringLiteral(".Later"));
        form.MaxPrintItemBox->setText(QStringLiteral("777"));
        // None of the rows expects this page, so the page check below passes only if ParamGet
        // itself changed the page.
        form.PageControl->setCurrentIndex(SubCopy2Page);
        // Comes after the common values because some rows overwrite them, such as 77 days with
        // "1x" or 777 items with "9a".
        c.spoil(form);
        m_reporter.messages.clear();
        EXPECT_FALSE(form.ParamGet(0)) << c.what;
        // Has to stop the test, since reading message 0 from an empty list below would be out of
        // range.
        ASSERT_EQ(m_reporter.messages.size(), 1) << c.what;
        EXPECT_TRUE(c.message(m_reporter.messages.at(0))) << c.what << ": " << m_reporter.messages.at(0).toStdString();
        EXPECT_EQ(form.PageControl->currentIndex(), c.page) << c.what;
        // The form's own focusWidget remembers the child that last asked for focus, so the check
        // does not depend on the window being active.
        EXPECT_EQ(form.focusWidget(), c.box(form)) << c.what;
        const TDataRec& after = *m_state.entries.EntryAt(0);
        // The days are written in step 6. For the row that fails at step 5 the old value must
        // remain; only the row failing at step 12 gets as far as storing 77.
        EXPECT_EQ(after.AutodelDay != before.AutodelDay, c.writtenUpTo >= 6) << c.what;
        EXPECT_EQ(after.CopyExt == QStringLiteral(".later"), c.writtenUpTo >= 7) << c.what;
        // Holds for every row: the item count is the last step tried here, and the row that
        // reaches it fails on that very box.
        EXPECT_EQ(after.maxlistc, before.maxlistc) << c.what;
        if (c.writtenUpTo < 2) {
            EXPECT_EQ(after.TagetDir, before.TagetDir) << c.what;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("rel"))))
        << "nothing is made in the working folder";
}

// Types values in loose forms and checks the tidy ones that reach the entry: ends trimmed, a
// closing "/" added, empty list items dropped, an empty days box read as 0 and a count of 10
// raised to 50.
TEST_F(PropertyFormTest, WritingBackFollowsTheStoredForms)
{
    const QString fresh = m_home.path(QStringLiteral("fresh/deeper"));
    TpropatyForm form(m_state, m_state.entries.Current());
    form.BackUpNameBox->setText(QStringLiteral("ONE")); // own name in other case
    form.TagetDirBox->setText(fresh + QStringLiteral(" "));
    form.TagetDirBox->setModified(true);
    form.DateBox->setText(QString());
    form.MaxPrintItemBox->setText(QStringLiteral("10"));
    form.rejFolderBox->setText(QStringLiteral("|a||b|"));
    ASSERT_TRUE(form.ParamGet(0)) << m_reporter.messages.join(QLatin1Char('\n')).toStdString();
    const TDataRec& e = *m_state.entries.EntryAt(0);
    EXPECT_EQ(e.BackUpName, QStringLiteral("ONE"));
    EXPECT_EQ(e.TagetDir, fresh + QStringLiteral("/"));
    EXPECT_TRUE(QFileInfo(fresh).isDir()) << "a changed target folder is made with its parents";
    EXPECT_EQ(e.RevisionPath, e.TagetDir) << "a new target folder resets the revision path";
    // Changing the target folder also resets what the entry remembers of the old one: LastBackUp
    // becomes the word "clear" and OldCurDir the new folder.
    EXPECT_EQ(e.LastBackUp, QStringLiteral("clear"));
    EXPECT_EQ(e.OldCurDir, e.TagetDir);
    EXPECT_EQ(e.AutodelDay, 0);
    EXPECT_EQ(e.maxlistc, 50);
    EXPECT_EQ(e.RejectPath, QStringLiteral("a|b"));
    EXPECT_EQ(e.SubcopyPath1_1, m_home.path(QStringLiteral("work/one/")))
        << "copy 1 starts at the target folder shown at load";

    // "~/" stands for the home folder.
    const QByteArray home = qgetenv("HOME");
    // QDir::homePath follows HOME on Unix, so the folder below is made in the scratch tree and not
    // in the real home folder.
    qputenv("HOME", m_home.root().toUtf8());
    form.TagetDirBox->setText(QStringLiteral("~/tilde"));
    form.TagetDirBox->setModified(true);
    ASSERT_TRUE(form.ParamGet(0));
    EXPECT_EQ(m_state.entries.EntryAt(0)->TagetDir, QDir::homePath() + QStringLiteral("/tilde/"));
    EXPECT_TRUE(QFileInfo(QDir::homePath() + QStringLiteral("/tilde")).isDir());
    qputenv("HOME", home);
}

TEST_F(PropertyFormTest, CancelPutsBackTheFiveKeptValues)
{
    TpropatyForm form(m_state, m_state.entries.Current());
    form.BackUpNameBox->setText(QStringLiteral("renamed"));
    form.TagetDirBox->setText(m_home.mkdir(QStringLiteral("moved")));
    form.DateBox->setText(QStringLiteral("30"));
    form.BackUpExtBox_r->setText(QStringLiteral(".dwg"));
    // Makes the last step fail once the earlier ones have written, which leaves the entry half
    // changed. Without that, reject would have nothing to undo.
    form.MaxPrintItemBox->setText(QStringLiteral("abc"));
    // Taken before ParamGet, so it holds the values the form found when it was built.
    const TDataRec before = *m_state.entries.EntryAt(0);
    EXPECT_FALSE(form.ParamGet(0));
    form.reject();
    const TDataRec& e = *m_state.entries.EntryAt(0);
    EXPECT_EQ(e.BackUpName, before.BackUpName);
    EXPECT_EQ(e.TagetDir, before.TagetDir);
    EXPECT_EQ(e.AutodelDay, before.AutodelDay);
    EXPECT_EQ(e.RevisionPath, before.RevisionPath);
    EXPECT_EQ(e.MirrorPath, before.MirrorPath);
    EXPECT_EQ(e.CopyExt, QStringLiteral(".dwg")) << "fields past the snapshot stay written";
}

TEST_F(PropertyFormTest, StepsThroughEntriesWritingEach)
{
    TpropatyForm form(m_state, m_state.entries.Current());
    EXPECT_FALSE(form.BackB->isEnabled());
    EXPECT_TRUE(form.NextB->isEnabled());
    // The stepping button is kept out of the Tab order.
    EXPECT_FALSE(form.BackB->focusPolicy() & Qt::TabFocus);
    form.PageControl->setCurrentIndex(MirrorPage);
    form.BackUpExtBox_r->setText(QStringLiteral(".A"));
    // Stepping stores the current entry first, as the lowered ".a" in entry 0 shows, and then
    // loads the next one while the same page stays open.
    form.NextB->click();
    EXPECT_EQ(form.propertyActiveindex, 1);
    EXPECT_EQ(form.PageControl->currentIndex(), MirrorPage);
    EXPECT_EQ(m_state.entries.EntryAt(0)->CopyExt, QStringLiteral(".a"));
    EXPECT_EQ(form.BackUpNameBox->text(), QStringLiteral("two"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("two のプロパティ"));
    EXPECT_FALSE(form.NextB->isEnabled());
    // A click on a disabled button does nothing in Qt, so the index must stay at 1, the last of
    // the two entries.
    form.NextB->click();
    EXPECT_EQ(form.propertyActiveindex, 1);
}

TEST_F(PropertyFormTest, RevisionPageFollowsTheTargetFolder)
{
    TpropatyForm form(m_state, m_state.entries.Current());
    EXPECT_TRUE(form.OtherCopychk->isChecked());
    // Upper case shows that the two folders are compared without regard to letter case. When the
    // page is entered, the box takes over the target's own spelling.
    form.RevisionPathBox->setText(form.TagetDirBox->text().toUpper());
    form.PageControl->setCurrentIndex(RevisionPage);
    EXPECT_FALSE(form.OtherCopychk->isChecked()) << "a revision path equal to the target needs no place of its own";
    EXPECT_FALSE(form.RevisionPathBox->isEnabled());
    EXPECT_EQ(form.RevisionPathBox->text(), form.TagetDirBox->text());

    // Autodelete greys the days box until it is checked.
    form.AutodelChk->setChecked(false);
    // The box was unchecked just above, so this click is sure to turn it on, whatever the entry
    // held, and it runs the handlers of a real click.
    form.AutodelChk->click();
    EXPECT_TRUE(form.DateBox->isEnabled());
    // Turning revision copying off greys what depends on it, including the days box that
    // autodelete had just enabled.
    form.RevCopyChk->click();
    EXPECT_FALSE(form.DateBox->isEnabled());
    EXPECT_FALSE(form.AutodelChk->isEnabled());
}

TEST_F(PropertyFormTest, ListUpdatesOfRevisionAndIncrementalCopyExcludeEachOther)
{
    // Set before the form is built, as the constructor is what loads the entry. The stored
    // AddcopyUpdateF conflicts with the revision copy's list update and is shown unchecked.
    m_state.entries.EntryAt(0)->MirroringF = true;
    m_state.entries.EntryAt(0)->AddcopyUpdateF = true;
    TpropatyForm form(m_state, m_state.entries.Current());
    EXPECT_FALSE(form.AddcopyUpdateChk->isChecked());
    EXPECT_FALSE(form.AddcopyUpdateChk->isEnabled());
    // Turning the revision list update off only frees the other box. Its earlier value does not
    // return, and the user has to check it again.
    form.UpdateListChk->click();
    EXPECT_TRUE(form.AddcopyUpdateChk->isEnabled());
    EXPECT_FALSE(form.AddcopyUpdateChk->isChecked());
    form.AddcopyUpdateChk->click();
    // Turns the revision list update on again, which clears the incremental one that was checked a
    // moment ago.
    form.UpdateListChk->click();
    EXPECT_FALSE(form.AddcopyUpdateChk->isChecked());

    // The mirroring warning shows only for the mirroring method.
    form.mirroringItem->click();
    // isHidden is asked because the form is never shown here; isVisible would be false for both
    // methods.
    EXPECT_FALSE(form.MirrorArratLabel->isHidden());
    form.addCopyItem->click();
    EXPECT_TRUE(form.MirrorArratLabel->isHidden());
}

TEST_F(PropertyFormTest, StartAndCloseTriggersNeedTheirProgramSetting)
{
    m_state.process.flags.appOpenAutoExecF = false;
    m_state.entries.EntryAt(0)->OpenSycF_r = true;
    TpropatyForm form(m_state, m_state.entries.Current());
    // The triggers stand in the order all, backup, open, close, task, so 2 is the open trigger and
    // 3 the close trigger. The latter stays enabled because SetUp turned its program setting on.
    EXPECT_FALSE(form.perCopy[TpropatyForm::RevisionCopy].triggers[2]->isEnabled());
    EXPECT_TRUE(form.perCopy[TpropatyForm::RevisionCopy].triggers[2]->isChecked()) << "the stored value stays";
    EXPECT_TRUE(form.perCopy[TpropatyForm::RevisionCopy].triggers[3]->isEnabled());
}

TEST_F(PropertyFormTest, SyncCopyNeedsBothFolders)
{
    m_state.entries.EntryAt(0)->SubcopyPath1_2 = m_home.mkdir(QStringLiteral("stick"));
    m_state.entries.EntryAt(0)->subcopy1F = true;
    TpropatyForm form(m_state, m_state.entries.Current());
    TSubCopyControls& copy = form.SubCopy[0];
    // The entry has no first folder for this copy; the form fills in the target folder while
    // loading.
    EXPECT_EQ(copy.pathBox_1->text(), m_state.entries.EntryAt(0)->TagetDir);
    EXPECT_TRUE(copy.SubCopyChk->isChecked());
    // Emptying the second folder takes effect at once, without a page change: the copy is
    // unchecked and can no longer be checked.
    copy.PathBox_2->clear();
    EXPECT_FALSE(copy.SubCopyChk->isChecked());
    EXPECT_FALSE(copy.SubCopyChk->isEnabled());
    form.PageControl->setCurrentIndex(LinkPage);
    EXPECT_FALSE(form.linkTwins[TpropatyForm::SyncCopy1].run->isEnabled());

    // Switching pages fills an empty first folder with the target folder.
    form.SubCopy[1].pathBox_1->clear();
    form.PageControl->setCurrentIndex(TopPage);
    EXPECT_EQ(form.SubCopy[1].pathBox_1->text(), form.TagetDirBox->text());
}

TEST_F(PropertyFormTest, LinkPageSyncBothWays)
{
    // Both second folders are needed, since otherwise the run boxes of the synchronised copies
    // would be disabled and the clicks below would do nothing.
    m_state.entries.EntryAt(0)->SubcopyPath1_2 = m_home.mkdir(QStringLiteral("stick1"));
    m_state.entries.EntryAt(0)->SubcopyPath2_2 = m_home.mkdir(QStringLiteral("stick2"));
    TpropatyForm form(m_state, m_state.entries.Current());
    // Per-copy states reach every twin when the link page is entered.
    form.MirrorCopyChk->setChecked(true);
    // Sets this trigger on the copy's own page, so the comparison below also covers a state
    // changed after loading.
    form.perCopy[TpropatyForm::SyncCopy2].triggers[4]->setChecked(false);
    form.PageControl->setCurrentIndex(LinkPage);
    // Seven boxes for each of the four copies, 28 pairs in all: run, update and five triggers.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(form.linkTwins[k].run->isChecked(), form.perCopy[k].run->isChecked()) << k;
        EXPECT_EQ(form.linkTwins[k].update->isChecked(), form.perCopy[k].update->isChecked()) << k;
        for (size_t t = 0; t < 5; ++t)
            EXPECT_EQ(form.linkTwins[k].triggers[t]->isChecked(), form.perCopy[k].triggers[t]->isChecked()) << k << t;
    }
    // Twins changed on the link page go back when it is left ...
    form.linkTwins[TpropatyForm::RevisionCopy].run->click();
    form.linkTwins[TpropatyForm::SyncCopy1].run->click();
    form.linkTwins[TpropatyForm::MirrorCopy].triggers[0]->click();
    // Read back after the click, so the test does not depend on which state the trigger started
    // in.
    const bool mirrorAll = form.linkTwins[TpropatyForm::MirrorCopy].triggers[0]->isChecked();
    form.PageControl->setCurrentIndex(TopPage);
    EXPECT_FALSE(form.RevCopyChk->isChecked());
    EXPECT_TRUE(form.SubCopy[0].SubCopyChk->isChecked());
    EXPECT_EQ(form.perCopy[TpropatyForm::MirrorCopy].triggers[0]->isChecked(), mirrorAll);
    // ... and are written when OK is pressed on the link page itself.
    form.PageControl->setCurrentIndex(LinkPage);
    form.linkTwins[TpropatyForm::SyncCopy2].run->click();
    form.linkTwins[TpropatyForm::SyncCopy2].update->click();
    // The link page is still open, so no page change has carried the twins back; pressing OK has
    // to do that before the entry is written.
    form.OKButton->click();
    const TDataRec& e = *m_state.entries.EntryAt(0);
    EXPECT_FALSE(e.RevisionCopyF);
    EXPECT_TRUE(e.MirroringF);
    EXPECT_TRUE(e.subcopy1F);
    EXPECT_TRUE(e.subcopy2F);
    EXPECT_FALSE(e.Subcopy2UpdateListF);
    EXPECT_EQ(e.AllSycF_m, mirrorAll);
}

TEST_F(PropertyFormTest, ColourFiltersAreCheckedAsTheyAreLeft)
{
    TpropatyForm form(m_state, m_state.entries.Current());
    form.setDefaultColours();
    // Starts with no accepted texts, so only what is typed below can count as a duplicate. It also
    // makes the former value of a refused box empty, which is checked after ParamGet.
    form.sfilttext.fill(QString());
    form.filtbox[0][0]->setText(QStringLiteral(".DOC"));
    // Rows and columns count from 1 here but from 0 in filtbox, so (1, 1) is filtbox[0][0]. An
    // accepted text is put back into the box in lower case.
    EXPECT_TRUE(form.FiltTextCheck(1, 1));
    EXPECT_EQ(form.filtbox[0][0]->text(), QStringLiteral(".doc"));
    form.filtbox[1][0]->setText(QStringLiteral(".docx"));
    // ".docx" is refused although row 1 holds only ".doc", so texts in different rows clash even
    // when they merely overlap.
    EXPECT_FALSE(form.FiltTextCheck(2, 1));
    EXPECT_EQ(m_reporter.messages.value(0), QStringLiteral("設定が重複しています。"));
    EXPECT_EQ(form.filtbox[1][0]->text(), QStringLiteral(".docx")) << "the box keeps what was typed";
    form.filtbox[0][1]->setText(QStringLiteral(".doc"));
    EXPECT_TRUE(form.FiltTextCheck(1, 2)) << "the same text twice in one row";
    form.filtbox[2][2]->setText(QStringLiteral("a:b"));
    EXPECT_FALSE(form.FiltTextCheck(3, 3));
    EXPECT_EQ(m_reporter.messages.value(1), QStringLiteral("ﾌｧｲﾙ名として設定不能な文を含んでいます。\r"));
    // Refused texts do not stop ParamGet. With three boxes to a row, filttext[3] belongs to row 2,
    // column 1, the refused ".docx".
    ASSERT_TRUE(form.ParamGet(0));
    EXPECT_EQ(m_state.entries.EntryAt(0)->filttext[0], QStringLiteral(".doc"));
    EXPECT_EQ(m_state.entries.EntryAt(0)->filttext[3], QString()) << "a refused text keeps the former value";

    // Saving as default changes the program-wide set at once.
    m_reporter.answer = true;
    // No ParamGet follows, so the check on GlobalFilters proves that the program-wide set does not
    // wait for OK.
    form.saveDefaultColours();
    EXPECT_EQ(m_state.settings.GlobalFilters[0], QStringLiteral(".doc"));
    EXPECT_TRUE(m_reporter.beeps.contains(3));
}

TEST_F(PropertyFormTest, PresetsAndCopyButtons)
{
    TpropatyForm form(m_state, m_state.entries.Current());
    form.DefaultExtListBox->setCurrentIndex(9);
    // Applied to an empty box, a preset also picks the mode it is meant for, here exclusion.
    form.applyExtensionPreset();
    EXPECT_TRUE(form.jyogaichk_r->isChecked());
    EXPECT_TRUE(form.BackUpExtBox_r->text().startsWith(QStringLiteral("..bak")));
    form.DefaultExtListBox->setCurrentIndex(0);
    form.applyExtensionPreset();
    EXPECT_TRUE(form.jyogaichk_r->isChecked()) << "a box with text keeps its mode";
    // The second preset goes in front of the existing text and is left selected, so the user can
    // see what was added.
    EXPECT_TRUE(form.BackUpExtBox_r->text().startsWith(QStringLiteral(".doc.xls.txt..bak")));
    EXPECT_EQ(form.BackUpExtBox_r->selectedText(), QStringLiteral(".doc.xls.txt"));

    form.CopySubFolderChk->setChecked(true);
    form.rejFolderBox->setText(QStringLiteral("cad|docs"));
    form.jyogaichk2->setChecked(true);
    // The button brings over more than the folder list: the exclusion mode and the subfolder box
    // follow too, and the latter is what enables the list box.
    form.SubCopy[1].copyRejPathB->click();
    EXPECT_EQ(form.SubCopy[1].rejFolderBox->text(), QStringLiteral("cad|docs"));
    EXPECT_TRUE(form.SubCopy[1].folderJyogai->isChecked());
    EXPECT_TRUE(form.SubCopy[1].CopySubFolderChk->isChecked());
    EXPECT_TRUE(form.SubCopy[1].rejFolderBox->isEnabled());
}

TEST_F(PropertyFormTest, FitsTheScreenAndShowsEveryCaptionWhole)
{
    TpropatyForm form(m_state, m_state.entries.Current());
    // Widths mean something only once the form has been shown and laid out.
    form.show();
    EXPECT_LE(form.frameGeometry().width(), 1366);
    // On a screen 768 pixels high this leaves 728 for the window with its frame.
    EXPECT_LE(form.frameGeometry().height(), 768 - 40) << "room for a panel";
    for (int page = 0; page < form.PageControl->count(); ++page) {
        form.PageControl->setCurrentIndex(page);
        // Lets the newly opened page finish its layout before its widgets are measured.
        QApplication::processEvents();
        for (QAbstractButton* button : form.PageControl->widget(page)->findChildren<QAbstractButton*>()) {
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
        }
        for (QLabel* label : form.PageControl->widget(page)->findChildren<QLabel*>()) {
            // Wrapped labels may be narrower because their text runs on to further lines, and
            // hidden ones get no space in the layout.
            if (!label->wordWrap() && !label->isHidden()) {
                EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
            }
            // In a label, "&" marks a shortcut key, and Qt passes that key on to the label's
            // buddy. Without one the key would have no effect.
            if (label->text().contains(QLatin1Char('&'))) {
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString() << " has a key but leads nowhere";
            }
        }
    }
}

TEST_F(PropertyFormTest, FirstSetUpAsksForNameAndFolder)
{
    m_state.settings.SetupDoneF = false;
    TpropatyForm form(m_state, m_state.entries.Current());
    form.show();
    // SetUp switched SetupDoneF on and this test switches it off before building the form, so the
    // one message comes from the first-use path.
    ASSERT_EQ(m_reporter.messages.size(), 1);
    EXPECT_TRUE(m_reporter.messages.at(0).startsWith(
        QStringLiteral("最初に「ﾊﾞｯｸｱｯﾌﾟの名前」と、「対象ﾌｫﾙﾀﾞ」を入力してください。\r")));
    EXPECT_EQ(form.focusWidget(), form.BackUpNameBox);
}

// The folders of the synchronised copies are read as the target folder is:
// "~" is the home folder, and a relative folder is refused on its page
// before anything of the copies is written. Run from a scratch working
// folder: nothing may appear there.
class SyncPageFolder : public PropertyFormTest,
                       public ::testing::WithParamInterface<std::tuple<TypedFolderCase, int>> { };

TEST_P(SyncPageFolder, IsReadAsMeantOrRefusedOnItsPage)
{
    const auto& [c, which] = GetParam();
    // Box numbers 0 to 3 become a copy and a folder: 0 is copy 1 folder 1, 1 is copy 1 folder 2, 2
    // is copy 2 folder 1, and 3 gives 3 / 2 + 1 = copy 2 with an odd remainder, folder 2.
    const int copy = which / 2 + 1;
    const bool first = which % 2 == 0;
    // Created before the form, so that both the home folder and the working folder are scratch
    // ones while paths are read.
    ScratchPlaces places;
    const TDataRec before = *m_state.entries.EntryAt(0);
    TpropatyForm form(m_state, m_state.entries.Current());
    form.show();
    TSubCopyControls& controls = form.SubCopy[size_t(copy - 1)];
    QLineEdit* box = first ? controls.pathBox_1 : controls.PathBox_2;
    box->setText(QString::fromUtf8(c.typed));
    // Leaves a page other than the two copy pages open, so a refusal has to bring up the right one
    // itself.
    form.PageControl->setCurrentIndex(TopPage);
    m_reporter.messages.clear();
    const bool accepted = form.ParamGet(0);

    // Checked before the cases part, since neither an accepted nor a refused folder may leave
    // anything in the working folder.
    EXPECT_TRUE(places.workEntries().isEmpty()) << places.workEntries().join(QLatin1Char(' ')).toStdString();
    const TDataRec& after = *m_state.entries.EntryAt(0);
    const QString& stored = copy == 1 ? (first ? after.SubcopyPath1_1 : after.SubcopyPath1_2)
                                      : (first ? after.SubcopyPath2_1 : after.SubcopyPath2_2);
    const bool blank = QString::fromUtf8(c.typed).trimmed().isEmpty();
    // underHome is the expected path below the home folder, and is null for text that must be
    // refused. Blank text is accepted as well and stored as an empty path.
    if (c.underHome || blank) {
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(m_reporter.messages.isEmpty()) << m_reporter.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(stored, blank ? QString() : places.home() + QString::fromUtf8(c.underHome));
        return;
    }
    EXPECT_FALSE(accepted);
    // Comparing the whole list also proves that there was exactly one message.
    EXPECT_EQ(m_reporter.messages, QStringList{QStringLiteral("ﾌｫﾙﾀﾞの指定が間違っています。")});
    EXPECT_EQ(form.PageControl->currentIndex(), copy == 1 ? SubCopy1Page : SubCopy2Page);
    EXPECT_EQ(form.focusWidget(), box);
    // All four paths are compared, not only the one typed: a bad folder in copy 2 must not leave
    // copy 1 already written.
    EXPECT_EQ(after.SubcopyPath1_1, before.SubcopyPath1_1);
    EXPECT_EQ(after.SubcopyPath1_2, before.SubcopyPath1_2);
    EXPECT_EQ(after.SubcopyPath2_1, before.SubcopyPath2_1);
    EXPECT_EQ(after.SubcopyPath2_2, before.SubcopyPath2_2);
}

// Takes 0 to 3. The order of the names has to match the way the test splits the number into copy
// and folder, or failures would be reported under the wrong box.
std::string SyncPageBoxName(int which)
{
    static const char* boxes[] = {"Copy1Folder1", "Copy1Folder2", "Copy2Folder1", "Copy2Folder2"};
    return boxes[which];
}

// Runs every typed folder in each of the four boxes.
INSTANTIATE_TEST_SUITE_P(Boxes, SyncPageFolder,
                         ::testing::Combine(::testing::ValuesIn(TypedFolders), ::testing::Range(0, 4)),
                         [](const auto& info) {
                             // GoogleTest needs names that are unique and made of letters, digits
                             // and underscores. The box name keeps the four runs of one typed
                             // folder apart, as in "...InCopy1Folder2".
                             return std::string(std::get<0>(info.param).name) + "In"
                                    + SyncPageBoxName(std::get<1>(info.param));
                         });

} // namespace
