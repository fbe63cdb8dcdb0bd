/*
 * Sorts the entries of a listed folder into verdicts, without itself copying, deleting or
 * reporting. A walk takes subfolders through folder() and then admits(), and other entries through
 * file(), which also fills in the status. goesDown() strings the folder checks together in the
 * same order for the reading ahead, so a rule changed in one of them reaches both. folder() and
 * file() don't look for our own temporary files, so their caller has to ask ownTemp() first.
 */
#include "engine/walk_policy.h"

#include "engine/selection_rules.h"
#include "platform/temp_file.h"

#include <cerrno>
#include <utility>

namespace {

// One UTF-16 unit is enough for this character, so admits() can compare it with the first QChar of
// a name.
constexpr char16_t WaveDash = u'\uFF5E';

} // namespace

TWalkPolicy::TWalkPolicy(TWalkRules rules, bool waveDashF) : m_rules(std::move(rules)), m_waveDashF(waveDashF) { }

bool TWalkPolicy::ownTemp(const DirReader& dir)
{
    return IsOwnTempName(dir.rawName());
}

bool TWalkPolicy::visits(const QString& name) const
{
    return m_rules.descendF && !IsRevisionFolderName(name);
}

TWalkVerdict TWalkPolicy::folder(const DirReader& dir, DirReader::Kind kind, const QString& name) const
{
    // Asked before the link and text checks, so a snapshot folder, or any subfolder when none are
    // visited, is left out silently even if it is a link or has an unusable name.
    if (!visits(name))
        return TWalkVerdict::Skip;
    if (kind == DirReader::Kind::LinkToFolder)
        return TWalkVerdict::FolderLink;
    if (!dir.nameIsText())
        return TWalkVerdict::UnusableName;
    return TWalkVerdict::Descend;
}

bool TWalkPolicy::admits(const QString& parent, const QString& name, bool deeperF, DirReader* dir, bool quiet) const
{
    const bool listed = quiet ? IsCopyFolderQuiet(m_rules.firstList, m_rules.deeperList, parent, deeperF,
                                                  m_rules.firstOnlyListedF, name, dir)
                              : IsCopyFolder(m_rules.firstList, m_rules.deeperList, parent, deeperF,
                                             m_rules.firstOnlyListedF, name, dir);
    // The folder lists decide first; the first character counts only for a listed name. With
    // m_waveDashF false "～old" is refused and "old～" passes. The isEmpty() test keeps at(0) from
    // reading an empty name.
    return listed && (m_waveDashF || name.isEmpty() || name.at(0).unicode() != WaveDash);
}

bool TWalkPolicy::goesDown(DirReader& dir, const QString& parent, bool deeperF) const
{
    // A link to a folder fails here too, matching the FolderLink verdict, which is never followed.
    if (ownTemp(dir) || dir.kind() != DirReader::Kind::Folder)
        return false;
    const QString name = dir.name();
    return folder(dir, DirReader::Kind::Folder, name) == TWalkVerdict::Descend
           && admits(parent, name, deeperF, &dir, true);
}

bool TWalkPolicy::selects(const QString& name) const
{
    return IsCopyFile(name, m_rules.extList, m_rules.extOnlyListedF);
}

TWalkVerdict TWalkPolicy::file(DirReader& dir, DirReader::Kind kind, const QString& name, struct stat& st) const
{
    // One deleted since the listing is simply no longer there.
    if (kind == DirReader::Kind::Gone)
        return dir.statusError() != ENOENT ? TWalkVerdict::Unreadable : TWalkVerdict::Skip;
    // The name is tested before the kind, so a socket or device the rules don't select gives Skip
    // and not NotAFile.
    if (!selects(name))
        return TWalkVerdict::Skip;
    if (kind != DirReader::Kind::File)
        return TWalkVerdict::NotAFile;
    if (!dir.nameIsText())
        return TWalkVerdict::UnusableName;
    // The file can still vanish between the listing and this call, so ENOENT is again a silent
    // Skip, while another error such as EACCES gives Unreadable. Only past this point does st hold
    // a usable status.
    if (!dir.status(st))
        return dir.statusError() != ENOENT ? TWalkVerdict::Unreadable : TWalkVerdict::Skip;
    return TWalkVerdict::File;
}
