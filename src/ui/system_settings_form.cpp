/*
 * Edits the program-wide settings on three tabbed pages and writes them to memory only on OK. The
 * constructor builds the pages, connects the signals and then has loadSettings fill the boxes from
 * two places, the settings and the process flags. OKButtonClick goes the opposite way and calls
 * the effect hooks between its assignments, so a value has to be stored before the hook that
 * depends on it. The Help button and F1 both ask helpTopic for the page in front.
 */
#include "ui/system_settings_form.h"

#include "app/program_state.h"
#include "platform/messages.h"
#include "app/help_contexts.h"
#include "ui/dialog_help.h"
#include "ui/dir_select_form.h"
#include "ui/hot_key_edit.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// A stored path with this value is shown as an empty box.
const QString NotFoundMark = QStringLiteral("non");
// Appended directly to the folder text when OK checks the path.
const QString ExplorerProgram = QStringLiteral("solidworksexplorer.exe");

// Neither the box nor the widgets passed in need a parent beforehand: adding them to a layout
// gives them one, which then owns them.
QGroupBox* group(const QString& title, std::initializer_list<QWidget*> widgets)
{
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return box;
}

} // namespace

// The order matters: the page builders create the boxes that the connections use, and loadSettings
// needs all of them.
TSystempropatyForm::TSystempropatyForm(ProgramState& state, TSettingsEffects effects, QWidget* parent)
    : QDialog(parent), m_state(state), m_effects(std::move(effects))
{
    setObjectName(QStringLiteral("TSystempropatyForm"));
    setWindowTitle(QStringLiteral("システムの設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(412, 341);

    PageControl = new QTabWidget;
    PageControl->setUsesScrollButtons(false);
    PageControl->addTab(buildGeneralPage(), QStringLiteral("全般"));
    PageControl->addTab(buildStartPage(), QStringLiteral("起動と終了"));
    PageControl->addTab(buildApplicationPage(), QStringLiteral("アプリケーション"));

    OKButton = new QPushButton(QStringLiteral("OK"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("キャンセル"));
    HelpButton = new QPushButton(QStringLiteral("ヘルプ"));
    // With auto-default off, Enter still means OK while one of these two buttons has the focus.
    for (QPushButton* b : {CancelButton, HelpButton})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, &TSystempropatyForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowDialogHelp(helpTopic()); });
    // The main window box matters only in tray mode, so it follows the tray box. This signal comes
    // only on a change; loadSettings sets the first state itself.
    connect(TrayModechk, &QCheckBox::toggled, SOpenchk, &QWidget::setEnabled);
    connect(FolderB, &QPushButton::clicked, this, &TSystempropatyForm::FolderBClick);
    // Only records that the entry was touched. The combination itself is read when OK is clicked.
    connect(HotKey1, &QKeySequenceEdit::editingFinished, this, [this] { m_hotKeyEdited = true; });

    loadSettings();
}

// Only creates the boxes, as the other page builders do; their states come from loadSettings.
QWidget* TSystempropatyForm::buildGeneralPage()
{
    printlev1chk = new QCheckBox(QStringLiteral("状況を表示(&1)"));
    printlev2chk = new QCheckBox(QStringLiteral("ｺﾋﾟｰ・削除したﾌｧｲﾙを表示(&2)"));
    printlev3chk = new QCheckBox(QStringLiteral("警告を表示(&3)"));
    printlev4chk = new QCheckBox(QStringLiteral("エラーを表示(&4)"));
    RecycleChk = new QCheckBox(QStringLiteral("削除でゴミ箱に移動する(&R)"));

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group(QStringLiteral("ｽﾃｰﾀｽの表示"), {printlev1chk, printlev2chk, printlev3chk, printlev4chk}));
    layout->addWidget(group(QStringLiteral("ファイル"), {RecycleChk}));
    layout->addStretch(1);
    return page;
}

