#pragma once

#include <QList>
#include <QObject>

class QTreeView;

// Keeps every column header of a report view in sight at any width: while
// the columns asked for are together wider than the view, the flexible
// columns give up width (in the order given, down to minWidth each). The
// widths asked for stay what the view keeps wanting: a wider window gives
// them back, and wanted() is what callers store. A column the user drags
// becomes the width wanted.
class TColumnFitter final : public QObject {
public:
    TColumnFitter(QTreeView* view, QList<int> flexible, int minWidth);

    void setWanted(int column, int width);
    int wanted(int column) const;
    // Fits the columns to the view's present width.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int lastSectionNeed() const;

    QTreeView* m_view;
    // The view's viewport, compared without asking the view: its events
    // still come while the view itself is being destroyed.
    QWidget* m_viewport;
    QList<int> m_flexible;
    int m_minWidth;
    QList<int> m_wanted;
    bool m_fitting = false;
    bool m_stretchLast = false;
};
