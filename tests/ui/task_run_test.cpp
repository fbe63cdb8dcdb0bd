// A scheduled run of the real program: "parvell /t" does the copies of its
// two entries (a revision copy and a mirror), writes its log file and ends by
// itself, also without a display and whatever became of "Parvell.ini".

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "platform/single_instance.h"
#include "platform/standard_folders.h"
#include "support/program_fixture.h"
#include "support/other_user.h"
#include "support/temp_tree.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct RunResult {
    bool ended = false;
    int exitCode = -1;
    QString errors; // standard error
};

// One user's home in a temporary tree: settings with two entries set up for
// the task schedule, their folders, and the program's runtime, data and
// working folders.
class ScheduledRun : public ProgramFixture {
protected:
    void SetUp() override
    {
        m_settings = m_home.mkdir(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell"));
        useSettingsFolder(m_settings);
        const QString work = m_home.mkdir(QStringLiteral("work"));
        m_revisions = m_home.mkdir(QStringLiteral("revisions"));
        const QString models = m_home.mkdir(QStringLiteral("models"));
        m_mirror = m_home.mkdir(QStringLiteral("mirror"));
        m_cwd = m_home.mkdir(QStringLiteral("cwd"));
        m_home.write(QStringLiteral("work/plan.dwg"), "drawing");
        m_home.write(QStringLiteral("work/notes.txt"), "notes");
        m_home.write(QStringLiteral("models/part.sldprt"), "part");
        m_home.write(QStringLiteral("models/sub/assembly.sldasm"), "assembly");
        m_home.write(QStringLiteral("mirror/gone.sldprt"), "no longer in the models folder");
        QDir(m_home.root()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_home.path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // The settings of a user who has set up one entry with a revision copy.
        m_state.settings.SetupDoneF = true;
        m_state.process.flags.startVisible = true;
        TDataRec* entry = addEntry(QStringLiteral("図面"));
        entry->TagetDir = work;
        entry->RevisionPath = m_revisions;
        entry->RevisionCopyF = true;
        entry->TaskSycF_r = true;
        // A second entry mirrors its folder, sub-folders included.
        TDataRec* second = addEntry(QStringLiteral("モデル"));
        second->TagetDir = models;
        second->RevisionCopyF = false;
        second->MirroringF = true;
        second->MirrorDelF = true;
        second->MirrorPath = m_mirror;
        second->SubFoldercopyF = true;
        second->TaskSycF_m = true;
        m_state.entries.SetCurrent(0);
        storeAndForget();
        ASSERT_TRUE(QFileInfo::exists(m_settings + EntryFileName));

        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), m_home.root());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path(QStringLiteral("runtime")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path(QStringLiteral("data")));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("PARVELL_TEST_TIMING"), ShortTimingText());
    }

    RunResult run(const QStringList& args) { return run(args, m_env); }

    RunResult run(const QStringList& args, const QProcessEnvironment& env)
    {
        QProcess program;
        program.setProcessEnvironment(env);
        // Whatever the program leaves in its working folder shows up there.
        program.setWorkingDirectory(m_cwd);
        program.start(QStringLiteral(PARVELL_BINARY), args);
        RunResult result;
        result.ended = program.waitForFinished(60000);
        if (!result.ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        result.exitCode = program.exitCode();
        result.errors = QString::fromLocal8Bit(program.readAllStandardError());
        return result;
    }

    // A settings folder of its own holding one entry whose revision copy runs
    // on schedule, from work to revisions.
    static void writeOneEntrySettings(const QString& settings, const QString& work, const QString& revisions)
    {
        ProgramState state;
        state.process.folders.settings = settings;
        state.process.folders.iniPath = settings + QStringLiteral("Parvell.ini");
        state.settings.SetupDoneF = true;
        state.entries.NewEntry(0, QStringLiteral("別の設定"), state.settings.GlobalFilters);
        TDataRec* entry = state.entries.EntryAt(0);
        entry->TagetDir = work;
        entry->RevisionPath = revisions;
        entry->RevisionCopyF = true;
        entry->TaskSycF_r = true;
        state.entries.SetCurrent(0);
        SaveSystemSettings(state);
    }

    QString log() const
    {
        return QString::fromUtf8(TempTree::read(m_settings + QStringLiteral("log/ParvellLog1.txt")));
    }

    // The copies of both entries were made and the run was logged.
    void expectCopiesAndLog(const RunResult& result)
    {
        ASSERT_TRUE(result.ended) << "the scheduled run did not end by itself: " << result.errors.toStdString()
                                  << "\nlog: " << log().toStdString();
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        const QStringList snapshots = QDir(m_revisions).entryList({QStringLiteral("BackUp *")}, QDir::Dirs);
        ASSERT_EQ(snapshots.size(), 1);
        EXPECT_EQ(TempTree::read(m_revisions + snapshots.first() + QStringLiteral("/plan.dwg")), QByteArray("drawing"));
        EXPECT_EQ(TempTree::read(m_mirror + QStringLiteral("part.sldprt")), QByteArray("part"));
        EXPECT_EQ(TempTree::read(m_mirror + QStringLiteral("sub/assembly.sldasm")), QByteArray("assembly"));
        EXPECT_FALSE(QFileInfo::exists(m_mirror + QStringLiteral("gone.sldprt")));
        const QByteArray bytes = TempTree::read(m_settings + QStringLiteral("log/ParvellLog1.txt"));
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(log().contains(QStringLiteral("ｽｹｼﾞｭｰﾙされたﾀｽｸの開始 (中止:Esc)")));
        EXPECT_TRUE(log().contains(QStringLiteral("0件のエラーが発生しました。")));
    }

    // The names of the entries a store file holds (its line 2 counts them).
    QStringList storedEntryNames(const QString& file) const
    {
        const QStringList lines = QString::fromUtf8(TempTree::read(m_settings + file)).split(QStringLiteral("\r\n"));
        if (lines.size() < 2)
            return {};
        QStringList names;
        for (int k = 0; k < lines.at(1).toInt(); ++k) {
            const int at = 2 + 50 * k; // a block's first line is the entry's name
            if (at < lines.size())
                names << lines.at(at);
        }
        return names;
    }

    QString m_revisions;
    QString m_mirror;
    QString m_cwd;
    QProcessEnvironment m_env;
};

} // namespace

