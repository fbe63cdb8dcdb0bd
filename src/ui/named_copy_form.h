#pragma once

#include <QDialog>

class QLineEdit;

// "名前を付けてコピー": asks for the new name of a copy in the file's own
// folder. OK with an unchanged name (or one changed only in letter case)
// proposes the next free numbered name and stays open.
class TNamedCopyForm final : public QDialog {
    Q_OBJECT
public:
    explicit TNamedCopyForm(const QString& path, QWidget* parent = nullptr);

    // The accepted file name, without folder.
    QString newName() const { return m_result; }
    QLineEdit* nameBox() const { return m_nameBox; }

    void okClicked();

private:
    QString m_fname;
    QString m_curdir;
    QString m_sfname;
    QString m_result;
    QLineEdit* m_nameBox = nullptr;
};
