#include "platform/single_instance.h"
#include "platform/standard_folders.h"
#include "support/other_user.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

TEST(SingleInstance, SecondLockInTheSameFolderFails)
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    SingleInstance second(dir.path());
    ASSERT_TRUE(first.tryLock());
    EXPECT_FALSE(second.tryLock());
    EXPECT_FALSE(second.handOver(0, 1000)); // nobody listens yet
    first.unlock();
    EXPECT_TRUE(second.tryLock());
}

namespace {

// The nobody account: a user other than the one running the tests.
constexpr uid_t OtherUid = 65534;

// Folders planted where the runtime folder is looked for, in a temporary
// tree: base/xdg (what XDG_RUNTIME_DIR names), base/run/UID (the system's
// per-user folder) and base/home/.cache/parvell (our own fallback in the
// user's home).
class RuntimeFolderChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_base.isValid());
        m_root = m_base.path() + QLatin1Char('/');
        QDir().mkpath(m_root + QStringLiteral("run"));
        makeFolder(home(), 0700);
        m_uid = ::getuid();
    }

    QString home() const { return m_root + QStringLiteral("home"); }
    QString cache() const { return home() + QStringLiteral("/.cache"); }

    QString xdg() const { return m_root + QStringLiteral("xdg"); }
    QString system() const { return m_root + QStringLiteral("run/") + QString::number(m_uid); }
    QString fallback() const { return cache() + QStringLiteral("/parvell"); }

    QString choose(const QString& xdgValue) const
    {
        return ChooseRuntimeFolder(QFile::encodeName(xdgValue), m_root + QStringLiteral("run/"), home(), m_uid);
    }

    static void makeFolder(const QString& path, mode_t mode)
    {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    // Hands the folder to another user; false when this account may not.
    static bool giveAway(const QString& path)
    {
        return ::lchown(QFile::encodeName(path).constData(), OtherUid, OtherUid) == 0;
    }

    static mode_t modeOf(const QString& path)
    {
        struct stat st { };
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    }

    QTemporaryDir m_base;
    QString m_root;
    uid_t m_uid = 0;
};

} // namespace

TEST_F(RuntimeFolderChoice, TakesTheFirstFolderThatIsPrivateToTheUser)
{
    makeFolder(xdg(), 0700);
    makeFolder(system(), 0700);
    makeFolder(m_root + QStringLiteral("private"), 0700);
    ASSERT_TRUE(QFile::link(m_root + QStringLiteral("private"), m_root + QStringLiteral("link")));
    const struct {
        const char* what;
        QString xdgValue;
        mode_t xdgMode;
        mode_t systemMode;
        QString expected;
    } cases[] = {
        {"desktop or systemd timer", xdg(), 0700, 0700, xdg() + QLatin1Char('/')},
        {"trailing slash", xdg() + QLatin1Char('/'), 0700, 0700, xdg() + QLatin1Char('/')},
        {"cron: no XDG_RUNTIME_DIR", QString(), 0700, 0700, system() + QLatin1Char('/')},
        {"XDG folder others can enter", xdg(), 0750, 0700, system() + QLatin1Char('/')},
        {"XDG folder missing", m_root + QStringLiteral("missing"), 0700, 0700, system() + QLatin1Char('/')},
        {"XDG is a link", m_root + QStringLiteral("link"), 0700, 0700, system() + QLatin1Char('/')},
        {"relative XDG", QStringLiteral("xdg"), 0700, 0700, system() + QLatin1Char('/')},
        {"system folder others can read", QString(), 0700, 0755, fallback() + QLatin1Char('/')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(QFile::encodeName(xdg()).constData(), c.xdgMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(system()).constData(), c.systemMode), 0);
        EXPECT_EQ(choose(c.xdgValue), c.expected);
    }
}

TEST_F(RuntimeFolderChoice, MakesItsOwnPrivateFolderWhenTheSystemHasNone)
{
    const QString chosen = choose(QString());
    EXPECT_EQ(chosen, fallback() + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(fallback()).isDir());
    EXPECT_EQ(modeOf(fallback()), mode_t(0700));
    EXPECT_EQ(modeOf(cache()), mode_t(0700));
    // A second start (cron after the desktop) finds the same folder.
    EXPECT_EQ(choose(QString()), chosen);
}

