#pragma once

#include <QString>

#include <cstdint>

// How MoveCaretTo scrolls a caret row into view.
enum TMoveMode : std::uint8_t {
    crNormal = 0,    // scroll only as far as the keep-away margin needs
    crSetCenter = 1, // put the row in the middle of the view
    crSetTop = 2,    // put the row a fifth of the view below the top
};

// Alignment of MoveStr.
enum TMoveState : std::uint8_t {
    msLeft = 0,
    msCenter = 1,
    msRight = 2,
};

// Unit of LineSpace.
enum TLineSizeUnit : std::uint8_t {
    uPercent = 0,
    uPixel = 1,
};

// What an undo or redo record says. The values are part of the record.
enum TUndoAction : std::uint8_t {
    uaInsert = 0,
    uaDelInsert = 1,
    uaDelete = 2,
    uadelkey = 3,
    uaoverwDel = 4,
    uaoverwIns = 5,
    uaBoxInsert = 6,
    uaBoxoverw = 7,
    uaBoxdelete = 8,
};

// One edit of the history: position (logical while wrapped) and the text.
struct TUndoRecord {
    TUndoAction Action = uaInsert;
    int Posx = 0;
    int posy = 0;
    QString Line;
};
using TRedoRecord = TUndoRecord;

// The whole state of a search.
struct TSearchParam {
    QString findchr;
    int StartPOSY = 0;
    int Endposy = 0;
    int SearchLineren = 0;
    int Searchinex = 0;
    int Endmargin = 0;
    QString Textstack;
    bool DownFind = false;
    bool ChangeFindSt = true;
    QString ChangeStr;
    bool nonSearchF = false;
    bool kakuninF = false;
    bool AbortF = false;
    int csellength = 0;
    int cselposx = 0;
    int cselposy = 0;
    int hitC = 0;
};

// Pixel x and width of the first tabs of a row, as pairs, -1 after the last.
struct TTabPointBuff {
    int v[201];
};

inline constexpr char16_t kEditorEndMark = u'\0';
