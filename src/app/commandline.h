#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// The program's command line, for scripted migrations and administrators:
//   zorvant --import FILE [--dry-run] [--day-first | --month-first]
//   zorvant --help
//   zorvant --version
// It opens no window and needs no display: the program then runs on a
// QCoreApplication. An import uses the options file and the database of
// the program's folder (an installed program's per-user folder included),
// prints the same summary as the preview and stores all or nothing.
namespace CommandLine {

// The exit statuses.
enum Status { Done = 0, Refused = 1, WrongArguments = 2 };

// True when the arguments ask for the command line rather than the window:
// one of them begins with "--", or is -h, -? or -v. (Qt's own one-dash
// options, such as -platform, still go to the window.)
bool Requested(int argc, char *argv[]);

// Runs the command of the arguments (the first is the program's name) for
// the program file programFile, writing the summary to out and errors to
// err; returns the exit status. An import refuses a file with a row that
// cannot be read, and refuses to run while the program runs.
int Run(const QStringList &arguments, const QString &programFile, QTextStream &out, QTextStream &err);

} // namespace CommandLine
