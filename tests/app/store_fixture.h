#pragma once

#include "app/display_scale.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

// The run's state over a settings folder of its own, a recording reporter
// and a display of a chosen scale.
class StoreFixture : public ProgramFixture {
protected:
    void SetUp() override
    {
        m_state.process.folders.documents = m_home.mkdir(QStringLiteral("Documents"));
        m_state.settings.Version = SettingsVersionWritten; // no migrations unless a test asks
        setScale(1.0);
    }

    void setScale(double scale, QRect screen = QRect(0, 0, 1920, 1080))
    {
        m_state.display.SetProbe([scale, screen] { return DisplayGeometry{scale, scale, screen}; });
        m_state.display.Refresh();
    }

    QString settingsPath(const QString& name) const { return m_state.process.folders.settings + name; }
    bool exists(const QString& name) const { return QFileInfo::exists(settingsPath(name)); }
    QByteArray readSettingsFile(const QString& name) const { return TempTree::read(settingsPath(name)); }
    void writeSettingsFile(const QString& name, const QByteArray& data)
    {
        m_home.write(QStringLiteral("settings/") + name, data);
    }

    // Lines as one UTF-8 file with a byte-order mark and CR LF.
    static QByteArray utf8File(const QStringList& lines)
    {
        QByteArray data("\xEF\xBB\xBF");
        for (const QString& l : lines)
            data += l.toUtf8() + "\r\n";
        return data;
    }

    RecordingReporter m_reporter;
};