// The run ends with its job, not after its close wait (which here would
// outlast the minute run() waits).
TEST_F(ScheduledRun, EndsAsSoonAsItsJobHasEnded)
{
    m_env.insert(QStringLiteral("PARVELL_TEST_TIMING"), ShortTimingText() + QStringLiteral(",taskCloseWaitMs=600000"));
    expectCopiesAndLog(run({QStringLiteral("/t")}));
}

TEST_F(ScheduledRun, CopiesWritesItsLogAndEnds)
{
    expectCopiesAndLog(run({QStringLiteral("/t")}));
    // Mirror deletions go to the trash (the default), which is made when missing.
    EXPECT_EQ(TempTree::read(m_home.path(QStringLiteral("data/Trash/files/gone.sldprt"))),
              QByteArray("no longer in the models folder"));
    EXPECT_TRUE(QDir(m_cwd).isEmpty())
        << QDir(m_cwd).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
}

// Started by cron or a systemd timer there is no display at all.
TEST_F(ScheduledRun, RunsWithoutADisplay)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        m_env.remove(QString::fromLatin1(name));
    expectCopiesAndLog(run({QStringLiteral("/t")}));
    EXPECT_TRUE(log().contains(QStringLiteral("画面に接続できないため、ウィンドウを表示せずに実行しています。")));
}

// cron starts a program with almost nothing: no display, no session bus, no
// runtime folder, no XDG folders; the settings are found under ~/.config.
TEST_F(ScheduledRun, RunsFromCronsBareEnvironment)
{
    ASSERT_TRUE(QFile::link(m_home.path(QStringLiteral("config")), m_home.path(QStringLiteral(".config"))));
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("HOME"), m_home.root());
    bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    bare.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
    bare.insert(QStringLiteral("LOGNAME"), qEnvironmentVariable("LOGNAME", QStringLiteral("root")));
    bare.insert(QStringLiteral("PARVELL_TEST_TIMING"), ShortTimingText());
    m_env = bare;
    expectCopiesAndLog(run({QStringLiteral("/t")}));
    EXPECT_TRUE(log().contains(QStringLiteral("画面に接続できないため、ウィンドウを表示せずに実行しています。")));
}

TEST_F(ScheduledRun, AStartByHandWithoutADisplaySaysWhyItEnds)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        m_env.remove(QString::fromLatin1(name));
    const RunResult result = run({});
    ASSERT_TRUE(result.ended);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.errors.contains(QStringLiteral("DISPLAY"))) << result.errors.toStdString();
}

// "Parvell.ini" gone, emptied or overwritten: the entries are still there,
// their copies run, and the store and its ".bak" still hold them afterwards.
enum class IniState { Missing, Empty, Garbage };

class DamagedIniRun : public ScheduledRun, public ::testing::WithParamInterface<IniState> { };

