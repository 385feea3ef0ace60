/*
 * Returns the program's single font setting, Tahoma at 8 points.
 */
#include "framework/programfont.h"

QFont ProgramFont()
{
    return QFont(QStringLiteral("Tahoma"), 8);
}
