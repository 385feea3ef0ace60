#pragma once

#include <QString>

class QTableView;

// The widths of a grid's columns in columnwidths.ini in the program's folder:
// one section per grid, keys "0", "1"... by column, widths in pixels.

// Reads the widths back; only when the file exists and holds the section. A
// missing key, or a width that is not a positive number of pixels, gives the
// first column 16 pixels and every other 64.
void LoadGridColumnWidths(QTableView *grid, const QString &section, int columns);

// Writes every column's width, creating the file and the section as needed.
void SaveGridColumnWidths(const QTableView *grid, const QString &section, int columns);
