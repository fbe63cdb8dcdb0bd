#pragma once

#include "ui/widget_routines.h"

// The program's images by name. Command images come from the desktop's icon
// theme where it has a fitting icon, else from a small drawn pictogram of the
// same colour family, so every command has an image on every desktop.

// addcopy, additem, backup, backupall, copy, copyfolder, cut, deleteitem,
// delete, down, explorer, filecopy, folder, help, mante, mirrorcopy, open,
// openfile, paste, pencil, property, refrash, rename, revisioncopy, stop,
// syccopy1, syccopy2, syccopyall, system, trash, tray, up.
const ImageList& CommandImages();

// bit2 ... bit8: the seven colour markers of the item list and the
// last-backup marker (bit3 old, bit4 a while ago, bit5 recent).
const ImageList& MarkerImages();
