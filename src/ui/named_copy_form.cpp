/*
 * Asks for a copy's new file name, starting from the present one, and closes with it once it
 * differs from that name by more than letter case.
 */
#include "ui/named_copy_form.h"

#include "engine/path_routines.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNamedCopyForm::TNamedCopyForm(const QString& path, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("名前を付けてコピー"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Without a delimiter the index is -1, so the whole path becomes the name and the folder stays
    // empty.
    const qsizetype slash = path.lastIndexOf(PathDelim);
    m_fname = path.mid(slash + 1);
    m_curdir = path.left(slash + 1);
    m_sfname = m_fname;

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("新しく付ける名前(&N)"));
    m_nameBox = new QLineEdit(m_fname);
    m_nameBox->setMinimumWidth(361);
    label->setBuddy(m_nameBox);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(label);
    layout->addWidget(m_nameBox);
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &TNamedCopyForm::okClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setFixedSize(sizeHint());
}

void TNamedCopyForm::okClicked()
{
    QString name = m_nameBox->text();
    // A folder typed in front of the name is cut off, so the result is a bare name.
    name = name.mid(name.lastIndexOf(PathDelim) + 1);
    if (name.compare(m_sfname, Qt::CaseInsensitive) != 0) {
        m_result = name;
        accept();
        return;
    }
    // The dialog stays open with the proposal in the box; a second OK then accepts it, as it
    // differs from the old name.
    m_nameBox->setText(UniqueFileName(m_curdir, name));
}
