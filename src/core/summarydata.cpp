/*
 * Adds up a period's record groups and its runs in progress into what the Summary page shows.
 * Build drops groups and runs whose day lies outside the period and adds the rest to the figures.
 * It tallies time per client, project and category with add, keeping client time also per bar.
 * shares sorts each tally largest first and gathers the surplus into Other, and the chart's client
 * layers are cut the same way.
 */
#include "core/summarydata.h"

#include <QHash>

#include <algorithm>

namespace SummaryData {

namespace {

// One entry of a breakdown while it is summed; running becomes true once any run in progress adds
// to it.
struct Tally
{
    QString key;
    QString name;
    QString clientName;
    qint64 msecs = 0;
    bool running = false;
};

// Adds msecs to the entry of key, made with its name when new.
void add(QList<Tally> &tallies, QHash<QString, int> &index, const QString &key,
         const QString &name, const QString &clientName, qint64 msecs, bool running)
{
    auto it = index.find(key);
    if (it == index.end()) {
        // The first sighting of a key fixes the entry's name and client; later sightings of the
        // same key only add time, even with another name. An empty name becomes NoneCaption.
        it = index.insert(key, int(tallies.size()));
        tallies.append({key, name.isEmpty() ? NoneCaption : name, clientName, 0, false});
    }
    Tally &tally = tallies[*it];
    tally.msecs += msecs;
    tally.running = tally.running || running;
}

void sortLargestFirst(QList<Tally> &tallies)
{
    std::stable_sort(tallies.begin(), tallies.end(), [](const Tally &a, const Tally &b) {
        if (a.msecs != b.msecs)
            return a.msecs > b.msecs;
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
}

QList<TSummary::Share> shares(QList<Tally> tallies, int largest)
{
    // tallies arrives as a copy, so sorting it keeps the caller's list in the order its index hash
    // points into.
    sortLargestFirst(tallies);
    QList<TSummary::Share> result;
    TSummary::Share other{QString(), OtherCaption, QString(), 0, true, false};
    for (int i = 0; i < tallies.size(); ++i) {
        const Tally &t = tallies[i];
        // The last place goes to the last entry itself when it is the only
        // one left over.
        if (i < largest || (i == largest && tallies.size() == largest + 1)) {
            result.append({t.key, t.name, t.clientName, t.msecs, false, t.running});
        } else {
            other.msecs += t.msecs;
            other.running = other.running || t.running;
        }
    }
    // With largest 6, seven entries all get their own bar, and eight give six bars and an Other of
    // two. Other appears whenever more than largest + 1 entries exist, even when they sum to zero.
    if (other.msecs > 0 || tallies.size() > largest + 1)
        result.append(other);
    return result;
}

} // namespace

TSummary Build(const QList<TSummaryGroup> &groups, const QList<TWorkInProgress> &running,
               const SummaryPeriod::Range &range, Qt::DayOfWeek firstDay, int largest)
{
    TSummary summary;
    summary.range = range;
    summary.step = SummaryPeriod::StepFor(range);
    summary.bars = SummaryPeriod::Bars(range, summary.step, firstDay);
    const auto barOf = [&](const QDate &day) {
        const QDate start = SummaryPeriod::BarStart(day, summary.step, firstDay);
        // bars is searched as ascending first days. A bar start past the last bar gives
        // bars.size(), which the callers skip.
        return int(std::lower_bound(summary.bars.begin(), summary.bars.end(), start) - summary.bars.begin());
    };
    const auto inRange = [&](const QDate &day) {
        return day.isValid() && day >= range.from && day <= range.to;
    };

    QList<Tally> clients, projects, categories;
    QHash<QString, int> clientIndex, projectIndex, categoryIndex;
    QHash<QString, QVector<qint64>> clientBars;
    QVector<qint64> runningBars(summary.bars.size(), 0);

    for (const TSummaryGroup &g : groups) {
        const auto counts = [&g](TSummaryGroup::Facet facet) { return (g.facets & facet) != 0; };
        // A group that counts for clients or carries a day is dropped when that day lies outside
        // the period. Any other group counts with no day check.
        if ((counts(TSummaryGroup::Clients) || g.day.isValid()) && !inRange(g.day))
            continue;
        if (counts(TSummaryGroup::Totals)) {
            summary.records += g.records;
            summary.workedMsecs += g.msecs;
            if (g.billable) {
                summary.billableMsecs += g.msecs;
                summary.billableAmount += g.amount;
                summary.uninvoicedAmount += g.uninvoicedAmount;
            }
        }
        if (counts(TSummaryGroup::Clients)) {
            add(clients, clientIndex, g.clientKey, g.clientName, g.clientName, g.msecs, false);
            auto &bars = clientBars[g.clientKey];
            // operator[] made an empty vector for a new client, so it gets one zero per bar before
            // any time goes in.
            if (bars.isEmpty())
                bars.fill(0, summary.bars.size());
            const int bar = barOf(g.day);
            if (bar < bars.size())
                bars[bar] += g.msecs;
        }
        if (counts(TSummaryGroup::Projects))
            add(projects, projectIndex, g.projectKey, g.projectName, g.clientName, g.msecs, false);
        if (counts(TSummaryGroup::Categories))
            add(categories, categoryIndex, g.categoryKey, g.categoryName, QString(), g.msecs, false);
    }
    for (const TWorkInProgress &w : running) {
        // A run counts in the hours and the breakdowns but not in the records or amounts, and its
        // time goes to the Running layer.
        if (!inRange(w.day))
            continue;
        summary.workedMsecs += w.msecs;
        summary.runningMsecs += w.msecs;
        if (w.billable)
            summary.billableMsecs += w.msecs;
        add(clients, clientIndex, w.clientKey, w.clientName, w.clientName, w.msecs, true);
        add(projects, projectIndex, w.projectKey, w.projectName, w.clientName, w.msecs, true);
        add(categories, categoryIndex, w.categoryKey, w.categoryName, QString(), w.msecs, true);
        const int bar = barOf(w.day);
        if (bar < runningBars.size())
            runningBars[bar] += w.msecs;
    }

    summary.byClient = shares(clients, largest);
    summary.byProject = shares(projects, largest);
    summary.byCategory = shares(categories, largest);

    // The chart's layers: the stored records' clients as the client
    // breakdown orders them (without the running time), then the runs.
    QList<Tally> stored;
    for (auto it = clientBars.cbegin(); it != clientBars.cend(); ++it) {
        qint64 total = 0;
        for (qint64 v : it.value())
            total += v;
        // A layer's total is the sum of its bars, so runs in progress and time that fell outside
        // every bar stay out of it.
        stored.append({it.key(), clients[clientIndex.value(it.key())].name, QString(), total, false});
    }
    sortLargestFirst(stored);
    TSummary::Layer other{TSummary::Layer::Other, QString(), OtherCaption,
                          QVector<qint64>(summary.bars.size(), 0)};
    for (int i = 0; i < stored.size(); ++i) {
        const QVector<qint64> &bars = clientBars.value(stored[i].key);
        if (i < largest || (i == largest && stored.size() == largest + 1)) {
            summary.layers.append({TSummary::Layer::Client, stored[i].key, stored[i].name, bars});
        } else {
            for (int b = 0; b < bars.size(); ++b)
                other.msecs[b] += bars[b];
        }
    }
    // As in shares, a single leftover client keeps its own layer rather than forming an Other of
    // one.
    if (stored.size() > largest + 1)
        summary.layers.append(other);
    if (summary.runningMsecs > 0)
        summary.layers.append({TSummary::Layer::Running, QString(), RunningCaption, runningBars});
    return summary;
}

} // namespace SummaryData
