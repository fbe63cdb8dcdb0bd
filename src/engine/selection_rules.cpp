/*
 * Decides which files and folders a copy takes in, and lists a folder's files for the dialogs.
 * Folder questions run through judgeFolder, whose answer IsCopyFolder turns into report lines and
 * IsCopyFolderQuiet reduces to yes or no. ReadFolderFiles does the listing and GetFolderFiles adds
 * the messages. The fixed patterns are compiled once, at first use, and shared by the threads,
 * while the known file system kinds are kept per thread, so neither needs a lock here.
 */
#include "engine/selection_rules.h"

#include "engine/dir_reader.h"
#include "engine/folder_checks.h"
#include "engine/job_lines.h"
#include "platform/messages.h"
#include "engine/regex16.h"
#include "platform/temp_file.h"

#include <QFile>

#include <fnmatch.h>
#include <iterator>
#include <new>
#include <cerrno>
#include <climits>
#include <cstring>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

// No full stop is asked for before the four endings, so "mytmp" matches as "my.tmp" does. The last
// two branches find ".$" anywhere in the name and a tilde at its end.
const QString OfficeTempPattern = QStringLiteral("tmp$|xlk$|wbk$|bak$|\\.\\$|~$");
const QString NumberedTempPattern = QStringLiteral("~\\([0-9]+\\)");

const Regex16& revisionNameRegex()
{
    // The final digit stands apart from the run before it, so at least two characters must follow
    // the space and the name cannot end in "_": "BackUp 2024_01_05" passes, "BackUp 7" does not.
    static const Regex16 re(QStringLiteral("^BackUp [0-9_]+[0-9]$"), Regex16::Plain);
    return re;
}

const Regex16& revisionPathRegex()
{
    static const Regex16 re(QStringLiteral("BackUp [0-9_]+"), Regex16::Plain);
    return re;
}

// At least one flag must be set: with both false the numbered pattern would be returned.
// IsTempFileName sees to that before it calls.
const Regex16& tempRegex(bool officeF, bool numberedF)
{
    static const Regex16 both(NumberedTempPattern + QLatin1Char('|') + OfficeTempPattern, Regex16::Caseless);
    static const Regex16 office(OfficeTempPattern, Regex16::Caseless);
    static const Regex16 numbered(NumberedTempPattern, Regex16::Caseless);
    if (officeF && numberedF)
        return both;
    return officeF ? office : numbered;
}

// The extension with its full stop, "" without one.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

bool isWildcard(const QString& part)
{
    return part.contains(QLatin1Char('*')) || part.contains(QLatin1Char('?'));
}

} // namespace

// QString::toLower follows the Unicode tables and not the user's locale, so a name compares the
// same under any language setting.
QString FileNameLower(const QString& name)
{
    return name.toLower();
}

