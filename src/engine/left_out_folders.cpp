/*
 * Looks at the first level of one folder under a pass's selection rules. The reader gathers three
 * flags in one sweep, and the yes/no question below is answered from them alone.
 */
#include "engine/left_out_folders.h"

#include "engine/dir_reader.h"
#include "engine/selection_rules.h"
#include "platform/temp_file.h"

TTopLevelSelection ReadTopLevelSelection(const QString& folder, const QString& extList, bool extOnlyListedF,
                                         bool firstOnlyListedF, const QString& firstList, const QString& deeperList)
{
    TTopLevelSelection found;
    DirReader dir(folder);
    if (!dir.isOpen())
        return found;
    while (dir.next()) {
        if (IsOwnTempName(dir.rawName()))
            continue;
        const DirReader::Kind kind = dir.kind();
        const QString name = dir.name();
        // Entries of other kinds, such as links to folders, set neither flag.
        if (kind == DirReader::Kind::File) {
            if (!IsDataFileName(name) && IsCopyFile(name, extList, extOnlyListedF))
                found.fileF = true;
        } else if (kind == DirReader::Kind::Folder && !found.subfolderF && !IsRevisionFolderName(name)
                   && IsCopyFolderQuiet(firstList, deeperList, folder, false, firstOnlyListedF, name, &dir)) {
            found.subfolderF = true;
        }
        // Nothing more can change after both flags are set; readF then covers just the entries
        // read so far.
        if (found.fileF && found.subfolderF)
            break;
    }
    found.readF = dir.error() == 0;
    return found;
}

bool OnlyLeftOutFoldersHold(const QString& folder, const QString& extList, bool extOnlyListedF, bool firstOnlyListedF,
                            const QString& firstList, const QString& deeperList)
{
    const TTopLevelSelection found =
        ReadTopLevelSelection(folder, extList, extOnlyListedF, firstOnlyListedF, firstList, deeperList);
    return found.readF && !found.fileF && found.subfolderF;
}
