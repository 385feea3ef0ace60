#pragma once

#include <QString>

class QLineEdit;
class TdmData;

// Behaviours a plain text edit can be given without becoming another kind of
// control (the list frames count plain edits as search criteria).

// Letters typed, pasted or set by code become capitals.
void ForceCapitals(QLineEdit *edit);

// A one-line field takes one line: pasted line breaks and tabs become
// spaces as they arrive. What it stores goes through TypedEntry::OneLine.
void OneLineField(QLineEdit *edit);

// The edit takes no more characters than the table's column holds.
void LimitToColumn(QLineEdit *edit, TdmData &data, const QString &table, const QString &column);
