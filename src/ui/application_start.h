#pragma once

// Runs the program from its command line to its end; returns the exit code.
int RunParvell(int argc, char** argv);
