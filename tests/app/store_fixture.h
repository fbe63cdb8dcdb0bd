#pragma once

#include "app/display_scale.h"
#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "app/window_hooks.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

// A settings folder of its own in a temporary tree, the process-wide stores
// emptied, a recording reporter and a display of a chosen scale.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = std::make_unique<TempTree>();
        reporter = std::make_unique<RecordingReporter>();
        Process() = ProcessState();
        Process().folders.settings = tree->mkdir(QStringLiteral("settings"));
        Process().folders.iniPath = Process().folders.settings + QStringLiteral("Parvell.ini");
        Process().folders.documents = tree->mkdir(QStringLiteral("Documents"));
        ResetSystemSettings();
        SystemSettings().Version = SettingsVersionWritten; // no migrations unless a test asks
        FreeAllEntries();
        CurrentEntry() = -1;
        DataVersionMark().clear();
        WindowHooks() = StoreWindowHooks();
        WindowHooks().requestQuit = [this] { ++quitRequests; };
        setScale(1.0);
    }

    void TearDown() override
    {
        FreeAllEntries();
        CurrentEntry() = -1;
        WindowHooks() = StoreWindowHooks();
        SetDisplayProbe(DisplayProbe());
        RefreshDisplayScale();
        Process() = ProcessState();
        ResetSystemSettings();
        reporter.reset();
        tree.reset();
    }

    void setScale(double scale, QRect screen = QRect(0, 0, 1920, 1080))
    {
        SetDisplayProbe([scale, screen] { return DisplayGeometry{scale, scale, screen}; });
        RefreshDisplayScale();
    }

    QString settingsPath(const QString& name) const { return Process().folders.settings + name; }
    bool exists(const QString& name) const { return QFileInfo::exists(settingsPath(name)); }
    QByteArray readSettingsFile(const QString& name) const { return TempTree::read(settingsPath(name)); }
    void writeSettingsFile(const QString& name, const QByteArray& data)
    {
        tree->write(QStringLiteral("settings/") + name, data);
    }

    // Lines as one UTF-8 file with a byte-order mark and CR LF.
    static QByteArray utf8File(const QStringList& lines)
    {
        QByteArray data("\xEF\xBB\xBF");
        for (const QString& l : lines)
            data += l.toUtf8() + "\r\n";
        return data;
    }

    std::unique_ptr<TempTree> tree;
    std::unique_ptr<RecordingReporter> reporter;
    int quitRequests = 0;
};
