#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QWidget;

// Small builders the properties dialog's pages share.

// A one-line box of at most maxLength characters with its hint.
QLineEdit* MakeLineEdit(int maxLength, const QString& hint);
// A caption whose accelerator moves the focus to buddy.
QLabel* MakeBuddyLabel(const QString& caption, QWidget* buddy);
// Widgets side by side; the widget at stretchIndex takes the spare width
// (none with -1, which leaves the spare width at the end).
QBoxLayout* Row(std::initializer_list<QWidget*> widgets, int stretchIndex);
// Makes the two radio buttons one exclusive pair.
void PairGroup(QObject* owner, QRadioButton* first, QRadioButton* second);
// A button with the "explorer" image and its hint.
QPushButton* MakeExplorerButton();
// The captions of the five triggers; set 0 is the captions of the per-copy
// pages, sets 1 to 4 those of the link page's four groups.
QStringList TriggerCaptions(int set);
// The group "ｺﾋﾟｰの連動" with its five check boxes, stored in boxes.
QGroupBox* MakeTriggerGroup(std::array<QCheckBox*, 5>& boxes, const QStringList& captions);
