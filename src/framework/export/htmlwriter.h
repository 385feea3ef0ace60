#pragma once

#include "framework/export/exportdocument.h"

namespace ExportDocument {

// A web page with a styled table; web and mail addresses become live links.
class HtmlWriter : public Writer
{
public:
    explicit HtmlWriter(const Parts &parts);
    void row(int index, const QStringList &cells) override;
    void finish() override;

private:
    static QString tag(const QString &name, const Column &column);
};

} // namespace ExportDocument
