#pragma once

#include <QStringList>

class QWidget;

// What a window shows at its present size that a user cannot read or reach:
// a label, button or box whose text is cut, a tab or column header cut or
// pushed out of sight, two controls on top of each other. Each finding is a
// line naming the widget ("class 'text'") and what is wrong. Every page of a
// tab widget is looked at in turn.
QStringList LayoutFaults(QWidget* window);
