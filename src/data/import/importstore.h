#pragma once

#include <QDateTime>
#include <functional>

class TdmData;
struct TImportPlan;

// Told how many rows of the plan are stored and how many there are, every
// few hundred rows; returning false cancels the import.
using TImportProgress = std::function<bool(qint64 done, qint64 total)>;

// Stores the plan in one transaction: the new clients, projects and
// categories, then the records, stamped with now. Rows already in the
// database are never changed. Returns false when the progress cancelled;
// a failure throws AppError. Either way nothing is stored.
bool StoreImportPlan(TdmData &data, const TImportPlan &plan, const QDateTime &now,
                     const TImportProgress &progress = {});
