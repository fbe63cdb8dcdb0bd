#include "ui/message_box_reporter.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Message texts use "\r" as their line break.
QString shown(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

int runBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), shown(text), buttons);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

void MessageBoxReporter::messageOK(const QString& text)
{
    runBox(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxReporter::messagePlain(const QString& text)
{
    runBox(QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxReporter::confirmOKCancel(const QString& text)
{
    return runBox(QMessageBox::Information, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

bool MessageBoxReporter::confirmYesNo(const QString& text)
{
    return runBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

int MessageBoxReporter::confirmYesNoAll(const QString& text, bool withAll)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withAll)
        buttons |= QMessageBox::YesToAll;
    switch (runBox(QMessageBox::Question, text, buttons, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    case QMessageBox::YesToAll:
        return AnswerAll;
    default:
        return AnswerCancel;
    }
}

void MessageBoxReporter::soundBeep(int)
{
    QApplication::beep();
}
