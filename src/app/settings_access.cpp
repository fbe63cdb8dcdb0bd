/*
 * Takes the rights of other users from a settings folder and its files, holding folders open by
 * descriptor. MakeSettingsFolderPrivate checks owner and mode first, and only a folder it had to
 * change is handed to tightenFiles. That function calls itself once more for the "log" folder.
 */
#include "app/settings_access.h"

#include <QFile>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t OthersRights = S_IRWXG | S_IRWXO;

// Opens a folder itself, never a link standing in its place.
int openFolder(int at, const char* name)
{
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Takes group and other rights from the files of the open folder, and makes
// a sub-folder named sub (when given) private the same way.
void tightenFiles(int folder, const char* sub)
{
    // closedir also closes the descriptor given to fdopendir; the duplicate keeps folder open for
    // the caller.
    const int listing = ::dup(folder);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        struct stat st { };
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // The owner's bits stay: 0644 becomes 0600, 0750 becomes 0700.
        if (S_ISREG(st.st_mode) && (st.st_mode & OthersRights) != 0 && st.st_uid == ::geteuid()) {
            ::fchmodat(folder, name, st.st_mode & 07777 & ~OthersRights, 0);
        } else if (sub && S_ISDIR(st.st_mode) && ::strcmp(name, sub) == 0) {
            const int inner = openFolder(folder, name);
            if (inner < 0)
                continue;
            struct stat own { };
            if (::fstat(inner, &own) == 0 && own.st_uid == ::geteuid()) {
                ::fchmod(inner, 0700);
                // Without a sub-folder name the inner call goes no deeper.
                tightenFiles(inner, nullptr);
            }
            ::close(inner);
        }
    }
    ::closedir(dir);
}

} // namespace

bool MakeSettingsFolderPrivate(const QString& folder)
{
    const int fd = openFolder(AT_FDCWD, QFile::encodeName(folder).constData());
    if (fd < 0)
        return false;
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & OthersRights) != 0) {
        ok = ::fchmod(fd, 0700) == 0;
        // What happens to single files does not change the result, which speaks for the folder
        // alone.
        if (ok)
            tightenFiles(fd, "log");
    }
    ::close(fd);
    return ok;
}
