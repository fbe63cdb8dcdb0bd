/*
 * Turns the process arguments into one start mode and supplies the texts for the modes that only
 * print. The version text shares DataFormatMark with the entry file, so a new format mark also
 * changes what is printed here.
 */
#include "app/command_line.h"

#include "app/program_info.h"
#include "app/entry_file_format.h"

TCommandLine ReadCommandLine(const QStringList& arguments)
{
    // The first element is the program itself, so a shorter list means no argument was given and
    // at(1) would be out of range.
    if (arguments.size() < 2)
        return TCommandLine::Run;
    const QString& first = arguments.at(1);
    // Only this switch ignores letter case: "/T" gives Task, while "--HELP" falls through to
    // Unknown.
    if (first.compare(QLatin1String("/t"), Qt::CaseInsensitive) == 0)
        return TCommandLine::Task;
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return TCommandLine::Help;
    if (first == QLatin1String("--version"))
        return TCommandLine::Version;
    return TCommandLine::Unknown;
}

QString UsageText()
{
    return QStringLiteral("使い方: parvell [/t | --help | --version]\n"
                          "\n"
                          "  (引数なし)  Parvell を起動します。\n"
                          "  /t          スケジュールされたタスクとして、タスク用のコピーを実行して終了します。\n"
                          "  --help      この説明を表示します。\n"
                          "  --version   バージョンを表示します。\n"
                          "\n"
                          "Usage: parvell [/t | --help | --version]\n"
                          "  /t          run the copies set for scheduled tasks, then end\n");
}

// The same words as the version dialog: the format mark of the stored
// entries after "Ver", then the build.
QString VersionText()
{
    return QStringLiteral("Parvell Ver") + DataFormatMark + QLatin1Char(' ') + BuildText();
}
