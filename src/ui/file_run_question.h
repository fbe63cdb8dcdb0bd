#pragma once

#include <QString>

// One question of a run over several files (paste, delete, drop, restore).
enum class FileRunStep { Do, Skip, Stop };

// Asks about one file unless an earlier answer was All: Yes does this file,
// No skips it, All does this and every later file without asking (all is
// set), Cancel, Esc or closing the box ends the whole run. With several
// false the box offers only Yes and No. The question sound plays first.
FileRunStep AskForEachFile(const QString& text, bool several, bool& all);
