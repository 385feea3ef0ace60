/*
 * Holds the program's numbered user messages and fills in their placeholders. The table is a
 * static hash built on first use. text looks a message up by number. format walks the text's %d
 * and %s markers from left to right and replaces each one with the next argument, converted with
 * QVariant::toString.
 */
#include "common/messages.h"

#include <QHash>
#include <QRegularExpression>

namespace Messages {

namespace {
const QHash<int, QString> &table()
{
    // Numbers absent from the table, such as 15, give an empty string from text, because
    // QHash::value returns a default QString.
    static const QHash<int, QString> texts = {
        {3, QStringLiteral("Zorvant Time Tracker %s")},
        {4, QStringLiteral("Do you wish to quit the program?")},
        {5, QStringLiteral("The project timer is still active. Please stop\n"
                           "the timer before quitting the program.")},
        {6, QStringLiteral("Total No. of Records: %d")},
        {7, QStringLiteral("The selected record and other associated records\n"
                           "will be deleted. Do you wish to proceed?")},
        {8, QStringLiteral("The project timer is currently active. The delete\n"
                           "operation cannot continue. Please make sure the timer\n"
                           "is off before deleting any record.")},
        {9, QStringLiteral("Total Duration: %s")},
        {10, QStringLiteral("Changes were made to this record. Do you\n"
                            "wish to cancel the changes?")},
        {11, QStringLiteral("Zorvant is closing its data files.")},
        {12, QStringLiteral("There is (are) %d temporary timesheet records that need "
                            "reclassification.\nPlease make sure that they are assigned to "
                            "the appropriate client and \nproject.")},
        {13, QStringLiteral("This operation will overwrite any existing data that was added "
                            "after\nthe backup date of %s. Do you wish to continue?")},
        {14, QStringLiteral("A client on its own cannot be selected for a timesheet.\n"
                            "Please select the appropriate project for the client.")},
        {16, QStringLiteral("The record cannot be saved as errors exist.")},
        {17, QStringLiteral("At least one search criterion must be specified.")},
        {18, QStringLiteral("The selected record(s) were successfully deleted.")},
        {19, QStringLiteral("Zorvant program options saved.")},
        {20, QStringLiteral("The file %s was not found.")},
        {21, QStringLiteral("The project timer is still active. Please stop it before "
                            "closing this form.")},
        {22, QStringLiteral("*** The project timer was automatically stopped by Zorvant at "
                            "%s ***")},
        {23, QStringLiteral("The client to which this project is linked to has changed. Do "
                            "you wish to continue with the change?")},
        {24, QStringLiteral("The selected category is used by at least one timesheet "
                            "record. Deleting this category\nmay cause undesirable and "
                            "erroneous results. Do you still want to continue?")},
    };
    return texts;
}
} // namespace

QString text(int id)
{
    return table().value(id);
}

QString format(int id, std::initializer_list<QVariant> args)
{
    // Static, so the expression is compiled once; %d and %s are treated alike, and any other %
    // sequence is copied through unchanged.
    static const QRegularExpression placeholder(QStringLiteral("%[ds]"));
    const QString pattern = text(id);
    QString result;
    auto next = args.begin();
    qsizetype from = 0;
    auto it = placeholder.globalMatch(pattern);
    while (it.hasNext()) {
        const auto match = it.next();
        // Copies the literal text between the previous placeholder and this one.
        result += pattern.mid(from, match.capturedStart() - from);
        // When the arguments run out, the placeholder is kept as written, and extra arguments are
        // ignored. For example, format(9, {"07:30:00"}) gives "Total Duration: 07:30:00", while
        // format(6, {}) leaves "Total No. of Records: %d".
        result += next != args.end() ? (next++)->toString() : match.captured();
        from = match.capturedEnd();
    }
    // Appends the text after the last placeholder; a message with no placeholders comes back
    // whole.
    result += pattern.mid(from);
    return result;
}

} // namespace Messages
