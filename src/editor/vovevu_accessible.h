#pragma once

#include <QAccessibleWidget>

class TVOVevu;

// What screen readers and other tools see of the editor control: its text
// (CR LF line ends, as Text gives it), the caret and the selection as
// offsets into that text, each row as a line, and, unless ReadOnly, edits
// through those offsets that the user can undo. The control reports caret
// and selection moves to them while an assistive tool listens.
//
// What other programs asked of an edit control maps here: get text and its
// length to text() and characterCount(), get and set selection to
// selection() and setSelection(), get line and its length to textAtOffset()
// with LineBoundary, clear to deleteText() over the whole text, the caret
// position messages to cursorPosition() and setCursorPosition().
class TVOVevuAccessible final : public QAccessibleWidget,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
public:
    explicit TVOVevuAccessible(TVOVevu* editor);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // Text.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // Editing; nothing happens while the control is ReadOnly.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    TVOVevu* Editor() const;
    // The row (a line) holding an offset, as [start, end) offsets.
    QString RowAt(int row, int* startOffset, int* endOffset) const;
    // Selected ranges: one for a stream or the whole text, one per row of a box.
    QList<QPair<int, int>> Ranges() const;
};

// Makes Qt build a TVOVevuAccessible for every editor control; once per program.
void InstallVOVevuAccessible();
