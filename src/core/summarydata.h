#pragma once

#include "core/summaryperiod.h"
#include "core/workinprogress.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

// Records of a period added up (the database's grouping). A group of every
// facet holds the records of one day, client, project, category and billable
// flag; a group of some facets counts in those only, so that a period of
// years comes as a few thousand groups rather than one per record: the
// figures and the clients by bar (the client breakdown and the stacked
// bars) from groups by bar, client and billable flag; the projects and the
// categories from groups by project, category and client.
struct TSummaryGroup
{
    enum Facet { Totals = 1, Clients = 2, Projects = 4, Categories = 8, All = 15 };
    int facets = All;
    QDate day; // a day of the group's bar; needed by Clients only
    QString clientKey, clientName;
    QString projectKey, projectName;
    QString categoryKey, categoryName;
    bool billable = false;
    int records = 0;
    qint64 msecs = 0;
    double amount = 0;
    double uninvoicedAmount = 0; // the amount of the records without an invoice
};

// What the Summary page shows of a period, worked out from its groups and
// the runs in progress: the figures, the bars of the chart stacked by
// client, and the period's time by client, by project and by category.
struct TSummary
{
    // The figures. The runs in progress count in the hours (runningMsecs
    // tells how much of them), not in the amount or the number of records,
    // which are the stored records'.
    qint64 workedMsecs = 0;
    qint64 billableMsecs = 0;
    qint64 runningMsecs = 0;
    double billableAmount = 0;
    double uninvoicedAmount = 0; // of the billable amount, what no invoice holds yet
    int records = 0;

    SummaryPeriod::Range range;
    SummaryPeriod::Step step = SummaryPeriod::Days;
    QList<QDate> bars; // each bar's first day

    // One layer of the stacked bars: a client (key and name), the clients
    // beyond the largest gathered as "Other", or the runs in progress.
    struct Layer
    {
        enum Kind { Client, Other, Running };
        Kind kind = Client;
        QString key;
        QString name;
        QVector<qint64> msecs; // one per bar
    };
    QList<Layer> layers;

    // One bar of a breakdown: a client, project or category, largest first,
    // the rest gathered as "Other" at the end.
    struct Share
    {
        QString key;
        QString name;
        QString clientName; // the client of a project's records
        qint64 msecs = 0;
        bool other = false;
        bool running = false; // a run in progress counts in it
    };
    QList<Share> byClient, byProject, byCategory;
};

namespace SummaryData {

// The caption of the layer and the share that gather the rest.
inline const QString OtherCaption = QStringLiteral("Other");
inline const QString RunningCaption = QStringLiteral("Running");
// A record without a client, project or category.
inline const QString NoneCaption = QStringLiteral("(none)");

// Builds what the page shows: at most `largest` clients get a layer of
// their own and at most `largest` entries a bar of their own in each
// breakdown; a run counts when it started in the period.
TSummary Build(const QList<TSummaryGroup> &groups, const QList<TWorkInProgress> &running,
               const SummaryPeriod::Range &range, Qt::DayOfWeek firstDay, int largest = 6);

} // namespace SummaryData
