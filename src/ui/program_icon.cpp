/*
 * Builds the program's icon from eight PNG resources, 16 to 256 pixels.
 */
#include "ui/program_icon.h"

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/parvell/icons/parvell-%1.png").arg(size), QSize(size, size));
    return icon;
}
