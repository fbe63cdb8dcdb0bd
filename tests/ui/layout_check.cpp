/*
 * Measures the widgets of a live window and returns one line of text for each fault: text that is
 * cut, columns or tabs out of sight, tool bar buttons pushed out, controls outside the window or
 * on top of each other. LayoutFaults shows the pages of the first tab widget one after another and
 * runs checkWindow on each state. checkWindow picks out the visible controls, passes each to
 * checkText, then compares their rectangles in window coordinates. The faults gather in a string
 * list handed down by reference, and an empty list means nothing was found. Sizes are read as they
 * currently are, so the window must already be shown.
 */
#include "layout_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QAbstractScrollArea>
#include <QTableView>
#include <QTreeView>

namespace {

// The order matters: "&&" is parked as a control character before single marks are removed, then
// turned back. "Save && E&xit" ends as "Save & Exit"; removing the marks first would lose the real
// ampersand.
QString plain(QString text)
{
    // A mnemonic mark is not drawn; "&&" is one ampersand.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Builds the label a fault line uses for a widget, such as QPushButton 'Save': the class name,
// then the visible text cut to 40 characters. Widgets without a text of their own show their
// object name.
QString nameOf(const QWidget* w)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (const auto* group = qobject_cast<const QGroupBox*>(w))
        text = group->title();
    else
        text = w->objectName();
    return QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" '") + plain(text).left(40)
           + QLatin1Char('\'');
}

// Inside the item views, scroll areas, combo and spin boxes everything is
// theirs: their parts are not controls of the window.
bool insideCompound(const QWidget* w, const QWidget* window)
{
    // The walk starts at the parent, so a compound widget still counts as a control itself while
    // its inner parts do not. It stops before the window, whose own type plays no part.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p)
            || qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QTabBar*>(p)
            || (qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const QTabWidget*>(p)))
            return true;
    }
    return false;
}

// Plain containers such as group boxes are not listed, so they are neither measured nor compared;
// the controls inside them are still found one by one.
bool isControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w)
           || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QProgressBar*>(w)
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w);
}

// Compares the space a control's text needs with the space it has, by a rule for each widget type.
// Line edits, combo boxes, spin boxes and progress bars match no branch and add no fault here;
// checkWindow still tests their position.
void checkText(const QWidget* w, QStringList& faults)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            // Wrapped text can grow downwards only, so the height it needs at the present width is
            // what counts.
            if (label->heightForWidth(label->width()) > label->height())
                faults << nameOf(w)
                              + QStringLiteral(" is cut (wrapped text needs %1 px, has %2)")
                                    .arg(label->heightForWidth(label->width()))
                                    .arg(label->height());
            return;
        }
        // Markup cannot be measured as plain characters, so rich text becomes an empty string here
        // and is judged below by the label's minimum size hint.
        const QString text = label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())
                                 ? QString()
                                 : plain(label->text());
        if (text.isEmpty()) {
            if (label->width() < label->minimumSizeHint().width())
                faults << nameOf(w) + QStringLiteral(" is cut");
            return;
        }
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        // One pixel of width and two of height are let pass. Two lines in a 16 px high font need
        // 32 px: a room 30 px high is accepted, one of 29 px is reported.
        if (widest > room.width() + 1 || lines * label->fontMetrics().height() > room.height() + 2)
            faults << nameOf(w)
                          + QStringLiteral(" is cut (needs %1x%2, has %3x%4)")
                                .arg(widest)
                                .arg(lines * label->fontMetrics().height())
                                .arg(room.width())
                                .arg(room.height());
        return;
    }
    // Here box is null for a radio button, so the shared code goes through the common base class.
    // The size hint already includes the indicator beside the text.
    if (const auto* box = qobject_cast<const QCheckBox*>(w); box || qobject_cast<const QRadioButton*>(w)) {
        const auto* button = static_cast<const QAbstractButton*>(w);
        if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
            faults << nameOf(w)
                          + QStringLiteral(" is cut (needs %1, has %2)")
                                .arg(button->sizeHint().width())
                                .arg(button->width());
        return;
    }
    if (const auto* tool = qobject_cast<const QToolButton*>(w)) {
        // A button that shows only its icon may carry a text that is never drawn, so its width
        // says nothing about a cut.
        if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly && !tool->text().isEmpty()
            && tool->width() < tool->sizeHint().width())
            faults
                << nameOf(w)
                       + QStringLiteral(" is cut (needs %1, has %2)").arg(tool->sizeHint().width()).arg(tool->width());
        return;
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty())
            return;
        // The style is asked for the area left inside the button's frame, since the full width
        // would hide a cut at the edges. Text of 60 px with a 16 px icon needs 80 px, 4 of them
        // for the gap.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        int need = button->fontMetrics().horizontalAdvance(plain(button->text()));
        if (!button->icon().isNull())
            need += button->iconSize().width() + 4;
        if (need > contents.width())
            faults << nameOf(w) + QStringLiteral(" is cut (needs %1, has %2)").arg(need).arg(contents.width());
        return;
    }
    if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QRect r = bar->tabRect(i);
            const int need = bar->fontMetrics().horizontalAdvance(plain(bar->tabText(i)));
            // QRect::right() is the last pixel inside, hence the width minus one: in a bar 200 px
            // wide, a tab ending at 199 fits and one ending at 200 is reported. A negative left
            // means the bar has scrolled the tab away.
            if (r.left() < 0 || r.right() > bar->width() - 1 || r.width() < need)
                faults << QStringLiteral("QTabBar tab '%1' is cut or out of sight (tab %2..%3, bar width %4)")
                              .arg(plain(bar->tabText(i)))
                              .arg(r.left())
                              .arg(r.right())
                              .arg(bar->width());
        }
        return;
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        const QHeaderView* headers[] = {nullptr};
        if (const auto* tree = qobject_cast<const QTreeView*>(view))
            headers[0] = tree->header();
        else if (const auto* table = qobject_cast<const QTableView*>(view))
            headers[0] = table->horizontalHeader();
        // Stays null for views that are neither tree nor table, such as a plain list, and these
        // are left unchecked.
        const QHeaderView* header = headers[0];
        if (!header || header->isHidden() || !header->model())
            return;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
            const int need = header->fontMetrics().horizontalAdvance(text) + 2 * margin;
            const int left = header->sectionViewportPosition(i);
            const int size = header->sectionSize(i);
            // A column must be wide enough for its title plus a margin on both sides, and lie
            // wholly in the visible part. A section at 150 that is 60 px wide ends at 210 and is
            // reported in a 200 px viewport, so a header that needs sideways scrolling counts as a
            // fault.
            if (size < need || left < 0 || left + size > header->viewport()->width())
                faults << QStringLiteral("column '%1' of %2 is cut (width %3 of %4 needed, at %5 in %6)")
                              .arg(text, nameOf(w))
                              .arg(size)
                              .arg(need)
                              .arg(left)
                              .arg(header->viewport()->width());
        }
    }
}

