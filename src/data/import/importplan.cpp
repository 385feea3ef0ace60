/*
 * Turns a reading into an import plan without writing anything; the database is only read here.
 * Planner first loads the existing clients, projects and categories, with their name length
 * limits. It then loads the existing record keys and record signatures for the file's date span.
 * Each record is matched to an existing client, project and category, or new ones are planned, and
 * its rate, billed duration and amount are worked out. New items go into the lookup tables as they
 * are planned, so later records with the same name reuse them. Each record ends up in records,
 * alreadyPresent or unreadable.
 */
#include "data/import/importplan.h"

#include "data/invoicing.h"

#include "core/datetimevalue.h"
#include "core/durations.h"
#include "core/runrecord.h"
#include "data/data.h"
#include "data/import/importtimes.h"
#include "data/sqlquery.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

constexpr double MsecsPerHour = 3600000.0;

QString folded(const QString &name)
{
    // Trimmed and then case-folded, so " Acme " and "ACME" give the same key.
    return name.trimmed().toCaseFolded();
}

// What makes two records the same: start, duration, client, project, notes.
QString recordSignature(const QDate &date, const QTime &time, qint64 durationMs,
                        const QString &clientKey, const QString &projectKey, const QString &notes)
{
    // Start time and duration are cut to whole seconds, so records that differ only in
    // milliseconds match. Example: 5 400 999 ms and 5 400 000 ms both give 5400.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(date.toJulianDay())
        .arg(time.msecsSinceStartOfDay() / 1000)
        .arg(durationMs / 1000)
        .arg(clientKey, projectKey, notes);
}

class Planner
{
public:
    Planner(TdmData &data, double defaultRate, const BillingRounding &billing)
        : m_data(data), m_defaultRate(defaultRate), m_billing(billing)
    {
    }

    TImportPlan Make(TImportReading reading);

private:
    // A client, project or category as the planner sees it; clientKey and rate are set only where
    // the kind has them.
    struct Known
    {
        QString key;
        QString name;
        QString clientKey; // projects
        double rate = 0;
    };

    void loadNames();
    void loadPresent(const std::vector<TImportRecord> &records);
    void checkLengths(const TImportRecord &record) const;
    QString client(const TImportRecord &record);
    QString project(const TImportRecord &record, const QString &clientKey);
    QString projectUnder(const QString &clientKey, const QString &key, const QString &name,
                         const QString &parentKey, std::optional<double> rate);
    QString parent(const QString &clientKey, const QString &key);
    QString category(const QString &key, const QString &name);
    void takeTags(TImportRecord &record, QString &projectKey, QString &categoryKey);
    void plan(TImportRecord &record);
    void noteExisting(QStringList &names, QSet<QString> &seen, const QString &key, const QString &name);

    TdmData &m_data;
    double m_defaultRate;
    BillingRounding m_billing;
    TImportPlan m_plan;

    // Every client is kept by key, while the name lookups keep only the first key found for each
    // name.
    QHash<QString, Known> m_clients;            // by key
    QHash<QString, QString> m_clientByName;     // folded name -> key
    QHash<QString, Known> m_projects;           // by key
    // Project names are unique only within a client, so the client key is part of the lookup key.
    QHash<QString, QString> m_projectByName;    // client key + "\n" + folded name -> key
    // All projects of a name, across clients; used for records without a client and for tags.
    QHash<QString, QStringList> m_projectsNamed; // folded name -> keys
    QHash<QString, Known> m_categories;         // by key
    QHash<QString, QString> m_categoryByName;   // folded name -> key
    // Keys already added to the plan's lists of existing items, so each name is listed once.
    QSet<QString> m_existingClients, m_existingProjects, m_existingCategories; // keys listed
    // Keys made by this import; these are left out of the lists of existing items.
    QSet<QString> m_newKeys;                    // made by this import
    QSet<QString> m_presentKeys;
    // A value of 0 means the key has not been seen yet, which relies on lines being counted from
    // 1.
    QHash<QString, int> m_plannedKeys;          // record key -> line
    // The first record of each project key; parent() uses it to build a parent from the file.
    QHash<QString, TImportRecord> m_fileProjects; // project key -> a record of it in the file
    QSet<QString> m_presentSignatures;
    // Used until loadNames reads the real limits; a limit of 0 or less turns the check off.
    int m_nameLength = 100;
    int m_categoryLength = 100;
    int m_projectLength = 100;
};

