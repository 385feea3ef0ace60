#pragma once

#include <QComboBox>

// A fixed drop-down list of preset values that reports when its list closes
// on an entry. Moving through the closed list with the keyboard or the mouse
// wheel changes the entry shown but reports nothing, so a preset is applied
// only when the user picks it from the open list.
class TPresetComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TPresetComboBox(QWidget *parent = nullptr);

    void showPopup() override;

signals:
    // The open list closed with an entry chosen (also the one shown before).
    void closedUp();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_dropped = false; // the list was opened and no entry chosen from it yet
};
