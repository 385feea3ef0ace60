/*
 * A fixed-size dialog holding a second project timer frame, which runs while the owner's run is
 * interrupted. Any close is refused with a warning while that timer runs, and the dialog opens
 * centred on its screen.
 */
#include "timer/interrupt.h"

#include "core/messages.h"
#include "framework/programfont.h"
#include "core/prompter.h"
#include "timer/projecttimer.h"

#include <QScreen>
#include <QVBoxLayout>

TInterruptForm::TInterruptForm(Prompter &prompter, Clock &clock, TProjectTimerFrame *owner)
    : QDialog(owner), m_prompter(prompter)
{
    setObjectName(QStringLiteral("InterruptForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Interrupt Project Timer"));
    setFont(ProgramFont());
    setFixedSize(560, 420);
    m_timerFrame = new TProjectTimerFrame(prompter, clock, this);
    if (owner) {
        // The inner frame reports its state changes through the owner's handler.
        m_timerFrame->OnTimerStateChange = owner->OnTimerStateChange;
        // The interrupting run takes the time away while it counts.
        m_timerFrame->SetIdleSource(owner->IdleSource());
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_timerFrame);
}

bool TInterruptForm::FormCloseQuery()
{
    if (!m_timerFrame->TimerRunning())
        return true;
    m_prompter.warning(Messages::text(Msg::InterruptedTimerActive));
    return false;
}

void TInterruptForm::done(int result)
{
    // Escape and the close button both end in done, so every way of closing passes the check, and
    // the dialog stays open while its timer runs.
    if (FormCloseQuery())
        QDialog::done(result);
}

void TInterruptForm::showEvent(QShowEvent *event)
{
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
