#pragma once

#include <QString>

class QTableView;

// The widths of a grid's columns in columnwidths.ini in the program's folder:
// one section per grid, keys "0", "1"... by column, widths in pixels.

// Reads the widths back; only when the file exists and holds the section. A
// missing key, or a width that is not a positive number of pixels, gives the
// first column 16 pixels and every other 64.
void LoadGridColumnWidths(QTableView *grid, const QString &section, int columns);

// Writes the width of every column shown, creating the file and the section
// as needed; a hidden column keeps the width stored when it was last shown.
void SaveGridColumnWidths(const QTableView *grid, const QString &section, int columns);

// The columns the user hid, as the key "Hidden" of the section: their
// numbers, separated by commas. Loading shows every other column (and the
// first, should all be listed).
void LoadGridHiddenColumns(QTableView *grid, const QString &section, int columns);
void SaveGridHiddenColumns(const QTableView *grid, const QString &section, int columns);
