#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The box shown while the installed applications are searched for the CAD
// tool's file manager. "中止(&Z)" (and Esc, and closing the box) asks the
// search to stop; the box itself stays until the search has ended and
// destroys it.
class TSearchDirInfoForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSearchDirInfoForm(QWidget* parent = nullptr);

    // Whether the stop was asked for.
    bool stopRequest() const { return m_stop; }
    QPushButton* stopButton() const { return m_stopButton; }
    QLabel* textLabel() const { return m_text; }

    // The stop button's work: Esc and the button end here.
    void reject() override;

Q_SIGNALS:
    void stopRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_stop = false;
    QLabel* m_text = nullptr;
    QPushButton* m_stopButton = nullptr;
};