TEST_F(RuntimeFolderChoice, RefusesPlantedFolders)
{
    // Each case plants something at the fallback's name before the choice;
    // nothing else is usable, so the answer must be "none", never "/".
    struct Plant {
        const char* what;
        std::function<bool(const QString& at)> plant; // false: cannot be planted here
    };
    const QString elsewhere = m_root + QStringLiteral("elsewhere");
    makeFolder(elsewhere, 0700);
    const Plant plants[] = {
        {"a folder of another user",
         [](const QString& at) {
             makeFolder(at, 0700);
             return giveAway(at);
         }},
        {"a link to a private folder", [&](const QString& at) { return QFile::link(elsewhere, at); }},
        {"a folder others can enter",
         [](const QString& at) {
             makeFolder(at, 0755);
             return true;
         }},
        {"a file",
         [](const QString& at) {
             QFile f(at);
             return f.open(QIODevice::WriteOnly);
         }},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.what);
        ASSERT_TRUE(QDir(cache()).removeRecursively());
        makeFolder(cache(), 0700);
        if (!p.plant(fallback())) {
            std::cout << "[  SKIPPED ] " << p.what << ": cannot be planted without root rights\n";
            continue;
        }
        EXPECT_EQ(choose(QString()), QString());
        EXPECT_TRUE(QFileInfo(elsewhere).isDir());
    }
}

// Where another user can write above the folder, that user can make it
// first (or swap it later): it is never used then.
TEST_F(RuntimeFolderChoice, RefusesAHomeOrCacheOthersCanWriteTo)
{
    const struct {
        const char* what;
        mode_t homeMode;
        mode_t cacheMode;
    } cases[] = {
        {"a .cache others can write to", 0700, 0777},
        {"a .cache its group can write to", 0755, 0775},
        {"a home others can write to", 01777, 0700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(cache()).removeRecursively());
        makeFolder(cache(), c.cacheMode);
        ASSERT_EQ(::chmod(QFile::encodeName(home()).constData(), c.homeMode), 0);
        EXPECT_EQ(choose(QString()), QString());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(home()).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(cache()).constData(), 0755), 0);
    EXPECT_EQ(choose(QString()), fallback() + QLatin1Char('/'));
    EXPECT_EQ(choose(QStringLiteral("relative-home")), fallback() + QLatin1Char('/'));
    EXPECT_EQ(ChooseRuntimeFolder(QByteArray(), m_root + QStringLiteral("run/"), QStringLiteral("home"), m_uid),
              QString());
}

TEST_F(RuntimeFolderChoice, RefusesAnXdgFolderOfAnotherUser)
{
    makeFolder(xdg(), 0700);
    if (!giveAway(xdg()))
        GTEST_SKIP() << "handing a folder to another user needs root rights";
    makeFolder(system(), 0700);
    EXPECT_EQ(choose(xdg()), system() + QLatin1Char('/'));
    ASSERT_TRUE(giveAway(system()));
    EXPECT_EQ(choose(xdg()), fallback() + QLatin1Char('/'));
}

