#include "framework/columnwidths.h"

#include "common/globals.h"
#include "settings/optionsclass.h"

#include <QFile>
#include <QSettings>
#include <QTableView>

namespace {
QString widthsFile()
{
    return ProgramOptions->BaseDir() + QStringLiteral("columnwidths.ini");
}
} // namespace

void LoadGridColumnWidths(QTableView *grid, const QString &section, int columns)
{
    if (!QFile::exists(widthsFile()))
        return;
    QSettings ini(widthsFile(), QSettings::IniFormat);
    if (!ini.childGroups().contains(section))
        return;
    ini.beginGroup(section);
    for (int column = 0; column < columns; ++column)
        grid->setColumnWidth(column,
                             ini.value(QString::number(column), column == 0 ? 16 : 64).toInt());
}

void SaveGridColumnWidths(const QTableView *grid, const QString &section, int columns)
{
    QSettings ini(widthsFile(), QSettings::IniFormat);
    ini.beginGroup(section);
    for (int column = 0; column < columns; ++column)
        ini.setValue(QString::number(column), grid->columnWidth(column));
}
