// Every window at its default size: no text cut, no tab or column header out
// of sight, no two controls over each other. PARVELL_LAYOUT_GRAB, when set to
// a folder, keeps a picture of each window looked at there.

#include "layout_check.h"
#include "main_window_fixture.h"

#include "app/entry_store.h"
#include "ui/dir_select_form.h"
#include "editor/vovevu.h"
#include "ui/main_commands.h"
#include "ui/end_info_form.h"
#include "ui/file_open_form.h"
#include "ui/folder_select_form.h"
#include "ui/mente_form.h"
#include "ui/named_copy_form.h"
#include "ui/property_form.h"
#include "ui/search_dir_info_form.h"
#include "ui/sub_copy_form.h"
#include "ui/system_settings_form.h"
#include "ui/version_form.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

void keepPicture(QWidget* window, const char* name)
{
    const QString folder = qEnvironmentVariable("PARVELL_LAYOUT_GRAB");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    if (tabs.isEmpty()) {
        window->grab().save(folder + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
        return;
    }
    for (int i = 0; i < tabs.first()->count(); ++i) {
        tabs.first()->setCurrentIndex(i);
        // Lets events queued by the page change run before the picture is taken.
        QApplication::processEvents();
        window->grab().save(folder + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral("-%1.png").arg(i));
    }
    tabs.first()->setCurrentIndex(0);
}

// Lets listings and other work of the window's workers come in.
void settle(int ms = 300)
{
    QElapsedTimer clock;
    clock.start();
    // Runs for the full time even when no event is waiting, because a worker's result can arrive
    // later and is delivered to this thread only while events are processed. The 20 ms limit keeps
    // one busy pass from overrunning the time by much.
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Puts a file with a long Japanese name, one with half-width kana and a backup folder into the
// first entry's target, so that the windows are measured with text that fills them.
class Layout : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The base SetUp ends in storeAndForget(), so the entries have to be loaded before
        // EntryAt(0) can be changed.
        LoadSystemSettings(m_state);
        // Names long enough to fill the columns, short and long.
        m_home.write(QStringLiteral("one/設計図面_第3版_最終.dwg"), QByteArray(123456, 'x'));
        m_home.write(QStringLiteral("one/部品/ﾌﾞﾗｹｯﾄ.sldprt"), "p");
        m_state.entries.EntryAt(0)->RevisionPath = m_home.path(QStringLiteral("one/"));
        m_home.mkdir(QStringLiteral("one/BackUp 2024_05_17"));
        m_state.entries.SetCurrent(0);
        // The window loads them again, as at a start.
        storeAndForget();
    }

    // Shows the window, lets its work come in, keeps the picture and only then looks for faults,
    // so half-filled lists are not judged. It uses EXPECT, so a fault in one dialog does not keep
    // the Dialogs test from looking at the next ones.
    void check(QWidget* window, const char* name)
    {
        window->show();
        settle();
        keepPicture(window, name);
        const QStringList faults = LayoutFaults(window);
        EXPECT_TRUE(faults.isEmpty()) << name << " at " << window->width() << "x" << window->height() << ":\n  "
                                      << qPrintable(faults.join(QStringLiteral("\n  ")));
    }
};

TEST_F(Layout, MainWindow)
{
    TParvellMainForm window(m_state);
    check(&window, "main-window");
    // A summary of a job with nothing to report, whole in the log pane.
    window.commands()->BackUpAction->trigger();
    // The job runs on after trigger() returns. The assertion ends the test after 10 s, since the
    // checks below need a finished log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.jobRunning(); }, 10000));
    settle();
    keepPicture(&window, "main-window-after-backup");
    // Its six closing lines stand in the pane, down to the last one.
    TVOVevu* pane = window.logPane();
    // The shown rows must hold the last seven of the log. With LastRow() at 40 the top row may be
    // at most 34, and with seven rows in the pane it must be at least 33 for the end to be
    // reached.
    EXPECT_GE(pane->ClLineCount(), 7);
    EXPECT_LE(pane->ClOffsetY(), pane->LastRow() - 6);
    EXPECT_GE(pane->ClOffsetY() + pane->ClLineCount(), pane->LastRow());
    // Looked at again because the log pane now holds text that was not there at the first check.
    const QStringList faults = LayoutFaults(&window);
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QStringLiteral("\n  ")));
}

TEST_F(Layout, Dialogs)
{
    // Holds a function that builds the dialog, not the dialog itself, so a dialog comes into being
    // only when its turn comes.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    QStringList clipboard;
    const QString target = m_home.path(QStringLiteral("one/"));
    const Case cases[] = {
        {"properties", [this] { return std::make_unique<TpropatyForm>(m_state, 0); }},
        {"browse", [&] { return std::make_unique<TFileOpenForm>(m_state, target, clipboard); }},
        {"folder-chooser", [&] { return std::make_unique<TDirSelectForm>(m_state, target); }},
        {"folder-list-chooser",
         [&] { return std::make_unique<TFolderSelectForm>(m_state, target, target, QString()); }},
        {"sync-copy",
         [this] {
             auto form = std::make_unique<TSubCopyForm>(m_state);
             // dataload() takes no arguments, so the entry index and the copy number have to be
             // set before it is called.
             form->recindex = 0;
             form->OpcopyNo = 1;
             form->dataload();
             return form;
         }},
        {"maintenance",
         [this] { return std::make_unique<TMenteForm>(m_state, m_settings + QStringLiteral("Parvell.ini")); }},
        {"copy-as",
         [&] { return std::make_unique<TNamedCopyForm>(target + QStringLiteral("設計図面_第3版_最終.dwg")); }},
        {"tool-search", [] { return std::make_unique<TSearchDirInfoForm>(); }},
        {"system-settings", [this] { return std::make_unique<TSystempropatyForm>(m_state, TSettingsEffects{}); }},
        {"version", [this] { return std::make_unique<TverForm>(m_state); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Owned by this pass of the loop: the dialog is destroyed before the next one is built.
        std::unique_ptr<QWidget> window = c.make();
        check(window.get(), c.name);
    }
}

TEST_F(Layout, CloseTimeCopy)
{
    // Declared before the form, which is given a reference to it; locals are destroyed in reverse
    // order, so the window outlives the form.
    TParvellMainForm window(m_state);
    window.show();
    TEndInfoForm form(window);
    check(&form, "close-time-copy");
}

// A list refilled keeps rows tall enough for Japanese names.
TEST_F(Layout, RowsKeepTheirHeightAfterARefill)
{
    TParvellMainForm window(m_state);
    window.show();
    settle();
    QTreeWidget* list = window.itemList();
    ASSERT_GT(list->topLevelItemCount(), 0);
    const int before = list->visualItemRect(list->topLevelItem(0)).height();
    // Going to the second entry and back fills the list anew with the first entry's items.
    window.ShowEntry(1);
    window.ShowEntry(0);
    settle();
    ASSERT_GT(list->topLevelItemCount(), 0);
    const int after = list->visualItemRect(list->topLevelItem(0)).height();
    EXPECT_EQ(after, before);
    // Equal heights alone would also hold if both were too small, so the row is measured against
    // the font as well.
    EXPECT_GE(after, list->fontMetrics().height());
}

} // namespace
