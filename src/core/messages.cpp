/*
 * Keeps the text of every message in one hash keyed by Msg, and fills the %d and %s placeholders
 * from a list of values. text() looks a message up. format() builds on text(): it copies the text
 * between placeholders and puts each value's string form in place of the next placeholder, left to
 * right.
 */
#include "core/messages.h"

#include <QHash>
#include <QRegularExpression>

namespace Messages {

namespace {
const QHash<Msg, QString> &table()
{
    // A function-local static, so the hash is built on the first call and every later call shares
    // it.
    static const QHash<Msg, QString> texts = {
        {Msg::MainCaption, QStringLiteral("Zorvant Time Tracker %s")},
        {Msg::ConfirmExit, QStringLiteral("Do you wish to quit the program?")},
        {Msg::TimerActiveOnExit, QStringLiteral("The project timer is still active. Please stop\n"
                           "the timer before quitting the program.")},
        {Msg::RecordCount, QStringLiteral("Total No. of Records: %d")},
        {Msg::ConfirmDelete, QStringLiteral("The selected record and other associated records\n"
                           "will be deleted. Do you wish to proceed?")},
        {Msg::DeleteWhileTimerActive, QStringLiteral("The project timer is currently active. The delete\n"
                           "operation cannot continue. Please make sure the timer\n"
                           "is off before deleting any record.")},
        {Msg::TotalDuration, QStringLiteral("Total Duration: %s")},
        {Msg::ConfirmCancelChanges, QStringLiteral("Changes were made to this record. Do you\n"
                            "wish to cancel the changes?")},
        {Msg::ClosingDataFiles, QStringLiteral("Zorvant is closing its data files.")},
        {Msg::UnclassifiedRecords, QStringLiteral("There is (are) %d temporary timesheet records that need "
                            "reclassification.\nPlease make sure that they are assigned to "
                            "the appropriate client and \nproject.")},
        {Msg::ConfirmRestore, QStringLiteral("This operation will overwrite any existing data that was added "
                            "after\nthe backup date of %s. Do you wish to continue?")},
        {Msg::ClientAloneForTimesheet, QStringLiteral("A client on its own cannot be selected for a timesheet.\n"
                            "Please select the appropriate project for the client.")},
        {Msg::CannotSaveWithErrors, QStringLiteral("The record cannot be saved as errors exist.")},
        {Msg::NoSearchCriterion, QStringLiteral("At least one search criterion must be specified.")},
        {Msg::RecordsDeleted, QStringLiteral("The selected record(s) were successfully deleted.")},
        {Msg::OptionsSaved, QStringLiteral("Zorvant program options saved.")},
        {Msg::FileNotFound, QStringLiteral("The file %s was not found.")},
        {Msg::InterruptedTimerActive, QStringLiteral("The project timer is still active. Please stop it before "
                            "closing this form.")},
        {Msg::AutoStopNote, QStringLiteral("*** The project timer was automatically stopped by Zorvant at "
                            "%s ***")},
        {Msg::ConfirmClientChange, QStringLiteral("The client to which this project is linked to has changed. Do "
                            "you wish to continue with the change?")},
        {Msg::CategoryInUse, QStringLiteral("The selected category is used by at least one timesheet "
                            "record. Deleting this category\nmay cause undesirable and "
                            "erroneous results. Do you still want to continue?")},
    };
    return texts;
}
} // namespace

QString text(Msg id)
{
    // An id the table lacks gives an empty QString, and format then returns that empty text.
    return table().value(id);
}

QString format(Msg id, std::initializer_list<QVariant> args)
{
    // Matches only the two-character forms %d and %s, so any other % sequence is copied as text.
    // Both placeholders take any QVariant through toString, so %d does not check that its value is
    // a number.
    static const QRegularExpression placeholder(QStringLiteral("%[ds]"));
    const QString pattern = text(id);
    QString result;
    auto next = args.begin();
    qsizetype from = 0;
    auto it = placeholder.globalMatch(pattern);
    while (it.hasNext()) {
        const auto match = it.next();
        // The text from the end of the previous match up to the start of this one.
        result += pattern.mid(from, match.capturedStart() - from);
        // Once the values run out, the placeholder stays as written: ConfirmRestore with no values
        // still shows %s. Values beyond the last placeholder are ignored, and RecordCount with
        // {42} gives "Total No. of Records: 42".
        result += next != args.end() ? (next++)->toString() : match.captured();
        from = match.capturedEnd();
    }
    // The text after the last placeholder, or the whole pattern when it has none.
    result += pattern.mid(from);
    return result;
}

} // namespace Messages
