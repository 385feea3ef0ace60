/*
 * Asks the user how the time spent away from a running timer should count, and records one of four
 * answers. Keep, Discard and Stop each store their answer with no project and accept the dialog.
 * Book opens the client and project picker and accepts only when a project comes back. Ask runs a
 * form on the stack through the prompter and returns Answer(). The decision stays unset when the
 * dialog closes in any other way, so callers get an empty optional.
 */
#include "screens/idletime.h"

#include "core/prompter.h"
#include "framework/programfont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TIdleTimeForm::TIdleTimeForm(Prompter &prompter, const QList<TAwaySpan> &spans, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    // The picker refuses a client alone for this dialog: time is booked to a project.
    setObjectName(QStringLiteral("IdleTimeForm"));
    setWindowTitle(QStringLiteral("Idle Time"));
    // Title, system menu and close box only. Closing the window rejects the dialog and leaves
    // m_decision unset.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(ProgramFont());

    auto *icon = new QLabel(this);
    // A 32 by 32 question icon, aligned to the top so it stays beside the first line when the
    // message runs over several lines.
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    MessageLabel = new QLabel(AwaySpans::Description(spans), this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MessageLabel->setAccessibleName(QStringLiteral("Time away"));
    // The description repeats the text of the spans, so assistive tools read the spans and not
    // only the name "Time away".
    MessageLabel->setAccessibleDescription(MessageLabel->text());
    auto *question = new QLabel(QStringLiteral("How shall the timer count this time?"), this);

    // Builds each answer button. The accessible name is the caption without its '&' mnemonic, and
    // the hint serves as both tooltip and accessible description.
    const auto button = [this](const char *name, const QString &caption, const QString &accessible,
                               const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(accessible);
        b->setToolTip(hint);
        b->setAccessibleDescription(hint);
        return b;
    };
    // The Stop caption names when the first span began; with no spans the time is empty and the
    // caption reads "Stop at ".
    const QString leftAt = spans.isEmpty() ? QString() : AwaySpans::TimeText(spans.first().begin);
    KeepButton = button("KeepButton", QStringLiteral("&Keep"), QStringLiteral("Keep"),
                        QStringLiteral("The time away counts as work."));
    DiscardButton = button("DiscardButton", QStringLiteral("&Discard"), QStringLiteral("Discard"),
                           QStringLiteral("The time away becomes pause of the run."));
    BookButton = button("BookButton", QStringLiteral("&Book to Another Project..."),
                        QStringLiteral("Book to Another Project"),
                        QStringLiteral("The time away becomes a record of its own on a project you pick, "
                                       "and pause of this run."));
    // Stop answers StopAtStart, the start of the first span, which is the time its caption shows.
    StopButton = button("StopButton", QStringLiteral("&Stop at %1").arg(leftAt),
                        QStringLiteral("Stop at %1").arg(leftAt),
                        QStringLiteral("The run is stored ending when you left."));

    auto *text = new QVBoxLayout;
    text->addWidget(MessageLabel);
    text->addSpacing(6);
    text->addWidget(question);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {KeepButton, DiscardButton, BookButton, StopButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    // The dialog takes the size its layout needs and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Keep starts with the keyboard focus, so the keyboard answers Keep unless the user moves on.
    KeepButton->setFocus();

    connect(KeepButton, &QPushButton::clicked, this, [this] { answer(TAwayAnswer::Keep); });
    connect(DiscardButton, &QPushButton::clicked, this, [this] { answer(TAwayAnswer::Discard); });
    connect(BookButton, &QPushButton::clicked, this, &TIdleTimeForm::bookElsewhere);
    connect(StopButton, &QPushButton::clicked, this, [this] { answer(TAwayAnswer::StopAtStart); });
}

std::optional<TIdleTimeForm::Decision> TIdleTimeForm::Ask(Prompter &prompter, const QList<TAwaySpan> &spans,
                                                          QWidget *parent)
{
    TIdleTimeForm form(prompter, spans, parent);
    prompter.runDialog(form);
    return form.Answer();
}

// Fixed answers carry an empty project; accept() ends the dialog's run, and Ask then reads the
// decision.
void TIdleTimeForm::answer(TAwayAnswer answer)
{
    m_decision = Decision{answer, {}};
    accept();
}

void TIdleTimeForm::bookElsewhere()
{
    // The true argument has the picker refuse a client without a project, as the constructor's
    // note says.
    const std::optional<TClientProjectChoice> choice = TSelectClientProjectForm::Pick(m_prompter, true, this);
    // Cancelled, or the picker's wait ended with the session: no answer yet.
    if (!choice || choice->ProjectKey.isEmpty())
        return;
    // Reached only with a project key, so a BookElsewhere decision always carries a project.
    m_decision = Decision{TAwayAnswer::BookElsewhere, *choice};
    accept();
}
