#pragma once

#include <QString>

class Clock;
class Prompter;

// Offers the runs whose journals (runjournal.h) were left in the program
// folder by a program that ended without storing them, one question each,
// the earliest run first. A journal whose lock a living program holds (its
// run goes on in another copy sharing the folder) is left alone.
//
// - a run that was in progress: "A timer run on <project> from <start> was
//   not stopped when the program ended. Store it up to <end>?" - Yes stores
//   it ending at its last heartbeat (rounded to the minute like every run
//   time), with a line in its notes that it was recovered. The question
//   names the end stored: 23:59 after the start at the most, with the
//   automatic-stop note, and the start itself when the heartbeat lies before
//   it (the clock was set back), with a note saying so. Time away that its
//   journal holds unanswered is asked about first with the question "Idle
//   Time" (screens/idletime.h), and counts as work with a line in the notes
//   when that closes without an answer;
// - a run that was stopped but that the database refused: "... from <start>
//   to <end> could not be stored before the program ended. Store it now?" -
//   Yes stores it as its stop would have.
//
// No discards the journal. A stopped run whose record is in the database
// already (the program ended between storing it and removing the journal)
// goes without a question: the record takes the journal's values, its
// creation date kept; a run in progress whose record is stored was
// recovered before, and its journal goes. A journal stays for the next start when the record cannot be
// stored or the question was closed without an answer. A journal that
// cannot be read (an empty one included, as a full disk leaves it, and one
// with numbers no run can have) is reported and kept aside under its name
// with ".damaged" added, so it is neither offered again nor lost.
//
// Needs dmData.
void RecoverLeftOverRuns(Prompter &prompter, Clock &clock, const QString &folder);

// The line a recovered run's notes end with.
QString RecoveredRunNote();
