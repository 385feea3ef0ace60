#pragma once

#include <QLabel>

// A label whose text can be cleared.
class TValueLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    void Clear() { setText(QString()); }
};
