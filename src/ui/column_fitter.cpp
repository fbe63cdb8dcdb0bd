/*
 * Keeps two sets of widths apart: m_wanted holds what callers and drags asked for, and the header
 * shows what fit() makes of it for the present viewport. Viewport resizes and setWanted() lead to
 * fit(), which starts from m_wanted afresh, so shrinking does not build up from one pass to the
 * next. Resizes made in fit()'s last loop are kept out of m_wanted by m_fitting.
 */
#include "ui/column_fitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

TColumnFitter::TColumnFitter(QTreeView* view, QList<int> flexible, int minWidth)
    : QObject(view), m_view(view), m_viewport(view->viewport()), m_flexible(std::move(flexible)), m_minWidth(minWidth)
{
    QHeaderView* header = view->header();
    for (int i = 0; i < header->count(); ++i)
        m_wanted << header->sectionSize(i);
    view->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (m_fitting || column < 0)
            return;
        while (m_wanted.size() <= column)
            m_wanted << size;
        m_wanted[column] = size;
    });
}

void TColumnFitter::setWanted(int column, int width)
{
    // Columns skipped over get this width too: with two known, setWanted(4, 80) also gives columns
    // 2 and 3 the width 80.
    while (m_wanted.size() <= column)
        m_wanted << width;
    m_wanted[column] = width;
    fit();
}

int TColumnFitter::wanted(int column) const
{
    return column >= 0 && column < m_wanted.size() ? m_wanted.at(column) : m_view->header()->sectionSize(column);
}

int TColumnFitter::lastSectionNeed() const
{
    const QHeaderView* header = m_view->header();
    const int last = header->count() - 1;
    if (last < 0 || !header->model())
        return 0;
    const QString text = header->model()->headerData(last, Qt::Horizontal).toString();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(text) + 2 * margin + 4;
}

void TColumnFitter::fit()
{
    QHeaderView* header = m_view->header();
    const int count = header->count();
    if (count == 0)
        return;
    while (m_wanted.size() < count)
        m_wanted << header->sectionSize(m_wanted.size());
    // The last column's stretch is done here: the header's own keeps the
    // column at its earlier width when the view narrows.
    if (header->stretchLastSection()) {
        m_stretchLast = true;
        header->setStretchLastSection(false);
    }
    const bool stretchLast = m_stretchLast;
    int total = 0;
    for (int i = 0; i < count; ++i) {
        if (header->isSectionHidden(i))
            continue;
        // A stretching last column counts only with what its title needs, so its stored width
        // takes nothing from the others.
        total += stretchLast && i == count - 1 ? lastSectionNeed() : m_wanted.at(i);
    }
    int excess = total - m_view->viewport()->width();
    QList<int> widths = m_wanted.mid(0, count);
    for (int column : std::as_const(m_flexible)) {
        if (excess <= 0 || column >= count)
            break;
        // Without a stretching column, minWidth 60, flexible columns 1 then 0, wanted widths 200,
        // 100, 100 and a view of 300 give an excess of 100: column 1 gives 40, column 0 the other
        // 60, leaving 140, 60, 100.
        const int give = std::min(excess, std::max(0, widths.at(column) - m_minWidth));
        widths[column] -= give;
        excess -= give;
    }
    if (stretchLast) {
        int others = 0;
        for (int i = 0; i < count - 1; ++i)
            others += header->isSectionHidden(i) ? 0 : widths.at(i);
        widths[count - 1] = std::max(lastSectionNeed(), m_view->viewport()->width() - others);
    }
    // Without this flag the sectionResized handler would store the squeezed widths as wanted, and
    // a wider window could not give them back.
    m_fitting = true;
    for (int i = 0; i < count; ++i) {
        if (header->sectionSize(i) != widths.at(i))
            header->resizeSection(i, widths.at(i));
    }
    m_fitting = false;
}

bool TColumnFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}
