#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
struct ProgramState;

// "バージョン情報": the program's icon, its name and version, and a link to
// the maker's web site.
class TverForm final : public QDialog {
    Q_OBJECT
public:
    explicit TverForm(const ProgramState& state, QWidget* parent = nullptr);

    QLabel* IconImage = nullptr;
    QLabel* TitleLabel = nullptr; // "Parvell Ver" + the entry store's format mark
    QLabel* BuildLabel = nullptr; // the build, as --version prints it after the mark
    QLabel* LinkLabel = nullptr;  // the maker's web site
    QPushButton* OKButton = nullptr;

    // Opens the web site in the desktop's browser and closes the dialog.
    void LinkLabelClick();

protected:
    const ProgramState& m_state;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