void Planner::loadNames()
{
    TSQLQuery query(m_data);
    query.SetSQL(QStringLiteral("SELECT CL_PK, CL_NAME, CL_DEFAULTRATE FROM CLIENT"));
    query.Open();
    while (query.Next()) {
        const Known client{query.FieldByName(QStringLiteral("CL_PK")).toString(),
                           query.FieldByName(QStringLiteral("CL_NAME")).toString(), {},
                           query.FieldByName(QStringLiteral("CL_DEFAULTRATE")).toDouble()};
        m_clients.insert(client.key, client);
        // When folded names collide, the first client read keeps the name.
        if (!m_clientByName.contains(folded(client.name)))
            m_clientByName.insert(folded(client.name), client.key);
    }
    // Sorted by name, so each list in m_projectsNamed has a fixed order, and the first of equal
    // names is used for tags and lone matches.
    query.SetSQL(QStringLiteral("SELECT PR_PK, PR_CL, PR_NAME, PR_RATE FROM PROJECT ORDER BY PR_NAME"));
    query.Open();
    while (query.Next()) {
        const Known project{query.FieldByName(QStringLiteral("PR_PK")).toString(),
                            query.FieldByName(QStringLiteral("PR_NAME")).toString(),
                            query.FieldByName(QStringLiteral("PR_CL")).toString(),
                            query.FieldByName(QStringLiteral("PR_RATE")).toDouble()};
        m_projects.insert(project.key, project);
        const QString byClient = project.clientKey + u'\n' + folded(project.name);
        if (!m_projectByName.contains(byClient))
            m_projectByName.insert(byClient, project.key);
        // Every project is listed under its name, whatever its client.
        m_projectsNamed[folded(project.name)] << project.key;
    }
    query.SetSQL(QStringLiteral("SELECT CA_PK, CA_NAME FROM CATEGORIES"));
    query.Open();
    while (query.Next()) {
        const Known category{query.FieldByName(QStringLiteral("CA_PK")).toString(),
                             query.FieldByName(QStringLiteral("CA_NAME")).toString(), {}, 0};
        m_categories.insert(category.key, category);
        if (!m_categoryByName.contains(folded(category.name)))
            m_categoryByName.insert(folded(category.name), category.key);
    }
    m_nameLength = m_data.ColumnLength(QStringLiteral("CLIENT"), QStringLiteral("CL_NAME"));
    m_projectLength = m_data.ColumnLength(QStringLiteral("PROJECT"), QStringLiteral("PR_NAME"));
    m_categoryLength = m_data.ColumnLength(QStringLiteral("CATEGORIES"), QStringLiteral("CA_NAME"));
}

void Planner::loadPresent(const std::vector<TImportRecord> &records)
{
    // With no records there is no date span, so nothing is loaded.
    if (records.empty())
        return;
    QDate first = records.front().start.date();
    QDate last = first;
    bool keyed = false;
    for (const TImportRecord &record : records) {
        first = std::min(first, record.start.date());
        last = std::max(last, record.start.date());
        keyed = keyed || !record.key.isEmpty();
    }
    TSQLQuery query(m_data);
    // All keys are loaded only when some record in the file carries a key.
    if (keyed) {
        query.SetSQL(QStringLiteral("SELECT TS_PK FROM TIMESHEET"));
        query.Open();
        while (query.Next())
            m_presentKeys.insert(query.FieldByName(QStringLiteral("TS_PK")).toString());
    }
    // Only records within the file's first and last start dates can match a signature.
    query.SetSQL(QStringLiteral("SELECT TS_STARTDATE, TS_STARTTIME, TS_DURATION, TS_CL, TS_PR, TS_NOTES\r\n"
                                "FROM TIMESHEET\r\nWHERE TS_STARTDATE BETWEEN :FIRSTDATE AND :LASTDATE\r\n"));
    query.ParamByName(QStringLiteral("FIRSTDATE"), first);
    query.ParamByName(QStringLiteral("LASTDATE"), last);
    query.Open();
    while (query.Next()) {
        const QVariant notes = query.FieldByName(QStringLiteral("TS_NOTES"));
        // Notes may come back as bytes; decoding them as UTF-8 lets the signature match notes that
        // arrive as text.
        m_presentSignatures.insert(recordSignature(
            query.FieldByName(QStringLiteral("TS_STARTDATE")).toDate(),
            query.FieldByName(QStringLiteral("TS_STARTTIME")).toTime(),
            query.FieldByName(QStringLiteral("TS_DURATION")).toTime().msecsSinceStartOfDay(),
            query.FieldByName(QStringLiteral("TS_CL")).toString(),
            query.FieldByName(QStringLiteral("TS_PR")).toString(),
            notes.typeId() == QMetaType::QByteArray ? QString::fromUtf8(notes.toByteArray())
                                                    : notes.toString()));
    }
}

