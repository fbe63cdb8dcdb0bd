#pragma once

class QApplication;

// Names the application, gives it its icon and Qt's Japanese texts, and
// leaves ending it to the main window's closing logic.
void PrepareApplication(QApplication& app);

// Runs the program from its command line to its end; returns the exit code.
int RunParvell(int argc, char** argv);
