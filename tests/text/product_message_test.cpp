/*
 * Checks that product messages reach the reporter in place and that version data comes from
 * QCoreApplication, for the running program's path alone.
 */
#include "text/product_message.h"

#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(ProductMessage, GoesToTheMessageReporter)
{
    RecordingReporter reporter;
    ShowProductMessage(QStringLiteral("操作が完了できませんでした"));
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("操作が完了できませんでした")});
}

TEST(ProductMessage, VersionInfoComesFromTheRunningProgramOnly)
{
    // The application name is shared by the whole process, so it is kept here and put back at the
    // end for later tests.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Parvell"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.80"));
    const TMyFileVersionInfo own = ReadVersionInfo(QCoreApplication::applicationFilePath());
    EXPECT_EQ(own.ProductName, QStringLiteral("Parvell"));
    EXPECT_EQ(own.FileVersion, QStringLiteral("1.4.80"));
    EXPECT_EQ(ProductName(), QStringLiteral("Parvell"));

    TempTree tree;
    // A readable file that is not the running program gives empty fields, not the program's own
    // data.
    const TMyFileVersionInfo other = ReadVersionInfo(tree.write("other", QByteArray("x")));
    EXPECT_TRUE(other.ProductName.isEmpty());
    EXPECT_TRUE(other.FileVersion.isEmpty());

    // Without a product name the program's file name stands in.
    QCoreApplication::setApplicationName(QString());
    // completeBaseName cuts only the last suffix: "a.b.exe" would give "a.b".
    EXPECT_EQ(ProductName(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    QCoreApplication::setApplicationName(name);
}

} // namespace
