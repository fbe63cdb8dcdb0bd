/*
 * Keeps the undo texts within a size cap and passes records between the undo and redo lists.
 * m_undoSize counts the undo side alone, so each change to m_undo has to adjust it as well.
 */
#include "editor/editor_undo.h"

bool TUndoHistory::Push(const TUndoRecord& record)
{
    const qint64 length = record.Line.size();
    // With a limit of 10 and texts of 4 and 5 held, a text of 3 drops the oldest.
    while (m_undoSize + length > m_limit && !m_undo.empty()) {
        m_undoSize -= m_undo.back().Line.size();
        m_undo.pop_back();
        m_lost = true;
    }
    if (length > m_limit) {
        m_lost = true;
        return false;
    }
    m_undo.push_front(record);
    m_undoSize += length;
    return true;
}

void TUndoHistory::MoveNewest(bool fromUndo, TUndoAction action)
{
    std::deque<TUndoRecord>& from = fromUndo ? m_undo : m_redo;
    std::deque<TUndoRecord>& to = fromUndo ? m_redo : m_undo;
    if (from.empty())
        return;
    TUndoRecord record = std::move(from.front());
    from.pop_front();
    const qint64 length = record.Line.size();
    if (fromUndo)
        m_undoSize -= length;
    else
        m_undoSize += length;
    record.Action = action;
    to.push_front(std::move(record));
}

void TUndoHistory::Clear()
{
    m_undo.clear();
    m_redo.clear();
    m_undoSize = 0;
    m_lost = false;
}
