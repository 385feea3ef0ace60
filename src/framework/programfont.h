#pragma once

#include <QFont>

// The font of every window, frame and dialog of the program: Tahoma, 8 point
// (the system substitutes its nearest font where Tahoma is not installed).
QFont ProgramFont();
