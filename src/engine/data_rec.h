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
};

// The entry's items, most recent first.
using TItemList = std::vector<TItemRec>;

// Colour filters of the item list: seven groups of three texts; group g is
// indices 3g to 3g+2.
using Tfilttext = std::array<QString, 21>;

// The settings of one backup entry. Folder paths end in "/".
struct TDataRec {
    QString BackUpName;
    QString TagetDir;
    QString OldCurDir;
    QString CopyExt;
    QString RejectPath;
    QString AllRejectPath;
    QString MirrorPath;
    QString RevisionPath;
    QString LastBackUp;

    bool ExttaisyoF = true;
    bool SubFoldercopyF = false;
    bool FoldertaisyoF = true;
    bool RevisionCopyF = true;
    bool UpdateListF = true;
    bool AutodelF = false;
    bool AddcopyUpdateF = false;
    bool AllSycF_r = true, BackUpSycF_r = true, OpenSycF_r = true, CloseSycF_r = true, TaskSycF_r = true;

    bool MirroringF = false;
    bool MirrorDelF = false;
    bool ZoubunDelF = false;
    bool AllSycF_m = true, BackUpSycF_m = true, OpenSycF_m = true, CloseSycF_m = true, TaskSycF_m = true;

    bool subcopy1F = false;
    bool subcopy2F = false;
    bool Subcopy1UpdateListF = true;
    bool Subcopy2UpdateListF = true;
    bool subcopy1ExttaisyoF = true;
    bool subcopy1FoldertaisyoF = false;
    bool subcopy2ExttaisyoF = true;
    bool subcopy2FoldertaisyoF = false;
    bool SubFoldercopyop1 = false;
    bool SubFoldercopyop2 = false;
    bool AllSycF_C1 = true, BackUpSycF_C1 = true, OpenSycF_C1 = true, CloseSycF_C1 = true, TaskSycF_C1 = true;
    bool AllSycF_C2 = true, BackUpSycF_C2 = true, OpenSycF_C2 = true, CloseSycF_C2 = true, TaskSycF_C2 = true;
    bool DontNewWriteF_C1 = false;
    bool DontNewWriteF_C2 = false;

    qint32 AutodelDay = 14;
    qint32 LastBackUp2 = -1;
    qint32 SelectFileItem = 0;
    qint32 maxlistc = 200;
    qint32 ColumnWidth1 = 250;
    qint32 ColumnWidth2 = 200;
    qint32 ColumnWidth4 = 150;

    QString SubcopyPath1_1, SubcopyPath2_1;
    QString SubcopyPath1_2, SubcopyPath2_2;
    QString SubcopyRejPath1, SubcopyRejPath2;
    QString allSubcopyRejPath1, allSubcopyRejPath2;
    QString SubCopyExt1, SubCopyExt2;
    QString SycCopy1Name, SycCopy2Name;

    Tfilttext filttext;
    TItemList FileList;
};

// The entries in tab order; the list owns them.
using TEntryList = std::vector<std::unique_ptr<TDataRec>>;
