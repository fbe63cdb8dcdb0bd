/*
 * Links menu actions to help pages: SetHelpContext() stores a number on the action, and the key
 * filter reads it from the highlighted action on F1 and passes it to ShowDialogHelp(). The help
 * files are looked up from one program folder shared by the functions here, so
 * SetHelpProgramFolder() has to run before help is asked for.
 */
#include "ui/dialog_help.h"

#include "platform/messages.h"
#include "ui/help_files.h"
#include "ui/help_window.h"
#include "engine/shell_routines.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

namespace {

const char* const HelpContextProperty = "parvellHelpContext";

// Watches one menu for F1.
class TMenuHelpKey final : public QObject {
public:
    explicit TMenuHelpKey(QMenu* menu) : QObject(menu), m_menu(menu) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_menu || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        QAction* active = m_menu->activeAction();
        const QVariant context = active ? active->property(HelpContextProperty) : QVariant();
        // An action without a stored context gives an invalid QVariant, and F1 is then left to the
        // menu itself. A context of 0 is still valid.
        if (!context.isValid())
            return false;
        // The menu closes first, so the help window comes up in front.
        for (QWidget* w = m_menu; w; w = qobject_cast<QMenu*>(w->parentWidget()))
            w->close();
        ShowDialogHelp(context.toInt());
        return true;
    }

private:
    QMenu* m_menu;
};

} // namespace

namespace {

// Empty until SetHelpProgramFolder() is called; being a function-local static, it is built on
// first use.
QString& helpProgramFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void SetHelpProgramFolder(const QString& programFolder)
{
    helpProgramFolder() = programFolder;
}

QString HelpProgramFolder()
{
    return helpProgramFolder();
}

void SetHelpContext(QAction* action, int context)
{
    action->setProperty(HelpContextProperty, context);
}

// The filter is a child of the menu and goes with it. It watches this one menu only, so a submenu
// needs a call of its own.
void InstallMenuHelpKey(QMenu* menu)
{
    menu->installEventFilter(new TMenuHelpKey(menu));
}

void ShowDialogHelp(int context)
{
    // An open help window is reused, and the collection is looked up only when a new one has to be
    // made. Closing the window deletes it.
    THelpWindow* help = THelpWindow::existing();
    if (!help) {
        const QString collection = FindHelpCollection(HelpProgramFolder());
        if (collection.isEmpty()) {
            MessageOK(HelpMissingText(HelpProgramFolder()));
            return;
        }
        help = new THelpWindow(collection);
        help->setAttribute(Qt::WA_DeleteOnClose);
    }
    help->showContext(context);
}

// Looks the collection up again and tells the user either that it is missing or where it lies,
// without opening the help window.
void ShowHelpTrouble()
{
    const QString program = HelpProgramFolder();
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
