#pragma once

#include "core/prompter.h"

#include <QList>
#include <functional>
#include <QQueue>
#include <QString>

// Records every message and file dialog, and answers from queues the test
// fills. With an empty queue a message is answered with its first button
// (Ok or Yes) and a file dialog with an empty name (cancelled).
class FakePrompter : public Prompter
{
public:
    struct Shown
    {
        QString caption;
        QString text;
        Icon icon;
        Buttons buttons;
    };

    Answer message(const QString &caption, const QString &text, Icon icon,
                   Buttons buttons) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    // Answered from fileNames like the file dialogs; recorded as "caption|folder|".
    QString folderName(const QString &caption, const QString &folder) override;
    // Records the path in documentsOpened; answers true.
    bool openDocument(const QString &path) override;
    std::unique_ptr<BusyNotice> busy(const QString &text) override;
    // Records the text in progressTexts; the window answers every update
    // with !cancelProgress (true: the user pressed Cancel at once).
    std::unique_ptr<ProgressWindow> progress(const QString &text, bool cancellable) override;
    // Runs the next script on the dialog instead of a modal loop; the script
    // works the dialog through its actions and widgets. The result is the
    // dialog's result afterwards (Rejected when the script did not close it).
    int runDialog(QDialog &dialog) override;
    // The result a dialog has while a script runs and nothing closed it yet.
    static constexpr int StillOpen = 99;

    QList<Shown> messages;
    QQueue<Answer> answers;
    void answer(std::initializer_list<Answer> list) { answers.append(QList<Answer>(list)); }

    QStringList fileDialogs; // "caption|folder|filter" of each dialog shown
    QQueue<QString> fileNames;

    QQueue<std::function<void(QDialog &)>> dialogScripts;
    QStringList dialogsShown; // object names of the dialogs run

    QStringList documentsOpened;
    QStringList busyTexts;  // every busy window shown
    int busyOpen = 0;       // busy windows not yet closed
    QStringList progressTexts; // every progress window shown
    int progressOpen = 0;      // progress windows not yet closed
    bool cancelProgress = false;

    QStringList texts() const;
    void clear();
};
