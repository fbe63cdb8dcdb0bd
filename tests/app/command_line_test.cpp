/*
 * Checks how ReadCommandLine sorts argument lists into modes, with one table of cases run through
 * a single loop.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

TEST(CommandLine, OnlyTheFirstArgumentCounts)
{
    struct Case {
        QStringList arguments;
        TCommandLine expected;
    };
    const QString program = QStringLiteral("parvell");
    // The program name comes first, as in argv. "/t" is accepted in either case but "--version"
    // only in small letters, and an empty argument is Unknown, unlike an absent one, which means
    // Run.
    const Case cases[] = {
        {{program}, TCommandLine::Run},
        {{program, QStringLiteral("/t")}, TCommandLine::Task},
        {{program, QStringLiteral("/T")}, TCommandLine::Task},
        {{program, QStringLiteral("/t"), QStringLiteral("--help")}, TCommandLine::Task},
        {{program, QStringLiteral("--help")}, TCommandLine::Help},
        {{program, QStringLiteral("-h")}, TCommandLine::Help},
        {{program, QStringLiteral("--version")}, TCommandLine::Version},
        {{program, QStringLiteral("/tt")}, TCommandLine::Unknown},
        {{program, QStringLiteral("--VERSION")}, TCommandLine::Unknown},
        {{program, QString()}, TCommandLine::Unknown},
    };
    // EXPECT_EQ lets the remaining cases run after a failure, and the joined arguments tell which
    // one failed.
    for (const Case& c : cases)
        EXPECT_EQ(ReadCommandLine(c.arguments), c.expected) << c.arguments.join(QLatin1Char(' ')).toStdString();
}
