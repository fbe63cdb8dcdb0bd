#pragma once

// Marks the time the control handles the user's own input, so that only the
// user's keys and mouse extend a selection.
class TUserInputScope {
public:
    explicit TUserInputScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~TUserInputScope() { --m_depth; }
    TUserInputScope(const TUserInputScope&) = delete;
    TUserInputScope& operator=(const TUserInputScope&) = delete;

private:
    int& m_depth;
};
