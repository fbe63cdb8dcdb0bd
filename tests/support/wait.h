#pragma once

#include <functional>

// Lets the event loop run (timers, queued calls, a started program's end)
// until condition holds or ms milliseconds have passed, looking every pollMs
// milliseconds. True when it holds.
bool WaitUntil(const std::function<bool()>& condition, int ms = 10000, int pollMs = 5);

// Lets the event loop run for ms milliseconds.
void RunEventsFor(int ms);
