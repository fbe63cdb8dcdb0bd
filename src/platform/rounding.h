#pragma once

// Rounds to the nearest integer, halves to the even neighbour (the rounding
// of stored sizes and of the editor's line spacing). Not-a-number and
// infinities give 0.
int RoundHalfEven(double value);
