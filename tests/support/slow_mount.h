#pragma once

#include "support/temp_tree.h"

#include <QProcess>
#include <QString>

#include <memory>

// A share that answers slowly or not at all, mounted through FUSE for the
// length of one test (tests/support/slow_fs.py): "files/" with a number of
// small files, "sub1/" to "sub3/" each holding "inner/", "small.txt" and a
// "big.bin" of any size that takes no room. Every look at a name or a
// folder waits delayMs; every read of data waits readDelayMs. A dead one
// answers nothing until release(). skip() says why it could not be mounted.
class SlowMount final {
public:
    struct Options {
        int delayMs = 200;
        int readDelayMs = 0;
        int files = 20;
        qint64 bigBytes = qint64(1) << 20;
        bool dead = false;
    };
    // Names and folders answer at once; a 2 GB file's data comes at a few
    // megabytes a second, so its copy would take minutes.
    static Options BigFileShare()
    {
        Options options;
        options.delayMs = 1;
        options.readDelayMs = 20;
        options.files = 3;
        options.bigBytes = qint64(2) << 30;
        return options;
    }
    SlowMount(const TempTree& tree, const Options& options);
    ~SlowMount();
    SlowMount(const SlowMount&) = delete;
    SlowMount& operator=(const SlowMount&) = delete;

    QString skip() const { return m_skip; }
    // The mount folder with a trailing "/".
    QString root() const { return m_mount + QLatin1Char('/'); }
    // A dead share answers again (and every call it held comes back).
    void release();

private:
    QString m_mount;
    QString m_skip;
    std::unique_ptr<QProcess> m_server;
    bool m_mounted = false;
};

// Whether path is a mount point now (read from the kernel's table, without
// touching the mount itself).
bool IsMountPoint(const QString& path);
