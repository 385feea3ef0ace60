#pragma once

#include <QString>

class QTableView;

// Saves or loads the widths of a grid's columns in columnwidths.ini in the
// program's folder: one section per grid, keys "0", "1"... by column. Loading
// needs the file and the section; a missing key gives the first column 16
// pixels and every other 64.
void StoreGridColumnWidths(QTableView *grid, const QString &section, int columns, bool save);
