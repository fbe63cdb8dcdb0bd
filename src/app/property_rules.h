#pragma once

#include "engine/data_rec.h"

#include <QString>

#include <vector>

// The enabling rules of the properties dialog and the small decisions behind
// its buttons, kept apart from the widgets so they can be read and tested as
// tables. Each function takes the state of the controls it looks at and
// answers which controls are enabled (or unchecked).

// Page "対象": the sub-folder controls, the two radio pairs and the step
// buttons.
struct TTopPageInput {
    bool subFolderCopy = false; // ｻﾌﾞﾌｫﾙﾀﾞもｺﾋﾟｰする
    bool extText = false;       // the extension box is not empty
    bool rejText = false;       // the sub-folder list box is not empty
    int index = 0;              // entry shown
    int count = 0;              // entries in the list
};
struct TTopPageEnabling {
    bool subFolderControls = false; // both folder-list boxes, their labels and buttons
    bool extModePair = false;
    bool folderModePair = false;
    bool next = false;
    bool back = false;
    bool operator==(const TTopPageEnabling&) const = default;
};
TTopPageEnabling TopPageEnabling(const TTopPageInput& in);

// Page "リビジョンコピー", on: its "実行する" is checked.
struct TRevisionEnabling {
    bool otherCopy = false;    // 保存する場所を指定する
    bool autodel = false;      // 自動削除する
    bool days = false;         // days box and its label
    bool revisionPath = false; // revision box, its label and browse button
    bool operator==(const TRevisionEnabling&) const = default;
};
TRevisionEnabling RevisionEnabling(bool on, bool autodelChecked, bool otherCopyChecked);

// Page "増分/ミラー", on: its "実行する" is checked.
struct TMirrorEnabling {
    bool controls = false;       // path box, browse button, method, 元のファイルを削除, list update
    bool warningVisible = false; // the mirroring warning label
    bool operator==(const TMirrorEnabling&) const = default;
};
TMirrorEnabling MirrorEnabling(bool on, bool mirroringMethod);

// A synchronised copy page: the sub-folder controls and the radio pairs.
struct TSubCopyEnabling {
    bool folderControls = false; // labels, both list boxes and the four 選択 buttons
    bool extModePair = false;
    bool folderModePair = false;
    bool operator==(const TSubCopyEnabling&) const = default;
};
TSubCopyEnabling SubCopyEnabling(bool subFolderCopy, bool extText, bool rejText);

// The run switch, list-update switch and five triggers of one copy.
struct TCopyEnabling {
    bool run = true;
    bool update = false;
    bool all = false, backUp = false, open = false, close = false, task = false;
    bool operator==(const TCopyEnabling&) const = default;
};

// What LinkEnable reads on one side of the dialog (the per-copy pages or the
// link page): the check states of the run and list-update switches, whether
// each synchronised copy has both folders, and the start and close settings.
struct TLinkInput {
    bool revisionRun = false, revisionUpdate = false;
    bool mirrorRun = false, mirrorUpdate = false;
    bool sync1Run = false, sync2Run = false;
    bool sync1Paths = false, sync2Paths = false;
    bool startExec = false, closeExec = false;
};
struct TLinkEnabling {
    TCopyEnabling revision, mirror, sync1, sync2;
    // Switches the rules turn off.
    bool uncheckMirrorUpdate = false;
    bool uncheckSync1 = false;
    bool uncheckSync2 = false;
    bool operator==(const TLinkEnabling&) const = default;
};
TLinkEnabling LinkEnabling(const TLinkInput& in);

// Whether a colour-filter text may stand in row/column (both from 1) of the
// filters: a text is refused when it holds a character no file name may hold,
// or when it lies inside, or holds, a non-empty text of another row.
enum class FilterTextCheck { Accepted, BadCharacter, Duplicate };
FilterTextCheck CheckFilterText(const Tfilttext& filters, int row, int column, const QString& lowered);
inline constexpr int FilterRows = 7;
inline constexpr int FilterColumns = 3;
inline int FilterIndex(int row, int column)
{
    return 3 * (row - 1) + (column - 1);
}

// The extension presets of the combo box "登録済ﾘｽﾄ".
struct TExtensionPreset {
    QString caption;
    QString text;
    bool include = true; // selects 対象 (true) or 除外
};
const std::vector<TExtensionPreset>& ExtensionPresets();

// The folder part of a path box's text as the Explorer buttons open it: up to
// and including the last "/" (a path ending in "/" is taken whole).
QString ExplorerFolderOf(const QString& text);

// Pages of the properties dialog, in order.
enum PropertyPage { TopPage, RevisionPage, MirrorPage, SubCopy1Page, SubCopy2Page, ListPage, LinkPage };
// The help context of a page; the first page has its own while nothing was
// ever set up.
int PropertyPageHelp(int page, bool setupDoneF);