// Each settings folder has its own running copy; the same folder reached
// through a link or spelled with a trailing "/" is the same one.
TEST(SingleInstance, OneCopyPerSettingsFolder)
{
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a/Parvell/");
    const QString b = dir.path() + QStringLiteral("/b/Parvell/");
    ASSERT_TRUE(QDir().mkpath(a));
    ASSERT_TRUE(QDir().mkpath(b));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/a"), dir.path() + QStringLiteral("/link")));
    const QString runtime = dir.path() + QStringLiteral("/runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));

    SingleInstance first(runtime, a);
    ASSERT_TRUE(first.tryLock());
    SingleInstance other(runtime, b);
    EXPECT_TRUE(other.tryLock());
    EXPECT_NE(other.socketPath(), first.socketPath());
    for (const QString& same : {a.chopped(1), dir.path() + QStringLiteral("/link/Parvell/"),
                                dir.path() + QStringLiteral("/b/../a/Parvell")}) {
        SCOPED_TRACE(same.toStdString());
        SingleInstance again(runtime, same);
        EXPECT_EQ(again.socketPath(), first.socketPath());
        EXPECT_FALSE(again.tryLock());
        EXPECT_TRUE(again.lockHeldElsewhere());
    }
    // The names stay short: a socket address holds 107 bytes.
    EXPECT_LE(QFileInfo(first.socketPath()).fileName().size(), 34);
}

TEST(SingleInstance, WithoutAFolderItIsUnavailable)
{
    SingleInstance instance(QStringLiteral("/nonexistent-parvell-test/"));
    EXPECT_TRUE(instance.available());
    EXPECT_FALSE(instance.tryLock());
    EXPECT_FALSE(instance.lockHeldElsewhere()); // the lock cannot be made: no other copy is to blame
}

namespace {

// Two real copies of the program sharing one user's folders.
class TwoCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        QDir(m_home.path()).mkpath(QStringLiteral("config"));
        QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_home.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        if (m_runtime.isEmpty())
            m_runtime = m_home.path() + QStringLiteral("/runtime/");
        if (m_cron)
            m_env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        m_env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), m_home.path() + QStringLiteral("/Documents"));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The running copy says each hand-over it takes on its standard error.
        m_env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("parvell.handover.info=true"));

        if (m_user) {
            ASSERT_TRUE(GiveTo(m_home.path(), *m_user, true));
            StartAsUser(m_first, *m_user);
        }
        m_first.setProcessEnvironment(m_env);
        m_first.setProcessChannelMode(QProcess::SeparateChannels);
        m_first.start(QStringLiteral(PARVELL_BINARY), {});
        ASSERT_TRUE(m_first.waitForStarted(5000));
        // The running copy listens once its window exists.
        const QString socket = SingleInstance(m_runtime, settingsFolder()).socketPath();
        WaitUntil([&] { return QFileInfo::exists(socket); }, 20000, 50);
        ASSERT_TRUE(QFileInfo::exists(socket)) << "the first copy never started listening";
    }

    void TearDown() override
    {
        m_first.terminate();
        if (!m_first.waitForFinished(5000)) {
            m_first.kill();
            m_first.waitForFinished(5000);
        }
    }

    int startSecond(const QStringList& args)
    {
        QProcess second;
        if (m_user)
            StartAsUser(second, *m_user);
        second.setProcessEnvironment(m_env);
        second.start(QStringLiteral(PARVELL_BINARY), args);
        EXPECT_TRUE(second.waitForFinished(20000));
        return second.exitCode();
    }

    // What the first copy has printed so far, once it holds text times
    // (or after two seconds).
    QString firstOutputHolding(const QString& text, int times = 1)
    {
        WaitUntil(
            [&] {
                m_collected += QString::fromUtf8(m_first.readAllStandardError());
                return m_collected.count(text) >= times;
            },
            2000, 20);
        return m_collected;
    }

    QString settingsFolder() const { return m_home.path() + QStringLiteral("/config/Corvane_Ridge SoftWare/Parvell/"); }

    QTemporaryDir m_home;
    QString m_runtime;           // the first copy's XDG_RUNTIME_DIR, with "/"
    bool m_cron = false;         // no XDG_RUNTIME_DIR for either copy
    std::optional<uid_t> m_user; // both copies run as this user
    QProcessEnvironment m_env;
    QProcess m_first;
    QString m_collected;
};

// The first copy started from the desktop, whose session names the runtime
// folder; later starts come from cron, which names none.
class DesktopThenCron : public TwoCopies {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_runtime = ChooseRuntimeFolder(QByteArray(), QStringLiteral("/run/user/"), m_home.path(), ::getuid());
        ASSERT_FALSE(m_runtime.isEmpty()) << "this machine offers no private runtime folder";
        TwoCopies::SetUp();
        m_env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    }
};

