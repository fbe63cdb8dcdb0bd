#pragma once

// Opens the help file "Parvell.chm" of the program folder with the
// application the desktop associates with it, for a dialog's help button
// and help key. There is no viewer of our own, so the topic cannot be
// selected; a missing help file does nothing.
void ShowDialogHelp(int topic);
