/*
 * Takes on another user's identity only in child processes, so the test process keeps its own.
 */
#include "support/other_user.h"

#include <QDirIterator>
#include <QFile>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The user id goes last: without root the groups could no longer be changed.
bool become(uid_t uid)
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

} // namespace

bool CanActAsOtherUsers()
{
    return ::geteuid() == 0;
}

int RunAsUser(uid_t uid, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    // The mask keeps results within 0 to 127, so 0xFF can only mean a failed change of user; 200
    // would arrive as 72.
    if (child == 0)
        ::_exit(become(uid) ? body() & 0x7F : 0xFF);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 0xFF)
        return -1;
    return WEXITSTATUS(status);
}

void StartAsUser(QProcess& process, uid_t uid)
{
    process.setChildProcessModifier([uid] {
        if (!become(uid))
            ::_exit(126);
    });
}

bool GiveTo(const QString& path, uid_t uid, bool recursive)
{
    bool ok = ::lchown(QFile::encodeName(path).constData(), uid, uid) == 0;
    if (!recursive)
        return ok;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // lchown stands before ok, so one failure does not stop the remaining entries.
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), uid, uid) == 0 && ok;
    return ok;
}
