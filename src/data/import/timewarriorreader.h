#pragma once

#include "data/import/importreader.h"

// Timewarrior's "timew export": a JSON array of intervals, each with a
// start and (unless it still runs) an end in UTC ("20241014T071500Z"), tags
// and an annotation. The tags may name the project and the category (the
// import plan decides against the database); an interval without an end is
// left out.
class TTimewarriorReader : public TImportReader
{
public:
    QString Name() const override { return QStringLiteral("Timewarrior"); }
    bool Recognises(const QString &text) const override;
    TImportReading Read(const QString &text, const TImportChoices &choices) override;
};
