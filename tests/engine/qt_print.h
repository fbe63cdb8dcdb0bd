/*
 * Lets GoogleTest print QString and QStringList values as quoted text when an expectation fails.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable test failures for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
// An empty list prints as "{ }".
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (const QString& text : list)
        *os << " \"" << text.toStdString() << '"';
    *os << " }";
}
