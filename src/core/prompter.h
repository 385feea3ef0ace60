#pragma once

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

// Every message box and file dialog of the program goes through this
// interface, so tests can read the exact texts and answer them.
class Prompter
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    // A window shown while a long step runs; it goes away when destroyed.
    class BusyNotice
    {
    public:
        virtual ~BusyNotice() = default;
    };

    // A window with a bar and Cancel over a long task; it goes away when
    // destroyed. TaskProgress asks for one once a task has run half a second.
    class ProgressWindow
    {
    public:
        virtual ~ProgressWindow() = default;
        // Shows done of total steps (a total of 0: a bar that only moves)
        // and, when detail is not empty, detail under the text; lets the
        // windows repaint and Cancel be pressed. False once Cancel was
        // pressed or the window closed.
        virtual bool update(qint64 done, qint64 total, const QString &detail) = 0;
    };

    virtual ~Prompter() = default;

    virtual Answer message(const QString &caption, const QString &text, Icon icon,
                           Buttons buttons) = 0;
    virtual QString openFileName(const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    // A folder chosen by the user; empty when cancelled.
    virtual QString folderName(const QString &caption, const QString &folder) = 0;
    // Opens a file with the desktop's program for its type; false when none
    // could be started.
    virtual bool openDocument(const QString &path) = 0;
    virtual std::unique_ptr<BusyNotice> busy(const QString &text) = 0;
    // A progress window saying text, shown at once; null where no window can
    // be shown (the command line), and the task then runs to its end.
    // cancellable false: the window has no Cancel.
    virtual std::unique_ptr<ProgressWindow> progress(const QString &text, bool cancellable);
    // Shows one of the program's own dialogs modally; returns its result code.
    virtual int runDialog(QDialog &dialog) = 0;

    // Shorthands captioned with the application title.
    void information(const QString &text);
    void warning(const QString &text);
    void error(const QString &text);
    bool confirm(const QString &text); // Yes/No with the question icon; true on Yes

    static QString applicationTitle();

    // While one lives, an error box whose text was shown already since it was
    // made is not shown again: start-up reports a database it cannot open
    // once, not once for every step that needs it.
    class ErrorsOnce
    {
    public:
        explicit ErrorsOnce(Prompter &prompter) : m_prompter(prompter) { m_prompter.m_errorsShown.emplace(); }
        ~ErrorsOnce() { m_prompter.m_errorsShown.reset(); }
        ErrorsOnce(const ErrorsOnce &) = delete;
        ErrorsOnce &operator=(const ErrorsOnce &) = delete;

    private:
        Prompter &m_prompter;
    };

private:
    std::optional<QSet<QString>> m_errorsShown;
};
