/*
 * Saves and restores the column widths and the hidden columns of QTableView grids in one INI file
 * in the program's base folder, under a group named by the caller. Widths and hidden columns are
 * loaded and saved by separate calls, so a caller can restore either one alone. Each call opens
 * the file anew through QSettings.
 */
#include "framework/columnwidths.h"

#include "settings/optionsclass.h"

#include <QFile>
#include <QSettings>
#include <QTableView>

#include <cmath>

namespace {
const QString HiddenKey = QStringLiteral("Hidden");

QString widthsFile()
{
    return ProgramOptions->BaseDir() + QStringLiteral("columnwidths.ini");
}

// A stored width in whole pixels; a value that is no positive number or
// wider than any widget counts as missing, so a column never comes back
// hidden.
int widthOf(const QVariant &stored, int missing)
{
    bool ok = false;
    const double width = stored.toDouble(&ok);
    // A fraction is rounded: a stored 120.6 gives 121 pixels, while 0.4 or a word gives the
    // default.
    if (!ok || !std::isfinite(width) || width < 0.5 || width > QWIDGETSIZE_MAX)
        return missing;
    return qRound(width);
}
} // namespace

void LoadGridColumnWidths(QTableView *grid, const QString &section, int columns)
{
    // Without the file, a grid keeps the widths it was built with.
    if (!QFile::exists(widthsFile()))
        return;
    QSettings ini(widthsFile(), QSettings::IniFormat);
    // A section that is not there also leaves every width untouched.
    if (!ini.childGroups().contains(section))
        return;
    ini.beginGroup(section);
    for (int column = 0; column < columns; ++column)
        grid->setColumnWidth(column,
                             widthOf(ini.value(QString::number(column)), column == 0 ? 16 : 64));
}

void SaveGridColumnWidths(const QTableView *grid, const QString &section, int columns)
{
    QSettings ini(widthsFile(), QSettings::IniFormat);
    ini.beginGroup(section);
    // A hidden column keeps the width it had when it was last shown.
    for (int column = 0; column < columns; ++column)
        if (!grid->isColumnHidden(column))
            ini.setValue(QString::number(column), grid->columnWidth(column));
}

void LoadGridHiddenColumns(QTableView *grid, const QString &section, int columns)
{
    if (!QFile::exists(widthsFile()))
        return;
    QSettings ini(widthsFile(), QSettings::IniFormat);
    ini.beginGroup(section);
    const QStringList hidden = ini.value(HiddenKey).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int column = 0; column < columns; ++column)
        grid->setColumnHidden(column, hidden.contains(QString::number(column)));
    // One column is always shown.
    if (columns > 0 && hidden.size() >= columns)
        grid->setColumnHidden(0, false);
}

void SaveGridHiddenColumns(const QTableView *grid, const QString &section, int columns)
{
    QSettings ini(widthsFile(), QSettings::IniFormat);
    ini.beginGroup(section);
    QStringList hidden;
    for (int column = 0; column < columns; ++column)
        if (grid->isColumnHidden(column))
            hidden << QString::number(column);
    // With no column hidden, the key is removed rather than stored empty.
    if (hidden.isEmpty())
        ini.remove(HiddenKey);
    else
        ini.setValue(HiddenKey, hidden.join(QLatin1Char(',')));
}
