#pragma once

// The last system error (an errno value) of a file routine on this thread.
// Routines that fail set it right after the failing call, so a caller can
// classify or show it the way the desktop's "last error" is used.
int LastSystemError();
void SetLastSystemError(int error);
