#include "engine/cad_tool_search.h"

#include "engine/dir_reader.h"
#include "engine/path_routines.h"

namespace {

// Depth-first, as the folders are met; true once the search is over (found
// or stopped).
bool walk(const QString& folder, const std::atomic_bool& stop, QString& found)
{
    DirReader reader(folder);
    // The stop is read before each entry, that is after the one before it.
    while (!stop.load() && reader.next()) {
        if (!reader.nameIsText())
            continue;
        const QString name = reader.name();
        const DirReader::Kind kind = reader.kind();
        if (kind == DirReader::Kind::Folder) {
            const QString sub = folder + name + PathDelim;
            if (sub.toLower().contains(CadFolderWord) && walk(sub, stop, found))
                return true;
        } else if (kind == DirReader::Kind::File && name.compare(CadExplorerFileName, Qt::CaseInsensitive) == 0) {
            found = folder;
            return true;
        }
    }
    return stop.load();
}

} // namespace

QString FindCadExplorer(const QString& startFolder, const std::atomic_bool& stop)
{
    QString found;
    walk(AddBackslash(startFolder), stop, found);
    return found;
}

QString CadExplorerIn(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    DirReader reader(folder);
    while (reader.next()) {
        if (reader.nameIsText() && reader.name().compare(CadExplorerFileName, Qt::CaseInsensitive) == 0
            && reader.kind() == DirReader::Kind::File)
            return AddBackslash(folder) + reader.name();
    }
    return QString();
}
