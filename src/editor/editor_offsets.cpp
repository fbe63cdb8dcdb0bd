// Offsets into the editor's whole text, for tools that see it as one string.
#include "editor/editor_model.h"

#include <algorithm>

int TEditorModel::RowStartOffset(int row) const
{
    const int count = FLines.Count();
    if (count == 0)
        return 0;
    row = std::clamp(row, 0, count - 1);
    if (int(FRowStart.size()) < count)
        FRowStart.resize(size_t(count) + size_t(count) / 2 + 16);
    if (FRowStartValid == 0) {
        FRowStart[0] = 0;
        FRowStartValid = 1;
    }
    for (int i = FRowStartValid; i <= row; ++i)
        FRowStart[size_t(i)] = FRowStart[size_t(i - 1)] + RowLen(i - 1);
    FRowStartValid = std::max(FRowStartValid, row + 1);
    return FRowStart[size_t(row)];
}

int TEditorModel::TextLength() const
{
    return RowStartOffset(LastRow()) + RowTextLen(LastRow());
}

int TEditorModel::TextOffsetOf(int x, int row) const
{
    row = std::clamp(row, 0, LastRow());
    const int limit = row == LastRow() ? RowTextLen(row) : RowLen(row);
    return RowStartOffset(row) + std::clamp(x, 0, limit);
}

void TEditorModel::TextPosOf(int offset, int& x, int& row) const
{
    const int last = LastRow();
    offset = std::clamp(offset, 0, TextLength());
    RowStartOffset(last);
    // The last row whose start is not after the offset; a wrapped row's end
    // is the next row's start.
    const auto begin = FRowStart.begin();
    const auto found = std::upper_bound(begin, begin + last + 1, offset);
    row = std::max(0, int(found - begin) - 1);
    x = std::min(offset - FRowStart[size_t(row)], RowTextLen(row));
}

QString TEditorModel::TextRange(int start, int end) const
{
    const int length = TextLength();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    if (end <= start)
        return QString();
    int x = 0, row = 0;
    TextPosOf(start, x, row);
    // TextPosOf moves an offset inside a line end back to the text end.
    int pos = RowStartOffset(row) + x;
    x += start - pos;
    pos = start;
    QString out;
    out.reserve(end - start);
    while (pos < end && row <= LastRow()) {
        const int take = std::min(RowLen(row) - x, end - pos);
        out += QStringView(Row(row)).mid(x, take);
        pos += take;
        x = 0;
        ++row;
    }
    return out;
}

void TEditorModel::SelectTextRange(int start, int end)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TextPosOf(start, x1, y1);
    TextPosOf(end, x2, y2);
    if (x1 == x2 && y1 == y2) {
        CurSet(x2, y2, crNormal);
        return;
    }
    // Offsets describe a stream of text, never a block.
    SetBoxSelMode(false);
    SetSelLine(x1, y1, x2, y2);
}

void TEditorModel::ReplaceTextRange(int start, int end, const QString& text)
{
    if (end < start)
        std::swap(start, end);
    if (start == end && text.isEmpty())
        return;
    const bool box = FBoxSelMode;
    FBoxSelMode = false;
    SelectTextRange(start, end);
    if (text.isEmpty())
        ClearSelection();
    else
        TextPaste(text);
    FBoxSelMode = box;
}
