/*
 * Swaps itself in as reporter and restores the earlier one at destruction.
 */
#include "support/recording_reporter.h"

RecordingReporter::RecordingReporter() : m_previous(SetMessageReporter(this)) { }
RecordingReporter::~RecordingReporter()
{
    SetMessageReporter(m_previous);
}
