#include "framework/columnwidths.h"

#include "common/globals.h"
#include "settings/optionsclass.h"

#include <QFile>
#include <QSettings>
#include <QTableView>

void StoreGridColumnWidths(QTableView *grid, const QString &section, int columns, bool save)
{
    if (!ProgramOptions)
        return;
    const QString file = ProgramOptions->BaseDir() + QStringLiteral("columnwidths.ini");
    if (!save && !QFile::exists(file))
        return;
    QSettings ini(file, QSettings::IniFormat);
    if (!save && !ini.childGroups().contains(section))
        return;
    ini.beginGroup(section);
    for (int column = 0; column < columns; ++column) {
        const QString key = QString::number(column);
        if (save)
            ini.setValue(key, grid->columnWidth(column));
        else
            grid->setColumnWidth(column, ini.value(key, column == 0 ? 16 : 64).toInt());
    }
    ini.endGroup();
}
