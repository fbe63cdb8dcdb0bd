/*
 * Reduces a folder tree to a file count and one 64-bit hash, so two trees can be compared without
 * holding either in memory. DigestTree first gathers and sorts the relative paths, then feeds
 * path, size, modification second and contents of one file after another into a single Mixer. The
 * mixer's state carries over from file to file, so the order of the feeding is part of the result.
 */
#include "e2e_check.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A word-at-a-time mixer: fast enough to hash a gigabyte of copies per
// check, and any lost, short or stale file changes it.
struct Mixer {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    void word(std::uint64_t w)
    {
        h ^= w + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
    }
    void bytes(const char* data, size_t size)
    {
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, data + i, 8);
            word(w);
        }
        std::uint64_t tail = 0;
        // The last 0 to 7 bytes are padded with zeros; their count goes into the top byte, so "a"
        // and "a" followed by a zero byte differ.
        std::memcpy(&tail, data + i, size - i);
        word(tail ^ (std::uint64_t(size - i) << 56));
    }
};

} // namespace

E2eDigest DigestTree(const QString& root)
{
    namespace fs = std::filesystem;
    const fs::path base = QFile::encodeName(root).toStdString();
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // is_regular_file follows links, so a link to a file needs the second test to be left out.
        if (it->is_regular_file() && !it->is_symlink())
            files.push_back(fs::relative(it->path(), base).string());
    }
    // Directory order differs between folders with equal content; sorting removes that difference.
    std::sort(files.begin(), files.end());
    E2eDigest digest;
    Mixer mix;
    std::vector<char> buffer(1 << 20);
    for (const std::string& name : files) {
        const std::string path = (base / name).string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st { };
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            mix.word(0xdeadULL);
            continue;
        }
        mix.bytes(name.data(), name.size());
        mix.word(std::uint64_t(st.st_size));
        mix.word(std::uint64_t(st.st_mtim.tv_sec));
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            mix.bytes(buffer.data(), size_t(n));
        }
        ::close(fd);
        ++digest.files;
    }
    digest.hash = mix.h;
    return digest;
}
