#include "ui/main_window.h"

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "engine/selection_rules.h"
#include "engine/sync_copy.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "support/wait.h"
#include "ui/main_commands.h"
#include "ui/sub_copy_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QDateTime Older(QDate(2024, 5, 1), QTime(9, 0));
const QDateTime Newer(QDate(2024, 5, 2), QTime(9, 0));

// Runs act on the dialog of type Form once it is the modal window.
template <class Form>
void WhenShown(std::function<void(Form&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* form = qobject_cast<Form*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*form);
            // A dialog the test left open would wait for ever.
            if (form->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                form->done(QDialog::Rejected);
            }
        }
    });
    timer->start();
}

void WaitForJob(const TParvellMainForm& window)
{
    WaitUntil([&] { return !window.jobRunning(); }, 20000);
    QApplication::processEvents();
}

// Two computers with their own settings folders and working folders, and
// one USB stick between them.
class SyncRoundTrip : public ProgramFixture {
protected:
    void SetUp() override
    {
        stick = tree.mkdir(QStringLiteral("usb/drawings"));
        m_state.settings = TSystemSettings();
    }

    // Makes the computer current: its settings folder and one entry whose
    // synchronised copy 1 runs between its working folder and the stick.
    QString useComputer(const QString& name)
    {
        const QString settings = tree.mkdir(name + QStringLiteral("/settings"));
        m_state.process.folders.settings = settings;
        m_state.process.folders.iniPath = settings + QStringLiteral("Parvell.ini");
        m_state.process.flags = ProcessFlags{};
        m_state.process.flags.startVisible = true;
        m_state.settings = TSystemSettings();
        m_state.settings.SetupDoneF = true;
        m_state.entries.FreeAllEntries();
        const QString work = tree.mkdir(name + QStringLiteral("/work"));
        m_state.entries.NewEntry(0, QStringLiteral("図面"), m_state.settings.GlobalFilters);
        TDataRec* e = m_state.entries.EntryAt(0);
        e->TagetDir = work;
        e->subcopy1F = true;
        e->SubcopyPath1_1 = work;
        e->SubcopyPath1_2 = stick;
        e->SycCopy1Name = QStringLiteral("USB");
        e->SubFoldercopyop1 = true;
        e->Subcopy1UpdateListF = false;
        m_state.entries.SetCurrent(0);
        // The window reads the computer's settings from its folder.
        storeAndForget();
        return work;
    }

    QString write(const QString& path, const QByteArray& content, const QDateTime& time)
    {
        const QString full = tree.write(QString(path).remove(tree.root()), content);
        TempTree::setModified(full, time);
        return full;
    }

    TempTree tree;
    QString stick;
    RecordingReporter reporter;
};

} // namespace

TEST_F(SyncRoundTrip, OneWayCopyHandedOverThroughTheStickRunsOnTheOtherComputerWithItsOptions)
{
    // Computer A copies its drawings onto the stick and hands the copy over.
    const QString workA = useComputer(QStringLiteral("a"));
    write(workA + QStringLiteral("plan.dwg"), "plan from A", Older);
    write(workA + QStringLiteral("sub/detail.dwg"), "detail from A", Older);
    {
        TParvellMainForm window(m_state);
        window.show();
        WhenShown<TSubCopyForm>([](TSubCopyForm& form) {
            form.DelFileCheck->setChecked(true);
            form.DontNewWriteCheck->setChecked(true);
            form.BattonCheck->setChecked(true);
            form.DownButton->click();
        });
        window.commands()->OptionCopy1Action->trigger();
        WaitForJob(window);
        EXPECT_TRUE(reporter.messages.isEmpty()) << reporter.messages.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(window.jobState().ErrorCount.load(), 0);
        EXPECT_TRUE(window.commands()->OptionCopy1Action->isEnabled());
    }
    EXPECT_EQ(TempTree::read(stick + QStringLiteral("sub/detail.dwg")), QByteArray("detail from A"));
    const THandOver handOver = ReadHandOverFile(stick);
    ASSERT_TRUE(handOver.present);
    EXPECT_TRUE(handOver.readable);
    EXPECT_TRUE(handOver.delFileF);
    EXPECT_TRUE(handOver.dontNewWriteF);
    EXPECT_EQ(TempTree::read(stick + SynchroDataFileName), QByteArray("\xEF\xBB\xBF"
                                                                      "3\r\n"));

    // Computer B has an unrelated file and a newer plan of its own.
    const QString workB = useComputer(QStringLiteral("b"));
    write(workB + QStringLiteral("plan.dwg"), "newer plan on B", Newer);
    write(workB + QStringLiteral("unrelated.txt"), "only on B", Older);
    reporter.questions.clear();
    {
        TParvellMainForm window(m_state);
        window.show();
        bool downOffered = true;
        WhenShown<TSubCopyForm>([&](TSubCopyForm& form) {
            downOffered = form.DownButton->isEnabled();
            form.UpButton->click();
        });
        window.commands()->OptionCopy1Action->trigger();
        WaitForJob(window);
        EXPECT_FALSE(downOffered);
        EXPECT_EQ(window.jobState().ErrorCount.load(), 0);
    }
    ASSERT_GE(reporter.questions.size(), 2);
    EXPECT_EQ(reporter.questions.at(0), stick + QStringLiteral(" に引継ぎ情報があります。\r[ｷｬﾝｾﾙ]で無視します。"));
    EXPECT_TRUE(reporter.questions.at(1).endsWith(
        stick + QStringLiteral(" -> ") + workB
        + QStringLiteral("\r\r注意! ｺﾋﾟｰ先にある関連のないﾌｧｲﾙはすべて削除されます。")));
    // A's options ran on B: what the stick lacks is gone, a newer file kept.
    EXPECT_EQ(TempTree::read(workB + QStringLiteral("sub/detail.dwg")), QByteArray("detail from A"));
    EXPECT_FALSE(QFileInfo::exists(workB + QStringLiteral("unrelated.txt")));
    EXPECT_EQ(TempTree::read(workB + QStringLiteral("plan.dwg")), QByteArray("newer plan on B"));
    // The hand-over is used once, and B's copy did not hand anything over.
    EXPECT_FALSE(QFileInfo::exists(stick + SynchroDataFileName));
    EXPECT_FALSE(QFileInfo::exists(workB + SynchroDataFileName));
}

TEST_F(SyncRoundTrip, FolderOneThatCannotBeFoundStartsNoJob)
{
    const QString work = useComputer(QStringLiteral("a"));
    TParvellMainForm window(m_state);
    window.show();
    m_state.entries.EntryAt(0)->SubcopyPath1_1 = work + QStringLiteral("missing/");
    reporter.answer = false; // do not create the missing folder
    WhenShown<TSubCopyForm>([](TSubCopyForm& form) {
        form.SyncButton->click();
        EXPECT_TRUE(form.isVisible());
        form.CancelButton->click();
    });
    window.commands()->OptionCopy1Action->trigger();
    EXPECT_FALSE(window.jobRunning());
    EXPECT_TRUE(reporter.questions.last().endsWith(QStringLiteral("ﾌｫﾙﾀﾞは存在しません。新しく作成しますか？")));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("missing")));
    EXPECT_TRUE(window.commands()->OptionCopy1Action->isEnabled());
}
