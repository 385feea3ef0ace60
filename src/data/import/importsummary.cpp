/*
 * Builds the preview text of an import plan. The counts come first, one per line, then one line
 * for each list of names, then the problem rows in sections of their own. The helpers turn the
 * plan's vectors of names into string lists and cap how many problems are listed one by one.
 */
#include "data/import/importsummary.h"

#include "data/import/importplan.h"

#include <QStringList>

namespace {

// Gives a line such as "Clients found (2): A, B", or "Clients found (0): none" when the list is
// empty.
QString names(const QString &what, const QStringList &list)
{
    return QStringLiteral("%1 (%2): %3").arg(what).arg(list.size()).arg(list.isEmpty() ? QStringLiteral("none")
                                                                                        : list.join(QLatin1String(", ")));
}

// Works for any container of items with a name field, here the new clients and the new categories.
template<typename Items>
QStringList nameList(const Items &items)
{
    QStringList list;
    for (const auto &item : items)
        list << item.name;
    return list;
}

// Writes new projects as "Client / Project", the same form existingProjects holds, so the created
// and found lines read alike.
QStringList projectList(const std::vector<TImportPlan::Project> &projects)
{
    QStringList list;
    for (const TImportPlan::Project &project : projects)
        list << project.clientName + QLatin1String(" / ") + project.name;
    return list;
}

// An empty list adds no lines at all, not even the blank one. Otherwise at most `most` entries are
// listed and the rest are counted, so 130 entries with a limit of 100 end with "... and 30 more".
void problems(QStringList &lines, const QString &title, const std::vector<TImportProblem> &list, int most)
{
    if (list.empty())
        return;
    lines << QString() << title;
    const int shown = std::min(int(list.size()), most);
    for (int i = 0; i < shown; ++i)
        lines << QStringLiteral("  line %1: %2").arg(list[size_t(i)].line).arg(list[size_t(i)].reason);
    if (shown < int(list.size()))
        lines << QStringLiteral("  ... and %1 more").arg(int(list.size()) - shown);
}

} // namespace

// Any value other than MonthFirst, Unknown included, gives day/month/year. Text calls it only when
// the order is known.
QString ImportSummary::DateOrderName(int order)
{
    return order == int(TDateOrder::MonthFirst) ? QStringLiteral("month/day/year")
                                                 : QStringLiteral("day/month/year");
}

QString ImportSummary::Text(const TImportPlan &plan)
{
    QStringList lines;
    lines << QStringLiteral("Format: %1").arg(plan.format)
          << QStringLiteral("Records in the file: %1").arg(plan.recordsInFile);
    QString toImport = QStringLiteral("Records to import: %1").arg(plan.records.size());
    if (plan.toTemporaryProject > 0)
        toImport += QStringLiteral(" (%1 to the temporary project, whose project the file does not tell)")
                        .arg(plan.toTemporaryProject);
    lines << toImport
          << QStringLiteral("Already present, skipped: %1").arg(plan.alreadyPresent.size())
          << QStringLiteral("Rows that cannot be read: %1").arg(plan.unreadable.size());
    // The left-out and invoiced lines appear only when there is something to report, while the
    // other counts are always shown, zero included.
    if (!plan.leftOut.empty())
        lines << QStringLiteral("Left out: %1").arg(plan.leftOut.size());
    if (plan.invoiced > 0)
        lines << QStringLiteral("Invoiced in the file: %1 (stored as invoiced, and so locked)").arg(plan.invoiced);
    if (plan.dateOrder != TDateOrder::Unknown)
        lines << QStringLiteral("Dates read as %1%2")
                     .arg(DateOrderName(int(plan.dateOrder)),
                          plan.dateOrderAmbiguous ? QStringLiteral(" (no date of the file tells day from month)")
                                                  : QString());
    lines << QString()
          << names(QStringLiteral("Clients to create"), nameList(plan.newClients))
          << names(QStringLiteral("Clients found"), plan.existingClients)
          << names(QStringLiteral("Projects to create"), projectList(plan.newProjects))
          << names(QStringLiteral("Projects found"), plan.existingProjects)
          << names(QStringLiteral("Categories to create"), nameList(plan.newCategories))
          << names(QStringLiteral("Categories found"), plan.existingCategories);
    // Unreadable and left-out rows are all listed, since each list's own size is passed as its
    // limit. Only the already-present rows are capped at ListedPresent.
    problems(lines, QStringLiteral("Rows that cannot be read:"), plan.unreadable, int(plan.unreadable.size()));
    problems(lines, QStringLiteral("Left out:"), plan.leftOut, int(plan.leftOut.size()));
    problems(lines, QStringLiteral("Already present, skipped:"), plan.alreadyPresent, ListedPresent);
    // The text ends with a newline after its last line.
    return lines.join(u'\n') + u'\n';
}
