/*
 * Builds the widgets and rows without a parent; the layout or page that takes them in becomes
 * their owner. MakeTriggerGroup matches captions to boxes by index, the same order in which
 * TriggerCaptions lists its five texts.
 */
#include "ui/property_widgets.h"

#include "ui/image_set.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

QLineEdit* MakeLineEdit(int maxLength, const QString& hint)
{
    auto* box = new QLineEdit;
    box->setMaxLength(maxLength);
    if (!hint.isEmpty())
        box->setToolTip(hint);
    return box;
}

QLabel* MakeBuddyLabel(const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

QBoxLayout* Row(std::initializer_list<QWidget*> widgets, int stretchIndex)
{
    auto* row = new QHBoxLayout;
    int i = 0;
    // With three widgets and stretchIndex 1 the stretch factors are 0, 1, 0; with -1 no position
    // matches and all stay 0.
    for (QWidget* w : widgets)
        row->addWidget(w, i++ == stretchIndex ? 1 : 0);
    if (stretchIndex < 0)
        row->addStretch();
    return row;
}

void PairGroup(QObject* owner, QRadioButton* first, QRadioButton* second)
{
    // Radio buttons under one parent exclude each other by default, so a second pair there needs
    // its own group.
    auto* group = new QButtonGroup(owner);
    group->addButton(first);
    group->addButton(second);
    group->setExclusive(true);
}

QPushButton* MakeExplorerButton()
{
    auto* button = new QPushButton;
    button->setIcon(GetNamedIcon(QStringLiteral("explorer"), CommandImages()));
    button->setToolTip(QStringLiteral("エクスプローラ"));
    button->setAccessibleName(QStringLiteral("エクスプローラ"));
    return button;
}

// set indexes the table unchecked and must be 0 to 4; set 3 with t = 2 gives "起動(&R)". Sets 1 to 4
// share no accelerator key.
QStringList TriggerCaptions(int set)
{
    static const char* keys[5][5] = {{"1", "2", "3", "4", "5"},
                                     {"1", "2", "3", "4", "5"},
                                     {"6", "7", "8", "9", "O"},
                                     {"P", "Q", "R", "S", "T"},
                                     {"U", "V", "W", "X", "Y"}};
    static const QString names[5] = {QStringLiteral("すべてモード"), QStringLiteral("BackUP"), QStringLiteral("起動"),
                                     QStringLiteral("終了"), QStringLiteral("ﾀｽｸｽｹｼﾞｭｰﾙ")};
    QStringList captions;
    for (int t = 0; t < 5; ++t)
        captions << names[t] + QStringLiteral("(&") + QLatin1String(keys[set][t]) + QLatin1Char(')');
    return captions;
}

QGroupBox* MakeTriggerGroup(std::array<QCheckBox*, 5>& boxes, const QStringList& captions)
{
    auto* group = new QGroupBox(QStringLiteral("ｺﾋﾟｰの連動"));
    auto* row = new QHBoxLayout(group);
    for (size_t t = 0; t < boxes.size(); ++t) {
        // value() yields an empty caption where the list is too short, instead of reading past its
        // end.
        boxes[t] = new QCheckBox(captions.value(int(t)));
        row->addWidget(boxes[t]);
    }
    row->addStretch();
    return group;
}
