#pragma once

#include "app/program_state.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

// The state of one run, as start-up makes it, over a settings folder of its
// own in a temporary tree. Every test gets a new one, so nothing a test
// loads, sets or saves reaches the next.
class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture()
    {
        m_settings = m_home.mkdir(QStringLiteral("settings"));
        useSettingsFolder(m_settings);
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