// Works in two passes: the first checks each control alone and collects it, the second needs the
// complete list to compare positions.
void checkWindow(QWidget* window, QStringList& faults)
{
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Widgets on tab pages not currently shown drop out here, which is why LayoutFaults has to
        // switch pages. Child windows such as dialogs have an area of their own and are left out.
        if (!w->isVisible() || !w->isVisibleTo(window) || w->isWindow() || insideCompound(w, window))
            continue;
        if (!isControl(w) || qobject_cast<const QScrollBar*>(w))
            continue;
        if (qobject_cast<const QToolButton*>(w) && qobject_cast<const QTabBar*>(w->parentWidget()))
            continue;
        checkText(w, faults);
        controls << w;
    }
    // A tool bar that does not fit hides its last buttons behind a menu.
    for (const QToolBar* bar : window->findChildren<QToolBar*>()) {
        // Qt gives this object name to the button that opens the menu of tools that did not fit;
        // it is visible only when there are some.
        for (const QToolButton* more : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
            if (more->isVisible())
                faults << QStringLiteral("tool bar '%1' does not fit: buttons hidden").arg(bar->windowTitle());
        }
    }
    // The window's own area: controls outside it are out of sight.
    const QRect area = window->rect();
    for (int i = 0; i < controls.size(); ++i) {
        const QWidget* a = controls[i];
        // Controls have different parents, so their rectangles are comparable only after mapping
        // to the window.
        const QRect ra(a->mapTo(window, QPoint(0, 0)), a->size());
        if (!area.contains(ra))
            faults << nameOf(a) + QStringLiteral(" lies outside the window");
        // Starting at i + 1 looks at each pair once and never at a control with itself.
        for (int j = i + 1; j < controls.size(); ++j) {
            const QWidget* b = controls[j];
            // A control lying within its own ancestor is nesting, not an overlap.
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect rb(b->mapTo(window, QPoint(0, 0)), b->size());
            const QRect both = ra.intersected(rb);
            // Shared strips one pixel wide or high are tolerated: 1x20 passes, 2x20 is reported.
            if (both.width() > 1 && both.height() > 1)
                faults << nameOf(a) + QStringLiteral(" and ") + nameOf(b) + QStringLiteral(" overlap");
        }
    }
}

} // namespace

// Returns the faults of the window in its present size. With a tab widget each line starts with
// the page's title in brackets, and the page shown before is restored at the end.
QStringList LayoutFaults(QWidget* window)
{
    QStringList faults;
    // Pending layout and resize events are handled first, otherwise outdated sizes would be
    // measured.
    QApplication::processEvents();
    const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    if (tabs.isEmpty()) {
        checkWindow(window, faults);
        return faults;
    }
    // Each page in turn (the first tab widget's; nested ones show their
    // current page).
    QTabWidget* pages = tabs.first();
    const int shown = pages->currentIndex();
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        // The new page gets its geometry while events are processed, so this must come between the
        // switch and the check.
        QApplication::processEvents();
        QStringList found;
        checkWindow(window, found);
        for (const QString& f : std::as_const(found))
            faults << QStringLiteral("[") + pages->tabText(i) + QStringLiteral("] ") + f;
    }
    pages->setCurrentIndex(shown);
    // Merges equal lines only. A fault outside the tabs turns up on every page, and stays listed
    // once for each different page title.
    faults.removeDuplicates();
    return faults;
}
