#include "ui/search_dir_info_form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSearchDirInfoForm::TSearchDirInfoForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSearchDirInfoForm"));
    // A fixed box with a title and no title-bar buttons, kept above the others.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Parvell"));

    m_text = new QLabel(QStringLiteral("ｲﾝｽﾄｰﾙされているｱﾌﾟﾘｹｰｼｮﾝを調べています..."));
    QFont font = m_text->font();
    font.setPixelSize(16);
    m_text->setFont(font);
    m_stopButton = new QPushButton(QStringLiteral("中止(&Z)"));
    m_stopButton->setToolTip(QStringLiteral("作業を中止します"));
    m_stopButton->setAutoDefault(false);
    connect(m_stopButton, &QPushButton::clicked, this, &TSearchDirInfoForm::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 8, 6);
    layout->setSpacing(2);
    layout->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_stopButton);
    layout->addLayout(buttons);
    setFixedSize(347, 62);
}

void TSearchDirInfoForm::reject()
{
    if (m_stop)
        return;
    m_stop = true;
    m_stopButton->setEnabled(false);
    Q_EMIT stopRequested();
}

void TSearchDirInfoForm::closeEvent(QCloseEvent* event)
{
    // Closing by the window manager stops the search like the button; the
    // search closes the box when it has ended.
    event->ignore();
    reject();
}