// Extensions are matched between full stops so that a part of one does not count. With
// ".txt.doc.xls", "Report.TXT" gives the key ".txt." and is listed; "a.xls" is found at the list's
// end; "a.do" gives ".do." and is not listed. The list itself is not lowered here, so its entries
// must be in lower case. Names beginning with "~$" are refused in both modes, but only once the
// list is not empty.
bool IsCopyFile(const QString& name, const QString& extList, bool onlyListedF)
{
    if (name == BackUpDataFileName || name == SynchroDataFileName)
        return false;
    if (extList.isEmpty())
        return true;
    const bool lockFile = name.startsWith(QLatin1String("~$"));
    // The key is the lower-case extension with a full stop after it (".txt."),
    // "." and "." for a name without one; it is looked for in the list with
    // a full stop after it. Most names are plain ASCII with a short
    // extension: their key is made in place.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype length = dot < 0 ? 1 : name.size() - dot;
    char16_t small[32];
    // The length must stay below the array size, because one more full stop is written at
    // small[length].
    bool ascii = length < qsizetype(std::size(small));
    for (qsizetype i = 0; ascii && i < length; ++i) {
        const char16_t c = dot < 0 ? u'.' : name.at(dot + i).unicode();
        ascii = c < 0x80;
        small[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    bool listed = false;
    if (ascii) {
        small[length] = u'.';
        const QStringView key(small, length + 1);
        // In the list with a full stop after it: in the list, or at its end
        // without the key's last full stop.
        listed = extList.contains(key) || extList.endsWith(key.first(length));
    } else {
        // Long or non-ASCII extensions take this slower way, which lowers the whole name by
        // Unicode rules and makes the same lookup.
        QString key = extensionOf(FileNameLower(name));
        if (key.isEmpty())
            key = QStringLiteral(".");
        key += QLatin1Char('.');
        listed = QString(extList + QLatin1Char('.')).contains(key);
    }
    return onlyListedF ? (listed && !lockFile) : (!listed && !lockFile);
}

namespace {

// The last three answers all keep the folder out; they are told apart because IsCopyFolder reports
// each one differently.
enum class FolderAnswer { Selected, Refused, System, Unreadable };

FolderAnswer judgeFolder(const QString& firstList, const QString& deeperList, const QString& parent, bool deeperF,
                         bool firstOnlyListedF, const QString& name, DirReader* entry)
{
    bool firstOk = true;
    bool deeperOk = true;
    // Only one list applies to a folder, chosen by deeperF. An empty list leaves its answer at
    // true, so an empty first list admits every name even when firstOnlyListedF is set.
    const bool firstListed = !deeperF && !firstList.isEmpty();
    const bool deeperListed = deeperF && !deeperList.isEmpty();
    if (firstListed || deeperListed) {
        const QString bar = QStringLiteral("|");
        // The bars on both sides make the search match whole names: "|tem|" is not found in
        // "|work|temp|", while "|temp|" is.
        const QString wrapped = bar + FileNameLower(name) + bar;
        if (firstListed) {
            const bool inList = QString(bar + FileNameLower(firstList) + bar).contains(wrapped);
            firstOk = firstOnlyListedF ? inList : !inList;
        }
        if (deeperListed)
            deeperOk = !QString(bar + FileNameLower(deeperList) + bar).contains(wrapped);
    }

    // This test comes before the status is read, so a hidden folder is refused without an error
    // even when it cannot be accessed.
    if (name.startsWith(QLatin1Char('.')))
        return FolderAnswer::Refused;
    struct stat st { };
    // A path too long to be used whole is unreadable, however it was found.
    // Every UTF-16 unit takes at most three bytes: a short path is not
    // encoded just to learn its length.
    const qsizetype units = parent.size() + name.size();
    QByteArray native;
    // With a PATH_MAX of 4096, 1365 units need at most 4095 bytes and pass without encoding, while
    // 1366 could need 4098 and are encoded to be measured. On the short way native stays empty,
    // which is why it is filled later if it is still needed.
    const bool fits = units * 3 < PATH_MAX || (native = QFile::encodeName(parent + name)).size() < PATH_MAX;
    if (entry && fits) {
        if (!entry->status(st))
            return entry->statusError() == ENOENT ? FolderAnswer::Refused : FolderAnswer::Unreadable;
    } else {
        if (native.isEmpty())
            native = QFile::encodeName(parent + name);
        if (::stat(native.constData(), &st) != 0)
            return errno == ENOENT ? FolderAnswer::Refused : FolderAnswer::Unreadable;
    }
    // The list's verdict waits until the status is known, so an unreadable folder counts as an
    // error even if the list leaves it out. It still comes before the system test, so a system
    // folder the user excluded is reported as an ordinary refusal.
    if (!firstOk || !deeperOk)
        return FolderAnswer::Refused;
    return IsSystemFolderOn(parent + name, quint64(st.st_dev)) ? FolderAnswer::System : FolderAnswer::Selected;
}

} // namespace

namespace {

// Strips the closing separators from the caller's own buffer, then compares the whole path:
// "/usr/" is a system tree, "/usr/local" is not. The longest entry has seven characters, so the
// length limit below must grow if a longer one is added.
bool isSystemTree(QByteArray& native)
{
    static const char* const SystemTrees[] = {"/bin",    "/boot", "/dev", "/etc",  "/lib", "/lib32", "/lib64",
                                              "/libx32", "/proc", "/run", "/sbin", "/sys", "/usr"};
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    // Every system tree is a short path; most folders a walk meets are not.
    if (native.size() > 8)
        return false;
    for (const char* tree : SystemTrees) {
        if (native == tree)
            return true;
    }
    return false;
}

// tmpfs is not among these types, so a folder on it can still be selected; "/run" is kept out by
// its path instead.
bool isPseudoFileSystem(unsigned long type)
{
    switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case 0x62656570: // configfs
    case 0x19800202: // mqueue
    case HUGETLBFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
    case 0x65735543: // fusectl
        return true;
    default:
        return false;
    }
}

// Whether the file system at native is a pseudo one; false when it cannot be
// asked.
bool onPseudoFileSystem(const QByteArray& native)
{
    struct statfs fs { };
    return ::statfs(native.constData(), &fs) == 0 && isPseudoFileSystem(static_cast<unsigned long>(fs.f_type));
}

} // namespace

bool IsSystemFolder(const QString& path)
{
    QByteArray native = QFile::encodeName(path);
    // The mount point of a pseudo file system, or any folder within one.
    return isSystemTree(native) || onPseudoFileSystem(native);
}

bool IsSystemFolderOn(const QString& path, quint64 device)
{
    QByteArray native = QFile::encodeName(path);
    if (isSystemTree(native))
        return true;
    // The kind of file system is asked once for each device a thread meets:
    // the folders of one device all lie on the same file system.
    struct Known {
        quint64 device = 0;
        bool pseudo = false;
        bool have = false;
    };
    // Four slots are filled in turn, so a fifth device overwrites the first one, which is then
    // asked about again when next met. The have flag keeps an unused slot from passing for device
    // 0.
    thread_local Known known[4];
    thread_local unsigned next = 0;
    for (const Known& each : known) {
        if (each.have && each.device == device)
            return each.pseudo;
    }
    struct statfs fs { };
    // A failed query counts as not a system folder and is not remembered, so the next folder on
    // that device asks again.
    if (::statfs(native.constData(), &fs) != 0)
        return false;
    Known& slot = known[next++ % 4];
    slot = Known{device, isPseudoFileSystem(static_cast<unsigned long>(fs.f_type)), true};
    return slot.pseudo;
}

bool IsCopyFolder(const QString& firstList, const QString& deeperList, const QString& parent, bool deeperF,
                  bool firstOnlyListedF, const QString& name, DirReader* entry)
{
    switch (judgeFolder(firstList, deeperList, parent, deeperF, firstOnlyListedF, name, entry)) {
    case FolderAnswer::Selected:
        return true;
    case FolderAnswer::Unreadable:
        // A folder that is there but cannot be looked at (a path too long,
        // no permission) is not left out by the user's choice: it is an
        // error of the job.
        ReportErrorLine(QStringLiteral("Error:") + parent + name + QLatin1Char('/')
                        + QStringLiteral(" にアクセスできません"));
        CountJobError();
        return false;
    case FolderAnswer::System:
        // Not the user's choice: the line enters the log file too.
        ReportLineAs(QStringLiteral("   ** 対象から除外 ** ") + parent + name + QLatin1Char('/')
                         + QStringLiteral(" (ｼｽﾃﾑのﾌｫﾙﾀﾞ)"),
                     LineKind::Warnings, true);
        return false;
    case FolderAnswer::Refused:
        break;
    }
    // Only refused folders get here: left out by a list, hidden, or gone since the listing. This
    // line stays out of the log file.
    ReportLineAs(QStringLiteral("   ** 対象から除外 ** ") + parent + name + QLatin1Char('/'), LineKind::Warnings,
                 false);
    return false;
}

bool IsCopyFolderQuiet(const QString& firstList, const QString& deeperList, const QString& parent, bool deeperF,
                       bool firstOnlyListedF, const QString& name, DirReader* entry)
{
    return judgeFolder(firstList, deeperList, parent, deeperF, firstOnlyListedF, name, entry) == FolderAnswer::Selected;
}

bool IsRevisionFolderName(const QString& name)
{
    return revisionNameRegex().search(name);
}

QByteArray IncompleteSnapshotName(const QString& date)
{
    return OwnTempName("BackUp-" + QFile::encodeName(date));
}

bool IsIncompleteSnapshotName(const char* rawName)
{
    // The 8 is the length of ".BackUp-", the start of the names IncompleteSnapshotName makes;
    // prefix, length and that function must change together.
    return std::strncmp(rawName, ".BackUp-", 8) == 0 && IsOwnTempName(rawName);
}

bool IsInRevisionFolder(const QString& path)
{
    // The pattern has no anchors, so a file deep inside a snapshot is recognised by its path, and
    // so is a path with a folder such as "MyBackUp 7 old".
    return revisionPathRegex().search(path);
}

bool IsDataFileName(const QString& name)
{
    return name == BackUpDataFileName || name == SynchroDataFileName;
}

bool IsSolidWorksFile(const QString& name)
{
    const QString ext = extensionOf(FileNameLower(name));
    // A bare trailing full stop is no extension.
    if (ext.size() < 2)
        return false;
    // This is a search within the joined text, so any piece of it beginning with a full stop is
    // found too. A name without an extension must be turned away first, as an empty string is
    // contained in every text.
    return QStringLiteral(".sldprt.sldasm").contains(ext);
}

bool IsTempFileName(const QString& name, bool officeF, bool numberedF)
{
    if (!officeF && !numberedF)
        return false;
    return tempRegex(officeF, numberedF).search(name);
}

TFolderRead ReadFolderFiles(const QString& path, TItemList& list, bool officeF, const QString& pattern, bool numberedF,
                            const std::atomic_bool* stop, const std::function<void(const TItemList&)>& firstRows,
                            size_t firstCount)
{
    // Without a callback the list counts as handed over from the start, so the loop never calls an
    // empty function.
    bool handedOver = !firstRows;
    TFolderRead result;
    // A drive that is not ready, like a folder that cannot be opened further down, gives an empty
    // result with failed left false; the caller sees no difference from an empty folder.
    if (!IsDriveReady(path, false))
        return result;
    Regex16 user;
    if (!pattern.isEmpty() && !user.compile(pattern, Regex16::Caseless | Regex16::Unicode)) {
        result.failed = true;
        return result;
    }

    QString folder = path;
    QByteArray wildcard;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0 && isWildcard(path.mid(slash + 1))) {
        folder = path.left(slash + 1);
        const QString part = path.mid(slash + 1);
        if (part != QLatin1String("*") && part != QLatin1String("*.*"))
            wildcard = QFile::encodeName(part);
    }

    try {
        DirReader dir(folder);
        if (!dir.isOpen())
            return result;
        while (dir.next()) {
            // Rows appended before the stop remain in the list. Relaxed order is enough, since the
            // flag passes on no other data.
            if (stop && stop->load(std::memory_order_relaxed)) {
                result.stopped = true;
                return result;
            }
            // The tests on the raw name come first, so that most unwanted entries cost neither a
            // conversion to QString nor a status call.
            if (dir.rawName()[0] == '.')
                continue;
            if (!wildcard.isEmpty() && ::fnmatch(wildcard.constData(), dir.rawName(), 0) != 0)
                continue;
            if (dir.kind() != DirReader::Kind::File)
                continue;
            const QString name = dir.name();
            if (IsTempFileName(name, officeF, numberedF))
                continue;
            if (user.isValid() && !user.search(name))
                continue;
            struct stat st { };
            // An entry whose status cannot be read, such as a file deleted meanwhile, is passed
            // over without a mark in the result.
            if (!dir.status(st))
                continue;
            // Caught here, a lack of memory costs one entry and the reading goes on; the outer
            // handler would end the whole listing.
            try {
                list.push_back(TItemRec{name, qint64(st.st_size), StatMtimeNs(st)});
            } catch (const std::bad_alloc&) {
                ++result.memoryFailures;
            }
            // Items already in the list before the call count too. If the total never reaches
            // firstCount, firstRows is not called at all, and the caller must show the rows on
            // return.
            if (!handedOver && list.size() >= firstCount) {
                handedOver = true;
                firstRows(list);
            }
        }
    } catch (...) {
        // An exception from firstRows also ends up here; the rows read so far stay in the list.
        result.failed = true;
    }
    return result;
}

