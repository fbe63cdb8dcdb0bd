#pragma once

// A settings folder with three set-up entries for tests of the main window,
// and items of the first entry that exist on disk.

#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "ui/item_list_view.h"
#include "ui/main_window.h"

#include <QTabBar>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

// A settings folder holding three set-up entries, and a window over it.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings = m_home.mkdir(QStringLiteral("settings"));
        Process().folders.settings = m_settings;
        Process().folders.iniPath = m_settings + QStringLiteral("Parvell.ini");
        Process().flags = ProcessFlags{};
        Process().flags.startVisible = true;
        ResetSystemSettings();
        SystemSettings().SetupDoneF = true;
        FreeAllEntries();
        for (const char* name : {"one", "two", "three"}) {
            NewEntry(EntryCount(), QString::fromUtf8(name));
            EntryAt(EntryCount() - 1)->TagetDir = m_home.mkdir(QString::fromUtf8(name));
        }
        EntryAt(0)->FileList = {TItemRec{QStringLiteral("sub/a.dwg"), 1234567, 0}, TItemRec{QStringLiteral("b.txt"), 5, 0}};
        CurrentEntry() = 0;
        SaveSystemSettings();
        FreeAllEntries();
        ResetSystemSettings();
    }

    void TearDown() override { FreeAllEntries(); }

    QStringList tabNames(const TParvellMainForm& window) const
    {
        QStringList names;
        for (int i = 0; i < window.tabStrip()->count(); ++i)
            names << window.tabStrip()->tabText(i);
        return names;
    }

    QStringList entryNames() const
    {
        QStringList names;
        for (int i = 0; i < EntryCount(); ++i)
            names << EntryAt(i)->BackUpName;
        return names;
    }

    TempTree m_home;
    QString m_settings;
    RecordingReporter m_reporter;
};

// Items that exist on disk in the first entry's target folder.
class ItemCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_target = m_home.path(QStringLiteral("one/"));
        for (const char* name : {"a.dwg", "b.dwg", "c.dwg"})
            m_home.write(QStringLiteral("one/") + QString::fromUtf8(name), QByteArray(name));
        m_home.write(QStringLiteral("one/sub/a.dwg"), "old a in sub");
        m_home.write(QStringLiteral("one/sub/b.dwg"), "old b in sub");
        LoadSystemSettings();
        TDataRec* entry = EntryAt(0);
        entry->FileList = {TItemRec{QStringLiteral("a.dwg"), 5, 0}, TItemRec{QStringLiteral("b.dwg"), 5, 0},
                           TItemRec{QStringLiteral("c.dwg"), 5, 0}, TItemRec{QStringLiteral("sub/a.dwg"), 5, 0}};
        SaveSystemSettings();
        FreeAllEntries();
        ResetSystemSettings();
    }

    void selectRows(TParvellMainForm& window, const QList<int>& rows)
    {
        window.itemList()->clearSelection();
        for (int row : rows)
            window.itemList()->topLevelItem(row)->setSelected(true);
    }

    QString m_target;
};