QWidget* TSystempropatyForm::buildStartPage()
{
    AppOpenAutoExecChk = new QCheckBox(QStringLiteral("起動時にｺﾋﾟｰを実行(&O)"));
    AppCloseAutoExecChk = new QCheckBox(QStringLiteral("終了時にｺﾋﾟｰを実行(&C)"));
    AfterWinDownChk = new QCheckBox(QStringLiteral("完了したらWindowsをｼｬｯﾄﾀﾞｳﾝする(&S)"));
    AfterWinDownChk->setEnabled(false);
    // Nothing ever acts on the box: it is kept for the stored setting but
    // not shown, so that it promises no shutdown.
    AfterWinDownChk->setVisible(false);
    NotifyChk = new QCheckBox(QStringLiteral("ｽｹｼﾞｭｰﾙと終了時のｺﾋﾟｰのｴﾗｰを通知する(&N)"));
    TrayModechk = new QCheckBox(QStringLiteral("常駐する(&H)"));
    HotKey1 = new THotKeyEdit;
    HotKey1->setObjectName(QStringLiteral("HotKey1"));
    SOpenchk = new QCheckBox(QStringLiteral("ﾒｲﾝｳｲﾝﾄﾞｳを開く(&M)"));

    // group() stacks single widgets, so the label and the entry are wrapped in one widget to share
    // a line. Without margins the row lines up with the check boxes.
    auto* hotKeyRow = new QWidget;
    auto* hotKeyLayout = new QHBoxLayout(hotKeyRow);
    hotKeyLayout->setContentsMargins(0, 0, 0, 0);
    auto* hotKeyLabel = new QLabel(QStringLiteral("ﾎｯﾄｷｰ"));
    hotKeyLabel->setBuddy(HotKey1);
    hotKeyLayout->addWidget(hotKeyLabel);
    hotKeyLayout->addWidget(HotKey1, 1);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group(QStringLiteral("起動と終了時のタスク"),
                            {AppOpenAutoExecChk, AppCloseAutoExecChk, AfterWinDownChk, NotifyChk}));
    layout->addWidget(group(QStringLiteral("常駐の設定"), {TrayModechk, hotKeyRow, SOpenchk}));
    layout->addStretch(1);
    return page;
}

