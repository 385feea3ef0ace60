#pragma once

#include <QString>

class TProgramOptions;
class TdmData;
class TMainForm;

// The program-wide objects and values; nothing else is global. Created once
// at start-up in this order and freed when the main window's close is
// accepted.
inline TProgramOptions *ProgramOptions = nullptr;
inline TdmData *dmData = nullptr;
inline TMainForm *MainForm = nullptr;

// True while a project timer has a run in progress.
inline bool TimerActive = false;

// "hh:mm:ss" and "hh:mm" with the locale's time separator.
inline QString LongDurationFormat;
inline QString ShortDurationFormat;

// Builds the two duration formats from the locale's current time separator.
void BuildDurationFormats();
