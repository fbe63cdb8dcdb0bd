// The resident program where no notification area and no system-wide keys
// exist (the offscreen platform): window modes, the tray menu's states, the
// end of the desktop session, the program's end rules, Qt's Japanese buttons
// and the hot-key texts.

#include "tray_stand_in.h"
#include "ui/main_window.h"

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "editor/vovevu.h"
#include "support/wait.h"
#include "ui/application_start.h"
#include "ui/hot_key_text.h"
#include "ui/main_commands.h"
#include "ui/message_box_reporter.h"
#include "ui/portal_hot_key.h"
#include "ui/tray_icon.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct MenuState {
    bool open;
    bool hide;
    bool end;
    bool operator==(const MenuState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MenuState& s)
{
    return out << "open " << s.open << ", hide " << s.hide << ", end " << s.end;
}

MenuState menuState(const TParvellMainForm& window)
{
    const TTrayIcon* tray = window.trayIcon();
    return {tray->openItem()->isEnabled(), tray->hideItem()->isEnabled(), tray->endItem()->isEnabled()};
}

// A set-up user in tray mode: one entry over a folder with a file.
class ResidentTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        m_work = m_home.mkdir(QStringLiteral("work"));
        m_home.write(QStringLiteral("work/plan.dwg"), "drawing");
        m_state.process.flags.trayModeF = true;
        m_state.settings.SetupDoneF = true;
        m_state.entries.NewEntry(0, QStringLiteral("図面"), m_state.settings.GlobalFilters);
        m_state.entries.EntryAt(0)->TagetDir = m_work;
        m_state.entries.SetCurrent(0);
        storeAndForget();
        QFile::remove(m_settings + QStringLiteral("Parvell.ini"));
    }

    void TearDown() override
    {
        // A close that ended the program asked the application to quit; that
        // request must not end the next test's event loop.
        QCoreApplication::removePostedEvents(QCoreApplication::instance());
    }

    QString pane(TParvellMainForm& window)
    {
        window.flushLogPane();
        return window.logPane()->Text();
    }

    QString m_work;
    RecordingReporter m_reporter;
};

const QString NoTrayNote = QStringLiteral("通知領域が見つからないため、ウィンドウを表示しています。");

} // namespace

TEST_F(ResidentTest, TheTrayMenuStartsAsTheWindowStarts)
{
    {
        m_state.process.flags.startVisible = true;
        TParvellMainForm window(m_state);
        EXPECT_EQ(menuState(window), (MenuState{false, true, true}));
        EXPECT_EQ(window.trayIcon()->icon()->toolTip(), QStringLiteral("Parvell"));
        const QStringList captions{window.trayIcon()->openItem()->text(), window.trayIcon()->hideItem()->text(),
                                   window.trayIcon()->endItem()->text()};
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Parvellを開く(&O)"), QStringLiteral("Parvellを隠す(&Q)"),
                                         QStringLiteral("すべて終了(&X)")}));
        // The open item shows the hot key.
        EXPECT_EQ(window.trayIcon()->openItem()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+A")));
    }
    m_state.entries.FreeAllEntries();
    m_state.process.flags.startVisible = false;
    TParvellMainForm window(m_state);
    EXPECT_EQ(menuState(window), (MenuState{true, false, true}));
}

// With no notification area a hidden start would leave nothing to click:
// the window shows, and the log says why.
TEST_F(ResidentTest, AHiddenStartWithoutANotificationAreaShowsTheWindow)
{
    ASSERT_FALSE(TTrayIcon::available());
    TParvellMainForm window(m_state);
    window.StartWindow(false);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(m_state.process.flags.hiddenF);
    EXPECT_EQ(menuState(window), (MenuState{false, true, true}));
    EXPECT_TRUE(pane(window).contains(NoTrayNote));

    // The first job's log (and so its log file) says it as well.
    window.StartJob(TbackUpState::stBackUP, false, false);
    ASSERT_TRUE(WaitUntil([&] { return !window.jobRunning(); }));
    const QString log = QString::fromUtf8(TempTree::read(m_settings + QStringLiteral("log/ParvellLog1.txt")));
    EXPECT_TRUE(log.contains(NoTrayNote)) << log.toStdString();
}

TEST_F(ResidentTest, AShownStartWithoutTrayModeSaysNothing)
{
    m_state.process.flags.trayModeF = false;
    TParvellMainForm window(m_state);
    window.StartWindow(false); // a hand-made ini: neither tray mode nor StartVisible
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(pane(window).contains(NoTrayNote));
    EXPECT_FALSE(window.trayIcon()->isVisible());
}

