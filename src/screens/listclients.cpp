/*
 * Lists the CLIENT table with two search boxes, Client Name and Contact, that hold capitals on one
 * line and are limited to their columns' lengths. RefreshList matches both boxes and sorts.
 * Deletion is refused while any of the client's records are invoiced. Otherwise the client, its
 * projects and its timesheet records are deleted in one transaction before the base class removes
 * the row.
 */
#include "screens/listclients.h"

#include "data/data.h"
#include "data/invoicing.h"
#include "data/sqlfilterclass.h"
#include "framework/editoptions.h"
#include "screens/client.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

TListClientsFrame::TListClientsFrame(Prompter &prompter, Clock &clock, QWidget *parent)
    : TBaseListFrame(prompter, clock, parent)
{
    setObjectName(QStringLiteral("ListClientsFrame"));
    // The edits stand at the left 80, further right when the font in use
    // makes a label wider than its room.
    const int left = std::max(80, 8 + QFontMetrics(font()).horizontalAdvance(QStringLiteral("Client Name:")) + 6);
    // Makes one search row: the caption at x 8 and 3 pixels below the edit's top, so their text
    // lines up, and a 200 by 21 edit at the shared left edge.
    auto searchEdit = [this, left](const QString &label, int top, const char *name, const char *column) {
        auto *caption = new QLabel(label, SearchBox);
        caption->move(8, top + 3);
        auto *edit = new QLineEdit(SearchBox);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(left, top, 200, 21);
        caption->setBuddy(edit);
        ForceCapitals(edit);
        OneLineField(edit);
        LimitToColumn(edit, *dmData, GetTableName(), QLatin1String(column));
        return edit;
    };
    // The two rows stand 24 pixels apart, at tops 21 and 45.
    ClientName = searchEdit(QStringLiteral("Client Name:"), 21, "ClientName", "CL_NAME");
    ContactName = searchEdit(QStringLiteral("Contact:"), 45, "ContactName", "CL_CONTACT");
}

void TListClientsFrame::ConfigureList()
{
    DetailFormClass = [this] {
        return TBaseDetailForm::Create<TClientDetailForm>(prompter(), clock(), this);
    };
    SortField = QStringLiteral("CL_NAME");
}

void TListClientsFrame::CreateColumns()
{
    const QList<QPair<const char *, const char *>> columns = {
        {"CL_NAME", "Client Name"},        {"CL_CONTACT", "Contact Name"},
        {"CL_ADDRESSLINE1", "Address Line 1"}, {"CL_ADDRESSLINE2", "Address Line 2"},
        {"CL_SUBURB", "Suburb"},            {"CL_POSTCODE", "Post Code"},
        {"CL_STATE", "State"},              {"CL_PHONE", "Phone No."},
        {"CL_FAX", "Fax No."},              {"CL_EMAIL", "Email Address"}};
    // Each pair is a column field and its heading, added in list order.
    for (const auto &[field, title] : columns)
        AddColumn(QLatin1String(field), QLatin1String(title));
}

void TListClientsFrame::RefreshList()
{
    TSQLFilter filter(GetTableName());
    filter.AddMatch(QStringLiteral("CL_NAME"), ClientName->text());
    // The contact match is joined to the name match with AND, so the two filled boxes narrow the
    // list together.
    filter.AddMatch(QStringLiteral("CL_CONTACT"), ContactName->text(), QStringLiteral("AND"));
    filter.AddOrderBy(SortField, SortDirection);
    ListSQL = filter.GetSelectSQL();
    TBaseListFrame::RefreshList();
}

void TListClientsFrame::PrepareReport()
{
    // The report printed for this list.
    ListReportName = QStringLiteral("listclients");
}

QString TListClientsFrame::DeleteRefusal(const QString &key)
{
    // Zero invoiced records means no refusal (empty string). Otherwise the message names the
    // selected client, e.g. "holds 3 invoiced records".
    const int invoiced = Invoicing::InvoicedRecordsOfClient(*dmData, key);
    if (invoiced == 0)
        return {};
    return QStringLiteral("The client %1 holds %2 invoiced records and cannot be deleted.")
        .arg(CurrentValue(QStringLiteral("CL_NAME")).toString())
        .arg(invoiced);
}

void TListClientsFrame::RemoveRecord(const QString &key)
{
    // A client is never left without some of its rows: all go, or none.
    dmData->InTransaction([&] {
        // Timesheet records and projects go first, then the client row that they refer to.
        dmData->DeleteWhere(QStringLiteral("TIMESHEET"), QStringLiteral("TS_CL"), key);
        dmData->DeleteWhere(QStringLiteral("PROJECT"), QStringLiteral("PR_CL"), key);
        dmData->DeleteWhere(GetTableName(), GetKeyFieldName(), key);
    });
    TBaseListFrame::RemoveRecord(key);
}
