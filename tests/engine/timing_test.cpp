/*
 * Pins the default delays at compile time, then checks how text, given directly or through an
 * environment variable, overrides them: a lone number sets every delay checked here, name=value
 * pairs set only those they name.
 */
#include "engine/timing.h"

#include <gtest/gtest.h>

namespace {

// The delays the program runs with.
static_assert(TTiming{}.startCopyMs == 2000 && TTiming{}.startCopyAfterErrorMs == 3000);
static_assert(TTiming{}.taskCloseWaitMs == 3000);
static_assert(TTiming{}.closeCopyStartMs == 1500 && TTiming{}.closeCopyEndMs == 2000);
static_assert(TReadTiming{}.changeSettleMs == 50 && TReadTiming{}.maxAgeMs == 1000);

TEST(Timing, TextSetsAllOrNamedDelaysAndIgnoresWhatItCannotRead)
{
    const TTiming all = TimingFromText(QStringLiteral(" 7 "));
    for (int v : {all.startCopyMs, all.startCopyAfterErrorMs, all.taskCloseWaitMs, all.closeCopyStartMs,
                  all.closeCopyEndMs, all.reading.changeSettleMs, all.reading.maxAgeMs})
        EXPECT_EQ(v, 7);

    // Only 40 and 0 get through, the latter despite the space before its name; -5, x and the name
    // without a value leave 2000, 2000 and 1000 in place.
    const TTiming some = TimingFromText(QStringLiteral("taskCloseWaitMs=40, changeSettleMs=0,startCopyMs=-5,"
                                                       "closeCopyEndMs=x,unknownMs=3,maxAgeMs"));
    EXPECT_EQ(some.taskCloseWaitMs, 40);
    EXPECT_EQ(some.reading.changeSettleMs, 0);
    const TTiming defaults;
    EXPECT_EQ(some.startCopyMs, defaults.startCopyMs) << "a negative delay is refused";
    EXPECT_EQ(some.closeCopyEndMs, defaults.closeCopyEndMs);
    EXPECT_EQ(some.reading.maxAgeMs, defaults.reading.maxAgeMs);

    EXPECT_EQ(TimingFromText(QStringLiteral("-1")).startCopyMs, defaults.startCopyMs);
    EXPECT_EQ(TimingFromText(QString()).closeCopyStartMs, defaults.closeCopyStartMs);
}

TEST(Timing, TheEnvironmentIsReadOnlyWhenSet)
{
    qunsetenv("PARVELL_TEST_TIMING");
    TTiming mine;
    // 123 differs from the default 2000, so getting it back proves the caller's timing is the
    // base.
    mine.startCopyMs = 123;
    EXPECT_EQ(TimingFromEnvironment(mine).startCopyMs, 123);
    qputenv("PARVELL_TEST_TIMING", "startCopyMs=5");
    EXPECT_EQ(TimingFromEnvironment(mine).startCopyMs, 5);
    EXPECT_EQ(TimingFromEnvironment(mine).taskCloseWaitMs, mine.taskCloseWaitMs);
    // The environment is shared by the whole process, so a leftover value would reach later tests.
    qunsetenv("PARVELL_TEST_TIMING");
}

} // namespace
