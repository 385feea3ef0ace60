#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The order of day and month in dates such as 03/04/2024.
enum class TDateOrder { Unknown, DayFirst, MonthFirst };

// One time record as a file gives it, before it meets the database: names
// where the database has keys (and the keys too where the file is one of our
// own exports), local times, and what the file leaves unsaid left unset.
struct TImportRecord
{
    int line = 0;             // the line of the file where the record starts
    QString key;              // the record's own key (our own exports)
    QString clientKey;        // our own exports
    QString client;
    QString projectKey;       // our own exports
    QString project;
    QString parentProjectKey; // our own exports: the project is a sub-project
    std::optional<double> clientRate;  // our own exports: the client's default rate
    std::optional<double> projectRate; // our own exports: the project's rate
    QString categoryKey;      // our own exports
    QString category;
    QDateTime start;          // local time
    QDateTime end;            // local time
    bool startTimeKnown = true; // false: the file gives only the day
    qint64 durationMs = 0;
    qint64 pauseMs = 0;
    std::optional<bool> billable;
    std::optional<double> rate;
    std::optional<double> amount;
    bool invoiced = false;    // the file marks it invoiced
    QString invoice;          // our own exports: its invoice's number
    QDate invoiceDate;        // our own exports: its invoice's date
    QString notes;
    QStringList tags;         // appended to the notes as #tag
    bool tagsMayName = false; // a tag may name the project or the category (Timewarrior)
};

// A row of the file that cannot be read, or a record that is left out.
struct TImportProblem
{
    int line = 0;
    QString reason;
};

// What a reader made of a whole file.
struct TImportReading
{
    QString format;                        // the format's name, as the preview shows it
    std::vector<TImportRecord> records;
    std::vector<TImportProblem> unreadable; // rows that cannot be read
    std::vector<TImportProblem> leftOut;    // rows left out on purpose (a running interval)
    TDateOrder dateOrder = TDateOrder::Unknown; // the order the dates were read in
    bool dateOrderAmbiguous = false;        // no date of the file tells day from month
};

// What the user decided about a file before it is read (again).
struct TImportChoices
{
    TDateOrder dateOrder = TDateOrder::Unknown; // Unknown: decided from the file
};