TEST_P(DamagedIniRun, KeepsTheEntriesAndRunsTheirCopies)
{
    const QString ini = QStringLiteral("config/Corvane_Ridge SoftWare/Parvell/Parvell.ini");
    QFile::remove(m_home.path(ini));
    if (GetParam() == IniState::Empty)
        m_home.write(ini, QByteArray());
    if (GetParam() == IniState::Garbage) {
        QByteArray garbage;
        for (int i = 0; i < 2048; ++i)
            garbage += char((i * 131 + 7) & 0xFF);
        m_home.write(ini, garbage);
    }

    expectCopiesAndLog(run({QStringLiteral("/t")}));
    const QStringList names{QStringLiteral("図面"), QStringLiteral("モデル")};
    EXPECT_EQ(storedEntryNames(EntryFileName), names);
    EXPECT_EQ(storedEntryNames(EntryBakFileName), names);
}

INSTANTIATE_TEST_SUITE_P(IniStates, DamagedIniRun,
                         ::testing::Values(IniState::Missing, IniState::Empty, IniState::Garbage),
                         [](const ::testing::TestParamInfo<IniState>& info) {
                             switch (info.param) {
                             case IniState::Missing:
                                 return std::string("Missing");
                             case IniState::Empty:
                                 return std::string("Empty");
                             default:
                                 return std::string("BinaryGarbage");
                             }
                         });

// A store that holds no entry is replaced by its ".bak" and the run ends at
// once: nobody is there to click the messages away.
TEST_F(ScheduledRun, AnEmptyStoreIsRestoredWithoutWaitingForAClick)
{
    const QByteArray good = TempTree::read(m_settings + EntryFileName);
    QFile::remove(m_settings + EntryBakFileName);
    QFile::rename(m_settings + EntryFileName, m_settings + EntryBakFileName);
    m_home.write(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell/") + EntryFileName, "\xEF\xBB\xBF"
                                                                                           "1.48\r\n0\r\n");

    const RunResult result = run({QStringLiteral("/t")});
    ASSERT_TRUE(result.ended) << "the run waited for a click: " << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定を復元しました。")))
        << result.errors.toStdString();
    EXPECT_EQ(TempTree::read(m_settings + EntryFileName), good);
    EXPECT_TRUE(QFileInfo::exists(m_settings + QStringLiteral("Parvell.ini")));
}

// Started by cron (no XDG_RUNTIME_DIR) for another settings folder while the
// user's copy for the first one runs: each runs the entries of its own
// settings, and a start for the running one's settings still reaches it.
TEST_F(ScheduledRun, EachSettingsFolderRunsItsOwnEntries)
{
    m_env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString otherSettings = m_home.mkdir(QStringLiteral("configA/Corvane_Ridge SoftWare/Parvell"));
    const QString otherWork = m_home.mkdir(QStringLiteral("workA"));
    const QString otherRevisions = m_home.mkdir(QStringLiteral("revisionsA"));
    m_home.write(QStringLiteral("workA/elevation.dwg"), "elevation");
    writeOneEntrySettings(otherSettings, otherWork, otherRevisions);

    QProcessEnvironment otherEnv = m_env;
    otherEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path(QStringLiteral("configA")));
    otherEnv.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("parvell.handover.info=true"));
    QProcess running;
    running.setProcessEnvironment(otherEnv);
    running.start(QStringLiteral(PARVELL_BINARY), {});
    ASSERT_TRUE(running.waitForStarted(5000));
    const QString runtime = ChooseRuntimeFolder(QByteArray(), QStringLiteral("/run/user/"), m_home.root(), ::getuid());
    ASSERT_FALSE(runtime.isEmpty());
    const QString socket = SingleInstance(runtime, otherSettings).socketPath();
    WaitUntil([&] { return QFileInfo::exists(socket) || running.state() != QProcess::Running; }, 30000, 50);
    ASSERT_TRUE(QFileInfo::exists(socket)) << "the running copy never started listening";

    expectCopiesAndLog(run({QStringLiteral("/t")}));
    EXPECT_TRUE(QDir(otherRevisions).isEmpty());

    // The running copy takes the start for its own settings and runs its entry.
    EXPECT_EQ(run({QStringLiteral("/t")}, otherEnv).exitCode, 0);
    QStringList snapshots;
    QString said;
    WaitUntil(
        [&] {
            snapshots = QDir(otherRevisions).entryList({QStringLiteral("BackUp *")}, QDir::Dirs);
            said += QString::fromUtf8(running.readAllStandardError());
            return !snapshots.isEmpty() && said.contains(QStringLiteral("OM_TRAYOPEN3 1"));
        },
        60000, 100);
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_TRUE(said.contains(QStringLiteral("OM_TRAYOPEN3 1"))) << said.toStdString();
    running.terminate();
    if (!running.waitForFinished(10000)) {
        running.kill();
        running.waitForFinished(5000);
    }
    // Only the other settings' own run copied its file, once.
    EXPECT_EQ(QDir(m_revisions).entryList({QStringLiteral("BackUp *")}, QDir::Dirs).size(), 1);
}

