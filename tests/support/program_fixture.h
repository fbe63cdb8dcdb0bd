#pragma once

#include "app/program_state.h"
#include "engine/timing.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

// The program's delays cut short, so that no test waits for one: a test that
// acts during a wait sets the one it needs. A folder changed just before it
// is read stands for itself (tests change their trees right before a run).
inline TTiming ShortTiming()
{
    TTiming t;
    t.startCopyMs = 10;
    t.startCopyAfterErrorMs = 10;
    t.taskCloseWaitMs = 10;
    t.closeCopyStartMs = 10;
    t.closeCopyEndMs = 10;
    t.reading.changeSettleMs = 0;
    return t;
}

// ShortTiming as PARVELL_TEST_TIMING gives it to a program a test starts.
inline QString ShortTimingText()
{
    return QStringLiteral("startCopyMs=10,startCopyAfterErrorMs=10,taskCloseWaitMs=10,closeCopyStartMs=10,"
                          "closeCopyEndMs=10,changeSettleMs=0");
}

// The state of one run, as start-up makes it, over a settings folder of its
// own in a temporary tree, with short delays. Every test gets a new one, so
// nothing a test loads, sets or saves reaches the next.
class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture()
    {
        m_settings = m_home.mkdir(QStringLiteral("settings"));
        useSettingsFolder(m_settings);
        m_state.timing = ShortTiming();
    }

    void useSettingsFolder(const QString& folder)
    {
        m_state.process.folders.settings = folder;
        m_state.process.folders.iniPath = folder + QStringLiteral("Parvell.ini");
    }

    // What the next start finds: the files on disk, nothing of them in
    // memory. The folders and the process flags stay as they are.
    void forgetLoaded()
    {
        m_state.settings = TSystemSettings();
        m_state.entries.FreeAllEntries();
        m_state.entries.SetCurrent(-1);
        m_state.entries.SetVersionMark(QString());
    }

    // Appends an entry under name (made unique) with the global filters and
    // returns it.
    TDataRec* addEntry(const QString& name)
    {
        TEntryStore& entries = m_state.entries;
        entries.NewEntry(entries.EntryCount(), name, m_state.settings.GlobalFilters);
        return entries.EntryAt(entries.EntryCount() - 1);
    }

    // Writes the settings and entries as a run ends, then forgets them, so a
    // window made next reads them as a new start does.
    void storeAndForget()
    {
        SaveSystemSettings(m_state);
        forgetLoaded();
    }

    TempTree m_home;
    QString m_settings;
    ProgramState m_state;
};