void Planner::checkLengths(const TImportRecord &record) const
{
    const auto check = [](const QString &name, int length, const char *what) {
        // Names are measured trimmed, since client and project names are trimmed before use.
        if (length > 0 && name.trimmed().size() > length)
            throw TImportRowError{QStringLiteral("the %1 \"%2\" is longer than the %3 characters a name holds")
                                      .arg(QLatin1String(what), name.trimmed())
                                      .arg(length)};
    };
    check(record.client, m_nameLength, "client");
    check(record.project, m_projectLength, "project");
    check(record.category, m_categoryLength, "category");
}

void Planner::noteExisting(QStringList &names, QSet<QString> &seen, const QString &key, const QString &name)
{
    // Lists only items that were already in the database, each once.
    if (m_newKeys.contains(key) || seen.contains(key))
        return;
    seen.insert(key);
    names << name;
}

QString Planner::client(const TImportRecord &record)
{
    // A key the database holds wins over the name.
    if (!record.clientKey.isEmpty() && m_clients.contains(record.clientKey))
        return record.clientKey;
    const QString name = record.client.trimmed();
    if (name.isEmpty())
        return {};
    if (const auto found = m_clientByName.constFind(folded(name)); found != m_clientByName.cend())
        return *found;
    // The file's key is reused only when it is not already a project's or a category's key;
    // otherwise a new key is made.
    const bool ownKey = !record.clientKey.isEmpty() && !m_projects.contains(record.clientKey)
                        && !m_categories.contains(record.clientKey);
    // Uses the rate the file gives, else the default rate.
    const Known client{ownKey ? record.clientKey : NewRecordKey(), name, {}, record.clientRate.value_or(m_defaultRate)};
    m_clients.insert(client.key, client);
    m_clientByName.insert(folded(name), client.key);
    m_newKeys.insert(client.key);
    m_plan.newClients.push_back({client.key, client.name, client.rate});
    return client.key;
}

QString Planner::projectUnder(const QString &clientKey, const QString &key, const QString &name,
                              const QString &parentKey, std::optional<double> rate)
{
    if (!key.isEmpty() && m_projects.contains(key))
        return key;
    const QString byClient = clientKey + u'\n' + folded(name);
    // Matches by name within the client, without regard to case.
    if (const auto found = m_projectByName.constFind(byClient); found != m_projectByName.cend())
        return *found;
    // A new project bills at its client's default rate, as the project
    // dialog proposes, unless the file tells its rate.
    const bool ownKey = !key.isEmpty() && !m_clients.contains(key) && !m_categories.contains(key);
    const Known project{ownKey ? key : NewRecordKey(), name, clientKey,
                        rate.value_or(m_clients.value(clientKey).rate)};
    m_projects.insert(project.key, project);
    m_projectByName.insert(byClient, project.key);
    m_projectsNamed[folded(name)] << project.key;
    m_newKeys.insert(project.key);
    // The plan entry carries the client's name for display, along with the parent key and the
    // rate.
    m_plan.newProjects.push_back({project.key, clientKey, parentKey, name,
                                  m_clients.value(clientKey).name, project.rate});
    return project.key;
}

QString Planner::project(const TImportRecord &record, const QString &clientKey)
{
    if (!record.projectKey.isEmpty() && m_projects.contains(record.projectKey))
        return record.projectKey;
    const QString name = record.project.trimmed();
    if (name.isEmpty())
        return {};
    QString owner = clientKey;
    if (owner.isEmpty()) {
        // Named without a client: the one project of that name, else a new
        // one under the temporary client until the user moves it.
        const QStringList named = m_projectsNamed.value(folded(name));
        // Exactly one project of the name is reused. With none or several, a new project is made
        // under the temporary client, and the name lookup then lets later records share it.
        if (named.size() == 1)
            return named.front();
        owner = TempClientKey;
    }
    // The parent is resolved first, so a new parent is planned before its child.
    return projectUnder(owner, record.projectKey, name, parent(owner, record.parentProjectKey),
                        record.projectRate);
}

