#include "framework/presetcombobox.h"

TPresetComboBox::TPresetComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    // The list reports its choice after it has closed; a choice made on the
    // closed box (keys, wheel) comes here with m_dropped already cleared.
    connect(this, &QComboBox::activated, this, [this] {
        if (!m_dropped)
            return;
        m_dropped = false;
        emit closedUp();
    });
}

void TPresetComboBox::showPopup()
{
    m_dropped = true;
    QComboBox::showPopup();
}

void TPresetComboBox::keyPressEvent(QKeyEvent *event)
{
    // Keys reach the box itself only while its list is closed (a key that
    // opens the list sets the mark again in showPopup).
    m_dropped = false;
    QComboBox::keyPressEvent(event);
}

void TPresetComboBox::wheelEvent(QWheelEvent *event)
{
    m_dropped = false;
    QComboBox::wheelEvent(event);
}
