/*
 * Makes itself the job line sink and puts the former one back, so nested recorders must end in
 * reverse order.
 */
#include "line_recorder.h"

LineRecorder::LineRecorder()
{
    m_previous = SetJobLineSink(this);
}

LineRecorder::~LineRecorder()
{
    SetJobLineSink(m_previous);
}

bool LineRecorder::contains(const QString& text) const
{
    for (const Line& l : lines)
        if (l.text == text)
            return true;
    return false;
}
