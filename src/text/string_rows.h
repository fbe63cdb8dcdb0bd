#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An object attached to a row of a string list. A list with ObjectsFree set
// deletes the objects of the rows it removes.
class TRowObject {
public:
    virtual ~TRowObject() = default;
};

// The plain list under a TJUStrings: rows with attached objects, no sorting,
// no duplicate checks, no events. Indices are checked by the caller.
class TStringRows final {
public:
    TStringRows() = default;
    TStringRows(const TStringRows&) = default;
    TStringRows& operator=(const TStringRows&) = default;

    int Count() const { return int(m_rows.size()); }
    const QString& Get(int index) const { return m_rows[index]; }
    void Put(int index, const QString& s) { m_rows[index] = s; }
    TRowObject* GetObject(int index) const { return m_objects[index]; }
    void PutObject(int index, TRowObject* object) { m_objects[index] = object; }

    // Takes over the other list's rows and objects; settings stay.
    void AssignRows(const TStringRows& other);
    void Append(const QString& s, TRowObject* object = nullptr);
    void Insert(int index, const QString& s, TRowObject* object = nullptr);
    void Delete(int index);
    void Clear();
    void Exchange(int i1, int i2);
    void Move(int current, int target);

    int Capacity() const { return int(m_rows.capacity()); }
    void SetCapacity(int capacity);

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate()
    {
        if (m_updateCount > 0)
            --m_updateCount;
    }
    int UpdateCount() const { return m_updateCount; }

    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool value) { m_caseSensitive = value; }

    // Direct access for the sorts, which permute rows and objects together.
    QStringList& Rows() { return m_rows; }
    QList<TRowObject*>& Objects() { return m_objects; }
    const QStringList& Rows() const { return m_rows; }

private:
    QStringList m_rows;
    QList<TRowObject*> m_objects;
    int m_updateCount = 0;
    bool m_caseSensitive = false;
};
