#include "framework/progresswindow.h"

#include <QApplication>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {
// Events are processed this often at most: often enough for a smooth
// repaint and a prompt Cancel, seldom enough to cost the task nothing.
constexpr qint64 EventsEveryMsecs = 40;
} // namespace

TProgressWindow::TProgressWindow(const QString &text, bool cancellable, QWidget *parent)
    : QDialog(parent), m_cancellable(cancellable)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(Prompter::applicationTitle());
    setWindowModality(Qt::ApplicationModal);
    // The window's close button cancels like Cancel; without Cancel there is
    // none.
    setWindowFlag(Qt::WindowCloseButtonHint, cancellable);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("ProgressText"));
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setAccessibleName(text);
    m_bar->setRange(0, 0);
    m_bar->setMinimumWidth(fontMetrics().averageCharWidth() * 45);
    label->setBuddy(m_bar);
    m_detail = new QLabel;
    m_detail->setObjectName(QStringLiteral("ProgressDetail"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setVisible(cancellable);
    connect(m_cancel, &QPushButton::clicked, this, &TProgressWindow::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_bar);
    layout->addWidget(m_detail);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    show();
    if (cancellable)
        m_cancel->setFocus();
    QApplication::processEvents();
    m_sinceEvents.start();
}

bool TProgressWindow::update(qint64 done, qint64 total, const QString &detail)
{
    if (total > 0) {
        // The bar counts in thousandths: an int holds them for any total.
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(std::clamp(done, qint64(0), total) * 1000 / total));
    } else {
        m_bar->setRange(0, 0);
    }
    if (!detail.isEmpty())
        m_detail->setText(detail);
    if (!m_inEvents && m_sinceEvents.elapsed() >= EventsEveryMsecs) {
        const QScopedValueRollback<bool> once(m_inEvents, true);
        QApplication::processEvents();
        m_sinceEvents.restart();
    }
    return !m_cancelled;
}

void TProgressWindow::reject()
{
    // Without Cancel the task cannot stop (Escape does nothing then).
    if (!m_cancellable)
        return;
    m_cancelled = true;
    m_cancel->setEnabled(false);
}
