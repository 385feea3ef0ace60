#pragma once

#include <QString>

struct TImportPlan;

// The summary of an import plan, as the preview shows it and the command
// line prints it: the format, the counts, the clients, projects and
// categories to create and those found, the records skipped as already
// present, the rows that cannot be read and those left out, each with its
// line and reason.
namespace ImportSummary {

// The most already-present records listed one by one; the rest are
// counted.
constexpr int ListedPresent = 100;

QString Text(const TImportPlan &plan);

// "day/month/year" or "month/day/year".
QString DateOrderName(int order);

} // namespace ImportSummary
