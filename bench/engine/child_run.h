#pragma once

#include <string>
#include <vector>

// One timed run of a program in a child process, for whole-job comparisons.
struct ChildResult {
    bool ok = false;
    double seconds = 0;
    long maxRssKb = 0; // summed peak resident memory of the process and its children
};

#include <sys/types.h>

// The summed peak resident memory, in kB, of a process and its direct
// children (rsync runs as two or three processes); 0 once it has gone.
long treeHighWater(pid_t pid);

// Starts the program with its argument list (no shell) after writing back
// the dirty pages of earlier runs, and waits for it, watching its memory
// every 5 ms.
ChildResult runChild(const std::vector<std::string>& args);
