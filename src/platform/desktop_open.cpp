/*
 * Starts programs with posix_spawn and reports later failures back to the main thread. The public
 * functions all end in LaunchDetached(), which returns once the child is spawned and leaves the
 * waiting to a detached thread. That thread may outlive the application object, so it shares a Way
 * with the main thread and posts a failure only while the Way is open.
 */
#include "platform/desktop_open.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The watchers' way back to the main thread, closed as the application
// object goes so a late exit status is dropped.
struct Way {
    // Guards open, and is held across both the test and the posting, so the application object
    // can't start to go in between.
    std::mutex mutex;
    bool open = true;
};

// The Way and its post routine are made at the first launch. Each watcher thread holds its own
// shared_ptr, so the mutex stays valid for a thread still running while statics are destroyed.
// Once closed, the Way isn't opened again.
std::shared_ptr<Way>& way()
{
    static std::shared_ptr<Way> shared = [] {
        auto w = std::make_shared<Way>();
        qAddPostRoutine([] {
            const std::lock_guard<std::mutex> lock(way()->mutex);
            way()->open = false;
        });
        return w;
    }();
    return shared;
}

void tellFailed(const std::shared_ptr<Way>& w, const LaunchFailed& failed, const QString& reason)
{
    if (!failed)
        return;
    const std::lock_guard<std::mutex> lock(w->mutex);
    // Queued to the application object, so failed runs in the main thread's event loop and not on
    // the watcher's thread.
    if (w->open && QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [failed, reason] { failed(reason); }, Qt::QueuedConnection);
}

bool isOpener(const QString& program)
{
    // Compares the file name alone, so both "xdg-open" and "/usr/bin/xdg-open" count.
    return QFileInfo(program).fileName() == QLatin1String("xdg-open");
}

} // namespace

bool LaunchDetached(const QString& program, const QStringList& args, bool watchExit, const LaunchFailed& failed)
{
    if (program.isEmpty())
        return false;
    // A name with a slash is taken as a path and left for the spawn to judge; a bare name is
    // looked up on PATH.
    const QString found = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return false;
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(found));
    for (const QString& a : args)
        storage.push_back(QFile::encodeName(a));
    // argv points into the byte arrays of storage, so storage must be complete before this loop
    // and stay alive until the spawn returns. The closing nullptr marks the end of the list.
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so the result is compared with 0 and errno
    // isn't consulted.
    if (::posix_spawn(&pid, storage.front().constData(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // The child is waited for on a thread of its own, whether or not its
    // status matters: it must not linger as a zombie, and the window never
    // waits for it.
    const QString name = QFileInfo(found).fileName();
    std::thread([pid, watchExit, failed, name, w = way()] {
        int status = 0;
        // Retried when a signal interrupts the wait. On another error status stays 0, which reads
        // as a normal exit with 0, so nothing is reported.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        if (!watchExit)
            return;
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            tellFailed(w, failed, QStringLiteral("%1: exit status %2").arg(name).arg(WEXITSTATUS(status)));
        else if (WIFSIGNALED(status))
            tellFailed(w, failed, QStringLiteral("%1: signal %2").arg(name).arg(WTERMSIG(status)));
    }).detach();
    return true;
}

bool OpenWithAssociatedApp(const QString& path, const LaunchFailed& failed)
{
    if (path.isEmpty())
        return false;
    return LaunchDetached(ExplorerProgram(), {path}, true, failed);
}

bool StartProgramWithFile(const QString& program, const QString& path, const LaunchFailed& failed)
{
    if (program.isEmpty())
        return false;
    // Only the opener's exit status is watched; a non-zero exit of another program, such as an
    // editor, is not passed to failed.
    return LaunchDetached(program, {path}, isOpener(program), failed);
}

QString ExplorerProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/xdg-open") : found;
}
