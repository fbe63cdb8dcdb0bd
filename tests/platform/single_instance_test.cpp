#include "platform/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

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
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path() + QStringLiteral("/runtime"));
        m_env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), m_home.path() + QStringLiteral("/Documents"));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        m_first.setProcessEnvironment(m_env);
        m_first.setProcessChannelMode(QProcess::SeparateChannels);
        m_first.start(QStringLiteral(PARVELL_BINARY), {});
        ASSERT_TRUE(m_first.waitForStarted(5000));
        // The running copy listens once its window exists.
        const QString socket = m_home.path() + QStringLiteral("/runtime/ParvellMutex.sock");
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(socket) && timer.elapsed() < 20000)
            QThread::msleep(50);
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
        second.setProcessEnvironment(m_env);
        second.start(QStringLiteral(PARVELL_BINARY), args);
        EXPECT_TRUE(second.waitForFinished(20000));
        return second.exitCode();
    }

    // What the first copy has printed so far.
    QString firstOutput()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 2000) {
            m_first.waitForReadyRead(100);
            m_collected += QString::fromUtf8(m_first.readAllStandardError());
        }
        return m_collected;
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_first;
    QString m_collected;
};

} // namespace

TEST_F(TwoCopies, SecondCopyHandsOverTaskFlagAndEnds)
{
    EXPECT_EQ(startSecond({QStringLiteral("/t")}), 0);
    EXPECT_TRUE(firstOutput().contains(QStringLiteral("OM_TRAYOPEN3 1")));
    EXPECT_EQ(m_first.state(), QProcess::Running);

    EXPECT_EQ(startSecond({}), 0);
    EXPECT_EQ(startSecond({QStringLiteral("x"), QStringLiteral("/T")}), 0);
    EXPECT_EQ(startSecond({QStringLiteral("/T")}), 0);
    const QString out = firstOutput();
    EXPECT_EQ(out.count(QStringLiteral("OM_TRAYOPEN3 0")), 2);
    EXPECT_EQ(out.count(QStringLiteral("OM_TRAYOPEN3 1")), 2);
    EXPECT_EQ(m_first.state(), QProcess::Running);
}
