#pragma once

#include "support/temp_tree.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

// Runs a test from a scratch working folder with a scratch home folder:
// whatever a relative path would create lands in workDir(), whatever "~"
// names lands in home(). Both are put back afterwards.
class ScratchPlaces final {
public:
    ScratchPlaces()
        : m_savedWork(QDir::currentPath()), m_savedHome(qgetenv("HOME")), m_hadHome(qEnvironmentVariableIsSet("HOME"))
    {
        m_work = m_tree.mkdir(QStringLiteral("work"));
        m_home = m_tree.mkdir(QStringLiteral("home"));
        QDir::setCurrent(m_work);
        qputenv("HOME", QDir::cleanPath(m_home).toLocal8Bit());
    }
    ~ScratchPlaces()
    {
        QDir::setCurrent(m_savedWork);
        if (m_hadHome)
            qputenv("HOME", m_savedHome);
        else
            qunsetenv("HOME");
    }
    ScratchPlaces(const ScratchPlaces&) = delete;
    ScratchPlaces& operator=(const ScratchPlaces&) = delete;

    // Both end in "/".
    const QString& workDir() const { return m_work; }
    const QString& home() const { return m_home; }

    // What the working folder holds now (hidden names included).
    QStringList workEntries() const
    {
        return QDir(m_work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    TempTree m_tree;
    QString m_work;
    QString m_home;
    QString m_savedWork;
    QByteArray m_savedHome;
    bool m_hadHome = false;
};
