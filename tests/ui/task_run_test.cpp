// A scheduled run of the real program: "parvell /t" does the copies of its
// two entries (a revision copy and a mirror), writes its log file and ends by
// itself, also without a display and whatever became of "Parvell.ini".

#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct RunResult {
    bool ended = false;
    int exitCode = -1;
    QString errors; // standard error
};

// One user's home in a temporary tree: settings with two entries set up for
// the task schedule, their folders, and the program's runtime, data and
// working folders.
class ScheduledRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings = m_home.mkdir(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell"));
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
        Process().folders.settings = m_settings;
        Process().folders.iniPath = m_settings + QStringLiteral("Parvell.ini");
        ResetSystemSettings();
        SystemSettings().SetupDoneF = true;
        Process().flags.startVisible = true;
        FreeAllEntries();
        NewEntry(0, QStringLiteral("図面"));
        TDataRec* entry = EntryAt(0);
        entry->TagetDir = work;
        entry->RevisionPath = m_revisions;
        entry->RevisionCopyF = true;
        entry->TaskSycF_r = true;
        // A second entry mirrors its folder, sub-folders included.
        NewEntry(1, QStringLiteral("モデル"));
        TDataRec* second = EntryAt(1);
        second->TagetDir = models;
        second->RevisionCopyF = false;
        second->MirroringF = true;
        second->MirrorDelF = true;
        second->MirrorPath = m_mirror;
        second->SubFoldercopyF = true;
        second->TaskSycF_m = true;
        CurrentEntry() = 0;
        SaveSystemSettings();
        FreeAllEntries();
        ASSERT_TRUE(QFileInfo::exists(m_settings + EntryFileName));

        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), m_home.root());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path(QStringLiteral("runtime")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path(QStringLiteral("data")));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void TearDown() override { FreeAllEntries(); }

    RunResult run(const QStringList& args)
    {
        QProcess program;
        program.setProcessEnvironment(m_env);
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

    QString log() const { return QString::fromUtf8(TempTree::read(m_settings + QStringLiteral("log/ParvellLog1.txt"))); }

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

    TempTree m_home;
    QString m_settings;
    QString m_revisions;
    QString m_mirror;
    QString m_cwd;
    QProcessEnvironment m_env;
};

} // namespace

TEST_F(ScheduledRun, CopiesWritesItsLogAndEnds)
{
    expectCopiesAndLog(run({QStringLiteral("/t")}));
    // Mirror deletions go to the trash (the default), which is made when missing.
    EXPECT_EQ(TempTree::read(m_home.path(QStringLiteral("data/Trash/files/gone.sldprt"))),
              QByteArray("no longer in the models folder"));
    EXPECT_TRUE(QDir(m_cwd).isEmpty()) << QDir(m_cwd).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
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

class DamagedIniRun : public ScheduledRun, public ::testing::WithParamInterface<IniState> {};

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

INSTANTIATE_TEST_SUITE_P(IniStates, DamagedIniRun, ::testing::Values(IniState::Missing, IniState::Empty, IniState::Garbage),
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
    m_home.write(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell/") + EntryFileName, "\xEF\xBB\xBF" "1.48\r\n0\r\n");

    const RunResult result = run({QStringLiteral("/t")});
    ASSERT_TRUE(result.ended) << "the run waited for a click: " << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟの設定を復元しました。"))) << result.errors.toStdString();
    EXPECT_EQ(TempTree::read(m_settings + EntryFileName), good);
    EXPECT_TRUE(QFileInfo::exists(m_settings + QStringLiteral("Parvell.ini")));
}
