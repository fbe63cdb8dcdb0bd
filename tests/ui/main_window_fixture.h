/*
 * Prepares the state on which the main window tests run. The base SetUp fills three entries and
 * stores them, so that a window built later loads them as at a start. ItemCommandsTest runs that
 * first, loads the entries again, gives the first one four items backed by real files, and stores
 * once more. The tests build their windows themselves from m_state and set the answers to
 * questions in m_reporter.
 */
#pragma once

// A settings folder with three set-up entries for tests of the main window,
// and items of the first entry that exist on disk.

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "ui/item_list_view.h"
#include "ui/main_window.h"

#include <QTabBar>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

// A settings folder holding three set-up entries, and a window over it.
class MainWindowTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        m_state.process.flags.startVisible = true;
        m_state.settings.SetupDoneF = true;
        for (const char* name : {"one", "two", "three"})
            addEntry(QString::fromUtf8(name))->TagetDir = m_home.mkdir(QString::fromUtf8(name));
        // These two are only listed; no files are written for them here. The large size lets a
        // test see the grouping of digits.
        m_state.entries.EntryAt(0)->FileList = {TItemRec{QStringLiteral("sub/a.dwg"), 1234567, 0},
                                                TItemRec{QStringLiteral("b.txt"), 5, 0}};
        m_state.entries.SetCurrent(0);
        storeAndForget();
    }

    QStringList tabNames(const TParvellMainForm& window) const
    {
        QStringList names;
        for (int i = 0; i < window.tabStrip()->count(); ++i)
            names << window.tabStrip()->tabText(i);
        return names;
    }

    QStringList entryNames() const { return m_state.entries.Names(); }

    RecordingReporter m_reporter;
};

// Items that exist on disk in the first entry's target folder.
class ItemCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_target = m_home.path(QStringLiteral("one/"));
        // Each file holds its own name, which is five bytes like the size in its record, so a test
        // can tell which file a copy came from.
        for (const char* name : {"a.dwg", "b.dwg", "c.dwg"})
            m_home.write(QStringLiteral("one/") + QString::fromUtf8(name), QByteArray(name));
        // Other contents than in the files above, so an overwrite can be seen. There is no c.dwg
        // in sub/.
        m_home.write(QStringLiteral("one/sub/a.dwg"), "old a in sub");
        m_home.write(QStringLiteral("one/sub/b.dwg"), "old b in sub");
        LoadSystemSettings(m_state);
        TDataRec* entry = m_state.entries.EntryAt(0);
        // The order gives the row numbers used by the tests: row 3 is the item that lies in sub/.
        entry->FileList = {TItemRec{QStringLiteral("a.dwg"), 5, 0}, TItemRec{QStringLiteral("b.dwg"), 5, 0},
                           TItemRec{QStringLiteral("c.dwg"), 5, 0}, TItemRec{QStringLiteral("sub/a.dwg"), 5, 0}};
        storeAndForget();
    }

    // Replaces the selection. The rows must exist, since topLevelItem() returns null for others.
    void selectRows(TParvellMainForm& window, const QList<int>& rows)
    {
        window.itemList()->clearSelection();
        for (int row : rows)
            window.itemList()->topLevelItem(row)->setSelected(true);
    }

    QString m_target;
};
