// Starting programs for the user: a start that fails, at once or by the
// opener's exit status a moment later, reaches the caller.

#include "platform/desktop_open.h"

#include "support/temp_tree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until the failure came in or a generous limit passed.
bool failureArrives(QString& reason, int limitMs = 10000)
{
    const QDeadlineTimer deadline(limitMs);
    while (reason.isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return !reason.isEmpty();
}

QString script(TempTree& tree, const char* name, const char* body)
{
    const QString path = tree.write(QString::fromUtf8(name), QByteArray("#!/bin/sh\n") + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(DesktopOpen, AMissingProgramIsRefusedAtOnce)
{
    int calls = 0;
    EXPECT_FALSE(LaunchDetached(QStringLiteral("/nonexistent/parvell-no-such-tool"), {}, true,
                                [&](const QString&) { ++calls; }));
    EXPECT_FALSE(StartProgramWithFile(QStringLiteral("parvell-no-such-tool-on-path"), QStringLiteral("/tmp")));
    EXPECT_EQ(calls, 0);
}

TEST(DesktopOpen, AnOpenerThatFailsIsReportedWithItsStatus)
{
    TempTree tree;
    // An opener the way xdg-open fails when no application takes the type.
    const QString opener = script(tree, "xdg-open", "exit 3");
    QString reason;
    ASSERT_TRUE(StartProgramWithFile(opener, tree.root(), [&](const QString& r) { reason = r; }));
    ASSERT_TRUE(failureArrives(reason));
    EXPECT_EQ(reason, QStringLiteral("xdg-open: exit status 3"));
}

TEST(DesktopOpen, ProgramsThatStartAreNotReportedWhateverTheyReturn)
{
    TempTree tree;
    const QString marker = tree.path(QStringLiteral("ran"));
    // Not the opener: its status is the application's own business.
    const QString tool = script(tree, "cad-tool", QByteArray("touch \"$1\"; exit 5").constData());
    QString reason;
    ASSERT_TRUE(StartProgramWithFile(tool, marker, [&](const QString& r) { reason = r; }));
    const QDeadlineTimer deadline(10000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(marker));
    // Its exit has been seen by the time a successful opener's is.
    const QString opener = script(tree, "xdg-open", "exit 0");
    bool openerDone = false;
    ASSERT_TRUE(LaunchDetached(opener, {}, true, [&](const QString&) { openerDone = true; }));
    QString never;
    EXPECT_FALSE(failureArrives(never, 500));
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_FALSE(openerDone);
}

} // namespace
