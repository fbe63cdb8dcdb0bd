#pragma once

#include <QString>

// The remembered placement of the browse dialog, section "FileOpenDlg" of
// "Parvell.ini". Sizes are stored in 96-dpi units except SplitterPos (pixels)
// and the corner (screen pixels).

inline const QString FileOpenDlgSection = QStringLiteral("FileOpenDlg");

struct TFileOpenDlgSettings {
    int top = 0;
    int left = 0;
    int width = 700;
    int height = 620;
    int ColumWidth1 = 250;   // "名前"
    int ColumWidth2 = 100;   // "日付"
    int ColumWidth3 = 100;   // "サイズ[byte]"
    int SplitterPos = 235;   // left pane width
    bool AfterCloseF = true; // "このｳｲﾝﾄﾞｳを閉じる(&C)"
};

// Reads the section; keys that are missing keep the values settings holds
// (the caller puts the main window's corner into top and left first). False
// when an existing file cannot be read.
bool LoadFileOpenDlgSettings(const QString& iniPath, TFileOpenDlgSettings& settings);
// Writes the section, keeping the rest of the file as it was.
bool SaveFileOpenDlgSettings(const QString& iniPath, const TFileOpenDlgSettings& settings);
