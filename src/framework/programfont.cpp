#include "common/programfont.h"

QFont ProgramFont()
{
    return QFont(QStringLiteral("Tahoma"), 8);
}