// Closing in tray mode hides the window and saves once; the hide item while
// hidden changes nothing; "すべて終了(&X)" ends the program.
TEST_F(ResidentTest, ClosingInTrayModeHidesThenTheEndItemEnds)
{
    TrayStandIn tray;
    m_state.process.flags.startVisible = true;
    TParvellMainForm window(m_state);
    window.StartWindow(true);
    ASSERT_TRUE(window.isVisible());
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(m_state.process.flags.hiddenF);
    EXPECT_EQ(menuState(window), (MenuState{true, false, true}));
    ASSERT_TRUE(QFileInfo::exists(m_settings + QStringLiteral("Parvell.ini")));

    QFile::remove(m_settings + QStringLiteral("Parvell.ini"));
    window.trayIcon()->hideItem()->trigger(); // disabled: nothing happens
    window.close();                           // the same close as the item's
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(QFileInfo::exists(m_settings + QStringLiteral("Parvell.ini")));

    // The open item brings it back; the commands are on again.
    window.trayIcon()->openItem()->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(m_state.process.flags.hiddenF);
    EXPECT_EQ(menuState(window), (MenuState{false, true, true}));
    EXPECT_TRUE(window.commands()->BackUpAction->isEnabled());

    // The end item: QuitF, the close goes through and the program is asked
    // to end, which ends its event loop.
    QTimer::singleShot(0, [&] { window.trayIcon()->endItem()->trigger(); });
    QTimer::singleShot(3000, [] { QCoreApplication::exit(-1); });
    EXPECT_EQ(QApplication::exec(), 0) << "すべて終了 did not end the program";
    EXPECT_TRUE(m_state.process.flags.quitF);
    EXPECT_FALSE(window.isVisible());
}

// A dialog or a job leaves the menu nothing but its end item.
TEST_F(ResidentTest, ADialogOrAJobDisablesTheTrayMenu)
{
    m_state.process.flags.startVisible = true;
    TParvellMainForm window(m_state);
    window.StartWindow(true);
    MenuState during{};
    window.versionDialog = [&] { during = menuState(window); };
    window.EnableCommands(true);
    window.commands()->VersionAction->trigger();
    EXPECT_EQ(during, (MenuState{false, false, true}));
    EXPECT_EQ(menuState(window), (MenuState{false, true, true}));

    window.StartJob(TbackUpState::stBackUP, false, false);
    EXPECT_EQ(menuState(window), (MenuState{false, false, true}));
    ASSERT_TRUE(WaitUntil([&] { return !window.jobRunning(); }));
    EXPECT_EQ(menuState(window), (MenuState{false, true, true}));
}

// The desktop session ends during a job: the end is refused with the
// message and nothing closes; a later close still runs its close-time copy.
TEST_F(ResidentTest, SessionEndDuringAJobIsRefused)
{
    m_state.process.flags.startVisible = true;
    TParvellMainForm window(m_state);
    window.StartWindow(true);
    m_state.settings.AppCloseAutoExecF = true;
    int closeTimeCopies = 0;
    window.closeTimeCopyDialog = [&] { ++closeTimeCopies; };
    window.jobState().JobRunningF = true;

    EXPECT_FALSE(window.sessionEndQuery(true));
    EXPECT_EQ(m_reporter.messages,
              QStringList{QStringLiteral(
                  "Parvellがﾊﾞｯｸｱｯﾌﾟを実行中です。\r[OK]を押すと作業を継続します。Windowsを終了させたい場合は、"
                  "\r[中止]ボタンを押してから終了してください。")});
    EXPECT_TRUE(window.isVisible());
    // Without leave to talk to the user the answer is the same, silently.
    EXPECT_FALSE(window.sessionEndQuery(false));
    EXPECT_EQ(m_reporter.messages.size(), 1);

    window.jobState().JobRunningF = false;
    m_state.process.flags.quitF = true;
    window.close();
    EXPECT_EQ(closeTimeCopies, 1);
}

