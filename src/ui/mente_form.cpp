/*
 * Collects a retention in days and a target folder, shows how much a deletion would remove, and
 * leaves the choice in public fields for the caller to act on. An edit of the days, the folder or
 * the all-entries box voids the current count and starts a 400 ms timer, whose timeout starts a
 * new count on a worker. A count has its own stop flag and generation number, and a result whose
 * number is out of date is dropped. The caller must fill in the start values before the dialog is
 * first shown, because they reach the controls at that moment.
 */
#include "ui/mente_form.h"

#include "app/program_state.h"
#include "app/entry_store.h"
#include "app/help_contexts.h"
#include "app/typed_path.h"
#include "engine/folder_checks.h"
#include "engine/old_folders_plan.h"
#include "engine/path_routines.h"
#include "platform/messages.h"

#include "ui/background_tasks.h"
#include "ui/dialog_help.h"
#include "ui/folder_choice.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int HelpTopic = HelpContext::MaintenanceDialog;

// When complete is false, counts covers just the roots searched before the failure or stop, so it
// must not be shown as a total.
struct PreviewResult {
    TOldFolderCounts counts;
    bool complete = false;
};

QString PreviewText(const TOldFolderCounts& c)
{
    return QStringLiteral("削除されるもの: ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞ ") + QString::number(c.folders) + QStringLiteral("個、ﾌｧｲﾙ ")
           + QString::number(c.files) + QStringLiteral("個、") + ByteSizeText(c.bytes);
}
} // namespace

