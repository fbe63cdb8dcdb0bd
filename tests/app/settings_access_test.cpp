// The settings folder and what the program keeps in it (settings, entries,
// item lists, logs) are the user's alone: other users would read every file
// name of the user's backups in them.

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/settings_access.h"
#include "app/startup.h"
#include "app/system_settings.h"
#include "engine/job_log.h"
#include "support/other_user.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t OtherUserUid = 47004;

mode_t modeOf(const QString& path)
{
    struct stat st { };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

class SettingsAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The umask most desktops start programs with.
        m_umask = ::umask(022);
    }

    void TearDown() override { ::umask(m_umask); }

    // The program's own writes into the settings folder: settings, entries,
    // item lists, filter list, and a job's log.
    static void writeEverything(const QString& settings)
    {
        ProgramState state;
        state.process.folders.settings = settings;
        state.process.folders.iniPath = settings + QStringLiteral("Parvell.ini");
        state.settings.SetupDoneF = true;
        state.entries.NewEntry(0, QStringLiteral("図面"), state.settings.GlobalFilters);
        state.entries.EntryAt(0)->TagetDir = QStringLiteral("/home/u/図面/");
        state.entries.EntryAt(0)->FileList.push_back({QStringLiteral("秘密の計画.dwg"), 12, 0});
        state.settings.FilterHistory = QStringList{QStringLiteral("*.dwg")};
        SaveSystemSettings(state);
        SaveSystemSettings(state); // the second save makes the ".bak" generation
        TJobLog log;
        log.StatusDraw(QStringLiteral("/home/u/図面/秘密の計画.dwg"), false);
        ASSERT_TRUE(log.SaveLogList(settings + QStringLiteral("log/")));
    }

    // Every file and folder the settings folder holds, with its mode.
    static void expectPrivate(const QString& settings)
    {
        EXPECT_EQ(modeOf(settings), mode_t(0700));
        const QStringList names = QDir(settings).entryList(QDir::Files | QDir::Hidden);
        for (const QString& expected : {QStringLiteral("Parvell.ini"), EntryFileName, EntryBakFileName})
            EXPECT_TRUE(names.contains(expected)) << qPrintable(expected);
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(modeOf(settings + name), mode_t(0600));
        }
        const QString logFolder = settings + QStringLiteral("log/");
        EXPECT_EQ(modeOf(logFolder), mode_t(0700));
        const QStringList logs = QDir(logFolder).entryList(QDir::Files);
        EXPECT_TRUE(logs.contains(QStringLiteral("ParvellLog1.txt")));
        for (const QString& name : logs) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(modeOf(logFolder + name), mode_t(0600));
        }
    }

    // Another ordinary user who can reach the folder above the settings
    // folder lists nothing in it and reads none of its files.
    static void expectOtherUserShutOut(const TempTree& tree, const QString& settings)
    {
        if (!CanActAsOtherUsers())
            return; // modes alone are checked; the root run tries the other user
        setMode(tree.root(), 0755);
        const QByteArray folder = QFile::encodeName(settings);
        const QByteArray log = QFile::encodeName(settings + QStringLiteral("log/ParvellLog1.txt"));
        const QByteArray entries = QFile::encodeName(settings + EntryFileName);
        EXPECT_EQ(RunAsUser(OtherUserUid,
                            [&] {
                                int refused = 0;
                                for (const QByteArray& path : {folder, log, entries}) {
                                    const int fd = ::open(path.constData(), O_RDONLY);
                                    if (fd < 0 && errno == EACCES)
                                        ++refused;
                                    else if (fd >= 0)
                                        ::close(fd);
                                }
                                return refused == 3 ? 0 : 1;
                            }),
                  0);
    }

    mode_t m_umask = 022;
};

} // namespace

TEST_F(SettingsAccess, ANewSettingsFolderAndItsFilesAreTheUsersAlone)
{
    TempTree tree;
    RecordingReporter reporter;
    const QString settings = MakeSettingsFolder(tree.root());
    ASSERT_TRUE(QFileInfo(settings).isDir());
    writeEverything(settings);
    expectPrivate(settings);
    EXPECT_TRUE(reporter.messages.isEmpty()) << reporter.messages.join(u'|').toStdString();
    expectOtherUserShutOut(tree, settings);
}

// A settings folder an earlier version left readable to everyone is made
// private at the next start, its files and logs with it; a link in it, and
// what it leads to, are left alone.
TEST_F(SettingsAccess, AnOpenSettingsFolderIsClosedAtTheNextStart)
{
    TempTree tree;
    RecordingReporter reporter;
    const QString settings = tree.mkdir(QStringLiteral("Corvane_Ridge SoftWare/Parvell"));
    writeEverything(settings);
    const QString outside = tree.write(QStringLiteral("shared/readme.txt"), "for everyone");
    ASSERT_TRUE(QFile::link(outside, settings + QStringLiteral("readme-link.txt")));
    setMode(outside, 0644);
    for (const QString& name : QDir(settings).entryList(QDir::Files | QDir::NoSymLinks))
        setMode(settings + name, 0644);
    for (const QString& name : QDir(settings + QStringLiteral("log")).entryList(QDir::Files))
        setMode(settings + QStringLiteral("log/") + name, 0664);
    setMode(settings + QStringLiteral("log"), 0775);
    setMode(settings, 0755);

    EXPECT_EQ(MakeSettingsFolder(tree.root()), settings);
    QFile::remove(settings + QStringLiteral("readme-link.txt"));
    expectPrivate(settings);
    EXPECT_EQ(modeOf(outside), mode_t(0644));
    expectOtherUserShutOut(tree, settings);

    // Done once: a file the user opens up again afterwards stays as chosen.
    setMode(settings + QStringLiteral("Parvell.ini"), 0640);
    EXPECT_EQ(MakeSettingsFolder(tree.root()), settings);
    EXPECT_EQ(modeOf(settings + QStringLiteral("Parvell.ini")), mode_t(0640));
}
