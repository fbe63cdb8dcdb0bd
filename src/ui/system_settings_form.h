#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class THotKeyEdit;

// What the settings dialog's OK changes outside the settings, in this order:
// the hot key is registered again, the tray icon shown or removed, the delete
// command's image set. An empty hook is skipped.
struct ProgramState;

struct TSettingsEffects {
    // Registers the hot key held in HotkeyC (only the new one stays active).
    std::function<void()> HotKeySet;
    std::function<void(bool visible)> setTrayIconVisible;
    // "trash" when deletions go to the desktop trash, else "delete".
    std::function<void(bool recycleF)> setDeleteImage;
};

// "システムの設定": edits the program-wide settings in memory; they are
// written when the main window closes. Cancel, Esc and the close box change
// nothing.
class TSystempropatyForm final : public QDialog {
    Q_OBJECT
public:
    TSystempropatyForm(ProgramState& state, TSettingsEffects effects, QWidget* parent = nullptr);

    // Fills the boxes from the settings and shows the first page.
    void loadSettings();
    // Takes the boxes into the settings, applies the effects and closes.
    void OKButtonClick();

    QTabWidget* PageControl = nullptr;
    // "全般"
    QCheckBox* printlev1chk = nullptr;
    QCheckBox* printlev2chk = nullptr;
    QCheckBox* printlev3chk = nullptr;
    QCheckBox* printlev4chk = nullptr;
    QCheckBox* RecycleChk = nullptr;
    // "起動と終了"
    QCheckBox* AppOpenAutoExecChk = nullptr;
    QCheckBox* AppCloseAutoExecChk = nullptr;
    QCheckBox* AfterWinDownChk = nullptr;
    // Desktop notifications of unattended runs with errors.
    QCheckBox* NotifyChk = nullptr;
    QCheckBox* TrayModechk = nullptr;
    THotKeyEdit* HotKey1 = nullptr;
    QCheckBox* SOpenchk = nullptr;
    // "アプリケーション": the group of the CAD explorer's folder is part of
    // the dialog but not shown.
    QGroupBox* AppPathGroup = nullptr;
    QLineEdit* SolidWorksPathBox = nullptr;
    QPushButton* FolderB = nullptr;
    QCheckBox* AppAutoSearchChk = nullptr;

    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

    // The help topic of the page shown.
    int helpTopic() const;
    void FolderBClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ProgramState& m_state;
    QWidget* buildGeneralPage();
    QWidget* buildStartPage();
    QWidget* buildApplicationPage();

    TSettingsEffects m_effects;
    // The user entered a combination or emptied the entry.
    bool m_hotKeyEdited = false;
};

// Opens the settings dialog modally over parent.
void RunSystemSettingsDialog(QWidget* parent, ProgramState& state, const TSettingsEffects& effects);
