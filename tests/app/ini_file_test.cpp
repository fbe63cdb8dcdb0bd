/*
 * Checks how IniFile reads and rewrites INI text. Parsing from memory covers the lenient reading
 * rules, where a missing or malformed value yields the caller's default. The file tests then write
 * values, save, and compare the whole file byte for byte before loading it again.
 */
#include "app/ini_file.h"

#include "support/temp_tree.h"

#include <gtest/gtest.h>

TEST(IniFile, ReadsValuesLikeThePrivateProfileFunctions)
{
    IniFile ini;
    // The text mixes a byte order mark, a comment, spaces around a key and both kinds of line end.
    // Sections and keys are found without regard to case, "$" introduces hexadecimal (4F80 is
    // 20352), and one pair of quotes is stripped. "12x" is not read as 12 but gives the default 7.
    ini.parse("\xEF\xBB\xBF; comment\r\n[system]\r\n  TrayModeF = 1 \r\nConfig1=$4F80\r\nName=\"quoted\"\r\n"
              "Bad=12x\r\nNeg=-1\r\n[Other]\nTrayModeF=0\n");
    EXPECT_TRUE(ini.readBool(QStringLiteral("System"), QStringLiteral("traymodef"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("Other"), QStringLiteral("TrayModeF"), true));
    EXPECT_EQ(ini.readInteger(QStringLiteral("System"), QStringLiteral("Config1"), 0), 20352);
    EXPECT_EQ(ini.readString(QStringLiteral("System"), QStringLiteral("Name"), QString()), QStringLiteral("quoted"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("System"), QStringLiteral("Bad"), 7), 7);
    EXPECT_EQ(ini.readInteger(QStringLiteral("System"), QStringLiteral("Neg"), 7), -1);
    EXPECT_EQ(ini.readInteger(QStringLiteral("System"), QStringLiteral("Missing"), 100), 100);
    EXPECT_TRUE(ini.readBool(QStringLiteral("System"), QStringLiteral("Missing"), true));
}

TEST(IniFile, WritesInPlaceAndKeepsOtherLines)
{
    TempTree tree;
    const QString path =
        tree.write(QStringLiteral("Parvell.ini"), "; kept\r\n[System]\r\nOpenC=5\r\n[FileOpenDlg]\r\nTop=3\r\n");
    // A changed key keeps its line, a new key goes to the end of its own section, and a new
    // section goes to the end of the file.
    IniFile ini(path);
    ini.writeInteger(QStringLiteral("System"), QStringLiteral("OpenC"), 1);
    ini.writeBool(QStringLiteral("System"), QStringLiteral("StartVisible"), false);
    ini.writeString(QStringLiteral("Mentenance"), QStringLiteral("FDELDay"), QStringLiteral("14"));
    // Reading strips one pair of quotes, so a value that has quotes of its own is written with a
    // second pair around it; otherwise it would come back as a bare a.
    ini.writeString(QStringLiteral("System"), QStringLiteral("Quoted"), QStringLiteral("\"a\""));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(
        TempTree::read(path),
        QByteArray("; kept\r\n[System]\r\nOpenC=1\r\nStartVisible=0\r\nQuoted=\"\"a\"\"\r\n[FileOpenDlg]\r\nTop=3\r\n"
                   "[Mentenance]\r\nFDELDay=14\r\n"));
    IniFile again(path);
    EXPECT_EQ(again.readString(QStringLiteral("System"), QStringLiteral("Quoted"), QString()), QStringLiteral("\"a\""));
    EXPECT_FALSE(again.readBool(QStringLiteral("System"), QStringLiteral("StartVisible"), true));
}

// A file that does not exist is no load error: load still returns true and there are simply no
// keys.
TEST(IniFile, MissingFileIsEmpty)
{
    TempTree tree;
    IniFile ini;
    EXPECT_TRUE(ini.load(tree.path(QStringLiteral("none.ini"))));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("System"), QStringLiteral("OpenC")));
}
