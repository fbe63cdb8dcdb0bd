#include "ui/dialog_help.h"

#include "app/process_state.h"
#include "platform/messages.h"
#include "ui/help_files.h"
#include "ui/help_window.h"

#include <QFileInfo>

void ShowDialogHelp(int context)
{
    THelpWindow* help = THelpWindow::existing();
    if (!help) {
        const QString collection = FindHelpCollection(Process().folders.program);
        if (collection.isEmpty()) {
            MessageOK(HelpMissingText(Process().folders.program));
            return;
        }
        help = new THelpWindow(collection);
        help->setAttribute(Qt::WA_DeleteOnClose);
    }
    help->showContext(context);
}

void ShowHelpTrouble()
{
    const QString program = Process().folders.program;
    const QString collection = FindHelpCollection(program);
    const QString once = QStringLiteral("\r\r(このﾒﾆｭｰは次回の起動から表示されなくなります。)");
    if (collection.isEmpty()) {
        MessageOK(HelpMissingText(program) + once);
        return;
    }
    MessageOK(QStringLiteral("ﾍﾙﾌﾟﾌｧｲﾙは次の場所にあります:\r  ") + QFileInfo(collection).absolutePath()
              + QStringLiteral("/\r\rﾍﾙﾌﾟの画面が開かないか白いままの場合は、Qt の SQLite ﾄﾞﾗｲﾊﾞ\r"
                               "(libqt6sql6-sqlite) が入っているか確かめてください。\r"
                               "ﾊﾟｯｹｰｼﾞを入れ直すと直ることもあります:\r"
                               "  sudo apt install --reinstall parvell")
              + once);
}