constexpr uid_t VictimUid = 47001;
constexpr uid_t IntruderUid = 47002;

// Two ordinary users without a runtime folder from the system (a cron start,
// no login session): the intruder has made "/tmp/parvell-UID" of the victim,
// where copies of the victim would once have met.
class FolderPlantedInTmp : public TwoCopies {
protected:
    void SetUp() override
    {
        if (!CanActAsOtherUsers())
            GTEST_SKIP() << "acting as two other users needs root rights";
        if (RunAsUser(VictimUid, [] { return ::access(PARVELL_BINARY, X_OK) == 0 ? 0 : 1; }) != 0)
            GTEST_SKIP() << "another user cannot reach " << PARVELL_BINARY;
        if (QFileInfo::exists(QStringLiteral("/run/user/%1").arg(VictimUid)))
            GTEST_SKIP() << "the victim has a runtime folder from the system here";
        ASSERT_TRUE(m_home.isValid());
        // The intruder's folder, made before the victim's first start.
        ASSERT_EQ(RunAsUser(IntruderUid,
                            [this] {
                                ::mkdir(m_planted.constData(), 0700);
                                struct stat st { };
                                return ::lstat(m_planted.constData(), &st) == 0 && st.st_uid == IntruderUid ? 0 : 1;
                            }),
                  0)
            << "the folder was there already, made by someone else";
        m_user = VictimUid;
        m_cron = true;
        m_runtime = OwnRuntimeFolder(m_home.path());
        TwoCopies::SetUp();
    }

    void TearDown() override
    {
        TwoCopies::TearDown();
        ::rmdir(m_planted.constData());
    }

    const QByteArray m_planted = QByteArrayLiteral("/tmp/parvell-") + QByteArray::number(VictimUid);
};

} // namespace

TEST_F(FolderPlantedInTmp, TheVictimsCopiesStillFindEachOther)
{
    EXPECT_EQ(startSecond({QStringLiteral("/t")}), 0);
    const QString out = firstOutputHolding(QStringLiteral("OM_TRAYOPEN3 1"));
    EXPECT_TRUE(out.contains(QStringLiteral("OM_TRAYOPEN3 1"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("実行中のParvellを確認できません"))) << out.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running) << m_first.exitCode();
    // Nothing of the victim's went into the intruder's folder.
    EXPECT_TRUE(QDir(QFile::decodeName(m_planted)).isEmpty());
}

TEST_F(DesktopThenCron, ACronStartHandsOverToTheDesktopCopy)
{
    EXPECT_EQ(startSecond({QStringLiteral("/t")}), 0);
    const QString out = firstOutputHolding(QStringLiteral("OM_TRAYOPEN3 1"));
    EXPECT_TRUE(out.contains(QStringLiteral("OM_TRAYOPEN3 1"))) << out.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running) << m_first.exitCode();
}

TEST_F(TwoCopies, SecondCopyHandsOverTaskFlagAndEnds)
{
    EXPECT_EQ(startSecond({QStringLiteral("/t")}), 0);
    EXPECT_TRUE(firstOutputHolding(QStringLiteral("OM_TRAYOPEN3 1")).contains(QStringLiteral("OM_TRAYOPEN3 1")));
    EXPECT_EQ(m_first.state(), QProcess::Running);

    EXPECT_EQ(startSecond({}), 0);
    // Only the first argument counts: an unknown one is refused with the
    // usage text and hands nothing over.
    EXPECT_EQ(startSecond({QStringLiteral("x"), QStringLiteral("/T")}), 2);
    EXPECT_EQ(startSecond({QStringLiteral("/T")}), 0);
    const QString out = firstOutputHolding(QStringLiteral("OM_TRAYOPEN3 1"), 2);
    EXPECT_EQ(out.count(QStringLiteral("OM_TRAYOPEN3 0")), 1);
    EXPECT_EQ(out.count(QStringLiteral("OM_TRAYOPEN3 1")), 2);
    EXPECT_EQ(m_first.state(), QProcess::Running);
}
