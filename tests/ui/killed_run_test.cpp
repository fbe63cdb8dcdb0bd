// A scheduled run killed outright in the middle of its copies (power cut,
// kill -9, a logout that does not wait): the next run must leave no partial
// or temporary file anywhere and every copy equal to its source.
#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/mounted_stick.h"
#include "support/wait.h"
#include "platform/temp_file.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Every file below folder (hidden ones too), as relative paths.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Whether one of the files is a temporary file of a copy.
bool holdsTempFile(const QStringList& files)
{
    for (const QString& file : files) {
        if (IsOwnTempName(QFile::encodeName(QFileInfo(file).fileName()).constData()))
            return true;
    }
    return false;
}

class KilledRun : public ProgramFixture {
protected:
    void SetUp() override
    {
        settings = home.mkdir(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell"));
        work = home.mkdir(QStringLiteral("work"));
        QDir(home.root()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home.path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Files large enough that a kill lands inside a copy.
        for (int i = 0; i < 24; ++i) {
            QByteArray data(768 * 1024, char('a' + i % 26));
            data.prepend(QByteArray::number(i));
            home.write(QStringLiteral("work/%1/model%2.sldprt").arg(i % 3).arg(i), data);
        }
    }

    void writeSettings(const QString& mirror)
    {
        m_state.process.folders.settings = settings;
        m_state.process.folders.iniPath = settings + QStringLiteral("Parvell.ini");
        m_state.settings = TSystemSettings();
        m_state.settings.SetupDoneF = true;
        m_state.process.flags.startVisible = true;
        m_state.entries.FreeAllEntries();
        m_state.entries.NewEntry(0, QStringLiteral("モデル"), m_state.settings.GlobalFilters);
        TDataRec* entry = m_state.entries.EntryAt(0);
        entry->TagetDir = work;
        entry->RevisionCopyF = false;
        entry->MirroringF = true;
        entry->MirrorDelF = true;
        entry->MirrorPath = mirror;
        entry->SubFoldercopyF = true;
        entry->TaskSycF_m = true;
        m_state.entries.SetCurrent(0);
        SaveSystemSettings(m_state);
        m_state.entries.FreeAllEntries();
    }

    void start(QProcess& program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.root());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PARVELL_TEST_TIMING"), ShortTimingText());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PARVELL_BINARY), {QStringLiteral("/t")});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // Kills a run once the mirror holds at least count files (temporary
    // ones included). True when the kill landed in the middle of the run's
    // copies: the program was still running, and the mirror held fewer
    // copies than the working folder has files (or a copy's temporary file).
    bool killAfter(const QString& mirror, int count)
    {
        QProcess program;
        start(program);
        const int sources = int(filesBelow(work).size());
        QStringList seen;
        WaitUntil(
            [&] {
                if (program.state() != QProcess::Running)
                    return true;
                seen = QFileInfo::exists(mirror) ? filesBelow(mirror) : QStringList();
                return seen.size() >= count;
            },
            60000, 0);
        const bool running = program.state() == QProcess::Running;
        ::kill(pid_t(program.processId()), SIGKILL);
        program.waitForFinished(10000);
        // What the kill left: a copy's temporary file, or fewer copies than
        // sources.
        const QStringList left = filesBelow(mirror);
        return running && (holdsTempFile(left) || left.size() < sources);
    }

    // Kills runs until one kill lands in the middle of the copies, a few
    // tries at most. A run may finish its copies between the look and the
    // kill: its copies are removed again so the next try has copies to make
    // (temporary files of earlier kills stay for the last run to clean up).
    void killMidCopy(const QString& mirror, int count)
    {
        bool landed = false;
        for (int attempt = 0; attempt < 5 && !landed; ++attempt) {
            landed = killAfter(mirror, count);
            if (landed)
                break;
            for (const QString& file : filesBelow(mirror)) {
                if (!holdsTempFile({file}))
                    QFile::remove(mirror + file);
            }
        }
        EXPECT_TRUE(landed) << "no kill after " << count << " files came before the copies had ended";
    }

    void expectWholeMirror(const QString& mirror)
    {
        QProcess program;
        start(program);
        ASSERT_TRUE(program.waitForFinished(120000)) << "the last run did not end by itself";
        const QStringList sources = filesBelow(work);
        EXPECT_EQ(filesBelow(mirror), sources);
        for (const QString& name : sources)
            EXPECT_EQ(TempTree::read(mirror + name), TempTree::read(work + name)) << name.toStdString();
        const QString log = QString::fromUtf8(TempTree::read(settings + QStringLiteral("log/ParvellLog1.txt")));
        EXPECT_TRUE(log.contains(QStringLiteral("0件のエラーが発生しました。"))) << log.toStdString();
    }

    TempTree home;
    QString settings;
    QString work;
};

TEST_F(KilledRun, OntoAUsbStickLeavesNoPartialFileBehind)
{
    MountedStick stick(home, StickKind::Fat32, 96);
    if (!stick.skip().isEmpty())
        GTEST_SKIP() << stick.skip().toStdString();
    const QString mirror = stick.root() + QStringLiteral("mirror/");
    writeSettings(mirror);
    for (int count : {1, 6, 13, 19})
        killMidCopy(mirror, count);
    expectWholeMirror(mirror);
}

TEST_F(KilledRun, OntoTheDiskLeavesNoPartialFileBehind)
{
    const QString mirror = home.path(QStringLiteral("mirror/"));
    writeSettings(mirror);
    for (int count : {1, 6, 13, 19})
        killMidCopy(mirror, count);
    expectWholeMirror(mirror);
}

} // namespace
