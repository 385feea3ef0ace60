#pragma once

#include "core/prompter.h"

#include <cstdio>

// Answers every message at once (printing its text) so no modal box holds a
// benchmark run up; file dialogs are cancelled and dialogs not shown.
class SilentPrompter : public Prompter
{
public:
    Answer message(const QString &, const QString &text, Icon, Buttons) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return Answer::Ok;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }
    bool openDocument(const QString &) override { return false; }
    std::unique_ptr<BusyNotice> busy(const QString &) override { return std::make_unique<BusyNotice>(); }
    int runDialog(QDialog &) override { return 0; }
};
