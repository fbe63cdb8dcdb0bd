/*
 * Shows a titled window with a read-only log and records each hand-over both there and on standard
 * error, flushed at once so that a reader of the stream sees it without delay.
 */
#include "ui/placeholder_window.h"

#include <QPlainTextEdit>

#include <cstdio>

TParvellMainForm::TParvellMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TParvellMainForm"));
    setWindowTitle(QStringLiteral("Parvell"));
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->appendPlainText(QStringLiteral("Parvell 起動"));
    setCentralWidget(m_log);
    resize(700, 560);
}

void TParvellMainForm::trayOpen3(int wparam)
{
    const QString line = QStringLiteral("OM_TRAYOPEN3 %1").arg(wparam);
    m_log->appendPlainText(line);
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}
