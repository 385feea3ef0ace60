#pragma once

class Clock;
class Prompter;
class QWidget;

// File > Import...: asks for the file, reads it and works out the plan,
// shows the preview, and stores what the user chose in one transaction
// under a progress window whose Cancel stores nothing. A file that cannot be
// read is reported and nothing is stored. Returns true when records were
// stored (open lists are then out of date).
bool ImportFile(Prompter &prompter, const Clock &clock, QWidget *parent);
