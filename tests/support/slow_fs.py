#!/usr/bin/python3
"""A read-only file system for tests: a slow share or one whose server went away.

    slow_fs.py MOUNTPOINT [--delay MS] [--read-delay MS] [--files N] [--big BYTES] [--dead]

It holds "files/" with N small files, "sub1/" to "sub3/" (each with one folder
"inner/"), a file "big.bin" of BYTES zero bytes (nothing is stored: reads make
the zeros) and a file "small.txt". Every getattr and readdir sleeps MS
milliseconds, every read READ-DELAY. With --dead every call blocks until the
process gets SIGUSR1 (the server is back), as a share does whose server
stopped answering (after 45 s it answers anyway, so a hung test fails
rather than holding up the run). The file system runs in the foreground until it is
unmounted; the kernel's mount table lists it once it answers.
"""

import argparse
import errno
import os
import signal
import stat
import sys
import threading
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian names the module fusepy
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


class SlowFs(Operations):
    def __init__(self, args):
        self.delay = args.delay / 1000.0
        self.read_delay = args.read_delay / 1000.0
        self.files = args.files
        self.big = args.big
        self.alive = threading.Event()
        if not args.dead:
            self.alive.set()
        self.now = time.time()
        self.small = b"a small file on a slow share\n"

    def _wait(self, seconds):
        self.alive.wait()
        if seconds > 0:
            time.sleep(seconds)

    def _kind(self, path):
        parts = [p for p in path.split("/") if p]
        if not parts:
            return ("dir", None)
        if len(parts) == 1:
            if parts[0] in ("files", "sub1", "sub2", "sub3"):
                return ("dir", None)
            if parts[0] == "big.bin":
                return ("file", self.big)
            if parts[0] == "small.txt":
                return ("file", len(self.small))
        if len(parts) == 2 and parts[0] == "files" and parts[1].startswith("f") and parts[1].endswith(".txt"):
            try:
                number = int(parts[1][1:-4])
            except ValueError:
                return None
            if 1 <= number <= self.files and parts[1] == self._name(number):
                return ("file", 10)
        if len(parts) == 2 and parts[0].startswith("sub") and parts[1] == "inner":
            return ("dir", None)
        return None

    @staticmethod
    def _name(number):
        return "f%06d.txt" % number

    def getattr(self, path, fh=None):
        self._wait(self.delay)
        kind = self._kind(path)
        if kind is None:
            raise FuseOSError(errno.ENOENT)
        base = dict(st_uid=os.getuid(), st_gid=os.getgid(), st_atime=self.now, st_mtime=self.now, st_ctime=self.now)
        if kind[0] == "dir":
            base.update(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_size=4096)
        else:
            base.update(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=kind[1])
        return base

    def readdir(self, path, fh):
        self._wait(self.delay)
        parts = [p for p in path.split("/") if p]
        entries = [".", ".."]
        if not parts:
            entries += ["files", "sub1", "sub2", "sub3", "big.bin", "small.txt"]
        elif parts == ["files"]:
            entries += [self._name(n) for n in range(1, self.files + 1)]
        elif len(parts) == 1 and parts[0].startswith("sub"):
            entries += ["inner"]
        return entries

    def open(self, path, flags):
        self._wait(0)
        if self._kind(path) is None:
            raise FuseOSError(errno.ENOENT)
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return 0

    def read(self, path, size, offset, fh):
        self._wait(self.read_delay)
        kind = self._kind(path)
        if kind is None or kind[0] != "file":
            raise FuseOSError(errno.ENOENT)
        if path == "/small.txt":
            return self.small[offset:offset + size]
        if path.startswith("/files/"):
            return b"0123456789"[offset:offset + size]
        if offset >= self.big:
            return b""
        return bytes(min(size, self.big - offset))

    def statfs(self, path):
        self._wait(0)
        return dict(f_bsize=4096, f_frsize=4096, f_blocks=1 << 20, f_bfree=0, f_bavail=0, f_files=1 << 16,
                    f_ffree=0, f_favail=0, f_namemax=255)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mountpoint")
    parser.add_argument("--delay", type=float, default=200.0)
    parser.add_argument("--read-delay", type=float, default=0.0)
    parser.add_argument("--files", type=int, default=20)
    parser.add_argument("--big", type=int, default=1 << 20)
    parser.add_argument("--dead", action="store_true")
    args = parser.parse_args()
    fs = SlowFs(args)
    signal.signal(signal.SIGUSR1, lambda *_: fs.alive.set())
    # A test that hangs on the dead share gets its answers after a while and
    # fails instead of holding up the whole run.
    if args.dead:
        release = threading.Timer(45.0, fs.alive.set)
        release.daemon = True
        release.start()
    # No caching in the kernel: every look at the share is a call here.
    FUSE(fs, args.mountpoint, foreground=True, ro=True, nothreads=False, attr_timeout=0, entry_timeout=0,
         negative_timeout=0, allow_other=False, fsname="parvellslow")


if __name__ == "__main__":
    sys.exit(main())
