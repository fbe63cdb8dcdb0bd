#pragma once

#include "editor/editor_types.h"

#include <deque>

// The editor's undo and redo lists, newest record first, with the size cap
// on the undo side: the sum of the texts of the undo records never exceeds
// the limit; older records are dropped to make room and the loss remembered.
class TUndoHistory final {
public:
    // Stores a record on the undo side, dropping the oldest ones while the
    // new text does not fit. False (nothing stored) when the text alone is
    // larger than the limit.
    bool Push(const TUndoRecord& record);
    // Moves the newest record of one list to the front of the other with a
    // new action.
    void MoveNewest(bool fromUndo, TUndoAction action);

    void ClearRedo() { m_redo.clear(); }
    void Clear();

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    const std::deque<TUndoRecord>& UndoList() const { return m_undo; }
    const std::deque<TRedoRecord>& RedoList() const { return m_redo; }
    const std::deque<TUndoRecord>& List(bool undoSide) const { return undoSide ? m_undo : m_redo; }

    qint64 UndoSize() const { return m_undoSize; }
    qint64 Limit() const { return m_limit; }
    void SetLimit(qint64 limit) { m_limit = limit < 0 ? 0 : limit; }
    bool HistoryLost() const { return m_lost; }
    void SetHistoryLost(bool lost) { m_lost = lost; }

private:
    std::deque<TUndoRecord> m_undo;
    std::deque<TRedoRecord> m_redo;
    qint64 m_undoSize = 0;
    qint64 m_limit = 1015808;
    bool m_lost = false;
};
