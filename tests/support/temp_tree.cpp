/*
 * Builds files and folders below one temporary directory. Relative names go through path(), which
 * only joins strings; write() and mkdir() create missing parents and return the full path that
 * setModified() and read() take.
 */
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TempTree::TempTree()
{
    EXPECT_TRUE(m_dir.isValid());
}

QString TempTree::root() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TempTree::path(const QString& relative) const
{
    return root() + relative;
}

QString TempTree::write(const QString& relative, const QByteArray& content)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(full);
    file.write(content);
    return full;
}

QString TempTree::mkdir(const QString& relative)
{
    const QString full = path(relative);
    QDir().mkpath(full);
    // Both "a" and "a/" give a path ending in a single "/".
    return full.endsWith(QLatin1Char('/')) ? full : full + QLatin1Char('/');
}

void TempTree::setModified(const QString& fullPath, const QDateTime& time)
{
    // ReadWrite keeps the content; WriteOnly alone would empty the file.
    QFile file(fullPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QByteArray TempTree::read(const QString& fullPath)
{
    QFile file(fullPath);
    // A file that cannot be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
