#pragma once

#include "support/temp_tree.h"

#include <QString>
#include <QStringList>

// Runs a program with an argument list and waits up to a minute; its exit
// code, -1 when it did not end normally. output gets what it printed.
int RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr);

enum class StickKind { Fat32, Exfat, Ext4 };

// A USB-stick file system made in an image inside tree and mounted for real
// through FUSE for the length of one test: FAT32 with fusefat, exFAT with
// exfat-fuse on a loop device; ext4 by the kernel on a loop device (its
// image holds only what was flushed to the medium). skip() says why it
// could not be mounted (not the superuser, no /dev/fuse, a tool missing).
class MountedStick final {
public:
    MountedStick(const TempTree& tree, StickKind kind, int megabytes = 64);
    ~MountedStick();
    MountedStick(const MountedStick&) = delete;
    MountedStick& operator=(const MountedStick&) = delete;

    QString skip() const { return m_skip; }
    // The mount folder with a trailing "/".
    QString root() const { return m_mount + QLatin1Char('/'); }
    // The image file: what the medium holds.
    QString image() const { return m_image; }

private:
    void mountExt4(int megabytes);

    QString m_image;
    QString m_mount;
    QString m_loop;
    QString m_skip;
    bool m_mounted = false;
    bool m_kernelMount = false;
};