QWidget* TSystempropatyForm::buildApplicationPage()
{
    SolidWorksPathBox = new QLineEdit;
    SolidWorksPathBox->setMaxLength(200);
    auto* pathLabel = new QLabel(QStringLiteral("SolidWorksExplorerのﾊﾟｽ(&1)"));
    // The buddy lets the label's &1 shortcut move the focus to the path box.
    pathLabel->setBuddy(SolidWorksPathBox);
    FolderB = new QPushButton(QStringLiteral("参照(&R)..."));
    FolderB->setAutoDefault(false);
    AppAutoSearchChk = new QCheckBox(QStringLiteral("自動検索する(&G)"));
    AppPathGroup = new QGroupBox(QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝのﾊﾟｽ"));
    auto* groupLayout = new QVBoxLayout(AppPathGroup);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(SolidWorksPathBox, 1);
    pathRow->addWidget(FolderB);
    groupLayout->addWidget(pathLabel);
    groupLayout->addLayout(pathRow);
    groupLayout->addWidget(AppAutoSearchChk);
    // The CAD tool's folder is set here (see the SolidWorks section of the
    // README); the page is no longer empty.

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(AppPathGroup);
    layout->addStretch(1);
    return page;
}

void TSystempropatyForm::loadSettings()
{
    const TSystemSettings& s = m_state.settings;
    const ProcessFlags& flags = m_state.process.flags;
    // A stored combination the entry would not take (written by hand) is
    // shown as it is and kept unless the user enters another.
    const QKeySequence stored = THotKeyEdit::fromText(s.HotkeyC);
    if (!HotKey1->setHotKey(stored))
        HotKey1->setKeySequence(stored);
    // Cleared after the entry is filled, so that only what the user does from here on counts as an
    // edit.
    m_hotKeyEdited = false;
    TrayModechk->setChecked(flags.trayModeF);
    printlev1chk->setChecked(s.PrintLev1F);
    printlev2chk->setChecked(s.PrintLev2F);
    printlev3chk->setChecked(s.PrintLev3F);
    printlev4chk->setChecked(s.PrintLev4F);
    RecycleChk->setChecked(s.RecycleDeleteF);
    AppAutoSearchChk->setChecked(s.AppAutoSearchF);
    AppOpenAutoExecChk->setChecked(flags.appOpenAutoExecF);
    AppCloseAutoExecChk->setChecked(s.AppCloseAutoExecF);
    NotifyChk->setChecked(s.NotifyF);
    AfterWinDownChk->setChecked(false);
    // The mark never reaches the user as a path. Since OK stores an empty box as an empty path,
    // confirming the dialog unchanged also replaces the mark.
    SolidWorksPathBox->setText(s.SolidWorksPath == NotFoundMark ? QString() : s.SolidWorksPath);
    SOpenchk->setChecked(flags.startVisible);
    // Needed besides the toggled connection: a new check box is already unticked, so
    // setChecked(false) emits nothing and the box below would stay enabled.
    SOpenchk->setEnabled(flags.trayModeF);
    PageControl->setCurrentIndex(0);
}

void TSystempropatyForm::OKButtonClick()
{
    TSystemSettings& s = m_state.settings;
    ProcessFlags& flags = m_state.process.flags;

    s.PrintLev1F = printlev1chk->isChecked();
    s.PrintLev2F = printlev2chk->isChecked();
    s.PrintLev3F = printlev3chk->isChecked();
    s.PrintLev4F = printlev4chk->isChecked();
    s.RecycleDeleteF = RecycleChk->isChecked();

    // An untouched entry leaves the stored text exactly as it was, even one the entry refused. The
    // hook comes afterwards because it registers what HotkeyC holds, and it runs even when nothing
    // changed.
    if (m_hotKeyEdited)
        s.HotkeyC = THotKeyEdit::textOf(HotKey1->hotKey());
    if (m_effects.HotKeySet)
        m_effects.HotKeySet();

    // Stored before startVisible is worked out below. With tray mode on and the window box clear,
    // startVisible becomes false; with tray mode off it is true whatever the box says.
    flags.trayModeF = TrayModechk->isChecked();
    if (m_effects.setTrayIconVisible)
        m_effects.setTrayIconVisible(flags.trayModeF);

    s.AfterWinDownF = AfterWinDownChk->isChecked();
    s.AppAutoSearchF = AppAutoSearchChk->isChecked();
    flags.appOpenAutoExecF = AppOpenAutoExecChk->isChecked();
    s.AppCloseAutoExecF = AppCloseAutoExecChk->isChecked();
    s.NotifyF = NotifyChk->isChecked();

    // Without tray mode the program always starts with its window.
    flags.startVisible = SOpenchk->isChecked() || !flags.trayModeF;

    // The file name is added without a separator, so the text has to end in one: "/apps/sw/" is
    // checked as "/apps/sw/solidworksexplorer.exe". If no such file exists, the earlier path stays
    // stored and the dialog closes all the same.
    const QString path = SolidWorksPathBox->text();
    if (path.isEmpty())
        s.SolidWorksPath.clear();
    else if (QFileInfo(path + ExplorerProgram).isFile())
        s.SolidWorksPath = path;

    // Uses the value taken from the box at the top of this method.
    if (m_effects.setDeleteImage)
        m_effects.setDeleteImage(s.RecycleDeleteF);
    accept();
}

int TSystempropatyForm::helpTopic() const
{
    // The indexes follow the order of the addTab calls in the constructor; moving a page means
    // changing the cases too.
    switch (PageControl->currentIndex()) {
    case 0:
        return HelpContext::SettingsGeneral;
    case 1:
        return HelpContext::SettingsStartEnd;
    default:
        return HelpContext::SettingsApplications;
    }
}

void TSystempropatyForm::FolderBClick()
{
    try {
        const QString text = SolidWorksPathBox->text();
        // The chooser starts from the text up to and including its last slash: "/apps/sw/x" gives
        // "/apps/sw/". Without a slash lastIndexOf returns -1, so left(0) passes an empty string.
        // The chosen folder goes only into the box and reaches the settings through OK.
        TDirSelectForm chooser(m_state, text.left(text.lastIndexOf(QLatin1Char('/')) + 1), this);
        chooser.ActiveColorIndex = m_state.entries.Current();
        chooser.Dlgfiltmode = 1;
        if (chooser.exec() == QDialog::Accepted)
            SolidWorksPathBox->setText(chooser.chosenFolder());
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:SP001"));
    }
}

void TSystempropatyForm::keyPressEvent(QKeyEvent* event)
{
    // Only a plain F1 is taken here. Other keys must go on to QDialog, which handles Enter and
    // Esc.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowDialogHelp(helpTopic());
        return;
    }
    QDialog::keyPressEvent(event);
}

void RunSystemSettingsDialog(QWidget* parent, ProgramState& state, const TSettingsEffects& effects)
{
    TSystempropatyForm form(state, effects, parent);
    // The result is not needed, as OKButtonClick has already written the settings and run the
    // hooks by the time exec returns.
    form.exec();
}