void GetFolderFiles(const QString& path, TItemList& list, bool officeF, const QString& pattern, bool numberedF)
{
    const TFolderRead read = ReadFolderFiles(path, list, officeF, pattern, numberedF);
    for (int i = 0; i < read.memoryFailures; ++i)
        MessageOK(QStringLiteral("ﾌｧｲﾙが多すぎます。不要なﾌｧｲﾙを削除するか、別の場所に移動してください。"));
    if (read.failed)
        MessageOK(QStringLiteral("Error:SL008"));
}

QString EscapeRegexText(const QString& text)
{
    static const QString special = QStringLiteral("$()*+-.?[\\]^|");
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The special characters are all ASCII, so anything above 255 can skip the search.
        if (c.unicode() > 255 || !special.contains(c)) {
            out += c;
            continue;
        }
        // The four typed characters of a line break are copied as one piece; i moves on by 3 here
        // and by 1 in the loop. Thus "a.b\r\n" becomes "a\.b\r\n".
        if (c == QLatin1Char('\\') && text.mid(i, 4).toLower() == QLatin1String("\\r\\n")) {
            out += text.mid(i, 4);
            i += 3;
            continue;
        }
        out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

bool CheckRegexPattern(const QString& pattern, QString& errorText)
{
    errorText.clear();
    if (pattern.isEmpty())
        return false;
    Regex16 re;
    // The options are those ReadFolderFiles compiles with, so a pattern accepted here also
    // compiles there; keep the two alike.
    return re.compile(pattern, Regex16::Caseless | Regex16::Unicode, &errorText);
}