// Without a job the session end ends the program even in tray mode, without
// the close-time copy, and the settings are saved.
TEST_F(ResidentTest, SessionEndWithoutAJobEndsWithoutTheCloseTimeCopy)
{
    m_state.process.flags.startVisible = true;
    TParvellMainForm window(m_state);
    window.StartWindow(true);
    m_state.settings.AppCloseAutoExecF = true;
    int closeTimeCopies = 0;
    window.closeTimeCopyDialog = [&] { ++closeTimeCopies; };

    bool answer = false;
    QTimer::singleShot(0, [&] { answer = window.sessionEndQuery(true); });
    QTimer::singleShot(3000, [] { QCoreApplication::exit(-1); });
    EXPECT_EQ(QApplication::exec(), 0) << "the program was not asked to end";
    EXPECT_TRUE(answer);
    EXPECT_EQ(closeTimeCopies, 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(QFileInfo::exists(m_settings + QStringLiteral("Parvell.ini")));
    EXPECT_TRUE(m_reporter.messages.isEmpty());
}

// A message box closed while the window is hidden is the last window
// closing: the program goes on all the same.
TEST_F(ResidentTest, AMessageBoxClosedWhileHiddenDoesNotEndTheProgram)
{
    TrayStandIn tray;
    PrepareApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    TParvellMainForm window(m_state);
    window.StartWindow(true);
    window.close();
    ASSERT_TRUE(m_state.process.flags.hiddenF);

    MessageBoxReporter boxes;
    SetMessageReporter(&boxes);
    QTimer::singleShot(0, [] {
        QTimer::singleShot(100, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
        MessageOK(QStringLiteral("Error:MA021"));
        QTimer::singleShot(500, [] { QCoreApplication::exit(7); });
    });
    const int code = QApplication::exec();
    SetMessageReporter(&m_reporter);
    EXPECT_EQ(code, 7) << "the program ended when the box closed";
}

// Qt's own texts are Japanese: the standard buttons of every box.
TEST(QtTranslation, StandardButtonsReadJapanese)
{
    PrepareApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Parvell"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } cases[] = {{QMessageBox::Yes, "はい"}, {QMessageBox::No, "いいえ"}, {QMessageBox::Cancel, "キャンセル"}};
    for (const auto& c : cases) {
        const QString text = box.button(c.button)->text();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.text))) << text.toStdString();
    }
}

TEST(HotKeyText, ReadsTheAcceptedCombinations)
{
    const struct {
        const char* text;
        bool valid;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Ctrl+Alt+A", true, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier},
        {"Shift+Ctrl+F5", true, Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier},
        {"Alt+Space", true, Qt::Key_Space, Qt::AltModifier},
        {"Ctrl+1", true, Qt::Key_1, Qt::ControlModifier},
        {"F12", true, Qt::Key_F12, {}},
        {"", false, Qt::Key_unknown, {}},
        {"Ctrl+Alt", false, Qt::Key_unknown, {}},
        {"Meta+A", false, Qt::Key_unknown, {}},
        {"Ctrl+A, Ctrl+B", false, Qt::Key_unknown, {}},
        {"Ctrl+Alt+Nonsense", false, Qt::Key_unknown, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<THotKeyCombo> combo = HotKeyFromText(QString::fromUtf8(c.text));
        ASSERT_EQ(combo.has_value(), c.valid);
        if (!combo)
            continue;
        EXPECT_EQ(combo->key, c.key);
        EXPECT_EQ(combo->modifiers, c.modifiers);
        EXPECT_EQ(HotKeyFromText(HotKeyText(*combo)), combo);
    }
}

TEST(HotKeyText, PortalTriggers)
{
    EXPECT_EQ(TPortalHotKey::TriggerText({Qt::Key_A, Qt::ControlModifier | Qt::AltModifier}),
              QStringLiteral("CTRL+ALT+a"));
    EXPECT_EQ(TPortalHotKey::TriggerText({Qt::Key_F5, Qt::ShiftModifier}), QStringLiteral("SHIFT+F5"));
    EXPECT_EQ(TPortalHotKey::TriggerText({Qt::Key_Insert, Qt::ControlModifier}), QString());
}

// No system-wide keys here: the window says nothing and the key is simply
// not there.
TEST_F(ResidentTest, NoHotKeyMechanismIsQuiet)
{
    TParvellMainForm window(m_state);
    EXPECT_FALSE(window.HotKeySet());
    m_state.settings.HotkeyC = QStringLiteral("garbage+");
    EXPECT_FALSE(window.HotKeySet());
    EXPECT_TRUE(window.trayIcon()->openItem()->shortcut().isEmpty());
    EXPECT_TRUE(m_reporter.messages.isEmpty());
}
