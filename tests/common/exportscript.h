#pragma once

#include "common/fakeprompter.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>

// Answers the next export dialog: the format chosen, the file named.
inline void answerExport(FakePrompter &prompter, const QString &format, const QString &target)
{
    prompter.dialogScripts.enqueue([format](QDialog &d) {
        auto *formats = d.findChild<QListWidget *>("FormatList");
        formats->setCurrentItem(formats->findItems(format, Qt::MatchExactly).value(0));
        d.findChild<QPushButton *>("ExportButton")->click();
    });
    prompter.fileNames.enqueue(target);
}