QString Planner::parent(const QString &clientKey, const QString &key)
{
    // A parent the database lacks is made from its own records in the file;
    // one the file does not name either leaves the project at the top.
    if (key.isEmpty() || m_projects.contains(key))
        return key;
    const auto named = m_fileProjects.constFind(key);
    if (named == m_fileProjects.cend())
        return {};
    // The parent takes the name and rate from its first record in the file, goes under the child's
    // client, and is placed at the top itself.
    return projectUnder(clientKey, key, named->project.trimmed(), {}, named->projectRate);
}

QString Planner::category(const QString &key, const QString &name)
{
    if (!key.isEmpty() && m_categories.contains(key))
        return key;
    // A record without a task goes into NoTaskCategory, which is found or made like any other
    // name.
    const QString shown = name.trimmed().isEmpty() ? NoTaskCategory : name.trimmed();
    if (const auto found = m_categoryByName.constFind(folded(shown)); found != m_categoryByName.cend())
        return *found;
    // As for clients, the file's key is kept unless it is already used by a client or a project.
    const bool ownKey = !key.isEmpty() && !m_clients.contains(key) && !m_projects.contains(key);
    const Known category{ownKey ? key : NewRecordKey(), shown, {}, 0};
    m_categories.insert(category.key, category);
    m_categoryByName.insert(folded(shown), category.key);
    m_newKeys.insert(category.key);
    m_plan.newCategories.push_back({category.key, category.name});
    return category.key;
}

void Planner::takeTags(TImportRecord &record, QString &projectKey, QString &categoryKey)
{
    // The first tag that names a project is the project, the first that
    // names a category the category; the others stay tags.
    QStringList rest;
    for (const QString &tag : std::as_const(record.tags)) {
        const QStringList projects = m_projectsNamed.value(folded(tag));
        // The first tag that names a project takes its first key, whatever its client.
        if (projectKey.isEmpty() && !projects.isEmpty()) {
            projectKey = projects.front();
            continue;
        }
        if (categoryKey.isEmpty() && m_categoryByName.contains(folded(tag))) {
            categoryKey = m_categoryByName.value(folded(tag));
            continue;
        }
        rest << tag;
    }
    // Tags that were not used keep their order.
    record.tags = rest;
}