TMenteForm::TMenteForm(const ProgramState& state, const QString& iniPath, QWidget* parent)
    : QDialog(parent), m_state(state), m_iniPath(iniPath)
{
    setWindowTitle(QStringLiteral("メンテナンス"));

    auto* group = new QGroupBox(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞを削除"));
    auto* grid = new QGridLayout(group);
    auto* daysLabel = new QLabel(QStringLiteral("保存期間(&D)"));
    DaysBox = new QLineEdit;
    // Three characters cap the days at 999. A value such as "-99" still fits, which is why both
    // readers of the box test for negatives.
    DaysBox->setMaxLength(3);
    DaysBox->setFixedWidth(48);
    daysLabel->setBuddy(DaysBox);
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(DaysBox);
    daysRow->addWidget(new QLabel(QStringLiteral("日")));
    daysRow->addStretch(1);
    grid->addWidget(daysLabel, 0, 0);
    grid->addLayout(daysRow, 0, 1, 1, 2);

    FolderLabel = new QLabel(QStringLiteral("対象ﾌｫﾙﾀﾞのﾊﾟｽ(&T)"));
    FolderBox = new QLineEdit;
    FolderBox->setMaxLength(200);
    FolderBox->setMinimumWidth(320);
    FolderBox->setToolTip(QStringLiteral("ここから下の階層がBackUpの対象になります"));
    FolderLabel->setBuddy(FolderBox);
    BrowseButton = new QPushButton(QStringLiteral("参照(&R)..."));
    // Push buttons in a QDialog are auto-default unless told otherwise. Turning that off here and
    // on the other side buttons leaves DeleteButton as the default one.
    BrowseButton->setAutoDefault(false);
    grid->addWidget(FolderLabel, 1, 0, 1, 3);
    grid->addWidget(FolderBox, 2, 0, 1, 2);
    grid->addWidget(BrowseButton, 2, 2);

    DeleteButton = new QPushButton(QStringLiteral("削除開始(&R)"));
    DeleteButton->setDefault(true);
    RenameRejCheck = new QCheckBox(QStringLiteral("ﾘﾈｰﾑされたﾌｫﾙﾀﾞは除外(&J)"));
    // Hidden, yet still loaded and saved, so the stored value survives a pass through the dialog.
    RenameRejCheck->setVisible(false);
    PreviewLabel = new QLabel;
    PreviewLabel->setWordWrap(true);
    PreviewStopButton = new QPushButton(QStringLiteral("中止(&S)"));
    PreviewStopButton->setAutoDefault(false);
    PreviewStopButton->setEnabled(false);
    grid->addWidget(PreviewLabel, 3, 0, 1, 2);
    grid->addWidget(PreviewStopButton, 3, 2);
    grid->addWidget(DeleteButton, 4, 2);
    grid->addWidget(RenameRejCheck, 4, 0);

    AllCheck = new QCheckBox(QStringLiteral("すべての設定を対象(&A)"));
    OKButton = new QPushButton(QStringLiteral("OK"));
    CancelButton = new QPushButton(QStringLiteral("キャンセル"));
    HelpButton = new QPushButton(QStringLiteral("ヘルプ"));
    for (QPushButton* b : {OKButton, CancelButton, HelpButton})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(AllCheck);
    layout->addLayout(buttons);
    // The window follows its size hint, so it adapts when the preview text changes and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(DeleteButton, &QPushButton::clicked, this, &TMenteForm::deleteButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &TMenteForm::okButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowDialogHelp(HelpTopic); });
    connect(BrowseButton, &QPushButton::clicked, this, &TMenteForm::browseButtonClick);
    connect(AllCheck, &QCheckBox::toggled, this, &TMenteForm::allCheckClick);

    m_tasks = std::make_unique<TBackgroundTasks>(this);
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(400);
    connect(&m_previewTimer, &QTimer::timeout, this, &TMenteForm::startPreview);
    // Figures of other days or another folder are never left standing
    // while the new ones are awaited.
    auto changed = [this] {
        // The flag asks the worker to stop. Raising the generation below also covers a worker that
        // has finished but whose result has not arrived yet.
        if (m_previewStop)
            m_previewStop->store(true);
        // Dropping this reference makes previewRunning() false at once; the worker keeps the flag
        // alive through its own shared copy.
        m_previewStop.reset();
        ++m_previewGeneration;
        PreviewStopButton->setEnabled(false);
        PreviewLabel->setText(QStringLiteral("削除されるものを数えています..."));
        // Starting a running timer begins its wait again: "3" and then "0" typed within 400 ms
        // give one count, for 30 days.
        m_previewTimer.start();
    };
    for (QLineEdit* box : {DaysBox, FolderBox})
        connect(box, &QLineEdit::textChanged, this, changed);
    connect(AllCheck, &QCheckBox::toggled, this, changed);
    connect(PreviewStopButton, &QPushButton::clicked, this, &TMenteForm::stopPreview);

    // The signals are already connected, so filling in the days may start the timer. The first
    // showEvent stops it again through startPreview.
    try {
        TMaintenanceSettings settings;
        LoadMaintenanceSettings(m_iniPath, settings);
        DaysBox->setText(settings.FDELDay);
        RenameRejCheck->setChecked(settings.RenameFolderDelRejF);
        RenameFolderDelRejF = settings.RenameFolderDelRejF;
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:MT001"));
    }
    MenteType = TMenteType::None;
}

void TMenteForm::showEvent(QShowEvent* event)
{
    // The caller sets recindex and AlldelF after construction, so they are read here. The guard
    // keeps a later show from overwriting what the user has typed.
    if (!m_shownF) {
        m_shownF = true;
        setWindowTitle(QStringLiteral("メンテナンス"));
        AllCheck->setChecked(AlldelF);
        // setChecked emits toggled just on a change. With AlldelF false the box is already clear
        // and no signal comes, so the enabled states are set by a direct call.
        allCheckClick();
        // Without an entry at recindex, the tagetdir already set is offered instead.
        if (const TDataRec* entry = m_state.entries.EntryAt(recindex))
            tagetdir = entry->RevisionPath;
        FolderBox->setText(tagetdir);
        startPreview();
    }
    QDialog::showEvent(event);
}

TMenteForm::~TMenteForm()
{
    // The result callback holds this, so the tasks are detached before the members are destroyed;
    // the flag is raised first to let a running count end early.
    if (m_previewStop)
        m_previewStop->store(true);
    m_tasks->detach();
}

void TMenteForm::stopPreview()
{
    // With no count under way, the label and the generation stay as they are.
    if (!m_previewStop)
        return;
    m_previewStop->store(true);
    m_previewStop.reset();
    // A result already on its way now carries an old number and cannot replace the text set below.
    ++m_previewGeneration;
    PreviewStopButton->setEnabled(false);
    PreviewLabel->setText(QStringLiteral("削除されるものを数えるのを中止しました。"));
}

void TMenteForm::startPreview()
{
    // This is also called directly, not just by the timer; a pending timeout would otherwise start
    // the same count twice.
    m_previewTimer.stop();
    if (m_previewStop)
        m_previewStop->store(true);
    m_previewStop.reset();
    const quint64 generation = ++m_previewGeneration;
    PreviewStopButton->setEnabled(false);

    bool ok = false;
    const QString daysText = DaysBox->text().trimmed();
    // An empty box means 0 days, matching the "0" that deleteButtonClick writes into it. "abc"
    // fails to parse and "-5" is negative, so both just clear the label without a message box.
    const int days = daysText.isEmpty() ? 0 : daysText.toInt(&ok);
    if ((!daysText.isEmpty() && !ok) || days < 0) {
        PreviewLabel->setText(QString());
        return;
    }
    // The folders the deletion would search: every entry's revision folder,
    // or the folder typed.
    QStringList roots;
    // The paths are copied into a list here, so the worker does not touch m_state or the widgets.
    if (AllCheck->isChecked()) {
        for (int i = 0; i < m_state.entries.EntryCount(); ++i)
            roots << m_state.entries.EntryAt(i)->RevisionPath;
    } else {
        const QString folder = AddBackslash(TypedPath(FolderBox->text()));
        if (!IsAbsoluteFolder(folder)) {
            PreviewLabel->setText(QString());
            return;
        }
        roots << folder;
    }
    // A new flag for this count: clearing and reusing the old one could set a worker going again
    // that was told to stop.
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_previewStop = stop;
    PreviewStopButton->setEnabled(true);
    PreviewLabel->setText(QStringLiteral("削除されるものを数えています..."));
    m_tasks->run<PreviewResult>(
        [roots, days, stop] {
            PreviewResult result;
            result.complete = true;
            for (const QString& root : roots) {
                // The same counts object is passed for each root. The first false ends the loop
                // and marks the result incomplete.
                if (!CountOldFolders(root, days, *stop, result.counts)) {
                    result.complete = false;
                    break;
                }
            }
            return result;
        },
        [this, generation](PreviewResult& result) {
            // If count 4 is running and an edit raises the generation to 5, result 4 returns here.
            // Going on would drop the stop flag of the newer count and disable its button.
            if (generation != m_previewGeneration)
                return; // overtaken by a newer count or stopped
            m_previewStop.reset();
            PreviewStopButton->setEnabled(false);
            if (result.complete)
                PreviewLabel->setText(PreviewText(result.counts));
        });
}

// The typed folder stays in the disabled box, so clearing the check box offers it again.
void TMenteForm::allCheckClick()
{
    const bool oneFolderF = !AllCheck->isChecked();
    FolderBox->setEnabled(oneFolderF);
    BrowseButton->setEnabled(oneFolderF);
    FolderLabel->setEnabled(oneFolderF);
}

void TMenteForm::browseButtonClick()
{
    // An empty answer leaves the folder as it was; a new one starts a count through textChanged.
    // Exceptions are caught here because Qt does not support them passing through its event loop.
    try {
        const QString chosen = ChooseFolder()(this, m_state, FolderBox->text(), recindex);
        if (!chosen.isEmpty())
            FolderBox->setText(chosen);
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:MT003"));
    }
}

// An exception and a refused write end in the same message. Both callers go on regardless of the
// result, so a read-only settings file does not block a deletion.
bool TMenteForm::saveSettings()
{
    bool saved = false;
    try {
        TMaintenanceSettings settings;
        settings.FDELDay = DaysBox->text();
        settings.RenameFolderDelRejF = RenameRejCheck->isChecked();
        RenameFolderDelRejF = settings.RenameFolderDelRejF;
        saved = SaveMaintenanceSettings(m_iniPath, settings);
    } catch (const std::exception&) {
        saved = false;
    }
    // A settings file that cannot be written (a read-only settings folder,
    // a full disk) is said at once: the days typed would be lost unseen.
    if (!saved)
        MessageOK(QStringLiteral("Error:MT002"));
    return saved;
}

// Both checks come before the results are written, so a refused input leaves the dialog open with
// MenteType unchanged.
void TMenteForm::deleteButtonClick()
{
    if (DaysBox->text().isEmpty())
        DaysBox->setText(QStringLiteral("0"));
    bool ok = false;
    const int days = DaysBox->text().trimmed().toInt(&ok);
    // A negative retention would put the limit after the newest snapshot.
    if (!ok || days < 0) {
        MessageOK(QStringLiteral("日付の指定が不正です。"));
        DaysBox->setFocus();
        return;
    }
    // The folder as the user means it; a relative one would be searched in
    // whatever folder the program runs in.
    const QString folder = AddBackslash(TypedPath(FolderBox->text()));
    // With all entries as the target, the typed folder is not used for the search and is left
    // unchecked.
    if (!AllCheck->isChecked() && (!IsAbsoluteFolder(folder) || !CheckFolderPath(folder, false))) {
        MessageOK(QStringLiteral("ﾌｫﾙﾀﾞが存在しないか、指定が間違っています。"));
        FolderBox->setFocus();
        return;
    }
    stopPreview();
    saveSettings();
    tagetdir = folder;
    AlldelF = AllCheck->isChecked();
    BackUpDelTime = days;
    // Accepted alone does not mean a deletion, since OK closes the same way. Callers have to test
    // this field.
    MenteType = TMenteType::OldFolderDel;
    accept();
}

// MenteType stays None here, and the days are saved as typed without being checked.
void TMenteForm::okButtonClick()
{
    saveSettings();
    accept();
}

void TMenteForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowDialogHelp(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}
