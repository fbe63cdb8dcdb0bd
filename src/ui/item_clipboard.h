#pragma once

#include <QStringList>

class QWidget;

// The program's own clipboard of file paths ("ｺﾋﾟｰ" and "貼り付け" of the
// item list, the browse dialog and the folder chooser). The main window
// holds it; the dialogs it opens, and the choosers those open, reach it
// through their parents.
class TItemClipboardHolder {
public:
    virtual ~TItemClipboardHolder() = default;
    virtual QStringList& itemClipboard() = 0;
    // Called after a dialog put new paths on the clipboard.
    virtual void itemClipboardChanged() = 0;
};

// The holder among widget and its parents; nullptr when there is none.
TItemClipboardHolder* ItemClipboardHolderOf(QWidget* widget);
