#pragma once

#include <QMainWindow>

class Clock;
class Prompter;

// The main window. Creating it brings the program to life: the duration
// formats, the program options, the data module, the window's own setup and,
// last, the check for unclassified timer records.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    TMainForm(Prompter &prompter, Clock &clock, const QString &baseDir,
              QWidget *parent = nullptr);
    ~TMainForm() override;

    Prompter &prompter() const { return m_prompter; }
    Clock &clock() const { return m_clock; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(const QString &baseDir);
    void SetupForm();
    void FreeProgramObjects();

    Prompter &m_prompter;
    Clock &m_clock;
};
