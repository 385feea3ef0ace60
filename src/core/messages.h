#pragma once

#include <QString>
#include <QVariant>
#include <initializer_list>

// The program's fixed user messages. Users and documents cite them by
// number, so each keeps its number; code names them.
enum class Msg {
    MainCaption = 3,               // "Zorvant Time Tracker %s"
    ConfirmExit = 4,               // "Do you wish to quit the program?"
    TimerActiveOnExit = 5,         // the timer runs: no quitting
    RecordCount = 6,               // "Total No. of Records: %d"
    ConfirmDelete = 7,             // the record and its associated records go
    DeleteWhileTimerActive = 8,    // no deleting while the timer runs
    TotalDuration = 9,             // "Total Duration: %s"
    ConfirmCancelChanges = 10,     // drop the changes of a dialog?
    ClosingDataFiles = 11,         // shown while the data files close
    UnclassifiedRecords = 12,      // %d temporary records need reclassification
    ConfirmRestore = 13,           // a restore overwrites data added after %s
    ClientAloneForTimesheet = 14,  // a timesheet needs a project
    CannotSaveWithErrors = 16,     // "The record cannot be saved as errors exist."
    NoSearchCriterion = 17,        // "At least one search criterion must be specified."
    RecordsDeleted = 18,           // "The selected record(s) were successfully deleted."
    OptionsSaved = 19,             // "Zorvant program options saved."
    FileNotFound = 20,             // "The file %s was not found."
    InterruptedTimerActive = 21,   // the interruption's timer runs: no closing
    AutoStopNote = 22,             // the note an automatic stop adds, at %s
    ConfirmClientChange = 23,      // a project moves to another client
    CategoryInUse = 24,            // deleting a category that records use
};

namespace Messages {

QString text(Msg id);

// The message with its %d and %s placeholders filled in order.
QString format(Msg id, std::initializer_list<QVariant> args);

// The number users see for a message.
constexpr int number(Msg id) { return int(id); }

} // namespace Messages