void Planner::plan(TImportRecord &source)
{
    // Runs before anything is made, so a row rejected for a long name plans no new clients,
    // projects or categories.
    checkLengths(source);
    QString projectKey;
    QString categoryKey;
    if (source.tagsMayName)
        takeTags(source, projectKey, categoryKey);
    // The client is resolved only when the tags gave no project, so a project from a tag makes no
    // new client.
    if (projectKey.isEmpty())
        projectKey = project(source, client(source));
    // A record with no project name goes to the temporary project.
    if (projectKey.isEmpty()) {
        projectKey = TempProjectKey;
        ++m_plan.toTemporaryProject;
    }
    if (categoryKey.isEmpty())
        categoryKey = category(source.categoryKey, source.category);

    TImportPlan::Record record;
    record.line = source.line;
    record.key = source.key;
    record.projectKey = projectKey;
    // The project decides the client, as for a timer run.
    record.clientKey = projectKey == TempProjectKey ? TempClientKey : m_projects.value(projectKey).clientKey;
    record.categoryKey = categoryKey;
    record.start = source.start;
    record.end = source.end;
    record.durationMs = source.durationMs;
    record.pauseMs = source.pauseMs;
    record.notes = NotesWithTags(source.notes, source.tags);
    // A file that marks a record invoiced without naming the invoice
    // (Harvest's) gets one invoice for the import, named after the format.
    record.invoiced = source.invoiced || !source.invoice.isEmpty();
    if (record.invoiced)
        record.invoice = (source.invoice.isEmpty() ? QStringLiteral("Imported from %1").arg(m_plan.format)
                                                   : source.invoice)
                             .left(Invoicing::InvoiceNumberLength);
    record.invoiceDate = source.invoiceDate;
    // An unknown billable flag counts as not billable.
    record.billable = source.billable.value_or(false);
    const double hours = record.durationMs / MsecsPerHour;
    // The rate is taken from the file's rate, else from the amount divided by the hours rounded to
    // four decimals, else from the project's rate. Example: 100 over 3 h gives 33.3333. The
    // temporary project uses the default rate.
    if (source.rate)
        record.rate = *source.rate;
    else if (source.amount.value_or(0) > 0 && hours > 0)
        record.rate = std::round(*source.amount / hours * 10000) / 10000;
    else
        record.rate = projectKey == TempProjectKey ? m_defaultRate : m_projects.value(projectKey).rate;
    // The billing rounding works in fractions of a day, so the duration is converted to days and
    // the billed result back to milliseconds.
    const double billed = m_billing.BilledDuration(record.durationMs / DateTimeValue::MSecsPerDay);
    record.billedMs = std::llround(billed * DateTimeValue::MSecsPerDay);
    // Only billable records get an amount. The file's amount is used when given; otherwise the
    // rate is scaled to an integer of ten-thousandths for ComputeAmount and scaled back.
    if (record.billable)
        record.amount = source.amount
            ? *source.amount
            : ComputeAmount(std::llround(record.rate * 10000), billed) / 10000;

    // Items are noted before the duplicate checks below, so a record that turns out to be present
    // still lists its client, project and category.
    noteExisting(m_plan.existingClients, m_existingClients, record.clientKey,
                 m_clients.value(record.clientKey).name);
    if (projectKey != TempProjectKey)
        noteExisting(m_plan.existingProjects, m_existingProjects, projectKey,
                     m_clients.value(record.clientKey).name + QLatin1String(" / ")
                         + m_projects.value(projectKey).name);
    noteExisting(m_plan.existingCategories, m_existingCategories, categoryKey,
                 m_categories.value(categoryKey).name);

    if (!record.key.isEmpty() && m_presentKeys.contains(record.key)) {
        m_plan.alreadyPresent.push_back({record.line, QStringLiteral("a record with its key is in the database")});
        return;
    }
    if (!record.key.isEmpty()) {
        // A second record with the same key is unreadable and names the line of the first.
        if (const int line = m_plannedKeys.value(record.key)) {
            m_plan.unreadable.push_back({record.line, QStringLiteral("line %1 has the same record key").arg(line)});
            return;
        }
        m_plannedKeys.insert(record.key, record.line);
    }
    // The signature uses the project's client, as the record would be stored.
    const QString signature = recordSignature(record.start.date(), record.start.time(), record.durationMs,
                                              record.clientKey, record.projectKey, record.notes);
    if (m_presentSignatures.contains(signature)) {
        m_plan.alreadyPresent.push_back({record.line, QStringLiteral("the same record is in the database")});
        return;
    }
    // Adds one for each invoiced record.
    m_plan.invoiced += record.invoiced;
    m_plan.records.push_back(std::move(record));
}

TImportPlan Planner::Make(TImportReading reading)
{
    m_plan.format = reading.format;
    m_plan.dateOrder = reading.dateOrder;
    m_plan.dateOrderAmbiguous = reading.dateOrderAmbiguous;
    // Counts the records read from the file, before planning drops any.
    m_plan.recordsInFile = int(reading.records.size());
    m_plan.unreadable = std::move(reading.unreadable);
    m_plan.leftOut = std::move(reading.leftOut);
    loadNames();
    loadPresent(reading.records);
    // Collected before planning, so a child whose parent appears later in the file can still find
    // it.
    for (const TImportRecord &record : reading.records) {
        if (!record.projectKey.isEmpty() && !m_fileProjects.contains(record.projectKey))
            m_fileProjects.insert(record.projectKey, record);
    }
    m_plan.records.reserve(reading.records.size());
    for (TImportRecord &record : reading.records) {
        try {
            plan(record);
        } catch (const TImportRowError &error) {
            // A row rejected here joins the reader's unreadable rows.
            m_plan.unreadable.push_back({record.line, error.reason});
        }
    }
    // Puts the reader's and the planner's unreadable rows into one list by line.
    std::sort(m_plan.unreadable.begin(), m_plan.unreadable.end(),
              [](const TImportProblem &a, const TImportProblem &b) { return a.line < b.line; });
    for (QStringList *names : {&m_plan.existingClients, &m_plan.existingProjects, &m_plan.existingCategories})
        names->sort(Qt::CaseInsensitive);
    return std::move(m_plan);
}

} // namespace

TImportPlan MakeImportPlan(TdmData &data, TImportReading reading, double defaultRate,
                           const BillingRounding &billing)
{
    // Each call uses a fresh Planner, so no lookup state carries over between imports.
    return Planner(data, defaultRate, billing).Make(std::move(reading));
}
