#include "ui/version_form.h"

#include "app/program_state.h"
#include "app/program_info.h"
#include "engine/shell_routines.h"
#include "ui/program_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TverForm::TverForm(const ProgramState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TverForm"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(304, 168);

    IconImage = new QLabel;
    IconImage->setFixedSize(48, 48);
    IconImage->setPixmap(ProgramIcon().pixmap(48, 48));
    // The line names the format of the stored entries ("1.48" once the main
    // window has been made), which is what users and support go by; the
    // build follows below it, as --version prints both.
    TitleLabel = new QLabel(QStringLiteral("Parvell Ver") + m_state.entries.VersionMark());
    BuildLabel = new QLabel(BuildText());
    QFont titleFont = TitleLabel->font();
    titleFont.setBold(true);
    TitleLabel->setFont(titleFont);

    // The site's host name fits the small dialog; the whole address is the
    // label's tip.
    const QString site = MakerWebSite();
    const QString host = QUrl(site).host();
    LinkLabel = new QLabel(host.isEmpty() ? site : host);
    LinkLabel->setToolTip(site);
    QFont linkFont = LinkLabel->font();
    linkFont.setUnderline(true);
    LinkLabel->setFont(linkFont);
    QPalette linkPalette = LinkLabel->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    LinkLabel->setPalette(linkPalette);
    LinkLabel->setCursor(Qt::PointingHandCursor);
    LinkLabel->installEventFilter(this);

    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    OKButton = new QPushButton(QStringLiteral("OK"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(TitleLabel);
    text->addWidget(BuildLabel);
    text->addWidget(LinkLabel);
    // Without a site of the maker's there is no link to show.
    LinkLabel->setVisible(!site.isEmpty());
    text->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(IconImage, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(separator);
    layout->addLayout(buttons);
}

void TverForm::LinkLabelClick()
{
    const QString site = MakerWebSite();
    if (!site.isEmpty())
        OpenWithApp(m_state.process.folders.explorer, site);
    accept();
}

bool TverForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LinkLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        LinkLabelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
