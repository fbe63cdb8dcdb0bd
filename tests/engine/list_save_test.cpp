/*
 * Checks the bytes that saved lists consist of and where a failed save is reported. Failures are
 * provoked by a path in a folder that does not exist; a job's sink or the message reporter then
 * has to receive them, depending on the last argument of SaveJobFile.
 */
#include "engine/list_save.h"

#include "engine/job_lines.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

TEST(SaveListUtf8, WritesBomAndCrLf)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("list.txt"));
    ASSERT_TRUE(SaveListUtf8({QStringLiteral("図面"), QString(), QStringLiteral("b")}, path));
    // The empty string becomes an empty line, and the last line is closed with CR LF too.
    EXPECT_EQ(TempTree::read(path), QByteArray("\xEF\xBB\xBF") + QStringLiteral("図面").toUtf8() + "\r\n\r\nb\r\n");
    // Saving over the earlier file leaves the byte order mark alone, so old content is replaced.
    ASSERT_TRUE(SaveListUtf8({}, path));
    EXPECT_EQ(TempTree::read(path), QByteArray("\xEF\xBB\xBF"));
}

TEST(SaveListUtf8, ReportsFailure)
{
    TempTree tree;
    RecordingReporter reporter;
    const QString path = tree.path(QStringLiteral("missing-folder/list.txt"));
    EXPECT_FALSE(SaveListUtf8({QStringLiteral("x")}, path));
    EXPECT_EQ(reporter.messages, QStringList{path + QStringLiteral("\rの書き込みに失敗しました。")});
}

namespace {

class CountingSink final : public JobLineSink {
public:
    void reportLine(const QString& text, bool, bool) override { lines << text; }
    void reportLineEnd(const QString&, bool, bool) override { }
    // Errors are declared hidden, yet the line must still be handed over.
    bool errorsShown() const override { return false; }
    void countError() override { ++errors; }
    QStringList lines;
    int errors = 0;
};

} // namespace

TEST(SaveJobFile, CountsAndLogsDuringJobsAndReportsOutside)
{
    TempTree tree;
    RecordingReporter reporter;
    const QString path = tree.path(QStringLiteral("missing-folder/BackUpData.dat"));

    CountingSink sink;
    JobLineSink* previous = SetJobLineSink(&sink);
    EXPECT_FALSE(SaveJobFile({QStringLiteral("x")}, path, true));
    // Restored before the assertions, since a failing one leaves the test and would leave a
    // pointer to a dead sink.
    SetJobLineSink(previous);
    EXPECT_EQ(sink.errors, 1);
    ASSERT_EQ(sink.lines.size(), 1);
    EXPECT_TRUE(
        sink.lines.first().startsWith(QStringLiteral("Error:ｺﾋﾟｰ先の容量がいっぱいか、書込できません。(code:")));
    EXPECT_TRUE(reporter.messages.isEmpty());

    EXPECT_FALSE(SaveJobFile({QStringLiteral("x")}, path, false));
    EXPECT_EQ(reporter.messages, QStringList{path + QStringLiteral("の書き込みに失敗しました。")});
}
