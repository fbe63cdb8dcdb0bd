/*
 * Measures a child process from outside: RunTimed spawns it, polls for its exit while sampling
 * memory, then reads the job time back from the error file the child has written. DropCaches is
 * separate and is meant to be called between runs, with CanDropCaches telling beforehand whether
 * it can work.
 */
#include "e2e_runner.h"

#include "../engine/child_run.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Adds up every marker line, so "parvell: job time 1.5 s" and "parvell: job time 2 s" give 3.5.
// Returns -1 when the file cannot be opened or has no such line.
double jobTimeIn(const std::string& errorFile)
{
    QFile file(QString::fromStdString(errorFile));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    double total = -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        static const QByteArray Marker("parvell: job time ");
        if (!line.startsWith(Marker))
            continue;
        const double s = line.mid(Marker.size()).split(' ').value(0).toDouble();
        // The first match replaces the -1 rather than being added to it.
        total = total < 0 ? s : total + s;
    }
    return total;
}

} // namespace

E2eRun RunTimed(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                const std::string& errorFile)
{
    std::vector<char*> argv;
    // The pointers borrow the strings' storage, so args must stay unchanged until the spawn; the
    // closing null ends the list.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    E2eRun result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    for (;;) {
        // WNOHANG keeps the loop free to sample memory; the measured time can therefore run over
        // by about one 10 ms sleep.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return result;
        result.peakKb = std::max(result.peakKb, treeHighWater(pid));
        ::usleep(10000);
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child that fails or dies from a signal still gets its times filled in, only ok stays
    // false.
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.jobSeconds = jobTimeIn(errorFile);
    return result;
}

bool CanDropCaches()
{
    return ::geteuid() == 0 && ::access("/proc/sys/vm/drop_caches", W_OK) == 0;
}

bool DropCaches()
{
    ::sync();
    if (!CanDropCaches())
        return false;
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "3", 1) == 1;
    ::close(fd);
    return ok;
}
