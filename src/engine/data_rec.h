#pragma once

#include "engine/file_time.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

// One listed item of an entry: a file the user opened or a copy touched.
// name is relative to the entry's target folder when the item lies inside
// it, else the full path.
struct TItemRec {
    QString name;
    qint64 size = 0;
    FileTime lastWrite = 0; // UTC

    bool operator==(const TItemRec&) const = default;
};

// The entry's items, most recent first.
using TItemList = std::vector<TItemRec>;

// Colour filters of the item list: seven groups of three texts; group g is
// indices 3g to 3g+2.
using Tfilttext = std::array<QString, 21>;

// The settings of one backup entry. Folder paths end in "/".
struct TDataRec {
    QString BackUpName;    // entry name on its tab; unique without regard to case, at most 40 characters
    QString TagetDir;      // target folder: the protected working folder
    QString OldCurDir;     // previous target folder; set to TagetDir on load and when the target changes
    QString CopyExt;       // revision-copy extensions, lower case, each with its "." (".txt.doc")
    QString RejectPath;    // revision copy's first-level folder list, "|"-separated (see FoldertaisyoF)
    QString AllRejectPath; // folders skipped below the first level, "|"-separated
    QString MirrorPath;    // destination of the incremental copy or mirroring
    QString RevisionPath;  // folder that receives the dated revision folders; empty in the file means TagetDir
    QString LastBackUp; // last completed copy as 'yyyy年mm月dd日 hh:nn'; empty when never; "clear" empties the list

    bool ExttaisyoF = true;      // CopyExt lists the extensions to copy (true) or to skip (false)
    bool SubFoldercopyF = false; // the revision copy includes sub-folders
    bool FoldertaisyoF = true;   // RejectPath lists the only first-level folders to copy (true) or those to skip
    bool RevisionCopyF = true;   // revision copy switched on
    bool UpdateListF = true;     // the revision copy adds the files it copies to the item list
    bool AutodelF = false;       // old revision folders are deleted automatically after AutodelDay days
    bool AddcopyUpdateF = false; // the incremental copy adds the files it copies to the item list
    // When the revision copy runs: all-entries mode, BackUP command, program start, program close, scheduled task.
    bool AllSycF_r = true, BackUpSycF_r = true, OpenSycF_r = true, CloseSycF_r = true, TaskSycF_r = true;

    bool MirroringF = false; // incremental copy or mirroring switched on
    bool MirrorDelF = false; // the method: mirroring (true) or incremental copy (false)
    bool ZoubunDelF = false; // the incremental copy deletes the source files it has copied (a move)
    // The same five triggers for the incremental copy or mirroring.
    bool AllSycF_m = true, BackUpSycF_m = true, OpenSycF_m = true, CloseSycF_m = true, TaskSycF_m = true;

    bool subcopy1F = false;             // synchronised copy 1 switched on
    bool subcopy2F = false;             // synchronised copy 2 switched on
    bool Subcopy1UpdateListF = true;    // synchronised copy 1 adds the files it copies to the item list
    bool Subcopy2UpdateListF = true;    // synchronised copy 2 adds the files it copies to the item list
    bool subcopy1ExttaisyoF = true;     // SubCopyExt1 lists the extensions to copy (true) or to skip (false)
    bool subcopy1FoldertaisyoF = false; // SubcopyRejPath1 lists the only first-level folders (true) or skipped ones
    bool subcopy2ExttaisyoF = true;     // SubCopyExt2 lists the extensions to copy (true) or to skip (false)
    bool subcopy2FoldertaisyoF = false; // SubcopyRejPath2 lists the only first-level folders (true) or skipped ones
    bool SubFoldercopyop1 = false;      // synchronised copy 1 includes sub-folders
    bool SubFoldercopyop2 = false;      // synchronised copy 2 includes sub-folders
    // The five triggers of synchronised copy 1, then of synchronised copy 2.
    bool AllSycF_C1 = true, BackUpSycF_C1 = true, OpenSycF_C1 = true, CloseSycF_C1 = true, TaskSycF_C1 = true;
    bool AllSycF_C2 = true, BackUpSycF_C2 = true, OpenSycF_C2 = true, CloseSycF_C2 = true, TaskSycF_C2 = true;
    bool DontNewWriteF_C1 = false; // carried for each copy but neither stored nor read by any operation
    bool DontNewWriteF_C2 = false; // as DontNewWriteF_C1, for synchronised copy 2

    qint32 AutodelDay = 14;    // age in days after which revision folders are deleted
    qint32 LastBackUp2 = -1;   // day number (days since 1899-12-30) of the last completed copy; -1 never
    qint32 SelectFileItem = 0; // selected row of the item list
    qint32 maxlistc = 200;     // most items kept in the item list
    qint32 ColumnWidth1 = 250; // width of the item list's 名前 column: pixels here, 96-dpi units in the file
    qint32 ColumnWidth2 = 200; // width of the フォルダ column, likewise
    qint32 ColumnWidth4 = 150; // width of the サイズ[byte] column, likewise

    QString SubcopyPath1_1, SubcopyPath2_1;         // first folder of synchronised copy 1 / 2
    QString SubcopyPath1_2, SubcopyPath2_2;         // second folder of synchronised copy 1 / 2
    QString SubcopyRejPath1, SubcopyRejPath2;       // first-level folder list of synchronised copy 1 / 2
    QString allSubcopyRejPath1, allSubcopyRejPath2; // folders skipped below the first level in sync copy 1 / 2
    QString SubCopyExt1, SubCopyExt2;               // extension list of synchronised copy 1 / 2
    QString SycCopy1Name, SycCopy2Name;             // display names of the two synchronised copies

    Tfilttext filttext; // colour filters of the item list, copied from the global filters for a new entry
    TItemList FileList; // the entry's item list, owned by the entry

    // Every field, items included.
    bool operator==(const TDataRec&) const = default;
};

// The entries in tab order; the list owns them.
using TEntryList = std::vector<std::unique_ptr<TDataRec>>;
