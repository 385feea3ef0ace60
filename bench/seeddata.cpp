/*
 * Writes reproducible sample data into a database through its own QIBASE connection: categories,
 * clients, projects with sub-projects, then timesheet records, all in one transaction that is
 * rolled back if any insert or the commit fails. Every key, name and number comes from one
 * Mersenne Twister seeded from the record count, so the order of the draws fixes the rows, and
 * adding or moving any draw changes every row after it. Each timesheet takes its client and rate
 * from a randomly picked project. PrepareProgramFolder creates the database, seeds it when records
 * are asked for and copies support files beside it.
 */
#include "seeddata.h"

#include "core/dbaccount.h"
#include "createdatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cstdio>
#include <random>

namespace SeedData {

namespace {

// All values of a seeding run come from one instance, so the sequence of calls on it decides every
// generated value.
class Generator
{
public:
    explicit Generator(quint32 seed) : m_engine(seed) {}

    // Returns a value in [0, n); n must be positive.
    int below(int n) { return int(m_engine() % quint32(n)); }

    // Builds a braced key of uppercase hex digits in groups of 8-4-4-4-12, using 32 draws from the
    // engine.
    QString key()
    {
        auto hex = [this](int digits) {
            QString s;
            for (int i = 0; i < digits; ++i)
                s += QLatin1Char("0123456789ABCDEF"[m_engine() % 16]);
            return s;
        };
        return QLatin1Char('{') + hex(8) + QLatin1Char('-') + hex(4) + QLatin1Char('-') + hex(4)
               + QLatin1Char('-') + hex(4) + QLatin1Char('-') + hex(12) + QLatin1Char('}');
    }

