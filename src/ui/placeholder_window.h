#pragma once

#include <QMainWindow>

class QPlainTextEdit;

// Stands where the main window will be: a window titled "Parvell" that shows
// the hand-overs it receives from later starts.
class TParvellMainForm final : public QMainWindow {
    Q_OBJECT
public:
    explicit TParvellMainForm(QWidget* parent = nullptr);

    // A second start handed its command line over (WParam 1 for "/t").
    void trayOpen3(int wparam);

private:
    QPlainTextEdit* m_log = nullptr;
};
