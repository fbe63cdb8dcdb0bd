#pragma once

#include <string>
#include <vector>

// One timed run of a program in a child process.
struct E2eRun {
    bool ok = false;
    double seconds = 0;     // whole process, start to exit
    double jobSeconds = -1; // the job time the program wrote, when it did
    long peakKb = 0;        // summed peak resident memory of the process and its children
};

// Starts args[0] with its argument list (no shell) and the given
// environment, standard output to /dev/null and standard error to
// errorFile, and waits for it while watching its memory. A line
// "parvell: job time S s" on standard error gives jobSeconds.
E2eRun RunTimed(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                const std::string& errorFile);

// Writes back dirty pages and, when allowed (root), drops the page cache,
// dentries and inodes. False when the cache could not be dropped.
bool DropCaches();

// Whether this process may drop the page cache.
bool CanDropCaches();
