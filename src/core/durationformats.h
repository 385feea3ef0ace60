#pragma once

#include <QString>

class TProgramOptions;
class TdmData;
class TMainForm;

// The program-wide objects and values; nothing else is global.
//
// The rule: ProgramOptions and dmData are created once at start-up, in this
// order, before any window, frame or dialog exists, and freed only by the
// main window's accepted close, after every page and the timer are gone. Code
// that runs in between uses them as they are, without checking for null;
// only the code that frees them does. Tests create and free them through
// their shared fixture. The prompter and the clock are not global: each
// window, frame and dialog is handed the ones it uses.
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
