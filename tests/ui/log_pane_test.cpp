#include "ui/log_pane_view.h"

#include "text/editor/vovevu.h"

#include <gtest/gtest.h>

namespace {

class LogPaneTest : public ::testing::Test {
protected:
    LogPaneTest()
    {
        pane.resize(600, 300);
        SetUpLogPane(&pane);
    }

    // The pane's lines, without line ends.
    QStringList lines()
    {
        view.flush();
        QStringList out = pane.Text().split(QStringLiteral("\r\n"));
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        for (QString& line : out)
            line.remove(QChar(u'\0'));
        return out;
    }

    TVOVevu pane;
    TLogPaneView view{&pane};
};

} // namespace

TEST_F(LogPaneTest, LineEndsLandBehindTheirLine)
{
    view.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /w/a.dwg"));
    view.endDraw(QStringLiteral(" <OK>"));
    view.beginDraw(QStringLiteral("Error:/w/\r\nは削除できませんでした(007)"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("   [ｺﾋﾟｰ] /w/a.dwg <OK>"), QStringLiteral("Error:/w/"),
                                    QStringLiteral("は削除できませんでした(007)")}));
}

TEST_F(LogPaneTest, BeyondAThousandRowsSuccessLinesOverwriteEachOtherAndErrorsStay)
{
    for (int i = 0; i < 1100; ++i)
        view.beginDraw(QStringLiteral("line %1").arg(i));
    view.flush();
    const int rows = pane.axLinesCount();
    for (int i = 0; i < 50; ++i) {
        view.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /w/file%1.dwg").arg(i));
        view.endDraw(QStringLiteral(" <OK>"));
    }
    view.flush();
    EXPECT_EQ(pane.axLinesCount(), rows + 1);
    EXPECT_EQ(lines().last(), QStringLiteral("   [ｺﾋﾟｰ] /w/file49.dwg <OK>"));

    view.beginDraw(QStringLiteral("Error:/w/x.dwg をｺﾋﾟｰできませんでした(003)"));
    view.beginDraw(QStringLiteral("作業が終了しました。"));
    view.beginDraw(QStringLiteral("next"));
    const QStringList all = lines();
    EXPECT_EQ(all.at(all.size() - 2), QStringLiteral("Error:/w/x.dwg をｺﾋﾟｰできませんでした(003)"));
    EXPECT_EQ(all.last(), QStringLiteral("next"));
}

TEST_F(LogPaneTest, PathOfAWrappedLogLine)
{
    view.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /home/user/drawings/2024/project/a.dwg <OK>"));
    view.flush();
    const LogRowPath path = PathInLogLine(pane, 0);
    ASSERT_TRUE(path.found);
    EXPECT_EQ(path.path, QStringLiteral("/home/user/drawings/2024/project/"));
    EXPECT_EQ(path.start, 10);
}

// Holding the last line back changes nothing in what the pane finally shows:
// the same lines drawn with a flush after each and with one flush at the end
// give the same text.
TEST_F(LogPaneTest, HeldBackLinesShowTheSameAsLinesDrawnOneByOne)
{
    TVOVevu other;
    other.resize(600, 300);
    SetUpLogPane(&other);
    TLogPaneView oneByOne(&other);
    auto draw = [](TLogPaneView& v, int i) {
        if (i % 97 == 0) {
            v.beginDraw(QStringLiteral("Error:/w/f%1.dwg をｺﾋﾟｰできませんでした(003)").arg(i));
        } else {
            v.beginDraw(QStringLiteral("   [ｺﾋﾟｰ] /w/a long folder name that wraps somewhere/f%1.dwg").arg(i));
            v.endDraw(i % 5 == 0 ? QStringLiteral(" <NG>") : QStringLiteral(" <OK>"));
        }
    };
    for (int i = 0; i < 1600; ++i) {
        draw(view, i);
        draw(oneByOne, i);
        oneByOne.flush();
    }
    view.flush();
    EXPECT_EQ(pane.Text(), other.Text());
}
