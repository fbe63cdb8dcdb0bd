#pragma once

#include <QString>

// The fixed delays of the program in one place, with the values the program
// runs with. Tests and benchmarks set them near zero so that nothing waits
// for a delay meant for people or for a file system's clock.

// How far a folder reading is trusted.
struct TReadTiming {
    // A folder whose change time is this recent when it is read might
    // change again without its time moving: the reading cannot stand for it.
    int changeSettleMs = 50;
    // A folder read ahead this long ago is read again by the walk.
    int maxAgeMs = 1000;
};

struct TTiming {
    // A scheduled run (and a start-time copy) starts its copies this long
    // after the window's first showing; after a run that ended with errors
    // the wait is longer, so the message can be read.
    int startCopyMs = 2000;
    int startCopyAfterErrorMs = 3000;
    // A scheduled run closes the window this long after its job ended when
    // the job's end did not close it already; while a job still runs the wait
    // starts again.
    int taskCloseWaitMs = 3000;
    // The close-time dialog starts its copy this long after it shows, and
    // closes this long after the copy ended.
    int closeCopyStartMs = 1500;
    int closeCopyEndMs = 2000;
    TReadTiming reading;
};

// The defaults changed by the environment variable PARVELL_TEST_TIMING, read
// only when it is set: a number of milliseconds for every delay, or
// comma-separated "name=milliseconds" pairs with the names of the fields
// above ("taskCloseWaitMs=50,startCopyMs=10"). Parts that cannot be read
// are ignored.
TTiming TimingFromEnvironment(TTiming defaults = {});
// The same from a text.
TTiming TimingFromText(const QString& text, TTiming defaults = {});