    // The list must not be empty.
    template <typename T> const T &pick(const QList<T> &list) { return list[below(int(list.size()))]; }

private:
    std::mt19937 m_engine;
};

const QStringList Words = {"Alpha",  "Harbour", "Summit", "Granite", "Willow", "Copper",
                           "Meadow", "Beacon",  "Cedar",  "Falcon",  "Orchid", "Quarry"};
const QStringList Statuses = {"IN PROGRESS", "NOT YET STARTED", "ON HOLD", "COMPLETED"};

// Executes the prepared statement with the values bound so far. On failure it copies the driver's
// error text when error is non-null.
bool run(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// Kept for each inserted project so that timesheets can reuse its client and rate.
struct Project
{
    QString key;
    QString client;
    double rate;
};

} // namespace

bool seed(const QString &databasePath, int timesheets, Counts *counts, QString *error, int clientsWanted)
{
    const QString name = QStringLiteral("seed");
    bool ok = false;
    {
        // A named connection keeps the default connection untouched. It is removed only after this
        // block ends, because Qt requires every QSqlDatabase handle to a connection to be gone
        // before removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(databasePath);
        db.setUserName(QLatin1String(DatabaseUser));
        db.setPassword(QLatin1String(DatabasePassword));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            // Any failure returns false early from this lambda, so the single rollback below
            // covers every step.
            ok = [&] {
                // The seed depends only on the record count, so equal counts (and equal client
                // counts) reproduce the same rows.
                Generator gen(20261212u + quint32(timesheets));
                // A fixed stamp keeps the create and update dates independent of when seeding
                // runs.
                const QDateTime stamp(QDate(2026, 1, 1), QTime(12, 0));
                db.transaction();
                QSqlQuery q(db);

                QStringList categories;
                q.prepare("INSERT INTO CATEGORIES (CA_PK, CA_NAME, CA_ACTIVE, CA_DESCRIPTION, "
                          "CA_CREATEDATE, CA_UPDATEDATE) VALUES (?, ?, ?, ?, ?, ?)");
                // Twenty categories. Every fifth one (i = 4, 9, 14, 19) is inactive, which gives 4
                // inactive categories.
                for (int i = 0; i < 20; ++i) {
                    categories << gen.key();
                    q.addBindValue(categories.last());
                    q.addBindValue(QStringLiteral("%1 work %2").arg(gen.pick(Words)).arg(i + 1));
                    q.addBindValue(i % 5 == 4 ? QStringLiteral("N") : QStringLiteral("Y"));
                    q.addBindValue(QStringLiteral("Sample category"));
                    q.addBindValue(stamp);
                    q.addBindValue(stamp);
                    if (!run(q, error))
                        return false;
                }

                // A client count that is given wins. Otherwise 100000 records give 100 clients,
                // and 2000 give 3.
                const int clientCount = clientsWanted > 0 ? clientsWanted : std::max(3, timesheets / 1000);
                QStringList clients;
                q.prepare("INSERT INTO CLIENT (CL_PK, CL_NAME, CL_CONTACT, CL_ADDRESSLINE1, "
                          "CL_SUBURB, CL_STATE, CL_POSTCODE, CL_PHONE, CL_EMAIL, CL_DEFAULTRATE, "
                          "CL_NOTES, CL_CREATEDATE, CL_UPDATEDATE) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                for (int i = 0; i < clientCount; ++i) {
                    clients << gen.key();
                    q.addBindValue(clients.last());
                    q.addBindValue(QStringLiteral("%1 %2 Pty Ltd %3")
                                       .arg(gen.pick(Words), gen.pick(Words)).arg(i + 1));
                    q.addBindValue(QStringLiteral("Contact %1").arg(i + 1));
                    q.addBindValue(QStringLiteral("%1 %2 Street").arg(gen.below(200) + 1).arg(gen.pick(Words)));
                    q.addBindValue(gen.pick(Words));
                    q.addBindValue(QStringLiteral("NSW"));
                    q.addBindValue(QString::number(2000 + gen.below(999)));
                    // This gives an eight-digit number from 10000000 to 99999998.
                    q.addBindValue(QStringLiteral("02 %1").arg(10000000 + gen.below(89999999)));
                    q.addBindValue(QStringLiteral("client%1@example.com").arg(i + 1));
                    // Default rates range from 40 to 119.
                    q.addBindValue(40.0 + gen.below(80));
                    q.addBindValue(QStringLiteral("Sample client"));
                    q.addBindValue(stamp);
                    q.addBindValue(stamp);
                    if (!run(q, error))
                        return false;
                }

                QList<Project> projects;
                q.prepare("INSERT INTO PROJECT (PR_PK, PR_CL, PR_PR, PR_NAME, PR_CODE, "
                          "PR_DESCRIPTION, PR_STARTDATE, PR_ENDDATE, PR_STATUS, PR_PCTCOMPLETE, "
                          "PR_RATE, PR_NOTES, PR_CREATEDATE, PR_UPDATEDATE) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                // The key is drawn first and the rate falls between 50 and 149. Number is the
                // 1-based position in insertion order, so number 7 gets code "P00007". The project
                // is appended before its insert runs.
                auto addProject = [&](const QString &client, const QString &parent, int number) {
                    const Project p{gen.key(), client, double(50 + gen.below(100))};
                    q.addBindValue(p.key);
                    q.addBindValue(client);
                    q.addBindValue(parent);
                    q.addBindValue(QStringLiteral("%1 project %2").arg(gen.pick(Words)).arg(number));
                    q.addBindValue(QStringLiteral("P%1").arg(number, 5, 10, QLatin1Char('0')));
                    q.addBindValue(QStringLiteral("Sample project"));
                    q.addBindValue(QDate(2025, 1, 1).addDays(gen.below(300)));
                    q.addBindValue(QDate(2026, 1, 1).addDays(gen.below(300)));
                    q.addBindValue(gen.pick(Statuses));
                    q.addBindValue(double(gen.below(101)));
                    q.addBindValue(p.rate);
                    q.addBindValue(QString());
                    q.addBindValue(stamp);
                    q.addBindValue(stamp);
                    projects << p;
                    return run(q, error);
                };
                // Each of the five projects with even j (0, 2, 4) gets two sub-projects, so a
                // client gets 5 + 3 × 2 = 11 projects.
                for (const QString &client : clients) {
                    for (int j = 0; j < 5; ++j) {
                        if (!addProject(client, QString(), int(projects.size()) + 1))
                            return false;
                        // This reads the project just appended, so the sub-projects point at it as
                        // parent.
                        const QString parent = projects.last().key;
                        for (int k = 0; j % 2 == 0 && k < 2; ++k)
                            if (!addProject(client, parent, int(projects.size()) + 1))
                                return false;
                    }
                }

                q.prepare("INSERT INTO TIMESHEET (TS_PK, TS_CL, TS_PR, TS_CA, TS_USER, "
                          "TS_STARTDATE, TS_STARTTIME, TS_ENDDATE, TS_ENDTIME, TS_DURATION, "
                          "TS_PAUSE, TS_RATE, TS_BILLABLE, TS_AMOUNT, TS_NOTES, TS_CREATEDATE, "
                          "TS_UPDATEDATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                const QDate first(2020, 1, 1);
                for (int i = 0; i < timesheets; ++i) {
                    // The client and rate come from the project, so each record's client matches
                    // its project's client.
                    const Project &p = gen.pick(projects);
                    // Days fall from 2020-01-01 up to 2026-11-04, which is 2499 days later.
                    const QDate day = first.addDays(gen.below(2500));
                    // Starts fall from 07:00 to 15:45 on quarter hours.
                    const QTime start(7 + gen.below(9), gen.below(4) * 15);
                    // Durations run from 15 to 240 minutes in steps of 15.
                    const int minutes = 15 * (1 + gen.below(16));
                    // About one record in four gets a pause of 0 to 25 minutes. The latest end is
                    // 15:45 + 240 + 25 minutes = 20:10, so the end stays on the start day.
                    const int pause = gen.below(4) == 0 ? 5 * gen.below(6) : 0;
                    const QTime end = start.addSecs(60 * (minutes + pause));
                    // Nine in ten records are billable. Only billable ones get an amount: a rate
                    // of 90 over 150 minutes gives 225.0.
                    const bool billable = gen.below(10) != 0;
                    q.addBindValue(gen.key());
                    q.addBindValue(p.client);
                    q.addBindValue(p.key);
                    q.addBindValue(gen.pick(categories));
                    q.addBindValue(QString());
                    q.addBindValue(day);
                    q.addBindValue(start);
                    q.addBindValue(day);
                    q.addBindValue(end);
                    q.addBindValue(QTime(0, 0).addSecs(60 * minutes));
                    q.addBindValue(QTime(0, 0).addSecs(60 * pause));
                    q.addBindValue(p.rate);
                    q.addBindValue(billable ? 1 : 0);
                    q.addBindValue(billable ? p.rate * minutes / 60.0 : 0.0);
                    q.addBindValue(QStringLiteral("Worked on %1 and %2").arg(gen.pick(Words), gen.pick(Words)));
                    q.addBindValue(stamp);
                    q.addBindValue(stamp);
                    if (!run(q, error))
                        return false;
                }
                if (!db.commit()) {
                    if (error)
                        *error = db.lastError().text();
                    return false;
                }
                // Counts are written only after a successful commit.
                if (counts)
                    *counts = {int(clients.size()), int(projects.size()), int(categories.size()), timesheets};
                return true;
            }();
            if (!ok)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool PrepareProgramFolder(const QString &folder, int timesheets, int clients)
{
    QDir().mkpath(folder + QStringLiteral("/reports"));
    const QString database = folder + QStringLiteral("/database/zorvantdb.fdb");
    QString error;
    Counts counts;
    // With 0 records the database is created but not seeded. The error printed is the one from
    // whichever step failed.
    if (!CreateDatabase::create(database, &error)
        || (timesheets > 0 && !seed(database, timesheets, &counts, &error, clients))) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    // Each file is copied to the folder's top level under its bare name, for example
    // TEMPCLIENT.SQL.
    for (const char *file : {"/src/data/TEMPCLIENT.SQL", "/src/data/TEMPPROJECT.SQL", "/resources/status.txt"})
        QFile::copy(QStringLiteral(ZORVANT_SOURCE_DIR) + QLatin1String(file),
                    folder + QLatin1Char('/') + QFileInfo(QString::fromLatin1(file)).fileName());
    return true;
}

} // namespace SeedData
