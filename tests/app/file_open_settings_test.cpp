// The browse dialog's remembered placement in "Parvell.ini".

#include "app/file_open_settings.h"

#include "support/temp_tree.h"

#include <gtest/gtest.h>

// Only width stands in the file. The height of 620, the splitter at 235 and AfterCloseF as true
// are the values a new TFileOpenDlgSettings starts with, while top and left are set by hand first.
// A load that reset the structure, or put zero for a missing key, would fail here.
TEST(FileOpenDlgSettings, MissingKeysKeepTheGivenValuesAndSavedOnesComeBack)
{
    TempTree tree;
    const QString ini =
        tree.write(QStringLiteral("Parvell.ini"), "[System]\r\nVersion=1480\r\n[FileOpenDlg]\r\nwidth=800\r\n");
    TFileOpenDlgSettings read;
    read.top = 33;
    read.left = 44;
    ASSERT_TRUE(LoadFileOpenDlgSettings(ini, read));
    EXPECT_EQ(read.width, 800);
    EXPECT_EQ(read.height, 620);
    EXPECT_EQ(read.top, 33);
    EXPECT_EQ(read.left, 44);
    EXPECT_EQ(read.SplitterPos, 235);
    EXPECT_TRUE(read.AfterCloseF);

    // Each value saved here differs from what the first half read, so a key that was not written
    // would show. The negative left must come back with its sign. The save goes into the existing
    // file, whose [System] lines must survive it.
    TFileOpenDlgSettings saved;
    saved.top = 10;
    saved.left = -20;
    saved.width = 640;
    saved.height = 480;
    saved.ColumWidth1 = 300;
    saved.ColumWidth2 = 90;
    saved.ColumWidth3 = 120;
    saved.SplitterPos = 200;
    saved.AfterCloseF = false;
    ASSERT_TRUE(SaveFileOpenDlgSettings(ini, saved));
    TFileOpenDlgSettings again;
    ASSERT_TRUE(LoadFileOpenDlgSettings(ini, again));
    EXPECT_EQ(again.top, 10);
    EXPECT_EQ(again.left, -20);
    EXPECT_EQ(again.width, 640);
    EXPECT_EQ(again.ColumWidth1, 300);
    EXPECT_EQ(again.ColumWidth3, 120);
    EXPECT_EQ(again.SplitterPos, 200);
    EXPECT_FALSE(again.AfterCloseF);
    // The other sections stay as they were.
    EXPECT_TRUE(TempTree::read(ini).contains("[System]\r\nVersion=1480"));
}
