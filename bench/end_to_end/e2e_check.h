#pragma once

#include <QString>

#include <cstdint>

// What a copy holds, to tell whether a program did all of its work: the
// number of plain files and one hash over every file's path relative to the
// root, size, last-write second and contents, in name order. Links, folders
// and anything else are left out.
struct E2eDigest {
    long files = 0;
    std::uint64_t hash = 0;
    bool operator==(const E2eDigest&) const = default;
};

E2eDigest DigestTree(const QString& root);
