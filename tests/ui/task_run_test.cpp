// A scheduled run of the real program: "parvell /t" does the copies of its
// two entries (a revision copy and a mirror), writes its log file and ends by
// itself.

#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

TEST(ScheduledRun, CopiesWritesItsLogAndEnds)
{
    TempTree home;
    const QString settings = home.mkdir(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell"));
    const QString work = home.mkdir(QStringLiteral("work"));
    const QString revisions = home.mkdir(QStringLiteral("revisions"));
    const QString models = home.mkdir(QStringLiteral("models"));
    const QString mirror = home.mkdir(QStringLiteral("mirror"));
    home.write(QStringLiteral("work/plan.dwg"), "drawing");
    home.write(QStringLiteral("work/notes.txt"), "notes");
    home.write(QStringLiteral("models/part.sldprt"), "part");
    home.write(QStringLiteral("models/sub/assembly.sldasm"), "assembly");
    home.write(QStringLiteral("mirror/gone.sldprt"), "no longer in the models folder");
    QDir(home.root()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The settings of a user who has set up one entry with a revision copy.
    Process().folders.settings = settings;
    Process().folders.iniPath = settings + QStringLiteral("Parvell.ini");
    ResetSystemSettings();
    SystemSettings().SetupDoneF = true;
    Process().flags.startVisible = true;
    FreeAllEntries();
    NewEntry(0, QStringLiteral("図面"));
    TDataRec* entry = EntryAt(0);
    entry->TagetDir = work;
    entry->RevisionPath = revisions;
    entry->RevisionCopyF = true;
    entry->TaskSycF_r = true;
    // A second entry mirrors its folder, sub-folders included.
    NewEntry(1, QStringLiteral("モデル"));
    TDataRec* second = EntryAt(1);
    second->TagetDir = models;
    second->RevisionCopyF = false;
    second->MirroringF = true;
    second->MirrorDelF = true;
    second->MirrorPath = mirror;
    second->SubFoldercopyF = true;
    second->TaskSycF_m = true;
    CurrentEntry() = 0;
    SaveSystemSettings();
    FreeAllEntries();
    ASSERT_TRUE(QFileInfo::exists(settings + QStringLiteral("Parvell_data.ini")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.root());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PARVELL_BINARY), {QStringLiteral("/t")});
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
        FAIL() << "the scheduled run did not end by itself: " << program.readAllStandardError().constData()
               << "\nlog: " << TempTree::read(settings + QStringLiteral("log/ParvellLog1.txt")).constData()
               << "\nini: " << TempTree::read(settings + QStringLiteral("Parvell.ini")).constData();
    }
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();

    const QStringList snapshots = QDir(revisions).entryList({QStringLiteral("BackUp *")}, QDir::Dirs);
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(TempTree::read(revisions + snapshots.first() + QStringLiteral("/plan.dwg")), QByteArray("drawing"));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("part.sldprt")), QByteArray("part"));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("sub/assembly.sldasm")), QByteArray("assembly"));
    EXPECT_FALSE(QFileInfo::exists(mirror + QStringLiteral("gone.sldprt")));
    EXPECT_TRUE(QDir(revisions).entryList({QStringLiteral("BackUp *")}, QDir::Dirs).size() == 1);
    const QByteArray log = TempTree::read(settings + QStringLiteral("log/ParvellLog1.txt"));
    EXPECT_TRUE(log.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(QString::fromUtf8(log).contains(QStringLiteral("ｽｹｼﾞｭｰﾙされたﾀｽｸの開始 (中止:Esc)")));
    EXPECT_TRUE(QString::fromUtf8(log).contains(QStringLiteral("0件のエラーが発生しました。")));
}