// Notices of a damaged item list (one per entry) have nobody to click them
// away in a scheduled run: they go to standard error and the log at once,
// and the copies start without waiting for a box.
TEST_F(ScheduledRun, NoticesOfADamagedItemListDoNotHoldTheRunUp)
{
    m_home.write(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell/BackUpFileList.ini"),
                 "\xEF\xBB\xBF"
                 "図面\r\nxx\r\nモデル\r\nyy\r\n");
    const RunResult result = run({QStringLiteral("/t")});
    // The wait for a box nobody answers is the full five minutes here: had a
    // notice waited, the run would not have ended.
    expectCopiesAndLog(result);
    const QStringList notices{QStringLiteral("図面"), QStringLiteral("モデル")};
    for (const QString& name : notices) {
        SCOPED_TRACE(name.toStdString());
        const QString stderrLine = QStringLiteral("Parvell: ") + name;
        EXPECT_TRUE(result.errors.contains(stderrLine)) << result.errors.toStdString();
        const QStringList logLines = log().split(QStringLiteral("\r\n"));
        const bool logged = std::any_of(logLines.begin(), logLines.end(), [&](const QString& line) {
            return line.startsWith(name) && line.contains(QStringLiteral("_011"));
        });
        EXPECT_TRUE(logged) << log().toStdString();
    }
    EXPECT_FALSE(result.errors.contains(QStringLiteral("応答がないため"))) << result.errors.toStdString();
}

// A scheduled run whose working folder is gone says which entry failed and
// why, and fails: a systemd timer's unit then shows it. The other entry
// still runs.
TEST_F(ScheduledRun, AMissingWorkingFolderIsLoggedAndFailsTheRun)
{
    ASSERT_TRUE(QDir(m_home.path(QStringLiteral("work"))).removeRecursively());
    const RunResult result = run({QStringLiteral("/t")});
    ASSERT_TRUE(result.ended) << result.errors.toStdString();
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(log().contains(QStringLiteral("Error:図面の対象ﾌｫﾙﾀﾞが見つかりません(022)"))) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("1件のエラーが発生しました。"))) << log().toStdString();
    EXPECT_EQ(TempTree::read(m_mirror + QStringLiteral("part.sldprt")), QByteArray("part"));
}

// The settings folder, its files and the logs are the user's alone, also
// when an earlier version left them readable to everyone.
TEST_F(ScheduledRun, SettingsAndLogsAreTheUsersAlone)
{
    const QString logFolder = m_home.mkdir(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell/log"));
    m_home.write(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell/log/ParvellLog1.txt"), "an earlier run");
    const auto setMode = [](const QString& path, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const QStringList files = QDir(m_settings).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files)
        setMode(m_settings + name, 0644);
    setMode(logFolder + QStringLiteral("ParvellLog1.txt"), 0644);
    setMode(logFolder, 0755);
    setMode(m_settings, 0755);

    expectCopiesAndLog(run({QStringLiteral("/t")}));
    const auto modeOf = [](const QString& path) {
        struct stat st { };
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(m_settings), mode_t(0700));
    EXPECT_EQ(modeOf(logFolder), mode_t(0700));
    for (const QString& name : QDir(m_settings).entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(modeOf(m_settings + name), mode_t(0600));
    }
    for (const QString& name : {QStringLiteral("ParvellLog1.txt"), QStringLiteral("ParvellLog2.txt")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(modeOf(logFolder + name), mode_t(0600));
    }
    EXPECT_EQ(TempTree::read(logFolder + QStringLiteral("ParvellLog2.txt")), QByteArray("an earlier run"));

    // Another ordinary user, even one who can reach the folder above, reads
    // neither the log nor the list of settings files.
    if (!CanActAsOtherUsers())
        return;
    ASSERT_EQ(::chmod(QFile::encodeName(m_home.root()).constData(), 0755), 0);
    const QByteArray logPath = QFile::encodeName(logFolder + QStringLiteral("ParvellLog1.txt"));
    const QByteArray settingsPath = QFile::encodeName(m_settings);
    EXPECT_EQ(RunAsUser(47003,
                        [&] {
                            const int fd = ::open(logPath.constData(), O_RDONLY);
                            const int listing = ::open(settingsPath.constData(), O_RDONLY | O_DIRECTORY);
                            return fd < 0 && errno == EACCES && listing < 0 ? 0 : 1;
                        }),
              0);
}
