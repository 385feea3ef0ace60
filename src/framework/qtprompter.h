/*
 * Declares the Qt Prompter, whose dialogs open over a chosen widget or, when none is chosen, over
 * the active window.
 */
#pragma once

#include "core/prompter.h"

// The default: modal QMessageBox and QFileDialog over the active window.
class QtPrompter : public Prompter
{
public:
    // With nullptr, each prompt opens over whatever window is active at the moment it opens.
    explicit QtPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    // Can be changed at any time; prompts opened afterwards use the new parent.
    void setParent(QWidget *parent) { m_parent = parent; }

    Answer message(const QString &caption, const QString &text, Icon icon,
                   Buttons buttons) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString folderName(const QString &caption, const QString &folder) override;
    bool openDocument(const QString &path) override;
    std::unique_ptr<BusyNotice> busy(const QString &text) override;
    std::unique_ptr<ProgressWindow> progress(const QString &text, bool cancellable) override;
    int runDialog(QDialog &dialog) override;

private:
    QWidget *parentWidget() const;
    // Not owned: the caller keeps this widget alive for as long as it is set here.
    QWidget *m_parent;
};
