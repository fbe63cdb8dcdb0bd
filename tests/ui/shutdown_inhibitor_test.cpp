// The shutdown lock against a logind stand-in on a private D-Bus bus: the
// lock is asked for as "shutdown:sleep" in block mode, held while the job
// runs and given back by closing its descriptor.

#include "ui/shutdown_inhibitor.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QSignalSpy>
#include <QTest>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace {

// Answers Inhibit as logind does: with one end of a pipe. The lock is held
// while any copy of that end is open, so the other end sees it given back.
class FakeLogind final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override
    {
        if (readEnd >= 0)
            ::close(readEnd);
    }

    std::mutex lock;
    QStringList calls;
    int readEnd = -1;
    std::atomic<int> answerDelayMs{0};

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        // A slow logind: the caller must not wait for it.
        if (answerDelayMs > 0)
            QThread::msleep(answerDelayMs);
        int ends[2];
        if (::pipe(ends) != 0)
            return QDBusUnixFileDescriptor();
        {
            std::lock_guard<std::mutex> guard(lock);
            calls << (what + u'|' + who + u'|' + why + u'|' + mode);
            readEnd = ends[0];
        }
        QDBusUnixFileDescriptor handed(ends[1]); // a copy goes out
        ::close(ends[1]);
        return handed;
    }
};

// 1: the lock was given back (every write end closed); 0: still held.
int givenBack(int readEnd, int waitMs)
{
    pollfd p{readEnd, POLLIN, 0};
    return ::poll(&p, 1, waitMs) == 1 && (p.revents & POLLHUP) ? 1 : 0;
}

class ShutdownInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus)";
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            GTEST_SKIP() << "a private D-Bus bus could not be started";
        m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();

        m_service = std::make_unique<FakeLogind>();
        m_thread.start();
        m_service->moveToThread(&m_thread);
        QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("fake-logind"));
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1"), m_service.get(),
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_thread.quit();
        m_thread.wait();
        m_service.reset();
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

    QDBusConnection client() { return QDBusConnection::connectToBus(m_address, QStringLiteral("client")); }

    QProcess m_daemon;
    QString m_address;
    QThread m_thread;
    std::unique_ptr<FakeLogind> m_service;
};

} // namespace

TEST_F(ShutdownInhibitorTest, HoldsTheLockUntilReleased)
{
    TShutdownInhibitor inhibitor(client());
    ASSERT_TRUE(inhibitor.acquire(QStringLiteral("Parvellがﾊﾞｯｸｱｯﾌﾟを実行中です。")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.held(); }, 5000));
    int readEnd = -1;
    {
        std::lock_guard<std::mutex> guard(m_service->lock);
        EXPECT_EQ(m_service->calls,
                  QStringList{QStringLiteral("shutdown:sleep|Parvell|Parvellがﾊﾞｯｸｱｯﾌﾟを実行中です。|block")});
        readEnd = m_service->readEnd;
    }
    ASSERT_GE(readEnd, 0);
    EXPECT_EQ(givenBack(readEnd, 200), 0) << "the lock went as soon as it was taken";

    // A second acquire while held asks for nothing more.
    EXPECT_TRUE(inhibitor.acquire(QStringLiteral("again")));
    QTest::qWait(50);
    {
        std::lock_guard<std::mutex> guard(m_service->lock);
        EXPECT_EQ(m_service->calls.size(), 1);
    }

    inhibitor.release();
    EXPECT_FALSE(inhibitor.held());
    EXPECT_EQ(givenBack(readEnd, 2000), 1) << "the lock was not given back";
}

TEST_F(ShutdownInhibitorTest, TheLockGoesWithTheInhibitor)
{
    int readEnd = -1;
    {
        TShutdownInhibitor inhibitor(client());
        ASSERT_TRUE(inhibitor.acquire(QStringLiteral("job")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.held(); }, 5000));
        std::lock_guard<std::mutex> guard(m_service->lock);
        readEnd = m_service->readEnd;
    }
    EXPECT_EQ(givenBack(readEnd, 2000), 1);
}

// A logind that takes its time: asking returns at once, the lock is held
// once the answer comes; a job that ended before the answer gives the late
// lock back at once instead of keeping it.
TEST_F(ShutdownInhibitorTest, ASlowLogindDelaysNothing)
{
    m_service->answerDelayMs = 1500;
    TShutdownInhibitor inhibitor(client());
    QSignalSpy answered(&inhibitor, &TShutdownInhibitor::answered);
    ASSERT_TRUE(inhibitor.acquire(QStringLiteral("job")));
    // Had acquire waited for the answer, the lock would be held already.
    EXPECT_FALSE(inhibitor.held());
    EXPECT_TRUE(inhibitor.pending());
    ASSERT_TRUE(answered.wait(10000));
    EXPECT_TRUE(inhibitor.held());
    inhibitor.release();

    // Released while the answer is on its way.
    ASSERT_TRUE(inhibitor.acquire(QStringLiteral("short job")));
    inhibitor.release();
    ASSERT_TRUE(answered.wait(10000));
    EXPECT_FALSE(inhibitor.held());
    // The answer's own copy of the descriptor goes with its call, once the
    // event loop has run.
    QTest::qWait(100);
    int readEnd = -1;
    {
        std::lock_guard<std::mutex> guard(m_service->lock);
        readEnd = m_service->readEnd;
    }
    EXPECT_EQ(givenBack(readEnd, 2000), 1) << "a late lock was kept after the job";
}

// No logind on the bus (a container), or no bus at all: nothing held, nothing said.
TEST(ShutdownInhibitor, WithoutLogindNothingIsHeld)
{
    TShutdownInhibitor noBus(QDBusConnection(QStringLiteral("never-connected")));
    EXPECT_FALSE(noBus.acquire(QStringLiteral("job")));
    EXPECT_FALSE(noBus.held());
    noBus.release();
}

#include "shutdown_inhibitor_test.moc"
