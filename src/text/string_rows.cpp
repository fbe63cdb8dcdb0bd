/*
 * Keeps rows and their objects in two parallel lists, where the same index belongs together. Each
 * change is therefore made to both, and the adding methods reserve room in both first.
 */
#include "text/string_rows.h"

namespace {

// Makes room for one more row in both lists before either changes, so a
// failed allocation leaves the rows and objects in step.
template <typename A, typename B>
void RoomForOne(A& rows, B& objects)
{
    const qsizetype need = rows.size() + 1;
    if (rows.capacity() < need || objects.capacity() < need) {
        // Growing by half keeps repeated adding cheap: the first row reserves 16 places, the
        // seventeenth 25.
        const qsizetype grown = qMax<qsizetype>(16, need + need / 2);
        rows.reserve(grown);
        objects.reserve(grown);
    }
}

} // namespace

void TStringRows::Append(const QString& s, TRowObject* object)
{
    RoomForOne(m_rows, m_objects);
    m_rows.append(s);
    m_objects.append(object);
}

void TStringRows::Insert(int index, const QString& s, TRowObject* object)
{
    RoomForOne(m_rows, m_objects);
    m_rows.insert(index, s);
    m_objects.insert(index, object);
}

void TStringRows::Delete(int index)
{
    m_rows.removeAt(index);
    m_objects.removeAt(index);
}

void TStringRows::Clear()
{
    m_rows.clear();
    m_objects.clear();
}

void TStringRows::Exchange(int i1, int i2)
{
    m_rows.swapItemsAt(i1, i2);
    m_objects.swapItemsAt(i1, i2);
}

void TStringRows::Move(int current, int target)
{
    if (current == target)
        return;
    m_rows.move(current, target);
    m_objects.move(current, target);
}

void TStringRows::SetCapacity(int capacity)
{
    // Capacity only grows here; a smaller value is ignored and cuts off no rows.
    if (capacity > m_rows.capacity()) {
        m_rows.reserve(capacity);
        m_objects.reserve(capacity);
    }
}
